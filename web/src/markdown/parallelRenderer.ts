// Processes a long document in parts, shared among several workers side by side, and joins them;
// whatever cannot be shown to come out as the whole document does is processed whole, in the
// first worker.
import type { RenderedMarkdown } from './markdownProcessor';
import { joinParts, leadingPart } from './partJoin';
import { leadingJob, planParts, type PartResult } from './partPlan';
import type { Renders } from './renderPort';
import { nextTask } from '../view/nextTask';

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

/**
 * When a document's first part is to be shown before the rest is processed, it is about this
 * long: enough for the first screen and a full outline beside it, and processed in a quarter of a
 * second (a megabyte takes two seconds on four workers).
 */
export const LEAD_LENGTH = 12_000;

/** A document this many leading parts long or longer has its leading part processed on its own. */
const LEADS_FROM_PARTS = 5;

/**
 * Processes a document. Given `onLeading`, a long document's first part is processed on its own
 * and what it gives is passed there as soon as it is in; the whole, which it almost always begins,
 * follows as the result.
 */
export type LeadingRender = (text: string, onLeading?: OnLeading) => Promise<RenderedMarkdown>;

/** Takes a first part's result and the share of the document's text that the part is. */
export type OnLeading = (leading: RenderedMarkdown, share: number) => void;

/** A worker's work, with a way to have it started before the work is ready to be sent. */
export interface PreparedRenders extends Renders {
  /** Starts the worker if none is running; one given no work soon after is ended as after work. */
  prepare?(): void;
}

export function parallelRenderer(workers: PreparedRenders[], fromLength = PARTS_FROM_LENGTH, leadLength = LEAD_LENGTH): LeadingRender {
  const whole = workers[0].render;
  return async (text, onLeading): Promise<RenderedMarkdown> => {
    const long = workers.length > 1 && text.length >= fromLength;
    // The first worker, started with the page, processes the leading part before anything else.
    // A document shorter than a few parts is processed whole in about the time the part would take.
    const lead = onLeading && text.length >= LEADS_FROM_PARTS * leadLength ? leadingJob(text, leadLength) : null;
    if (lead)
      workers[0].renderPart(lead).then(
        (result) => {
          const leading = leadingPart(lead, result);
          if (leading) onLeading!(leading, lead.text.length / text.length);
        },
        () => undefined,
      );
    // Planning a megabyte holds the window some 20-40 ms: in a task of its own, not on top of the
    // one that brought the text and shows its new tab.
    if (long) await nextTask();
    // A worker's script loads and compiles while the parts are planned. In the same task as the
    // planning and the parts' sending: a worker prepared and given no work by the end of its task
    // is ended.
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
