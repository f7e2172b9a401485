// The page's one way of opening a path: show its tab when it is open, else read it into a new
// tab. Every door (launch file, later launches, drops, Ctrl+O, toolbar, welcome screen, links)
// comes through here, and none of them needs to handle a failure: it ends on the console.
import type { AppStore } from '../state';
import type { NativeBridge } from '../native/nativeBridge';
import type { Watcher } from './watcher';

export type LoadFile = (path: string) => Promise<void>;

export interface LoadFileDeps {
  state(): AppStore;
  native: Pick<NativeBridge, 'readFile'>;
  watcher: Watcher;
}

export function createLoadFile({ state, native, watcher }: LoadFileDeps): LoadFile {
  return async (path) => {
    try {
      // Exact text comparison: C:\docs\a.md and C:\Docs\a.md are two documents here.
      const open = state().tabs.find((t) => t.path === path);
      if (open) {
        state().setActiveTab(open.id);
        await watcher.unwatch();
        await watcher.watch(path);
        return;
      }
      await watcher.unwatch();
      const text = await native.readFile(path);
      state().addTab(path, text);
      state().addRecentFile(path);
      await watcher.watch(path);
    } catch (error) {
      console.error('Failed to load file', error);
    }
  };
}

/** The active tab's path, or null while no tab is active. */
export function activeTabPath(s: AppStore): string | null {
  return s.tabs.find((t) => t.id === s.activeTabId)?.path ?? null;
}
