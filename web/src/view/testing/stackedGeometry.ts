import type { Band, MarksGeometry } from '../slicedMarks';

const NODE_HEIGHT = 10;

/**
 * Every node laid out one under another, NODE_HEIGHT each, in document order, so that a mark
 * (three nodes where there was one) pushes down whatever follows; the view is `height` high.
 */
export function stackedGeometry(root: Element, height: number) {
  const index = new Map<Node, number>();
  const observer = new MutationObserver(() => {});
  observer.observe(root, { childList: true, subtree: true });
  const layOut = () => {
    index.clear();
    const walker = root.ownerDocument.createTreeWalker(root, NodeFilter.SHOW_ALL);
    for (let node = walker.nextNode(), i = 0; node; node = walker.nextNode(), i += 1) index.set(node, i);
  };
  layOut();
  let scrollTop = 0;
  const scrolls: number[] = [];
  const geometry: MarksGeometry = {
    view: () => ({ top: 0, bottom: height }),
    place: (first, last) => {
      if (observer.takeRecords().length > 0) layOut();
      return { top: index.get(first)! * NODE_HEIGHT - scrollTop, bottom: (index.get(last)! + 1) * NODE_HEIGHT - scrollTop };
    },
    scrollTop: () => scrollTop,
    scrollBy: (delta) => {
      scrollTop += delta;
      scrolls.push(delta);
    },
  };
  return {
    geometry,
    scrolls,
    scrollTo: (top: number) => void (scrollTop = top),
    /** Where an element is in the view now. */
    at: (element: Element): Band => geometry.place(element, element)!,
  };
}
