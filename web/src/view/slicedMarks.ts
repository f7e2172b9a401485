// Puts a key's marks in what the reader sees first and in the rest over the frames after. Every
// changed paragraph is styled and laid out again: a one-letter query over a long document changes
// thousands, seconds in one frame. Here the key's own frame changes the pieces on screen and those
// around the current match (where the scroll to it goes); the others follow a slice per frame,
// those below the view first. Those above go in while nothing scrolls, the view moved by what
// they add so that what the reader sees stays where it is.
import type { DocumentMarks, MarksApplied } from './documentMarks';
import { skippingSection } from './documentSections';
import { animationFrames, type Frames } from './slicedInsertion';

/** Up to this many changed pieces go in at once: their one frame is short. */
export const ALL_AT_ONCE_CHANGES = 300;

/** Each later slice is sized so that its frame takes about this long, from the frames before. */
const FRAME_TARGET_MS = 50;
const FIRST_SLICE = 100;
const MIN_SLICE = 20;
const MAX_GROWTH = 2;
/** The frames the cost of a frame is estimated from. */
const FRAMES_FITTED = 6;
/**
 * The scroll to the current match begins in the frame after the key, and may first move the view
 * a frame later still: until then pieces are taken as during a scroll.
 */
const SCROLL_START_FRAMES = 3;

/** A vertical extent in the window, in pixels. */
export interface Band {
  top: number;
  bottom: number;
}

export interface MarksGeometry {
  /** What the reader sees of the document; nothing where nothing is laid out. */
  view(): Band;
  /** From the top of `first` to the bottom of `last`; null when they show nothing (collapsed white space, hidden). */
  place(first: Node, last: Node): Band | null;
  scrollTop(): number;
  /** Moves the view down by `delta` pixels (up when negative). */
  scrollBy(delta: number): void;
}

/** The geometry of a document shown in `scroller`. */
export function scrollerGeometry(scroller: Element): MarksGeometry {
  const range = scroller.ownerDocument.createRange();
  return {
    view: () => {
      const { top, bottom } = scroller.getBoundingClientRect();
      return { top: Math.max(0, top), bottom: Math.min(scroller.ownerDocument.defaultView?.innerHeight ?? 0, bottom) };
    },
    place: (first, last) => {
      // A text the diagram pass took out of the document is nowhere.
      if (!first.isConnected || !last.isConnected) return null;
      const section = skippingSection(first);
      if (section) {
        const { top, bottom } = section.getBoundingClientRect();
        return { top, bottom };
      }
      range.setStartBefore(first);
      range.setEndAfter(last);
      const rect = range.getBoundingClientRect();
      return rect.width === 0 && rect.height === 0 ? null : { top: rect.top, bottom: rect.bottom };
    },
    scrollTop: () => scroller.scrollTop,
    scrollBy: (delta) => {
      scroller.scrollTop += delta;
    },
  };
}

/** The cost of a frame as a fixed part and a part per piece, fitted to the frames seen; null when they do not tell. */
function fitCost(frames: [number, number][]): { fixed: number; perPiece: number } | null {
  const sizes = frames.map(([n]) => n);
  // Slices of about one size cannot tell the fixed part from the rest.
  if (Math.max(...sizes) < 1.2 * Math.min(...sizes)) return null;
  const meanN = sizes.reduce((a, b) => a + b, 0) / frames.length;
  const meanT = frames.reduce((a, [, t]) => a + t, 0) / frames.length;
  let spread = 0;
  let together = 0;
  for (const [n, t] of frames) {
    spread += (n - meanN) ** 2;
    together += (n - meanN) * (t - meanT);
  }
  const perPiece = together / spread;
  const fixed = meanT - perPiece * meanN;
  return perPiece > 0 && fixed >= 0 ? { fixed, perPiece } : null;
}

/**
 * Sizes the slices from the frames they took. Any change at all costs a frame a fixed part (the
 * document around the changed paragraphs is laid out again), which on a long document or a busy
 * machine can pass the time aimed at: slices then cost at least three times that part, so that the
 * marks take at most about half as long again to go in as in one frame, rather than shrinking to
 * nothing.
 */
export function sliceSizer(first = FIRST_SLICE) {
  const frames: [number, number][] = [];
  let fit: { fixed: number; perPiece: number } | null = null;
  let size = first;
  return {
    get size() {
      return size;
    },
    /** The frame that put in `pieces` took `ms`. */
    took(pieces: number, ms: number): void {
      frames.push([pieces, Math.max(1, ms)]);
      if (frames.length > FRAMES_FITTED) frames.shift();
      fit = fitCost(frames) ?? fit;
      let next = (pieces * FRAME_TARGET_MS) / Math.max(1, ms);
      if (fit) next = Math.max(FRAME_TARGET_MS - fit.fixed, 2 * fit.fixed) / fit.perPiece;
      size = Math.round(Math.max(MIN_SLICE, Math.min(pieces * MAX_GROWTH, next)));
    },
  };
}

export interface MarksInProgress extends MarksApplied {
  /** Leaves the pieces still to change as they are. */
  stop(): void;
}

