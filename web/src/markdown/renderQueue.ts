// Sends documents to the workers so that no render waits on one that will never be shown, and no
// render's promise stays pending. A new text starts at once beside a render that is still wanted
// (another tab's document); a render whose text is no longer wanted is given a moment to finish
// and is then ended, its worker with it, and the new text goes next. A render that takes longer
// than its deadline is ended too, and fails.
import type { RenderedMarkdown } from './markdownProcessor';
import type { OnLeading } from './parallelRenderer';
import type { AbandonableRender, StartedRender } from './backgroundRenderer';

/** A render that can be ended, or one that cannot (it then runs to its end, its result dropped). */
export type QueueableRender = AbandonableRender | ((text: string, onLeading?: OnLeading) => Promise<RenderedMarkdown>);

function asStarted(started: StartedRender | Promise<RenderedMarkdown>): StartedRender {
  return 'result' in started ? started : { result: started, abandon: () => {} };
}

/** Resolves with the result, or null when the render was skipped or ended as no longer current. */
export type QueuedRender = (text: string, isCurrent: () => boolean, onLeading?: OnLeading) => Promise<RenderedMarkdown | null>;

/**
 * How long a render no longer wanted may still run before it is ended: most finish within it,
 * and ending one costs the next render a worker's start.
 */
export const STALE_GRACE_MS = 250;

/** The longest a render may take: ample for the longest documents, bounded for the worst. */
export function renderDeadlineMs(text: string): number {
  return 30_000 + Math.ceil(text.length / 1000) * 20;
}

interface Running {
  isCurrent: () => boolean;
  abandon(reason: Error): void;
  settled: Promise<unknown>;
  /** Set once the render was told to end when no longer wanted. */
  ending: boolean;
}

export function createRenderQueue(render: QueueableRender, grace = STALE_GRACE_MS): QueuedRender {
  const running = new Set<Running>();
  return (text, isCurrent, onLeading) => {
    // What the new text waits for: the renders no longer wanted, each ended after the grace.
    const stale: Promise<unknown>[] = [];
    for (const other of running) {
      if (other.isCurrent()) continue;
      stale.push(other.settled);
      if (other.ending) continue;
      other.ending = true;
      const timer = setTimeout(() => other.abandon(new Error('markdown worker: ended, as its text is no longer wanted')), grace);
      void other.settled.then(() => clearTimeout(timer));
    }
    const result = Promise.all(stale).then(() => {
      if (!isCurrent()) return null;
      const started = asStarted(render(text, onLeading));
      const deadline = renderDeadlineMs(text);
      const entry: Running = { isCurrent, abandon: started.abandon, settled: started.result.catch(() => undefined), ending: false };
      running.add(entry);
      const timer = setTimeout(
        () => started.abandon(new Error(`markdown worker: no result within ${Math.round(deadline / 1000)} s; the render was ended`)),
        deadline,
      );
      void entry.settled.then(() => {
        clearTimeout(timer);
        running.delete(entry);
      });
      return started.result.then(
        (rendered) => (isCurrent() ? rendered : null),
        (error: unknown) => {
          if (entry.ending && !isCurrent()) return null;
          throw error;
        },
      );
    });
    return result;
  };
}
