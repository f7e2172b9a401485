// Puts a long document's content into its element a slice at a time. Moved in at once, a megabyte
// of HTML is styled and laid out in one frame: seconds in which the window answers nothing. Here
// what the first screen shows goes in at once, and each further slice in a frame of its own, so
// that input, timers and page calls are served between them.

import { nextTask } from './nextTask';

/** Content of fewer characters of HTML goes in at once: its one frame is short. */
export const SLICED_FROM_LENGTH = 50_000;

/** About this many characters of text go in first (each top-level node counts as some more). */
export const FIRST_SLICE_WEIGHT = 8_000;

/**
 * Each later slice is sized so that its frame (style, layout and paint of what it adds) takes
 * about this long, from how long the frame before took: the cost of a character varies tenfold
 * with the content, the styles and the machine's load. A page call waits for up to one such
 * frame and what overshoots it: aimed at 60 ms, the longest waits over a megabyte were 93-152 ms,
 * aimed at 45, 82-122 ms, the content taking about as long to go in.
 */
const FRAME_TARGET_MS = 45;
const MIN_SLICE_WEIGHT = 4_000;
const MAX_SLICE_WEIGHT = 200_000;

/** What a node without much text (an image, a rule, a diagram's code) costs to lay out, in characters. */
const NODE_WEIGHT = 50;
/** A slice grows at most this much over the one before, so that one quick frame cannot overshoot. */
const MAX_GROWTH = 2;

export interface Frames {
  /** Calls back once the next frame has begun, with the time it began, in milliseconds. */
  request(callback: (time: number) => void): number;
  cancel(handle: number): void;
}

/** The requests of `animationFrames` whose callback has neither run nor been cancelled. */
const requested = new Set<number>();
let nextRequest = 1;

/**
 * Calls back in a task posted from the next frame's callback, so that what the callback changes
 * is styled and laid out in the frame after. Changed within the frame's callback, the content
 * made the engine draw the next frame before the tasks waiting (page calls, timers, input): these
 * waited through two long frames in a row, up to 170-210 ms while a megabyte went in, against
 * 80-100 ms with the change made in a task, with as many slices going in a second.
 */
export const animationFrames: Frames = {
  request(callback) {
    const handle = nextRequest++;
    requested.add(handle);
    requestAnimationFrame((time) => {
      if (requested.has(handle))
        void nextTask().then(() => {
          if (requested.delete(handle)) callback(time);
        });
    });
    return handle;
  },
  cancel: (handle) => void requested.delete(handle),
};

export interface SliceOptions {
  /**
   * Whether what is in so far fills the first screen; slices go in at once until it does. A reload
   * asks for everything down to where the reader was.
   */
  coversFirstScreen?: () => boolean;
  /** Called in the task that put the last slice in. */
  done: () => void;
  /** The element's content stays, and the fragment's goes in after it. */
  keep?: boolean;
  /**
   * The first slices wait for the next frame, the element showing what it holds until then (a
   * leading part of the same document): the frame that takes in the rest of the page's change (a
   * long outline, for one) need not take a slice too.
   */
  later?: boolean;
  /** Called right after the first slices went in: the moment to put the view back where it was. */
  started?: () => void;
  frames?: Frames;
}

/** What a top-level node costs to lay out, in characters of text. */
export function nodeWeight(node: Node): number {
  return NODE_WEIGHT + (node.textContent?.length ?? 0);
}

/** Where the nodes that go in come from: a parsed fragment, or a parse that goes on as they are taken. */
export interface PendingNodes {
  /** Up to `count` of the leading nodes still to go in, left where they are. */
  peek(count: number): Node[];
  /** Takes the leading nodes, up to about `weight`, at least one while any is left. */
  take(weight: number): Node[];
  /** Whether any node is left to go in. */
  hasMore(): boolean;
}

/** The nodes of a fragment, taken from its front. */
function fragmentNodes(fragment: DocumentFragment): PendingNodes {
  return {
    peek(count) {
      const nodes: Node[] = [];
      for (let node = fragment.firstChild; node && nodes.length < count; node = node.nextSibling) nodes.push(node);
      return nodes;
    },
    take(weight) {
      const slice: Node[] = [];
      let taken = 0;
      for (let node = fragment.firstChild; node && taken < weight; node = node.nextSibling) {
        slice.push(node);
        taken += nodeWeight(node);
      }
      return slice;
    },
    hasMore: () => fragment.firstChild !== null,
  };
}

/** The pending nodes of either kind of content. */
export const pendingOf = (content: DocumentFragment | PendingNodes): PendingNodes =>
  content instanceof DocumentFragment ? fragmentNodes(content) : content;

/** The slices still to go in; paused, the element holds a leading part of the content. */
export interface SlicesToCome {
  pause(): void;
  /** Goes on with the slices that were left when it was paused, from the frame after the next. */
  resume(): void;
}

/**
 * Replaces the element's content by the fragment's (or the pending nodes): the first slices now
 * (with `later`, in the next frame), the rest one per frame. Returns null when everything went in
 * now (`done` is then not called).
 */
export function insertInSlices(
  element: Pick<Element, 'append' | 'replaceChildren'>,
  content: DocumentFragment | PendingNodes,
  { coversFirstScreen = () => true, done, keep = false, later = false, started, frames = animationFrames }: SliceOptions,
): SlicesToCome | null {
  const pending = pendingOf(content);
  let weight = FIRST_SLICE_WEIGHT;
  let begun = false;
  const begin = () => {
    begun = true;
    if (keep) element.append(...pending.take(weight));
    else element.replaceChildren(...pending.take(weight));
    // Each look at the height lays out what came in since the last; doubling keeps those looks few
    // when a reload has to go far down.
    for (let more = weight; pending.hasMore() && !coversFirstScreen(); more = Math.min(MAX_SLICE_WEIGHT, more * 2))
      element.append(...pending.take(more));
    started?.();
  };
  if (!later) {
    begin();
    if (!pending.hasMore()) return null;
  }
  let frame = 0;
  let last: number | null = null;
  let paused = false;
  const step = (time: number) => {
    if (!begun) begin();
    else {
      // The time since the frame before is what the slice put in then cost to show.
      if (last !== null) {
        const scaled = (weight * FRAME_TARGET_MS) / Math.max(1, time - last);
        weight = Math.round(Math.min(MAX_SLICE_WEIGHT, weight * MAX_GROWTH, Math.max(MIN_SLICE_WEIGHT, scaled)));
      }
      element.append(...pending.take(weight));
    }
    last = time;
    if (pending.hasMore()) frame = frames.request(step);
    else done();
  };
  frame = frames.request(step);
  return {
    pause() {
      if (paused || (begun && !pending.hasMore())) return;
      paused = true;
      frames.cancel(frame);
    },
    resume() {
      if (!paused) return;
      paused = false;
      // The time away says nothing about what a slice costs.
      last = null;
      // The next frame shows the element again as it was left: a slice there would make the
      // reader wait for it to see the tab at all.
      frame = frames.request(() => (frame = frames.request(step)));
    },
  };
}
