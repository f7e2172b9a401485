// A long outline goes in chunks of entries, and a chunk far from the sidebar's view keeps its
// height but holds no entries: ten thousand entries hold some 100 MB of the page's memory and weigh
// on every style and layout pass, for a list of which some thirty are on screen.

/** Lists of more entries than this go in chunks. */
export const CHUNKED_FROM = 200;
export const CHUNK_SIZE = 100;
export const CHUNK_CLASS = 'outline-chunk';
/** The chunks near the view before it is first looked at: those a list's top shows. */
export const INITIALLY_NEAR: ReadonlySet<number> = new Set([0, 1]);

/**
 * Each entry's height, in rem: the list's entries are single lines of text-sm (a 1.25rem line)
 * with py-1 (0.25rem above and below). A chunk takes that height for each of its entries, drawn
 * or not, so that the list's height and its scroll bar never change with what is drawn.
 */
export const ENTRY_REM = 1.75;

/** The first entry and the number of entries of each chunk of a list of `count` entries. */
export function chunksOf(count: number): { first: number; size: number }[] {
  if (count <= CHUNKED_FROM) return [];
  return Array.from({ length: Math.ceil(count / CHUNK_SIZE) }, (_, c) => ({
    first: c * CHUNK_SIZE,
    size: Math.min(CHUNK_SIZE, count - c * CHUNK_SIZE),
  }));
}

/** Whether a chunk spanning `top` to `bottom` lies within one view's height of the view `viewTop` to `viewBottom`. */
export function isNear(top: number, bottom: number, viewTop: number, viewBottom: number): boolean {
  const margin = viewBottom - viewTop;
  return bottom >= viewTop - margin && top <= viewBottom + margin;
}

function scrollParent(element: Element): Element | null {
  for (let parent = element.parentElement; parent; parent = parent.parentElement) {
    const { overflowY } = getComputedStyle(parent);
    if (overflowY === 'auto' || overflowY === 'scroll') return parent;
  }
  return null;
}

/**
 * Tells `near` which chunks of `list` lie near its scroller's view, now and from then on as the
 * view moves; returns the way to stop following it.
 */
export function followOutlineView(list: Element, near: (chunks: ReadonlySet<number>) => void): () => void {
  const chunks = [...list.querySelectorAll(`.${CHUNK_CLASS}`)];
  const scroller = scrollParent(list);
  if (chunks.length === 0 || !scroller) return () => {};
  const view = scroller.getBoundingClientRect();
  const shown = new Set<number>();
  chunks.forEach((chunk, c) => {
    const { top, bottom } = chunk.getBoundingClientRect();
    if (isNear(top, bottom, view.top, view.bottom)) shown.add(c);
  });
  // Told only of a change: the observer's first report, for one, mostly repeats what was measured,
  // and each telling renders the list again.
  let told = new Set(shown);
  near(told);
  const indexOf = new Map(chunks.map((chunk, c) => [chunk, c]));
  const observer = new IntersectionObserver(
    (entries) => {
      for (const entry of entries) {
        const c = indexOf.get(entry.target)!;
        if (entry.isIntersecting) shown.add(c);
        else shown.delete(c);
      }
      if (shown.size === told.size && [...shown].every((c) => told.has(c))) return;
      told = new Set(shown);
      near(told);
    },
    { root: scroller, rootMargin: '100% 0px' },
  );
  for (const chunk of chunks) observer.observe(chunk);
  return () => observer.disconnect();
}
