// A jump far into a long document lands where the engine places its target from the sizes the
// sections out of sight remembered (documentSections.ts). A section laid out on the way or at the
// target can take another size: its marks, images or diagrams changed while it skipped its
// content, or the width did. Once the scroll has come to rest, the target is put where the jump
// meant it, again each time it moves, until it stays there or the reader takes over.
import { animationFrames, type Frames } from './slicedInsertion';

/** Frames without movement that say a smooth scroll has come to rest. */
const STILL_FRAMES = 3;
/** A jump stops following its target after this many frames, wherever it stands. */
const MAX_FRAMES = 240;
/** What the reader does to move the view, which ends the jump's corrections. */
const READER_INPUT = ['wheel', 'keydown', 'mousedown', 'touchstart'] as const;

let following: (() => void) | null = null;

/** The element that scrolls `element` into view: the nearest scrolling one above it, across trees. */
function scrollerOf(element: Element): Element | null {
  for (let node: Node | null = element.parentNode; node; node = node instanceof ShadowRoot ? node.host : node.parentNode) {
    if (!(node instanceof Element)) continue;
    const { overflowY } = getComputedStyle(node);
    if ((overflowY === 'auto' || overflowY === 'scroll') && node.scrollHeight > node.clientHeight) return node;
  }
  return null;
}

/** How far the view has to move down for `element` to stand where `block` puts it. */
function distance(element: Element, scroller: Element, block: 'start' | 'center'): number {
  const box = element.getBoundingClientRect();
  const top = scroller.getBoundingClientRect().top + scroller.clientTop;
  if (block === 'start') return box.top - top;
  return box.top + box.height / 2 - (top + scroller.clientHeight / 2);
}

/**
 * Scrolls `element` into view with `options`, then keeps it where they put it (its top at the
 * top, or its middle in the middle) while the sections around it take their real sizes. Returns
 * what stops that; a later jump stops it too.
 */
export function jumpTo(element: Element, options: ScrollIntoViewOptions, frames: Frames = animationFrames): () => void {
  following?.();
  element.scrollIntoView(options);
  const block = options.block ?? 'start';
  if (block !== 'start' && block !== 'center') return () => {};
  const scroller = scrollerOf(element);
  if (!scroller) return () => {};
  const win = element.ownerDocument.defaultView ?? window;
  let frame = 0;
  let count = 0;
  let still = 0;
  let last = scroller.scrollTop;
  const stop = () => {
    frames.cancel(frame);
    for (const type of READER_INPUT) win.removeEventListener(type, stop, true);
    if (following === stop) following = null;
  };
  const step = () => {
    count += 1;
    if (!element.isConnected || count > MAX_FRAMES) return stop();
    const now = scroller.scrollTop;
    still = now === last ? still + 1 : 0;
    last = now;
    if (still >= STILL_FRAMES) {
      const end = scroller.scrollHeight - scroller.clientHeight;
      const wanted = Math.max(0, Math.min(end, now + distance(element, scroller, block)));
      if (Math.abs(wanted - now) < 1) return stop();
      scroller.scrollTop = wanted;
      // Where the view cannot move closer (a fraction of a pixel), it is as near as it gets.
      if (scroller.scrollTop === now) return stop();
      last = scroller.scrollTop;
      still = 0;
    }
    frame = frames.request(step);
  };
  for (const type of READER_INPUT) win.addEventListener(type, stop, true);
  following = stop;
  frame = frames.request(step);
  return stop;
}
