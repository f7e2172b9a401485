// Where the page processes its documents: module workers of its own, which alone load the
// Markdown libraries, so that the page's entry script stays small and a long document never holds
// up the window. The first is started as the page script loads, before React's first render and
// the settings load, so that those libraries load and compile while the window is still being
// built; the others are started only for the parts of a long document.
import type { RenderedMarkdown } from './markdownProcessor';
import { parallelRenderer, type OnLeading, type PreparedRenders } from './parallelRenderer';
import { connectWorker, workerName, type ConnectedRenders, type PagePort, type Renders } from './renderPort';

export interface RenderWorker extends PagePort {
  terminate(): void;
}

/** How long a worker that has rendered may wait for more work before it is ended. */
export const RECYCLE_AFTER_IDLE_MS = 2000;

/** At most this many workers share a long document; one core is left to the window. */
const MAX_WORKERS = 4;

/**
 * The workers other than the first are there for one long document: they are ended as soon as it
 * is done, so that their memory is given back while the document is first shown.
 */
const HELPER_IDLE_MS = 0;

/**
 * Work done in a worker that is ended once it has been idle for `idleMs` after its work. A
 * worker's heap keeps the garbage of its runs until a collection that a worker waiting for work
 * never reaches (after a quarter megabyte of headings, 300 MB); ending the worker gives it all back.
 * Work in quick succession (a burst of saves, documents opened one after another) shares one worker.
 *
 * With `ready`, a worker is started at once, so that its libraries are loaded before the first
 * document comes. A worker waiting with its libraries loaded holds 18 MB; one started for a
 * document costs that document's render 0.2 s (a few lines) to 0.9 s (100 KB). So the ended worker
 * is replaced at once only after some document has had to wait for a worker to start: a document
 * opened to be read leaves no worker behind, one that is saved again and again finds one ready.
 */
export interface RecyclingWorker extends Required<PreparedRenders> {
  /**
   * Ends the worker at once, failing what it was doing with `reason`; the next work starts a new
   * one, and a worker kept ready is replaced at once.
   */
  abandon(reason: Error): void;
}

export function recyclingWorker(startWorker: () => RenderWorker, idleMs: number, ready = true): RecyclingWorker {
  let current: { worker: RenderWorker; renders: ConnectedRenders } | null = null;
  let keepReady = false;
  const start = () => {
    const worker = startWorker();
    current = { worker, renders: connectWorker(worker) };
    return current;
  };
  if (ready) start();
  let running = 0;
  let recycle: ReturnType<typeof setTimeout> | undefined;
  // A document that has to wait for a worker to start keeps the next one ready (see above).
  const live = () => {
    if (!current && ready) keepReady = true;
    return current ?? start();
  };
  const endWhenIdle = () => {
    recycle = setTimeout(() => {
      current?.worker.terminate();
      current = null;
      if (keepReady) start();
    }, idleMs);
  };
  async function withRenderers<T>(work: (renders: Renders) => Promise<T>): Promise<T> {
    clearTimeout(recycle);
    running += 1;
    try {
      return await work(live().renders);
    } finally {
      running -= 1;
      if (running === 0) endWhenIdle();
    }
  }
  return {
    render: (text) => withRenderers((r) => r.render(text)),
    renderPart: (job) => withRenderers((r) => r.renderPart(job)),
    prepare() {
      live();
      // Work that does not come after all must not leave it waiting.
      if (running === 0) {
        clearTimeout(recycle);
        endWhenIdle();
      }
    },
    abandon(reason) {
      if (!current) return;
      const ended = current;
      current = null;
      ended.worker.terminate();
      ended.renders.fail(reason);
      if (ready) start();
    },
  };
}

/** A worker taken for one document's whole render, given back when the render is done. */
export interface WorkerLease {
  renders: PreparedRenders;
  release(): void;
  abandon(reason: Error): void;
}

/**
 * The workers that render whole documents: the first, started with the page, and one more for
 * each document that comes while all are busy, so that the newest document never waits for an
 * older one. Those others are ended as soon as they are given back.
 */
export function workerPool(first: RecyclingWorker, startOther: (index: number) => RecyclingWorker) {
  const members: RecyclingWorker[] = [first];
  const leased = new Set<RecyclingWorker>();
  return {
    acquire(): WorkerLease {
      let member = members.find((m) => !leased.has(m));
      if (!member) {
        member = startOther(members.length);
        members.push(member);
      }
      const taken = member;
      leased.add(taken);
      return {
        renders: taken,
        release: () => void leased.delete(taken),
        abandon: (reason) => taken.abandon(reason),
      };
    },
  };
}

/**
 * The processors the page's process may use, as the shell tells the page at start; the engine's
 * own count says the machine's whatever the process's affinity, and stands in only without it.
 */
export function usableCores(scope: { __nerithUsableCores?: unknown; navigator?: { hardwareConcurrency?: number } } = globalThis): number {
  const told = scope.__nerithUsableCores;
  if (typeof told === 'number' && Number.isInteger(told) && told >= 1) return told;
  return scope.navigator?.hardwareConcurrency ?? 1;
}

/** One worker per core the window does not need, up to MAX_WORKERS: on two cores nothing is split. */
export function workerCount(cores = usableCores()): number {
  return Math.max(1, Math.min(MAX_WORKERS, cores - 1));
}

/** A render started in the workers, with a way to end it before it is done. */
export interface StartedRender {
  result: Promise<RenderedMarkdown>;
  /** Ends the workers doing its whole and its leading part; the result then fails with `reason`. */
  abandon(reason: Error): void;
}

export type AbandonableRender = (text: string, onLeading?: OnLeading) => StartedRender;

let workers: { pool: ReturnType<typeof workerPool>; helpers: RecyclingWorker[] } | null = null;

const startWorker = (name: string) => () => new Worker(new URL('./markdownWorker.ts', import.meta.url), { type: 'module', name });

export function startMarkdownWorker(): void {
  if (workers) return;
  const first = recyclingWorker(startWorker(workerName(0)), RECYCLE_AFTER_IDLE_MS, true);
  const others = (index: number) => recyclingWorker(startWorker(`markdown-whole-${index + 1}`), HELPER_IDLE_MS, false);
  // The helpers take the parts of a long document beside the worker that renders it.
  const helpers = Array.from({ length: workerCount() - 1 }, (_, i) =>
    recyclingWorker(startWorker(workerName(i + 1)), HELPER_IDLE_MS, false),
  );
  workers = { pool: workerPool(first, others), helpers };
}

/** Processes one document in the workers; starts the first worker if nothing has yet. */
export const renderInBackground: AbandonableRender = (text, onLeading) => {
  startMarkdownWorker();
  const lease = workers!.pool.acquire();
  const result = parallelRenderer([lease.renders, ...workers!.helpers])(text, onLeading);
  void result.then(lease.release, lease.release);
  return { result, abandon: lease.abandon };
};
