// Where the page processes its documents: a module worker of its own, which alone loads the
// Markdown libraries, so that the page's entry script stays small and a long document never holds
// up the window. It is started as the page script loads, before React's first render and the
// settings load, so that those libraries load and compile while the window is still being built.
import { connectRenders, type PagePort, type Render } from './renderPort';

export interface RenderWorker extends PagePort {
  terminate(): void;
}

/** How long a worker that has rendered may wait for more work before a fresh one replaces it. */
export const RECYCLE_AFTER_IDLE_MS = 2000;

/**
 * Renders in a worker that is replaced once it has been idle for `idleMs` after rendering. A
 * worker's heap keeps the garbage of its runs until a collection that a worker waiting for work
 * never reaches (after a quarter megabyte of headings, 300 MB); ending the worker gives it all back.
 * The fresh one is started at once, so its libraries are loaded before the next document comes.
 * Renders in quick succession (a burst of saves, documents opened one after another) share one.
 */
export function recyclingRenderer(startWorker: () => RenderWorker, idleMs: number): Render {
  let worker = startWorker();
  let render = connectRenders(worker);
  let running = 0;
  let recycle: ReturnType<typeof setTimeout> | undefined;
  return async (text) => {
    clearTimeout(recycle);
    running += 1;
    try {
      return await render(text);
    } finally {
      running -= 1;
      if (running === 0) {
        recycle = setTimeout(() => {
          worker.terminate();
          worker = startWorker();
          render = connectRenders(worker);
        }, idleMs);
      }
    }
  };
}

let render: Render | null = null;

export function startMarkdownWorker(): Render {
  render ??= recyclingRenderer(
    () => new Worker(new URL('./markdownWorker.ts', import.meta.url), { type: 'module', name: 'markdown' }),
    RECYCLE_AFTER_IDLE_MS,
  );
  return render;
}

/** Processes one document in the worker; starts the worker if nothing has yet. */
export const renderInBackground: Render = (text) => startMarkdownWorker()(text);
