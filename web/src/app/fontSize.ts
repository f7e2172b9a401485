// Font-size changes made by keys and wheel stay within these limits; a stored size outside them
// is shown as stored until the first such change.
export const MIN_FONT_SIZE = 12;
export const MAX_FONT_SIZE = 28;
export const DEFAULT_FONT_SIZE = 16;

export function clampFontSize(size: number): number {
  return Math.min(MAX_FONT_SIZE, Math.max(MIN_FONT_SIZE, size));
}

export function largerFont(size: number): number {
  return Math.min(size + 2, MAX_FONT_SIZE);
}

export function smallerFont(size: number): number {
  return Math.max(size - 2, MIN_FONT_SIZE);
}
