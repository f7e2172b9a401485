// Sends documents to the processor one at a time. A render whose turn comes after a newer text has
// replaced it is skipped without being processed: a burst of changes costs one render of the last
// text after the one already running, not one render of each text in turn.
import type { RenderedMarkdown } from './markdownProcessor';
import type { LeadingRender, OnLeading } from './parallelRenderer';

/** Resolves with the result, or null when the render was skipped as no longer current. */
export type QueuedRender = (
  text: string,
  isCurrent: () => boolean,
  onLeading?: OnLeading,
) => Promise<RenderedMarkdown | null>;

export function createRenderQueue(render: LeadingRender): QueuedRender {
  let tail: Promise<unknown> = Promise.resolve();
  return (text, isCurrent, onLeading) => {
    const result = tail.then(() => (isCurrent() ? render(text, onLeading) : null));
    tail = result.catch(() => undefined);
    return result;
  };
}
