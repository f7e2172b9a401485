// Puts a long document's content into its element a slice at a time. Moved in at once, a megabyte
// of HTML is styled and laid out in one frame: seconds in which the window answers nothing. Here
// what the first screen shows goes in at once, and each further slice in a frame of its own, so
// that input, timers and page calls are served between them.

/** Content of fewer characters of HTML goes in at once: its one frame is short. */
export const SLICED_FROM_LENGTH = 200_000;

/** About this many characters of text go in per slice (each top-level node counts as some more). */
export const SLICE_WEIGHT = 20_000;

/** What a node without much text (an image, a rule, a diagram's code) costs to lay out, in characters. */
const NODE_WEIGHT = 50;

export interface Frames {
  request(callback: () => void): number;
  cancel(handle: number): void;
}

const animationFrames: Frames = {
  request: (callback) => requestAnimationFrame(callback),
  cancel: (handle) => cancelAnimationFrame(handle),
};

export interface SliceOptions {
  /**
   * Whether what is in so far fills the first screen; slices go in at once until it does (the first
   * always does). A reload asks for everything down to where the reader was.
   */
  coversFirstScreen?: () => boolean;
  /** Called in the frame that put the last slice in. */
  done: () => void;
  frames?: Frames;
}

/** The fragment's top-level nodes, cut into runs of about SLICE_WEIGHT each. */
function slicesOf(fragment: DocumentFragment): Node[][] {
  const slices: Node[][] = [];
  let slice: Node[] = [];
  let weight = 0;
  for (const node of Array.from(fragment.childNodes)) {
    slice.push(node);
    weight += NODE_WEIGHT + (node.textContent?.length ?? 0);
    if (weight >= SLICE_WEIGHT) {
      slices.push(slice);
      slice = [];
      weight = 0;
    }
  }
  if (slice.length > 0) slices.push(slice);
  return slices;
}

/**
 * Replaces the element's content by the fragment's: the first slices now, the rest one per frame.
 * Returns null when everything went in now (`done` is then not called), otherwise a function that
 * leaves the rest out; the element then holds a leading part of the content.
 */
export function insertInSlices(
  element: Element,
  fragment: DocumentFragment,
  { coversFirstScreen = () => true, done, frames = animationFrames }: SliceOptions,
): (() => void) | null {
  const slices = slicesOf(fragment);
  let next = 0;
  element.replaceChildren(...(slices[next++] ?? []));
  while (next < slices.length && !coversFirstScreen()) element.append(...slices[next++]);
  if (next >= slices.length) return null;
  let frame = 0;
  const step = () => {
    element.append(...slices[next++]);
    if (next < slices.length) frame = frames.request(step);
    else done();
  };
  frame = frames.request(step);
  return () => frames.cancel(frame);
}
