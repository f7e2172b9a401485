import { THEMES, availableThemes, isAvailableTheme, isDarkTheme, isKnownTheme, nextTheme } from './themes';

describe('theme catalogue', () => {
  it('lists the five themes in order', () => {
    expect(THEMES.map((t) => [t.id, t.label, t.isDark, t.swatch])).toEqual([
      ['light', 'Ivory Manuscript', false, '#6B4FBB'],
      ['dark', 'Nocturne Nerith', true, '#B8A4F0'],
      ['sage', 'Sage Atelier', false, '#2F6F6A'],
      ['graphite', 'Graphite Ember', true, '#E2A04F'],
      ['rose', 'Rose Quarto', false, '#A84B68'],
    ]);
  });

  it('offers light and dark in catalogue order', () => {
    expect(availableThemes().map((t) => t.id)).toEqual(['light', 'dark']);
  });

  it.each([
    { id: 'light', known: true, dark: false, available: true, next: 'dark' },
    { id: 'dark', known: true, dark: true, available: true, next: 'light' },
    { id: 'sage', known: true, dark: false, available: false, next: 'light' },
    { id: 'graphite', known: true, dark: true, available: false, next: 'light' },
    { id: 'rose', known: true, dark: false, available: false, next: 'light' },
    { id: 'Dark', known: false, dark: false, available: false, next: 'light' },
    { id: 'solarized', known: false, dark: false, available: false, next: 'light' },
    { id: '', known: false, dark: false, available: false, next: 'light' },
  ])('$id: known $known, dark $dark, available $available, next $next', ({ id, known, dark, available, next }) => {
    expect(isKnownTheme(id)).toBe(known);
    expect(isDarkTheme(id)).toBe(dark);
    expect(isAvailableTheme(id)).toBe(available);
    expect(nextTheme(id)).toBe(next);
  });
});
