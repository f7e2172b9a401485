// When the view re-runs the link, image and diagram handling: each replacement of the content
// wipes what they did, so each must follow it; marks put in place replace nothing.
import { act, cleanup, fireEvent, render } from '@testing-library/react';
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { useAppStore } from '../state';
import { DocumentView } from './DocumentView';
import { openDocument } from './testing/fakeInvoke';
import { shownDocument } from '../view/testing/panes';

const seen = vi.hoisted(() => ({ log: [] as string[], starts: 0, stops: 0, redraws: [] as string[] }));

vi.mock('../diagrams', () => ({
  refreshDiagrams: (element: Element, theme: string, options?: { redraw?: boolean }) => {
    seen.log.push(`diagrams ${theme} ${element.querySelectorAll('mark').length}`);
    seen.redraws.push(`${element.textContent} ${theme} ${options?.redraw ?? true}`);
    seen.starts += 1;
    return { stop: () => (seen.stops += 1), done: Promise.resolve(), firstPass: Promise.resolve() };
  },
}));

vi.mock('../links', () => ({
  applyConvertedSources: () => {},
  markFileReferences: (element: Element) => seen.log.push(`references ${element.querySelectorAll('mark').length}`),
  convertImageSources: async (_element: Element, currentFile: string | null) => seen.log.push(`images ${currentFile}`),
  handleDocumentClick: async (_event: MouseEvent, ctx: { currentFile: string | null }) => seen.log.push(`click ${ctx.currentFile}`),
}));

const store = () => useAppStore.getState();

beforeEach(() => {
  seen.log = [];
  seen.redraws = [];
  seen.starts = 0;
  seen.stops = 0;
  openDocument('/a.md', '<p>word word</p>');
});

afterEach(cleanup);

it('re-runs the handlers after each replacement of the content and each change of theme or file', () => {
  const view = render(<DocumentView loadFile={() => {}} />);
  const documentElement = () => shownDocument(view.container)!;
  expect(seen.log).toEqual(['references 0', 'images /a.md', 'diagrams dark 0']);

  seen.log = [];
  act(() => store().setSearchQuery('word'));
  act(() => store().setCurrentMatch(2));
  expect(documentElement().querySelectorAll('mark')).toHaveLength(2);
  expect(seen.log).toEqual([]);

  seen.log = [];
  act(() => store().setTheme('light'));
  expect(seen.log).toEqual(['diagrams light 2']);
  expect(seen.stops).toBe(seen.starts - 1);

  seen.log = [];
  act(() => void store().addTab('/b.md', 'b'));
  act(() => store().updateActiveTab({ renderedHTML: '<p>word</p>' }));
  fireEvent.click(documentElement());
  expect(seen.log.at(-1)).toBe('click /b.md');
  expect(seen.log).toContain('images /b.md');

  view.unmount();
  expect(seen.stops).toBe(seen.starts);
});

it('replaces the content once per key where the marks cannot go in place', () => {
  // Inside a text area the parser keeps a mark tag as text, which only parsing the marked HTML shows.
  act(() => store().updateActiveTab({ renderedHTML: '<p>word</p><textarea>word</textarea>' }));
  const view = render(<DocumentView loadFile={() => {}} />);
  seen.log = [];
  act(() => store().setSearchQuery('word'));
  expect(seen.log).toEqual(['references 1', 'images /a.md', 'diagrams dark 1']);
  expect(shownDocument(view.container)!.querySelector('textarea')!.textContent).toContain('<mark data-search="2"');
  expect(store().currentMatch).toBe(1);
  view.unmount();
});

it('shows a tab again without redrawing its diagrams, unless the theme changed while it was hidden', () => {
  const view = render(<DocumentView loadFile={() => {}} />);
  const first = store().activeTabId!;
  act(() => void store().addTab('/b.md', 'b'));
  act(() => store().updateActiveTab({ renderedHTML: '<p>b</p>' }));
  const second = store().activeTabId!;
  seen.redraws = [];
  seen.log = [];

  act(() => store().setActiveTab(first));
  act(() => store().setActiveTab(second));
  act(() => store().setTheme('light'));
  act(() => store().setActiveTab(first));
  expect(seen.redraws).toEqual(['word word dark false', 'b dark false', 'b light true', 'word word light true']);
  // Nothing was filled again: no reference pass ran.
  expect(seen.log.filter((line) => line.startsWith('references'))).toEqual([]);
  view.unmount();
});
