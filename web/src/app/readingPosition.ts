// The reader's place across a change of the text size: the block of the shown document at the
// top of the view, and how far into it the view's top edge lies (as a share of its height), are
// taken before the change and put back after it, so a zoom keeps the same heading or line on top.
import { SECTION_CLASS } from '../view/documentSections';

export interface ReadingPlace {
  block: Element;
  /** How far down the block the view's top edge lay: 0 at its top, 1 at its bottom. */
  share: number;
}

/** The first of `blocks` whose bottom lies below `top`, by halving: blocks are in page order. */
export function firstBlockBelow(blocks: ArrayLike<Element>, top: number): number {
  let low = 0;
  let high = blocks.length;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (blocks[middle].getBoundingClientRect().bottom <= top) low = middle + 1;
    else high = middle;
  }
  return low;
}

export function takeReadingPlace(scroller: Element, document: Element | null): ReadingPlace | null {
  if (!document || scroller.scrollTop === 0) return null;
  const top = scroller.getBoundingClientRect().top;
  let blocks = document.children;
  let at = firstBlockBelow(blocks, top);
  if (at >= blocks.length) return null;
  // A long document's blocks stand in sections: the place is the block inside.
  if (blocks[at].classList.contains(SECTION_CLASS)) {
    const inner = blocks[at].children;
    const within = firstBlockBelow(inner, top);
    if (within < inner.length) [blocks, at] = [inner, within];
  }
  const block = blocks[at];
  const box = block.getBoundingClientRect();
  return { block, share: box.height > 0 ? Math.max(0, (top - box.top) / box.height) : 0 };
}

export function restoreReadingPlace(scroller: Element, place: ReadingPlace | null): void {
  if (!place || !place.block.isConnected) return;
  const top = scroller.getBoundingClientRect().top;
  const box = place.block.getBoundingClientRect();
  scroller.scrollTop += box.top + place.share * box.height - top;
}
