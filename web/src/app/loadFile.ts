// The page's one way of opening a path: show its tab when it is open, else read it into a new
// tab. Every door (launch file, later launches, drops, Ctrl+O, toolbar, welcome screen, links)
// comes through here, and none of them needs to handle a failure: it ends on the console and in
// a message to the reader.
import type { AppStore, DocumentTab } from '../state';
import type { FileStamp, NativeBridge } from '../native/nativeBridge';
import { lastPathPiece } from '../view/paths';
import { normalPath } from './normalPath';
import type { Watcher } from './watcher';

export type LoadFile = (path: string) => Promise<void>;

export interface LoadFileDeps {
  state(): AppStore;
  native: Pick<NativeBridge, 'readFile' | 'fileStamp'>;
  watcher: Watcher;
  /** Tells the reader why a file did not open, in the native side's words. */
  showMessage?: (text: string) => void;
}

/** A failure in the words the native side gave it. */
export function errorWords(error: unknown): string {
  return typeof error === 'string' ? error : error instanceof Error ? error.message : String(error);
}

/** What the reader is told when `path` could not be opened. */
export function openFailedMessage(path: string, error: unknown): string {
  return `Could not open ${lastPathPiece(path) || path}: ${errorWords(error)}`;
}

export function createLoadFile({ state, native, watcher, showMessage }: LoadFileDeps): LoadFile {
  // A second load of a path whose read is still running waits for that one instead of adding a
  // second tab of the same file; so does a load of another spelling of the same file.
  const loading = new Map<string, Promise<void>>();
  const reading = new Map<string, Promise<void>>();

  const show = async (tab: DocumentTab) => {
    state().setActiveTab(tab.id);
    await watcher.unwatch();
    await watcher.watch(tab.path);
  };

  const open = async (path: string) => {
    try {
      // Exact text comparison of the normal forms: C:\docs\a.md and C:\Docs\a.md are two
      // documents here, /d/a.md and /d/sub/../a.md one.
      const shown = state().tabs.find((t) => t.path === path);
      if (shown) return await show(shown);
      // A link and its target are one file: the tab that has it is shown, under the spelling it
      // was opened with. Without a stamp the read below says why the path cannot be opened.
      const stamp = await native.fileStamp(path).catch(() => undefined);
      const realPath = stamp?.realPath;
      if (realPath !== undefined) {
        const running = reading.get(realPath);
        if (running) await running;
        const same = state().tabs.find((t) => t.stamp?.realPath === realPath);
        if (same) return await show(same);
      }
      const read = readIntoTab(path, stamp);
      if (realPath !== undefined) {
        const settled = read.then(
          () => undefined,
          () => undefined,
        );
        reading.set(realPath, settled);
        void settled.finally(() => reading.delete(realPath));
      }
      await read;
    } catch (error) {
      console.error('Failed to load file', error);
      showMessage?.(openFailedMessage(path, error));
    }
  };

  // The stamp is taken before the read: a change between the two only makes the next check read
  // once more.
  const readIntoTab = async (path: string, stamp: FileStamp | undefined) => {
    await watcher.unwatch();
    const text = await native.readFile(path);
    state().addTab(path, text, stamp);
    state().addRecentFile(path);
    await watcher.watch(path);
  };

  return async (given) => {
    // A relative path (no door gives one today) is left for the native side to resolve.
    const path = normalPath(given) ?? given;
    const running = loading.get(path);
    if (running) {
      await running;
      if (state().tabs.some((t) => t.path === path)) return open(path);
      return;
    }
    const load = open(path).finally(() => loading.delete(path));
    loading.set(path, load);
    return load;
  };
}

/** The active tab's path, or null while no tab is active. */
export function activeTabPath(s: AppStore): string | null {
  return s.tabs.find((t) => t.id === s.activeTabId)?.path ?? null;
}
