// A long document goes in over several frames: what follows new content runs once, on all of it,
// and a newer text or another tab stops the rest of an older one. While it is processed for the
// first time, its leading part shows alone.
import { act, cleanup, render, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { dropLeadingPart, setLeadingPart, useLeadingParts } from '../markdown/leadingParts';
import { useAppStore } from '../state';
import { SLICED_FROM_LENGTH } from '../view/slicedInsertion';
import { DocumentView } from './DocumentView';
import { openDocument } from './testing/fakeInvoke';
import { documentElements, documentHTML, shownDocument } from '../view/testing/panes';

const seen = vi.hoisted(() => ({ log: [] as string[] }));

// Each pass logs how many paragraphs and marks it found, and of which text.
const contentOf = (element: Element) => {
  const words = new Set([...element.querySelectorAll('p')].map((p) => p.textContent!.split(' ')[0]));
  return `${[...words].join('+')} ${element.querySelectorAll('p').length}p ${element.querySelectorAll('mark').length}m`;
};

vi.mock('../diagrams', () => ({
  refreshDiagrams: (element: Element) => {
    seen.log.push(`diagrams ${contentOf(element)}`);
    return { stop: () => {}, done: Promise.resolve(), firstPass: Promise.resolve() };
  },
}));

vi.mock('../links', () => ({
  applyConvertedSources: () => {},
  markFileReferences: (element: Element) => seen.log.push(`references ${contentOf(element)}`),
  convertImageSources: async (element: Element) => seen.log.push(`images ${contentOf(element)}`),
  handleDocumentClick: async () => {},
}));

const store = () => useAppStore.getState();
const PARAGRAPHS = 1000;

/** A text long enough to go in slices: PARAGRAPHS paragraphs, each beginning with `word`. */
function longHTML(word: string): string {
  const html = Array.from({ length: PARAGRAPHS }, (_, i) => `<p>${word} ${i} ${'x'.repeat(200)} find</p>`).join('\n');
  expect(html.length).toBeGreaterThanOrEqual(SLICED_FROM_LENGTH);
  return html;
}

let scrolledTo: Element[];

beforeEach(() => {
  seen.log = [];
  scrolledTo = [];
  Element.prototype.scrollIntoView = function (this: Element) {
    scrolledTo.push(this);
  };
  openDocument('/a.md', '<p>short</p>');
});

afterEach(cleanup);

vi.setConfig({ testTimeout: 30_000 });

function showLong() {
  const view = render(<DocumentView loadFile={() => {}} />);
  const shown = () => shownDocument(view.container)!;
  act(() => void store().addTab('/long.md', 'long'));
  seen.log = [];
  return { view, shown, long: store().activeTabId! };
}

const filledWith = (shown: () => Element, word: string) =>
  waitFor(() => expect(contentOf(shown())).toBe(`${word} ${PARAGRAPHS}p 0m`), { timeout: 10_000 });

/** The passes that follow new content ran once each, all on the whole of `word`'s text. */
const passesRanOnceOn = (word: string) =>
  waitFor(() => expect(seen.log).toEqual(['references', 'images', 'diagrams'].map((pass) => `${pass} ${word} ${PARAGRAPHS}p 0m`)));

it('runs the passes once the last slice is in, with the marks of a search begun meanwhile', async () => {
  const { shown } = showLong();
  act(() => store().updateActiveTab({ renderedHTML: longHTML('first') }));
  const leading = shown().querySelectorAll('p').length;
  expect(leading).toBeGreaterThan(0);
  expect(leading).toBeLessThan(PARAGRAPHS);
  expect(seen.log).toEqual([]);

  act(() => store().setSearchQuery('find'));
  expect(store().searchMatches).toBe(0);
  await waitFor(() => expect(store().searchMatches).toBe(PARAGRAPHS), { timeout: 10_000 });
  expect(seen.log).toEqual([
    `references first ${PARAGRAPHS}p 0m`,
    `images first ${PARAGRAPHS}p ${PARAGRAPHS}m`,
    `diagrams first ${PARAGRAPHS}p ${PARAGRAPHS}m`,
  ]);
  expect(store().currentMatch).toBe(1);
  await waitFor(() => expect(scrolledTo).toEqual([shown().querySelector('mark[data-search="1"]')]));
});

it('never leaves an older text on screen once a newer one arrives during its slices', async () => {
  const { shown } = showLong();
  act(() => store().updateActiveTab({ renderedHTML: longHTML('old') }));
  await waitFor(() => expect(shown().querySelectorAll('p').length).toBeGreaterThan(PARAGRAPHS / 10));
  act(() => store().updateActiveTab({ renderedHTML: longHTML('new') }));
  expect(contentOf(shown())).toMatch(/^new \d+p 0m$/);
  await filledWith(shown, 'new');
  await passesRanOnceOn('new');
});

it('stops the slices of a tab left midway, and goes on from there when it is shown again', async () => {
  const { shown, view, long } = showLong();
  const first = store().tabs[0].id;
  act(() => store().updateActiveTab({ renderedHTML: longHTML('long') }));
  const leadingParagraph = shown().querySelector('p')!;
  act(() => store().setActiveTab(first));
  expect(contentOf(shown())).toBe('short 1p 0m');
  const leftMidway = documentElements(view.container).find((element) => !element.classList.contains('markdown-body'))!;
  const leading = leftMidway.querySelectorAll('p').length;
  await new Promise((resolve) => setTimeout(resolve, 200));
  expect(leftMidway.querySelectorAll('p')).toHaveLength(leading);
  expect(leading).toBeLessThan(PARAGRAPHS);

  seen.log = [];
  act(() => store().setActiveTab(long));
  expect(shown().querySelector('p')).toBe(leadingParagraph);
  await filledWith(shown, 'long');
  await passesRanOnceOn('long');
});

it('fills a tab left midway anew when its text changed meanwhile', async () => {
  const { shown, long } = showLong();
  const first = store().tabs[0].id;
  act(() => store().updateActiveTab({ renderedHTML: longHTML('old') }));
  act(() => store().setActiveTab(first));
  act(() => store().updateTab(long, { renderedHTML: longHTML('new') }));
  act(() => store().setActiveTab(long));
  expect(contentOf(shown())).toMatch(/^new \d+p 0m$/);
  await filledWith(shown, 'new');
});

describe('a long document processed for the first time', () => {
  const PART = 50;
  /** The first PART paragraphs of longHTML(word), as a leading part gives them. */
  const leadingHTML = (word: string) => longHTML(word).split('\n').slice(0, PART).join('\n');
  const lead = (tabId: string, html: string) =>
    act(() => setLeadingPart(tabId, { path: '/long.md', html, headings: [], share: PART / PARAGRAPHS }));
  const whole = (tabId: string, html: string) =>
    act(() => {
      store().updateTab(tabId, { renderedHTML: html });
      dropLeadingPart(tabId);
    });

  afterEach(() => useLeadingParts.setState({ byTab: {} }));

  it('shows its leading part alone, and keeps it where the whole begins with it', async () => {
    const { shown, long } = showLong();
    lead(long, leadingHTML('first'));
    expect(contentOf(shown())).toBe(`first ${PART}p 0m`);
    const first = shown().querySelector('p')!;
    const last = shown().querySelectorAll('p')[PART - 1];
    act(() => store().setSearchQuery('find'));
    await new Promise((resolve) => setTimeout(resolve, 100));
    expect(seen.log).toEqual([]);

    whole(long, longHTML('first'));
    await waitFor(() => expect(store().searchMatches).toBe(PARAGRAPHS), { timeout: 10_000 });
    expect(shown().querySelector('p')).toBe(first);
    expect(shown().querySelectorAll('p')[PART - 1]).toBe(last);
    // A long document stands in sections; what they hold is the whole as it came.
    expect(documentHTML(shown()).replace(/<\/?mark[^>]*>/g, '')).toBe(longHTML('first'));
    expect(shown().querySelectorAll('.document-section').length).toBeGreaterThan(0);
    expect(seen.log.map((line) => line.split(' ').slice(0, 3).join(' '))).toEqual([
      `references first ${PARAGRAPHS}p`,
      `images first ${PARAGRAPHS}p`,
      `diagrams first ${PARAGRAPHS}p`,
    ]);
  });

  it('replaces its leading part by the whole where the whole begins otherwise', async () => {
    const { shown, long } = showLong();
    lead(long, leadingHTML('early'));
    const first = shown().querySelector('p')!;
    whole(long, longHTML('whole'));
    await filledWith(shown, 'whole');
    expect(shown().querySelector('p')).not.toBe(first);
    await passesRanOnceOn('whole');
  });

  it('keeps its leading part while the whole waits, and shows a newer part in its place', () => {
    const { shown, long } = showLong();
    lead(long, leadingHTML('older'));
    act(() => dropLeadingPart(long));
    expect(contentOf(shown())).toBe(`older ${PART}p 0m`);
    lead(long, leadingHTML('newer'));
    expect(contentOf(shown())).toBe(`newer ${PART}p 0m`);
  });
});