export interface ShowMarksOptions {
  /** Where things are on screen; null puts every mark in at once. */
  geometry: MarksGeometry | null;
  frames?: Frames;
  /** Called in the task that changed the last piece, when some were left for later frames. */
  done?: () => void;
  /** Up to this many changed pieces go in at once. */
  atOnce?: number;
}

/**
 * Shows the query's marks as DocumentMarks.apply does, the pieces out of sight over later frames
 * when there are many; null when they cannot be shown in place.
 */
export function showMarks(
  marks: DocumentMarks,
  query: string,
  caseSensitive: boolean,
  currentMatch: number,
  settle: (count: number) => number,
  { geometry, frames = animationFrames, done, atOnce = ALL_AT_ONCE_CHANGES }: ShowMarksOptions,
): MarksInProgress | null {
  const target = marks.target(query, caseSensitive, currentMatch, settle);
  if (target === null) return null;
  const { count, current, changes } = target;
  const changed = changes.length > 0;
  const view = changes.length > atOnce ? geometry?.view() : undefined;
  if (!geometry || !view || view.bottom <= view.top) {
    marks.update(changes);
    return { count, changed, stop: () => {} };
  }
  const g = geometry;

  // The first of `length` pieces (`at` gives each by position, in document order) for which
  // `past` is false, over their places; a piece that shows nothing goes by the next that does.
  const search = (at: (k: number) => number, length: number, past: (band: Band) => boolean): number => {
    let lo = 0;
    let hi = length;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      let band: Band | null = null;
      for (let k = mid; band === null && k < hi; k += 1) band = g.place(...marks.nodesOf(at(k)));
      if (band !== null && past(band)) lo = mid + 1;
      else hi = mid;
    }
    return lo;
  };
  // Positions in `pieces`: the first reaching below `y`, the first beginning below it.
  const firstReaching = (pieces: number[], y: number) =>
    search(
      (k) => pieces[k],
      pieces.length,
      (b) => b.bottom < y,
    );
  const firstBelow = (pieces: number[], y: number) =>
    search(
      (k) => pieces[k],
      pieces.length,
      (b) => b.top <= y,
    );

  // Changes the pieces keeping the first piece seen where it is, when some of them lie above it.
  const updateKeeping = (pieces: number[], view: Band) => {
    if (pieces.length === 0) return;
    const anchor = search(
      (k) => k,
      marks.pieceCount,
      (b) => b.bottom < view.top,
    );
    if (anchor >= marks.pieceCount || pieces[0] >= anchor) {
      marks.update(pieces);
      return;
    }
    const before = g.place(...marks.nodesOf(anchor));
    marks.update(pieces);
    const after = g.place(...marks.nodesOf(anchor));
    if (before && after && after.top !== before.top) g.scrollBy(after.top - before.top);
  };

  // The key's own frame: the view, and the screen the scroll to the current match will show.
  const screen = view.bottom - view.top;
  const now = new Set<number>();
  const take = (from: number, to: number) => {
    for (let k = from; k < to; k += 1) now.add(changes[k]);
  };
  take(firstReaching(changes, view.top), firstBelow(changes, view.bottom));
  const currentPiece = current >= 1 ? marks.pieceOfMatch(current) : -1;
  if (currentPiece >= 0) {
    const band = g.place(...marks.nodesOf(currentPiece));
    if (band) {
      const middle = (band.top + band.bottom) / 2;
      take(firstReaching(changes, middle - screen / 2), firstBelow(changes, middle + screen / 2));
    }
    now.add(currentPiece);
  }
  updateKeeping(
    [...now].sort((a, b) => a - b),
    view,
  );
  const pending = changes.filter((i) => !now.has(i));
  if (pending.length === 0) return { count, changed, stop: () => {} };

  const sizer = sliceSizer();
  let last: { time: number; pieces: number } | null = null;
  let framesSinceKey = 0;
  let scrollTop = g.scrollTop();
  let frame = 0;
  const step = (time: number) => {
    if (last !== null) sizer.took(last.pieces, time - last.time);
    const size = sizer.size;
    framesSinceKey += 1;
    const top = g.scrollTop();
    const scrolling = top !== scrollTop || framesSinceKey <= SCROLL_START_FRAMES;
    scrollTop = top;
    const view = g.view();
    const seen = firstReaching(pending, view.top);
    let from: number;
    let to: number;
    if (scrolling) {
      // A scroll in progress was aimed before these changes: only what lies below both the view
      // and the current match leaves its end where it was.
      from = firstBelow(pending, view.bottom);
      while (from < pending.length && pending[from] <= currentPiece) from += 1;
      to = Math.min(pending.length, from + size);
    } else if (seen < pending.length) {
      [from, to] = [seen, Math.min(pending.length, seen + size)];
    } else {
      [from, to] = [Math.max(0, seen - size), seen];
    }
    if (to > from) {
      updateKeeping(pending.splice(from, to - from), view);
      scrollTop = g.scrollTop();
      last = { time, pieces: to - from };
    } else {
      last = null;
    }
    if (pending.length > 0) frame = frames.request(step);
    else done?.();
  };
  frame = frames.request(step);
  return { count, changed, stop: () => frames.cancel(frame) };
}
