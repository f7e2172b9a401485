// The two ends of the channel between the page and the worker that processes its documents. The
// page end numbers its requests and settles each from its own reply; a worker that fails (its
// script could not load, or it died) fails every request still waiting and every later one, so no
// caller hangs.
import type { RenderedMarkdown } from './markdownProcessor';

export interface RenderRequest {
  id: number;
  text: string;
}

export type RenderReply = { id: number; result: RenderedMarkdown } | { id: number; error: string };

/** What both ends need of a Worker, its global scope or a MessagePort. */
export interface RenderPort {
  postMessage(message: unknown): void;
  onmessage: ((event: MessageEvent) => void) | null;
}

export type Render = (text: string) => Promise<RenderedMarkdown>;

/** The worker's end: answers every request with the result of `render` or its error text. */
export function serveRenders(port: RenderPort, render: Render): void {
  port.onmessage = ({ data }: MessageEvent<RenderRequest>) => {
    render(data.text).then(
      (result) => port.postMessage({ id: data.id, result } satisfies RenderReply),
      (error: unknown) =>
        port.postMessage({ id: data.id, error: error instanceof Error ? error.message : String(error) } satisfies RenderReply),
    );
  };
}

export interface PagePort extends RenderPort {
  onerror: ((event: ErrorEvent) => void) | null;
}

/** The page's end: a render function whose work happens on the other side of `port`. */
export function connectRenders(port: PagePort): Render {
  const waiting = new Map<number, { resolve(r: RenderedMarkdown): void; reject(e: Error): void }>();
  let nextId = 1;
  let failure: Error | null = null;

  port.onmessage = ({ data }: MessageEvent<RenderReply>) => {
    const request = waiting.get(data.id);
    if (!request) return;
    waiting.delete(data.id);
    if ('result' in data) request.resolve(data.result);
    else request.reject(new Error(data.error));
  };
  port.onerror = (event) => {
    failure = new Error(`markdown worker: ${event.message || 'the worker failed'}`);
    for (const request of waiting.values()) request.reject(failure);
    waiting.clear();
  };

  return (text) =>
    new Promise<RenderedMarkdown>((resolve, reject) => {
      // A failed worker answers nothing more.
      if (failure) return reject(failure);
      const id = nextId++;
      waiting.set(id, { resolve, reject });
      port.postMessage({ id, text } satisfies RenderRequest);
    });
}
