// A link into another document's heading ("other.md#install", "[[Getting Started#Install]]"):
// once that document is shown and its heading is in, it is scrolled to by the same rule as an
// in-document anchor. A long document comes in parts, so each replacement of the shown content
// is looked at, for a bounded time and only while the linked document is the one shown.
import { normalPath } from '../app/normalPath';
import { headingSlug } from '../markdown/headingIds';
import { useAppStore } from '../state';
import { onDocumentContentReplaced, shownDocumentElement } from '../view/documentContent';
import { jumpTo } from '../view/settledScroll';
import { anchorTarget } from './anchor';

export const ANCHOR_WAIT_MS = 10_000;
const SHOWN_AGAIN_FRAMES = 5;

/** The fragment's element: its id or name as written or decoded, else the id its heading text gives. */
export function findAnchor(scope: ParentNode, fragment: string): Element | null {
  const found = anchorTarget(scope, fragment);
  if (found) return found;
  let text = fragment;
  try {
    text = decodeURIComponent(fragment);
  } catch {
    // kept as written
  }
  const slug = headingSlug(text);
  return slug === '' || slug === fragment ? null : anchorTarget(scope, slug);
}

/** Splits "name#fragment" at its first "#"; the fragment is empty when there is none. */
export function splitFragment(target: string): [name: string, fragment: string] {
  const at = target.indexOf('#');
  return at < 0 ? [target, ''] : [target.slice(0, at), target.slice(at + 1)];
}

export function scrollToAnchorWhenShown(path: string, fragment: string, waitMs = ANCHOR_WAIT_MS): void {
  if (fragment === '') return;
  const target = normalPath(path) ?? path;
  let seen = false;
  const look = () => {
    if (useAppStore.getState().currentFile !== target) return;
    seen = true;
    const scope = shownDocumentElement();
    const element = scope && findAnchor(scope, fragment);
    if (!element) return;
    jumpTo(element, { behavior: 'smooth' });
    stop();
  };
  const stopReplaced = onDocumentContentReplaced(look);
  // Another document shown after this one ends the wait: the reader has moved on.
  const stopTabs = useAppStore.subscribe((s) => {
    if (seen && s.currentFile !== target) stop();
  });
  const timer = setTimeout(() => stop(), waitMs);
  // A document open already is shown again without new content: a few frames cover that.
  let framesLeft = SHOWN_AGAIN_FRAMES;
  let frame = requestAnimationFrame(function again() {
    look();
    if (--framesLeft > 0) frame = requestAnimationFrame(again);
  });
  function stop() {
    stopReplaced();
    stopTabs();
    clearTimeout(timer);
    cancelAnimationFrame(frame);
  }
  look();
}
