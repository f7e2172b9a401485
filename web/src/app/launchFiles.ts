// Files that come from outside the page: the launch file, and the files later launches hand over.
// They open one after another in the order they came, so the tabs follow the launches, and a
// path that arrives both ways (kept by the native side and sent as an event) opens one tab.
import type { NativeBridge } from '../native/nativeBridge';
import type { LoadFile } from './loadFile';

export interface LaunchFiles {
  /** Opens a later launch's file after everything that came before it. */
  open: LoadFile;
  /** Opens every path the native side kept before the page asked, oldest first. */
  openKept(): Promise<void>;
}

export function createLaunchFiles(loadFile: LoadFile, native: Pick<NativeBridge, 'getInitialFile'>): LaunchFiles {
  let last: Promise<void> = Promise.resolve();
  const after = (step: () => Promise<void>) => (last = last.then(step, step));
  return {
    open: (path) => after(() => loadFile(path)),
    openKept: () =>
      after(async () => {
        for (;;) {
          const path = await native.getInitialFile().catch(() => null);
          if (typeof path !== 'string') return;
          if (path !== '') await loadFile(path);
        }
      }),
  };
}
