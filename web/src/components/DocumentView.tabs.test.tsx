import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, expect, it } from 'vitest';
import { useAppStore } from '../state';
import { DocumentView } from './DocumentView';
import { Outline } from './Outline';
import { installFakeInvoke, openDocument, type FakeInvoke } from './testing/fakeInvoke';

const store = () => useAppStore.getState();
let native: FakeInvoke;
let scrolledTo: Element[];

class QuietObserver {
  observe() {}
  disconnect() {}
}

beforeEach(() => {
  native = installFakeInvoke();
  scrolledTo = [];
  Element.prototype.scrollIntoView = function (this: Element) {
    scrolledTo.push(this);
  };
  window.IntersectionObserver = QuietObserver as unknown as typeof IntersectionObserver;
});

afterEach(() => {
  cleanup();
  native.uninstall();
});

/** Two open tabs, a.md and b.md, with b.md shown. */
function showTwoTabs(a: string, b: string) {
  const first = openDocument('/a.md', a);
  const view = render(
    <>
      <Outline />
      <DocumentView loadFile={() => {}} />
    </>,
  );
  act(() => void store().addTab('/b.md', 'b'));
  act(() => store().updateActiveTab({ renderedHTML: b }));
  const second = store().activeTabId!;
  const shown = () => view.container.querySelectorAll('.markdown-body');
  const documents = () => view.container.querySelectorAll('.document-body');
  return { first, second, shown, documents, view };
}

it('shows a tab again with the nodes it had, and marks only the shown tab as the document', () => {
  const { first, second, shown, documents } = showTwoTabs('<p>first</p>', '<p>second</p>');
  act(() => store().setActiveTab(first));
  const firstParagraph = shown()[0].querySelector('p')!;

  act(() => store().setActiveTab(second));
  act(() => store().setActiveTab(first));
  expect(shown()).toHaveLength(1);
  expect(shown()[0].querySelector('p')).toBe(firstParagraph);
  const kept = [...documents()].filter((element) => !element.classList.contains('markdown-body'));
  expect(kept.map((element) => [element.textContent, element.parentElement!.getAttribute('aria-hidden')])).toEqual([
    ['second', 'true'],
  ]);
  expect(shown()[0].parentElement!.getAttribute('aria-hidden')).toBeNull();
});

it.each([
  {
    label: 'a tab whose text changed while hidden is filled anew',
    act: (first: string) => store().updateTab(first, { renderedHTML: '<p>first, changed</p>' }),
    shownText: 'first, changed',
    documents: 2,
  },
  {
    label: 'closing a tab frees its document',
    act: (_first: string, second: string) => store().closeTab(second),
    shownText: 'first',
    documents: 1,
  },
])('$label', ({ act: change, shownText, documents: count }) => {
  const { first, second, shown, documents } = showTwoTabs('<p>first</p>', '<p>second</p>');
  act(() => change(first, second));
  act(() => store().setActiveTab(first));
  expect(shown()[0].textContent).toBe(shownText);
  expect(documents()).toHaveLength(count);
});

it("puts the current search's marks into a tab shown again, and jumps to the current one", () => {
  const { first, shown } = showTwoTabs('<p>cat dog</p>', '<p>dog dog cat</p>');
  act(() => store().setSearchQuery('cat'));
  act(() => store().setActiveTab(first));
  act(() => store().setSearchQuery('dog'));
  act(() => store().setActiveTab(store().tabs[1].id));
  expect(store()).toMatchObject({ searchMatches: 2, currentMatch: 1 });
  expect([...shown()[0].querySelectorAll('mark')].map((mark) => mark.textContent)).toEqual(['dog', 'dog']);
  expect(scrolledTo).toEqual([]);
  return new Promise<void>((resolve) =>
    requestAnimationFrame(() => {
      expect(scrolledTo).toEqual([shown()[0].querySelector('mark[data-search="1"]')]);
      resolve();
    }),
  );
});

it("goes to the shown tab's heading where the same id stands in a hidden tab", () => {
  const { first } = showTwoTabs('<h1 id="intro">first</h1>', '<h1 id="intro">second</h1>');
  act(() => store().updateActiveTab({ headings: [{ level: 1, text: 'Intro', id: 'intro' }] }));
  fireEvent.click(screen.getByText('Intro'));
  act(() => store().setActiveTab(first));
  act(() => store().updateActiveTab({ headings: [{ level: 1, text: 'Intro again', id: 'intro' }] }));
  fireEvent.click(screen.getByText('Intro again'));
  expect(scrolledTo.map((element) => element.textContent)).toEqual(['second', 'first']);
});
