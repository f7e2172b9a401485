// The theme catalogue and this edition's selection rules. The catalogue lists every palette the
// style sheet knows; the lite edition offers only the first two, so a stored id of another theme
// falls back to an available one.

export type ThemeId = 'light' | 'dark' | 'sage' | 'graphite' | 'rose';

export interface ThemeInfo {
  id: ThemeId;
  /** Shown in the theme menu and the toolbar's tooltip. */
  label: string;
  isDark: boolean;
  /** Colour of the theme's dot in the theme menu. */
  swatch: string;
}

export const THEMES: readonly ThemeInfo[] = Object.freeze([
  { id: 'light', label: 'Ivory Manuscript', isDark: false, swatch: '#6B4FBB' },
  { id: 'dark', label: 'Nocturne Nerith', isDark: true, swatch: '#B8A4F0' },
  { id: 'sage', label: 'Sage Atelier', isDark: false, swatch: '#2F6F6A' },
  { id: 'graphite', label: 'Graphite Ember', isDark: true, swatch: '#E2A04F' },
  { id: 'rose', label: 'Rose Quarto', isDark: false, swatch: '#A84B68' },
]);

const AVAILABLE: readonly string[] = ['light', 'dark'];

function catalogueEntry(id: string): ThemeInfo | undefined {
  return THEMES.find((t) => t.id === id);
}

export function isKnownTheme(id: string): id is ThemeId {
  return catalogueEntry(id) !== undefined;
}

export function isDarkTheme(id: string): boolean {
  return catalogueEntry(id)?.isDark ?? false;
}

export function availableThemes(): ThemeInfo[] {
  return THEMES.filter((t) => AVAILABLE.includes(t.id));
}

export function isAvailableTheme(id: string): id is ThemeId {
  return AVAILABLE.includes(id);
}

/** The available theme after `id`, wrapping around; anything not available gives the first. */
export function nextTheme(id: string): ThemeId {
  const list = availableThemes();
  const at = list.findIndex((t) => t.id === id);
  return list[(at + 1) % list.length].id;
}
