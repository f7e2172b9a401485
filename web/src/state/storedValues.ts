// The checks a setting read from the settings file must pass before the page takes it. Each gives
// the value to take, or undefined when the stored value fails (the setting then keeps its default).
import { MAX_FONT_SIZE, MIN_FONT_SIZE } from '../app/fontSize';
import { normalPath } from '../app/normalPath';
import { RECENT_FILES_LIMIT } from './appStore';
import { isKnownTheme, type ThemeId } from './themes';

/** A catalogue id (the page shows dark for one that this edition does not offer). */
export function storedTheme(value: unknown): ThemeId | undefined {
  return typeof value === 'string' && isKnownTheme(value) ? value : undefined;
}

/** A size within the zoom's range. */
export function storedFontSize(value: unknown): number | undefined {
  return typeof value === 'number' && value >= MIN_FONT_SIZE && value <= MAX_FONT_SIZE ? value : undefined;
}

export function storedFlag(value: unknown): boolean | undefined {
  return typeof value === 'boolean' ? value : undefined;
}

// No system names a file with a longer path (the Windows limit); a longer text is not a path.
const LONGEST_PATH = 32767;

/**
 * The first ten distinct absolute paths of a list, each in its normal form; entries of another
 * kind and relative paths (whose folder is unknown now) are left out. Only as much of a huge list
 * is looked at as it takes to find ten.
 */
export function storedRecentFiles(value: unknown): string[] | undefined {
  if (!Array.isArray(value)) return undefined;
  const taken: string[] = [];
  for (let i = 0; i < value.length && taken.length < RECENT_FILES_LIMIT; i += 1) {
    const entry: unknown = value[i];
    if (typeof entry !== 'string' || entry.length > LONGEST_PATH) continue;
    const path = normalPath(entry);
    if (path !== null && !taken.includes(path)) taken.push(path);
  }
  return taken;
}
