// The theme popup under the toolbar's theme button. It lives only while open, and so do its
// window listeners. It opens with the focus on the current theme, is used with the arrows, Home,
// End and Enter, and gives the focus back to its button when it closes.
import { useEffect, useLayoutEffect, useRef, type RefObject } from 'react';
import { Check } from 'lucide-react';
import { availableThemes, useAppStore, type ThemeId } from '../state';
import { placePopup, type PopupPosition } from '../view/placePopup';
import { useMenuKeys } from './keyboardFocus';

export const THEME_MENU_WIDTH = 176;
export const THEME_MENU_ITEM_HEIGHT = 36;
export const THEME_MENU_PADDING = 8;

/** Where the menu goes under its button, with the height computed from the theme count. */
export function themeMenuPosition(anchor: Element): PopupPosition {
  return placePopup(anchor.getBoundingClientRect(), {
    width: THEME_MENU_WIDTH,
    height: availableThemes().length * THEME_MENU_ITEM_HEIGHT + 2 * THEME_MENU_PADDING,
    viewportWidth: window.innerWidth,
    viewportHeight: window.innerHeight,
    gap: 8,
    margin: 8,
  });
}

interface ThemeMenuProps {
  anchor: RefObject<HTMLElement | null>;
  position: PopupPosition;
  onPlace(position: PopupPosition): void;
  onClose(): void;
}

export function ThemeMenu({ anchor, position, onPlace, onClose }: ThemeMenuProps) {
  const theme = useAppStore((s) => s.theme);
  const setTheme = useAppStore((s) => s.setTheme);
  const menu = useRef<HTMLDivElement>(null);
  useMenuKeys(menu, onClose, {
    initial: (root) => root.querySelector<HTMLElement>('[aria-checked="true"]'),
    returnTo: anchor,
  });

  // Placed before the first paint of each opening, so it never shows at a stale position.
  useLayoutEffect(() => {
    if (anchor.current) onPlace(themeMenuPosition(anchor.current));
  }, [anchor, onPlace]);

  useEffect(() => {
    const onMouseDown = (event: MouseEvent) => {
      const target = event.target as Node | null;
      if (anchor.current?.contains(target) || menu.current?.contains(target)) return;
      onClose();
    };
    const onResize = () => {
      if (anchor.current) onPlace(themeMenuPosition(anchor.current));
    };
    window.addEventListener('mousedown', onMouseDown);
    window.addEventListener('resize', onResize);
    return () => {
      window.removeEventListener('mousedown', onMouseDown);
      window.removeEventListener('resize', onResize);
    };
  }, [anchor, onPlace, onClose]);

  const choose = (id: ThemeId) => {
    if (id !== useAppStore.getState().theme) setTheme(id);
    onClose();
  };

  return (
    <div
      ref={menu}
      role="menu"
      className="fixed z-50 w-44 rounded-md border border-[var(--border-color)] bg-[var(--bg-color)] py-1 text-sm text-[var(--text-color)] shadow-lg"
      style={{ left: position.left, top: position.top }}
    >
      {availableThemes().map((t) => (
        <button
          key={t.id}
          type="button"
          role="menuitem"
          aria-checked={t.id === theme}
          className="flex w-full items-center gap-2 px-3 py-2 text-left hover:bg-[var(--hover-bg)]"
          onClick={() => choose(t.id)}
        >
          <span className="h-3 w-3 shrink-0 rounded-full border border-[var(--border-color)]" style={{ backgroundColor: t.swatch }} />
          <span className="min-w-0 flex-1 truncate">{t.label}</span>
          {t.id === theme && <Check size={14} aria-label="current theme" />}
        </button>
      ))}
    </div>
  );
}
