// Keyboard behaviour shared by the page's dialogs and menus: a dialog keeps Tab inside itself and
// closes on Escape; a menu moves between its items with the arrows, Home and End, and closes on
// Escape or Tab. Both take the focus when they open and give it back to where it was when they close.
import { useEffect, useLayoutEffect, type RefObject } from 'react';

const FOCUSABLE = 'button:not([disabled]), [href], input:not([disabled]), select, textarea, [tabindex]:not([tabindex="-1"])';

export function focusableIn(root: HTMLElement): HTMLElement[] {
  return [...root.querySelectorAll<HTMLElement>(FOCUSABLE)];
}

/**
 * The Tab key, with or without Shift. Shift+Tab comes as the key ISO_Left_Tab, which some X
 * keymaps leave without a name ("Unidentified"); the physical key is still Tab.
 */
export function isTabKey(event: Pick<KeyboardEvent, 'key' | 'code'>): boolean {
  return event.key === 'Tab' || event.code === 'Tab';
}

/** Where Tab (or Shift+Tab) goes from `at` among `items`, wrapping at both ends. */
export function nextFocusIndex(at: number, count: number, backwards: boolean): number {
  if (at < 0) return backwards ? count - 1 : 0;
  return (at + (backwards ? count - 1 : 1)) % count;
}

/** The item a menu key moves to from `at`, or null for a key that does not move. */
export function menuKeyIndex(key: string, at: number, count: number): number | null {
  switch (key) {
    case 'ArrowDown':
      return at < 0 ? 0 : (at + 1) % count;
    case 'ArrowUp':
      return at < 0 ? count - 1 : (at + count - 1) % count;
    case 'Home':
      return 0;
    case 'End':
      return count - 1;
    default:
      return null;
  }
}

/**
 * Takes the focus into `root` on mount (its element chosen by `initial`, else its first focusable
 * one) and gives it back on unmount to the element that had it, or to `returnTo` when given.
 */
function useTakenFocus(
  root: RefObject<HTMLElement | null>,
  initial?: (root: HTMLElement) => HTMLElement | null,
  returnTo?: RefObject<HTMLElement | null>,
) {
  useLayoutEffect(() => {
    const before = document.activeElement as HTMLElement | null;
    const element = root.current;
    if (element) (initial?.(element) ?? focusableIn(element)[0] ?? element).focus({ preventScroll: true });
    return () => {
      // The element to return to is read at closing: the caller may set it while open.
      // eslint-disable-next-line react-hooks/exhaustive-deps
      const back = returnTo?.current ?? before;
      // Only when the focus was still ours: a click elsewhere that closed us keeps its own focus.
      const active = document.activeElement;
      if (back && back.isConnected && (active === null || active === document.body || element?.contains(active))) {
        back.focus({ preventScroll: true });
      }
    };
    // Taken once per opening, whatever the callers pass on later renders.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);
}

/** A modal dialog's keys: Tab and Shift+Tab stay inside `root`, Escape calls `onClose`. */
export function useDialogKeys(root: RefObject<HTMLElement | null>, onClose: () => void) {
  useTakenFocus(root);
  useEffect(() => {
    // On the window, in the capture phase: nothing behind the dialog sees these keys.
    const onKeyDown = (event: KeyboardEvent) => {
      const element = root.current;
      if (!element) return;
      if (event.key === 'Escape') {
        event.preventDefault();
        event.stopPropagation();
        onClose();
      } else if (isTabKey(event)) {
        const items = focusableIn(element);
        event.preventDefault();
        if (items.length === 0) return element.focus();
        const at = items.indexOf(document.activeElement as HTMLElement);
        items[nextFocusIndex(at, items.length, event.shiftKey)].focus();
      } else if (!element.contains(document.activeElement)) {
        // Enter or Space on something behind the dialog must not reach it.
        if (event.key === 'Enter' || event.key === ' ') event.preventDefault();
      }
    };
    window.addEventListener('keydown', onKeyDown, true);
    return () => window.removeEventListener('keydown', onKeyDown, true);
  }, [root, onClose]);
}

/**
 * A menu's keys: arrows, Home and End move between its `[role=menuitem]` elements, Escape and Tab
 * close it. The focus goes to the item `initial` picks (else the first) and, on close, back to
 * `returnTo` (else to where it was).
 */
export function useMenuKeys(
  root: RefObject<HTMLElement | null>,
  onClose: () => void,
  { initial, returnTo }: { initial?: (root: HTMLElement) => HTMLElement | null; returnTo?: RefObject<HTMLElement | null> } = {},
) {
  useTakenFocus(root, initial ?? ((r) => r.querySelector<HTMLElement>('[role="menuitem"]')), returnTo);
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      const element = root.current;
      if (!element) return;
      if (event.key === 'Escape' || isTabKey(event)) {
        if (event.key === 'Escape') event.preventDefault();
        event.stopPropagation();
        onClose();
        return;
      }
      const items = [...element.querySelectorAll<HTMLElement>('[role="menuitem"]')];
      const to = menuKeyIndex(event.key, items.indexOf(document.activeElement as HTMLElement), items.length);
      if (to === null || items.length === 0) return;
      event.preventDefault();
      event.stopPropagation();
      items[to].focus({ preventScroll: true });
    };
    window.addEventListener('keydown', onKeyDown, true);
    return () => window.removeEventListener('keydown', onKeyDown, true);
  }, [root, onClose]);
}
