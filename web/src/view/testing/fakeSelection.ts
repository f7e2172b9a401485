// jsdom keeps no selection inside a shadow tree, where every document stands. This selection
// stands in for the window's and answers as the engine does: one range, and the same through its
// composed ranges, which is how the view reads a selection inside a document's tree.
import { vi } from 'vitest';

export function installFakeSelection(): void {
  let range: Range | null = null;
  const selection = {
    get rangeCount() {
      return range ? 1 : 0;
    },
    get isCollapsed() {
      return !range || range.collapsed;
    },
    getRangeAt: () => range!,
    getComposedRanges: () => (range ? [range] : []),
    addRange: (added: Range) => void (range = added),
    removeAllRanges: () => void (range = null),
    toString: () => range?.toString() ?? '',
  };
  vi.spyOn(window, 'getSelection').mockImplementation(() => selection as unknown as Selection);
}
