// Where the page processes its documents: a module worker of its own, which alone loads the
// Markdown libraries, so that the page's entry script stays small and a long document never holds
// up the window. It is started as the page script loads, before React's first render and the
// settings load, so that those libraries load and compile while the window is still being built.
import { connectRenders, type Render } from './renderPort';

let render: Render | null = null;

export function startMarkdownWorker(): Render {
  render ??= connectRenders(new Worker(new URL('./markdownWorker.ts', import.meta.url), { type: 'module', name: 'markdown' }));
  return render;
}

/** Processes one document in the worker; starts the worker if nothing has yet. */
export const renderInBackground: Render = (text) => startMarkdownWorker()(text);
