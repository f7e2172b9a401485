// Only the shown file is watched, so a tab shown again may hold an old text. Its file is read
// again only when its stamp (size and time of the last write) differs from the one taken when
// the tab's text was read: switching between unchanged tabs costs one look at each file.
import type { AppStore } from '../state';
import type { FileStamp, NativeBridge } from '../native/nativeBridge';

export interface TabRefreshDeps {
  state(): AppStore;
  native: Pick<NativeBridge, 'fileStamp'>;
  /** Reads the active tab's file into it; true when the tab now holds the text read. */
  reload(path: string): Promise<boolean>;
}

export function sameStamp(a: FileStamp, b: FileStamp): boolean {
  return a.realPath === b.realPath && a.size === b.size && a.modified === b.modified;
}

/** Brings the tab `tabId`, just made active again, up to date with its file. */
export function createTabRefresh({ state, native, reload }: TabRefreshDeps) {
  return async function refreshShownTab(tabId: string): Promise<void> {
    const tab = state().tabs.find((t) => t.id === tabId);
    if (!tab) return;
    // Without a stamp the read decides, and says why when the file is gone or unreadable.
    const stamp = await native.fileStamp(tab.path).catch(() => undefined);
    if (stamp && tab.stamp && sameStamp(stamp, tab.stamp)) return;
    const landed = await reload(tab.path);
    if (!landed || !stamp) return;
    // Taken before the read: a write in between makes the next look read once more, never less.
    const now = state().tabs.find((t) => t.id === tabId);
    if (now && !(now.stamp && sameStamp(now.stamp, stamp))) state().updateTab(tabId, { stamp });
  };
}
