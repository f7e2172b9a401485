// The window's keyboard shortcuts. With Ctrl or Meta held the first matching row acts and the
// event's default is prevented, also when the action changes nothing (Ctrl+W with no tab), so the
// web view never acts on a combination the reader owns. Letters compare exactly with the lower
// case, which is why Caps Lock turns Ctrl+O into a key the reader leaves alone; only the theme
// shortcut ignores case, because it is always typed with Shift.
import type { AppStore } from '../state';
import { nextTheme } from '../state';
import { DEFAULT_FONT_SIZE, largerFont, smallerFont } from './fontSize';

export interface KeyInput {
  key: string;
  code: string;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
  preventDefault(): void;
}

export interface ShortcutContext {
  /** The store's state at the moment the key arrives. */
  state(): AppStore;
  /** The open dialog, then loadFile with the chosen file. */
  openFile(): void;
  print(): void;
}

interface ShortcutRow {
  matches(key: string, shift: boolean): boolean;
  run(ctx: ShortcutContext, shift: boolean): void;
}

const exactly =
  (...keys: string[]) =>
  (key: string) =>
    keys.includes(key);

/** The tab after (or before) the active one, wrapping around; null when there is nothing to cycle. */
export function cycledTabId(tabIds: string[], activeId: string | null, backwards: boolean): string | null {
  const at = activeId === null ? -1 : tabIds.indexOf(activeId);
  if (tabIds.length < 2 || at < 0) return null;
  const step = backwards ? tabIds.length - 1 : 1;
  return tabIds[(at + step) % tabIds.length];
}

const CTRL_ROWS: ShortcutRow[] = [
  { matches: (key, shift) => key === 'o' && !shift, run: (ctx) => ctx.openFile() },
  {
    matches: exactly('w'),
    run: (ctx) => {
      const s = ctx.state();
      if (s.activeTabId !== null) s.closeTab(s.activeTabId);
    },
  },
  {
    matches: exactly('Tab'),
    run: (ctx, shift) => {
      const s = ctx.state();
      const next = cycledTabId(
        s.tabs.map((t) => t.id),
        s.activeTabId,
        shift,
      );
      if (next !== null) s.setActiveTab(next);
    },
  },
  { matches: exactly('f'), run: (ctx) => ctx.state().setSearchVisible(true) },
  { matches: exactly('p'), run: (ctx) => ctx.print() },
  {
    matches: (key, shift) => shift && key.toLowerCase() === 't',
    run: (ctx) => {
      const s = ctx.state();
      s.setTheme(nextTheme(s.theme));
    },
  },
  {
    matches: exactly('=', '+'),
    run: (ctx) => {
      const s = ctx.state();
      s.setFontSize(largerFont(s.fontSize));
    },
  },
  {
    matches: exactly('-'),
    run: (ctx) => {
      const s = ctx.state();
      s.setFontSize(smallerFont(s.fontSize));
    },
  },
  { matches: exactly('0'), run: (ctx) => ctx.state().setFontSize(DEFAULT_FONT_SIZE) },
  {
    matches: exactly('b'),
    run: (ctx) => {
      const s = ctx.state();
      s.setSidebarVisible(!s.sidebarVisible);
    },
  },
];

/** Hides the search bar and clears the search; the key's default is left alone. */
function closeSearch(s: AppStore): void {
  s.setSearchVisible(false);
  s.setSearchQuery('');
  s.setSearchMatches(0);
  s.setCurrentMatch(0);
}

/**
 * The key as the rows name it. WebKitGTK reports Shift+Tab (GTK's ISO_Left_Tab) with the key
 * "Unidentified"; its code still names the Tab key.
 */
function shortcutKey(e: KeyInput): string {
  return e.key === 'Unidentified' && e.code === 'Tab' ? 'Tab' : e.key;
}

/** Acts on one key-down of the window; true when a shortcut acted. */
export function handleShortcutKey(e: KeyInput, ctx: ShortcutContext): boolean {
  if (e.ctrlKey || e.metaKey) {
    const row = CTRL_ROWS.find((r) => r.matches(shortcutKey(e), e.shiftKey));
    if (!row) return false;
    e.preventDefault();
    row.run(ctx, e.shiftKey);
    return true;
  }
  if (e.key === 'Escape' && ctx.state().searchVisible) {
    closeSearch(ctx.state());
    return true;
  }
  return false;
}
