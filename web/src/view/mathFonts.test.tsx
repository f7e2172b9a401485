// New HTML with formulas waits for the math faces it uses, so that it is laid out once, in them.
import { act, cleanup, render } from '@testing-library/react';
import { afterEach, beforeAll, beforeEach, expect, it, vi } from 'vitest';
import { DocumentView } from '../components/DocumentView';
import { openDocument } from '../components/testing/fakeInvoke';
import { useAppStore } from '../state';
import { MATH_FONT_WAIT_MS, mathFontsPending, preloadMathFonts } from './mathFonts';
import { shownDocument } from './testing/panes';

let loaded: Set<string>;
let loads: { font: string; finish: () => void }[];

beforeAll(() => {
  const style = document.createElement('style');
  style.textContent =
    '.katex{font:normal 1.21em KaTeX_Main}.katex .mathbf{font-family:KaTeX_Main;font-weight:700}' +
    '.katex .mathcal{font-family:KaTeX_Caligraphic}.katex .mathnormal{font-family:KaTeX_Math;font-style:italic}' +
    '.other{font-family:Georgia}';
  document.head.append(style);
});

beforeEach(() => {
  loaded = new Set();
  loads = [];
  const fonts = {
    check: (font: string) => loaded.has(font),
    load: (font: string) => new Promise<FontFace[]>((resolve) => loads.push({ font, finish: () => (loaded.add(font), resolve([])) })),
  };
  Object.defineProperty(document, 'fonts', { value: fonts, configurable: true });
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  delete (document as { fonts?: unknown }).fonts;
});

const FORMULA = '<p><span class="katex"><span class="mord mathbf">x</span></span></p>';

it.each([
  { label: 'no formula', html: '<p class="mathbf">x</p>', wanted: null },
  {
    label: 'the main face and the faces of its classes',
    html: FORMULA,
    wanted: ['normal 400 1em KaTeX_Main', 'normal 700 1em KaTeX_Main'],
  },
  {
    label: "a class's name in the text is no use of its face",
    html: `${FORMULA}<p>the mathcal command, <code>&#x3C;b class="mathcal-like"></code></p>`,
    wanted: ['normal 400 1em KaTeX_Main', 'normal 700 1em KaTeX_Main'],
  },
])('loads the math faces the HTML uses: $label', ({ html, wanted }) => {
  const pending = mathFontsPending(html);
  expect(pending === null ? null : loads.map((l) => l.font)).toEqual(wanted);
});

it.each([
  { label: 'a text without a dollar sign holds no formula', text: 'price: 5 USD', preloaded: [] as string[], wanted: [] as string[] },
  {
    label: 'a text that may hold one',
    text: 'it costs $x$',
    preloaded: [],
    wanted: ['normal 400 1em KaTeX_Main', 'italic 400 1em KaTeX_Math'],
  },
  {
    label: 'faces already there are not asked for again',
    text: '$x$',
    preloaded: ['normal 400 1em KaTeX_Main'],
    wanted: ['italic 400 1em KaTeX_Math'],
  },
])('starts loading the faces of every formula while the text is processed: $label', ({ text, preloaded, wanted }) => {
  loaded = new Set(preloaded);
  preloadMathFonts(text);
  expect(loads.map((l) => l.font)).toEqual(wanted);
});

it('lets HTML whose faces were loaded ahead in without waiting', async () => {
  const html = '<p><span class="katex"><span class="mord mathnormal">x</span></span></p>';
  preloadMathFonts('$x$');
  await act(async () => {
    for (const load of loads) load.finish();
  });
  expect(mathFontsPending(html)).toBeNull();
});

it('waits for nothing once the faces have loaded, and at most a while for a face that does not come', async () => {
  loaded = new Set(['normal 400 1em KaTeX_Main', 'normal 700 1em KaTeX_Main']);
  expect(mathFontsPending(FORMULA)).toBeNull();
  loaded.clear();
  vi.useFakeTimers();
  let settled = false;
  void mathFontsPending(FORMULA)!.then(() => (settled = true));
  await vi.advanceTimersByTimeAsync(MATH_FONT_WAIT_MS - 1);
  expect(settled).toBe(false);
  await vi.advanceTimersByTimeAsync(1);
  expect(settled).toBe(true);
});

it('shows a document with formulas once its faces have loaded, the one before until then', async () => {
  openDocument('/a.md', '<p>before</p>');
  const view = render(<DocumentView loadFile={() => {}} />);
  const shown = () => shownDocument(view.container)!.innerHTML;
  expect(shown()).toBe('<p>before</p>');
  act(() => useAppStore.getState().updateActiveTab({ renderedHTML: FORMULA }));
  expect(shown()).toBe('<p>before</p>');
  await act(async () => {
    for (const load of loads) load.finish();
  });
  expect(shown()).toBe(FORMULA);
});

it('shows a tab again at once: its formulas were laid out when it was first shown', async () => {
  const first = openDocument('/a.md', FORMULA);
  const view = render(<DocumentView loadFile={() => {}} />);
  const shown = () => shownDocument(view.container)!.innerHTML;
  await act(async () => {
    for (const load of loads) load.finish();
  });
  expect(shown()).toBe(FORMULA);
  act(() => void useAppStore.getState().addTab('/b.md', 'b'));
  act(() => useAppStore.getState().updateActiveTab({ renderedHTML: '<p>b</p>' }));
  loaded.clear();
  loads = [];
  act(() => useAppStore.getState().setActiveTab(first));
  expect(shown()).toBe(FORMULA);
  expect(loads).toEqual([]);
});
