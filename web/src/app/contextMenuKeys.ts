// The document's menu wherever the reader asks for it: Shift+F10 or the Menu key open it at the
// selection, the caret or the focused link; a right click on the area around a short document
// opens it at the pointer. The document view handles the menu's own right clicks; everything
// else arrives here and is handed to it as a right click at the chosen point.
import { shownDocumentElement } from '../view/documentContent';
import { composedRange } from '../view/selection';

export interface Point {
  x: number;
  y: number;
}

interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

/** Shift+F10 or the Menu key, without Ctrl, Alt or Meta. */
export function isMenuKey(event: Pick<KeyboardEvent, 'key' | 'shiftKey' | 'ctrlKey' | 'altKey' | 'metaKey'>): boolean {
  if (event.ctrlKey || event.altKey || event.metaKey) return false;
  return event.key === 'ContextMenu' || (event.key === 'F10' && event.shiftKey);
}

/**
 * Where a menu asked for from the keyboard opens: under the end of the selection or the caret,
 * else under the focused element, each when it lies in `area` (the visible part of the document);
 * otherwise at the area's top left corner. The point is kept inside the area.
 */
export function keyboardMenuPoint(selection: Box | null, focused: Box | null, area: Box): Point {
  const inside = (b: Box | null) =>
    b !== null && b.bottom > area.top && b.top < area.bottom && b.right >= area.left && b.left <= area.right;
  const at = inside(selection) ? selection! : inside(focused) ? focused! : null;
  const x = at ? at.left : area.left + 16;
  const y = at ? at.bottom : area.top + 16;
  return { x: Math.min(Math.max(x, area.left), area.right - 1), y: Math.min(Math.max(y, area.top), area.bottom - 1) };
}

/** The end of the selection, or the caret, within `root`; null when it has none there. */
function selectionBox(root: Element): Box | null {
  const selection = window.getSelection();
  // The document stands in a tree of its own, which the selection names through its composed range.
  const range = selection && composedRange(selection, root);
  if (!range || !root.contains(range.endContainer)) return null;
  const rects = range.getClientRects();
  if (rects.length > 0) return rects[rects.length - 1];
  const caret = range.getBoundingClientRect();
  return caret.top !== 0 || caret.left !== 0 || caret.height !== 0 ? caret : null;
}

function visibleBox(element: Element): Box {
  const r = element.getBoundingClientRect();
  return {
    left: Math.max(r.left, 0),
    top: Math.max(r.top, 0),
    right: Math.min(r.right, window.innerWidth),
    bottom: Math.min(r.bottom, window.innerHeight),
  };
}

/** Hands the document view a right click at `point` on its document; false when none is shown. */
export function openDocumentMenu(point: Point): boolean {
  const body = shownDocumentElement();
  if (!body) return false;
  // Composed, as the engine's own: it leaves the document's tree for the view around it.
  const init = { bubbles: true, cancelable: true, composed: true, button: 2, clientX: point.x, clientY: point.y };
  body.dispatchEvent(new MouseEvent('contextmenu', init));
  return true;
}

/** The point for a menu asked for from the keyboard, or null while no document is shown. */
export function documentMenuPointFromKeyboard(): Point | null {
  const body = shownDocumentElement();
  const area = document.querySelector('.app-shell-scroll') ?? body;
  if (!body || !area) return null;
  // Focus inside the document's tree shows at the page as its host; the tree knows the element.
  const focused = (body.getRootNode() as Document | ShadowRoot).activeElement;
  const focusedBox = focused && focused !== document.body && body.contains(focused) ? focused.getBoundingClientRect() : null;
  return keyboardMenuPoint(selectionBox(body), focusedBox, visibleBox(area));
}
