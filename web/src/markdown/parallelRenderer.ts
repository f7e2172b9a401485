// Processes a long document in parts, shared among several workers side by side, and joins them;
// whatever cannot be shown to come out as the whole document does is processed whole, in the
// first worker.
import type { RenderedMarkdown } from './markdownProcessor';
import { joinParts } from './partJoin';
import { planParts, type PartResult } from './partPlan';
import type { Render, Renders } from './renderPort';

/**
 * Below this many characters a document is processed whole: the other workers' start (loading and
 * compiling the libraries) costs about what the parts save (100 KB: the same time to the painted
 * document, with 3 s more CPU and 60 MB more memory).
 */
export const PARTS_FROM_LENGTH = 150_000;

/**
 * More parts than workers, each worker taking the next part as soon as it is free: parts of equal
 * length are not of equal work, and a worker still loading its libraries holds up no part that
 * another could take.
 */
export const PARTS_PER_WORKER = 2;

/** A worker's work, with a way to have it started before the work is ready to be sent. */
export interface PreparedRenders extends Renders {
  /** Starts the worker if none is running; one given no work soon after is ended as after work. */
  prepare?(): void;
}

export function parallelRenderer(workers: PreparedRenders[], fromLength = PARTS_FROM_LENGTH): Render {
  const whole = workers[0].render;
  return async (text): Promise<RenderedMarkdown> => {
    const long = workers.length > 1 && text.length >= fromLength;
    // A worker's script loads and compiles while the parts are planned (a tenth of a second at 1 MB).
    if (long) for (const worker of workers) worker.prepare?.();
    const plan = long ? planParts(text, workers.length * PARTS_PER_WORKER) : null;
    if (!plan) return whole(text);
    const results: PartResult[] = [];
    let next = 0;
    const takeParts = async (worker: Renders) => {
      while (next < plan.jobs.length) {
        const k = next++;
        results[k] = await worker.renderPart(plan.jobs[k]);
      }
    };
    const done = await Promise.all(workers.map(takeParts)).then(
      () => true,
      () => false,
    );
    return (done ? joinParts(plan, results) : null) ?? whole(text);
  };
}
