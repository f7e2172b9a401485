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
  // A later launch's event can come while the page still starts, before it asks for the kept
  // paths; such files wait for the first ask, so the launch file still heads the tabs.
  let releaseOpens!: (kept: Promise<void>) => void;
  let last: Promise<void> = new Promise<void>((resolve) => (releaseOpens = resolve));
  let keptAsked = false;
  const after = (step: () => Promise<void>) => (last = last.then(step, step));
  const takeKept = async () => {
    for (;;) {
      const path = await native.getInitialFile().catch(() => null);
      if (typeof path !== 'string') return;
      if (path !== '') await loadFile(path);
    }
  };
  return {
    open: (path) => after(() => loadFile(path)),
    openKept: () => {
      if (keptAsked) return after(takeKept);
      keptAsked = true;
      const kept = takeKept();
      releaseOpens(kept.catch(() => undefined));
      return kept;
    },
  };
}
