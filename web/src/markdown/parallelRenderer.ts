// Processes a long document in parts, one per worker, side by side, and joins them; whatever
// cannot be shown to come out as the whole document does is processed whole, in the first worker.
import type { RenderedMarkdown } from './markdownProcessor';
import { joinParts } from './partJoin';
import { planParts } from './partPlan';
import type { Render, Renders } from './renderPort';

/** Below this many characters a document is processed whole: starting more workers costs more. */
export const PARTS_FROM_LENGTH = 32_000;

export function parallelRenderer(workers: Renders[], fromLength = PARTS_FROM_LENGTH): Render {
  const whole = workers[0].render;
  return async (text): Promise<RenderedMarkdown> => {
    const plan = text.length >= fromLength ? planParts(text, workers.length) : null;
    if (!plan) return whole(text);
    const results = await Promise.all(plan.jobs.map((job, i) => workers[i].renderPart(job))).catch(() => null);
    return (results && joinParts(plan, results)) ?? whole(text);
  };
}
