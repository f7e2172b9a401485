// The document's text selection as the view keeps it: its text and the boxes it covers,
// relative to the view's outer container.

export interface SelectionRect {
  left: number;
  top: number;
  width: number;
  height: number;
}

export interface CapturedSelection {
  selectedText: string;
  rects: SelectionRect[];
}

const EMPTY: CapturedSelection = { selectedText: '', rects: [] };

interface ComposedSelection {
  getComposedRanges?(options: { shadowRoots: ShadowRoot[] }): StaticRange[];
}

/**
 * The selection's range as it stands inside `element`'s tree. A document stands in a shadow root,
 * and the window's selection names the nodes of such a tree only through its composed ranges: its
 * own range stands, collapsed, around the tree's host. Null when nothing is selected.
 */
export function selectedRange(selection: Selection, element: Element): Range | null {
  const range = composedRange(selection, element);
  return range && !range.collapsed ? range : null;
}

/** As `selectedRange`, but a caret too: the collapsed range where it stands. */
export function composedRange(selection: Selection, element: Element): Range | null {
  if (selection.rangeCount === 0) return null;
  const root = element.getRootNode();
  const composed = (selection as ComposedSelection).getComposedRanges;
  if (root instanceof ShadowRoot && typeof composed === 'function') {
    const [found] = composed.call(selection, { shadowRoots: [root] });
    if (!found) return null;
    const range = element.ownerDocument.createRange();
    range.setStart(found.startContainer, found.startOffset);
    range.setEnd(found.endContainer, found.endOffset);
    return range;
  }
  return selection.getRangeAt(0);
}

/** The window's selection when it lies in the document element; empty otherwise. */
export function captureSelection(documentElement: Element | null, container: Element | null): CapturedSelection {
  const selection = window.getSelection();
  if (!documentElement || !selection) return EMPTY;
  const range = selectedRange(selection, documentElement);
  if (!range || !documentElement.contains(range.commonAncestorContainer)) return EMPTY;
  const selectedText = selection.toString().trim();
  if (selectedText === '') return EMPTY;
  const origin = container?.getBoundingClientRect() ?? { left: 0, top: 0 };
  const rects = Array.from(range.getClientRects())
    .filter((r) => r.width > 0 && r.height > 0)
    .map((r) => ({ left: r.left - origin.left, top: r.top - origin.top, width: r.width, height: r.height }));
  return { selectedText, rects };
}

/** Whether a point (relative to the container) falls on one of the boxes, widened by `slack`. */
export function hitsRects(x: number, y: number, rects: readonly SelectionRect[], slack = 4): boolean {
  return rects.some((r) => x >= r.left - slack && x <= r.left + r.width + slack && y >= r.top - slack && y <= r.top + r.height + slack);
}

export interface MenuChoice {
  /** The text "Copy" would copy; empty for none. */
  menuText: string;
  /** The pin after the right click. */
  pin: CapturedSelection | null;
}

/**
 * A right click: a hit pin wins; else a fresh selection, which also becomes the pin; else the
 * pin that was not hit still offers its text, but its boxes go.
 */
export function chooseMenuText(pin: CapturedSelection | null, pinHit: boolean, fresh: CapturedSelection): MenuChoice {
  if (pin && pinHit) return { menuText: pin.selectedText, pin };
  if (fresh.selectedText !== '') return { menuText: fresh.selectedText, pin: fresh };
  return { menuText: pin?.selectedText ?? '', pin: null };
}

/** Whether an event's target is a place where the browser's own editing keys must stay. */
export function isEditableTarget(target: EventTarget | null): boolean {
  return target instanceof Element && target.closest('input, textarea, [contenteditable="true"]') !== null;
}
