import { SECTION_CLASS } from '../view/documentSections';
import { firstBlockBelow, restoreReadingPlace, takeReadingPlace } from './readingPosition';

/** Blocks stacked from `origin` with the given heights, in a scroller whose top edge is at 0. */
function page(heights: number[]) {
  const scroller = document.createElement('div');
  const doc = document.createElement('div');
  scroller.append(doc);
  document.body.append(scroller);
  let scrollTop = 0;
  let scale = 1;
  Object.defineProperty(scroller, 'scrollTop', { get: () => scrollTop, set: (v: number) => (scrollTop = v) });
  scroller.getBoundingClientRect = () => DOMRect.fromRect({ x: 0, y: 0, width: 100, height: 400 });
  heights.forEach((_, i) => {
    const block = document.createElement('p');
    block.getBoundingClientRect = () => {
      const top = heights.slice(0, i).reduce((a, h) => a + h * scale, 0) - scrollTop;
      return DOMRect.fromRect({ x: 0, y: top, width: 100, height: heights[i] * scale });
    };
    doc.append(block);
  });
  return { scroller, doc, zoom: (by: number) => (scale = by), scrollTo: (v: number) => (scrollTop = v), top: () => scrollTop };
}

describe('the reading place across a zoom', () => {
  it.each<[number, number]>([
    [0, 0],
    [99, 0],
    [100, 1],
    [150, 1],
    [650, 3],
    [1000, 4],
  ])('at %i px the first block below the top is %i', (scrollTop, expected) => {
    const { doc, scrollTo } = page([100, 200, 300, 100]);
    scrollTo(scrollTop);
    expect(firstBlockBelow(doc.children, 0)).toBe(expected);
  });

  it('puts the same point of the same block back at the top after the blocks grow', () => {
    const { scroller, doc, zoom, scrollTo, top } = page([100, 200, 300, 100]);
    scrollTo(400); // half way into the third block (300..600)
    const place = takeReadingPlace(scroller, doc);
    expect(place?.block).toBe(doc.children[2]);
    expect(place?.share).toBeCloseTo(1 / 3);
    zoom(1.5);
    restoreReadingPlace(scroller, place);
    // The third block now starts at 450 and is 450 high: a third into it is 600.
    expect(top()).toBeCloseTo(600);
  });

  it('takes the block inside the section a long document holds its blocks in', () => {
    const { scroller, doc, scrollTo } = page([100, 200, 300, 100]);
    const [, second, third] = [...doc.children];
    const section = document.createElement('div');
    section.className = SECTION_CLASS;
    section.getBoundingClientRect = () => {
      const [a, b] = [second.getBoundingClientRect(), third.getBoundingClientRect()];
      return DOMRect.fromRect({ x: 0, y: a.top, width: 100, height: b.bottom - a.top });
    };
    second.before(section);
    section.append(second, third);
    scrollTo(400);
    const place = takeReadingPlace(scroller, doc);
    expect(place?.block).toBe(third);
    expect(place?.share).toBeCloseTo(1 / 3);
  });

  it('takes no place at the very top or without a document', () => {
    const { scroller, doc } = page([100, 200]);
    expect(takeReadingPlace(scroller, doc)).toBeNull();
    expect(takeReadingPlace(scroller, null)).toBeNull();
  });
});
