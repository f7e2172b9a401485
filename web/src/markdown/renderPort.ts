// The two ends of the channel between the page and a worker that processes its documents. The
// page end numbers its requests and settles each from its own reply; a worker that fails (its
// script could not load, or it died) fails every request still waiting and every later one, so no
// caller hangs.
import type { RenderedMarkdown } from './markdownProcessor';
import type { PartJob, PartResult } from './partPlan';

/** The name of the worker numbered `index` from 0; the first is started before any document comes. */
export const workerName = (index: number) => `markdown-${index + 1}`;

/** A whole document, or one part of a long one. */
export type WorkerJob = { text: string } | { part: PartJob };

export type RenderRequest = { id: number } & WorkerJob;

export type RenderReply = { id: number; result: RenderedMarkdown | PartResult } | { id: number; error: string };

/** What both ends need of a Worker, its global scope or a MessagePort. */
export interface RenderPort {
  postMessage(message: unknown): void;
  onmessage: ((event: MessageEvent) => void) | null;
}

export type Render = (text: string) => Promise<RenderedMarkdown>;
export type RenderPart = (job: PartJob) => Promise<PartResult>;

/** Both kinds of work, done on the other side of a port. */
export interface Renders {
  render: Render;
  renderPart: RenderPart;
}

/** The worker's end: answers every request with the result of its work or its error text. */
export function serveRenders(port: RenderPort, render: Render, renderPart?: RenderPart): void {
  port.onmessage = ({ data }: MessageEvent<RenderRequest>) => {
    const work =
      'text' in data
        ? render(data.text)
        : renderPart
          ? renderPart(data.part)
          : Promise.reject(new Error('this worker processes whole documents only'));
    work.then(
      (result) => port.postMessage({ id: data.id, result } satisfies RenderReply),
      (error: unknown) =>
        port.postMessage({ id: data.id, error: error instanceof Error ? error.message : String(error) } satisfies RenderReply),
    );
  };
}

export interface PagePort extends RenderPort {
  onerror: ((event: ErrorEvent) => void) | null;
}

/** Both kinds of work on a worker's channel, and a way to fail what waits on it. */
export interface ConnectedRenders extends Renders {
  /** Fails every request still waiting and every later one with `reason` (the worker was ended). */
  fail(reason: Error): void;
}

/** The page's end: both kinds of work, done on the other side of `port`. */
export function connectWorker(port: PagePort): ConnectedRenders {
  const waiting = new Map<number, { resolve(r: RenderedMarkdown | PartResult): void; reject(e: Error): void }>();
  let nextId = 1;
  let failure: Error | null = null;

  port.onmessage = ({ data }: MessageEvent<RenderReply>) => {
    const request = waiting.get(data.id);
    if (!request) return;
    waiting.delete(data.id);
    if ('result' in data) request.resolve(data.result);
    else request.reject(new Error(data.error));
  };
  const fail = (reason: Error) => {
    failure ??= reason;
    for (const request of waiting.values()) request.reject(reason);
    waiting.clear();
  };
  port.onerror = (event) => fail(new Error(`markdown worker: ${event.message || 'the worker failed'}`));

  const send = (job: WorkerJob) =>
    new Promise<RenderedMarkdown | PartResult>((resolve, reject) => {
      // A failed worker answers nothing more.
      if (failure) return reject(failure);
      const id = nextId++;
      waiting.set(id, { resolve, reject });
      port.postMessage({ id, ...job } satisfies RenderRequest);
    });
  return {
    render: (text) => send({ text }) as Promise<RenderedMarkdown>,
    renderPart: (part) => send({ part }) as Promise<PartResult>,
    fail,
  };
}
