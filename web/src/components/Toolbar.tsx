// The top bar's right end: open, search, theme menu and About.
import { useCallback, useRef, useState } from 'react';
import { FolderOpen, Info, Palette, Search } from 'lucide-react';
import { availableThemes, useAppStore } from '../state';
import type { PopupPosition } from '../view/placePopup';
import { AboutDialog } from './AboutDialog';
import { openWithDialog } from './openDialog';
import { ThemeMenu } from './ThemeMenu';

export interface ToolbarProps {
  loadFile: (path: string) => unknown;
}

const BUTTON = 'rounded p-1.5 text-[var(--text-color)] hover:bg-[var(--tab-hover)]';

function Separator() {
  return <div className="mx-0.5 h-4 w-px bg-[var(--border-color)]" />;
}

/** The current theme's label, or the first available one's when the current is not offered. */
export function themeLabel(themeId: string): string {
  const themes = availableThemes();
  return (themes.find((t) => t.id === themeId) ?? themes[0]).label;
}

export function Toolbar({ loadFile }: ToolbarProps) {
  const theme = useAppStore((s) => s.theme);
  const setSearchVisible = useAppStore((s) => s.setSearchVisible);
  const [aboutShown, setAboutShown] = useState(false);
  const [menuOpen, setMenuOpen] = useState(false);
  const [menuPosition, setMenuPosition] = useState<PopupPosition>({ left: 8, top: 40 });
  const themeButton = useRef<HTMLButtonElement>(null);
  const closeMenu = useCallback(() => setMenuOpen(false), []);

  return (
    <div className="flex shrink-0 items-center gap-1 px-2">
      <button type="button" className={BUTTON} title="Open File (Ctrl+O)" onClick={() => void openWithDialog(loadFile)}>
        <FolderOpen size={16} />
      </button>
      <Separator />
      <button
        type="button"
        className={BUTTON}
        title="Search (Ctrl+F)"
        onClick={() => setSearchVisible(!useAppStore.getState().searchVisible)}
      >
        <Search size={16} />
      </button>
      <button
        ref={themeButton}
        type="button"
        className={BUTTON}
        title={`Theme: ${themeLabel(theme)} (Ctrl+Shift+T)`}
        aria-haspopup="menu"
        aria-expanded={menuOpen}
        onClick={() => setMenuOpen((open) => !open)}
      >
        <Palette size={16} />
      </button>
      <Separator />
      <button type="button" className={BUTTON} title="About Nerith" onClick={() => setAboutShown(true)}>
        <Info size={16} />
      </button>
      {menuOpen && <ThemeMenu anchor={themeButton} position={menuPosition} onPlace={setMenuPosition} onClose={closeMenu} />}
      {aboutShown && <AboutDialog onClose={() => setAboutShown(false)} />}
    </div>
  );
}
