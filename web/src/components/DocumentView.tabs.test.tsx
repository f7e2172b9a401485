import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, expect, it } from 'vitest';
import { useAppStore } from '../state';
import { DocumentView } from './DocumentView';
import { Outline } from './Outline';
import { installFakeInvoke, openDocument, type FakeInvoke } from './testing/fakeInvoke';
import { documentElements, paneHost, shownDocument } from '../view/testing/panes';
import { dropRenderFailure, setRenderFailure } from '../markdown/renderFailures';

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
  const shown = () => documentElements(view.container).filter((element) => element.classList.contains('markdown-body'));
  const documents = () => documentElements(view.container);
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
  expect(kept.map((element) => [element.textContent, paneHost(element).getAttribute('aria-hidden')])).toEqual([['second', 'true']]);
  expect(paneHost(shown()[0]).getAttribute('aria-hidden')).toBeNull();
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
  // The documents' headings; the outline's marked entry is kept in sight besides.
  const headings = scrolledTo.filter((element) => element.id === 'intro');
  expect(headings.map((element) => element.textContent)).toEqual(['second', 'first']);
});

it('shows a failed render as its message over the plain text, and the document once it renders', () => {
  const failing = '# Title\n\n$$\\sqrt{\n';
  const tab = openDocument('/broken.md', '', failing);
  const view = render(<DocumentView loadFile={() => {}} />);
  act(() => setRenderFailure(tab, { text: failing, message: 'Failed to process markdown: Maximum call stack size exceeded.' }));
  const failure = shownDocument(view.container)!;
  expect(failure.querySelector('[role="alert"] p')!.textContent).toBe('Failed to process markdown: Maximum call stack size exceeded.');
  // As written: nothing in the text is taken for markup.
  expect(failure.querySelector('[role="alert"] pre')!.textContent).toBe(failing);
  act(() => {
    store().updateActiveTab({ rawMarkdown: '# Fixed', renderedHTML: '<h1>Fixed</h1>' });
  });
  expect(shownDocument(view.container)!.innerHTML).toBe('<h1>Fixed</h1>');
  dropRenderFailure(tab);
});

it('keeps at most a few tabs laid out, and lays out a let-go tab again from its HTML when shown', () => {
  const tabs = [openDocument('/0.md', '<p>zero</p>')];
  const view = render(<DocumentView loadFile={() => {}} />);
  for (let i = 1; i < 8; i += 1) {
    act(() => {
      tabs.push(store().addTab(`/${i}.md`, `# ${i}`));
      store().updateActiveTab({ renderedHTML: `<p>number ${i}</p>` });
    });
  }
  const laidOut = documentElements(view.container).length;
  expect(laidOut).toBeLessThan(tabs.length);
  expect(shownDocument(view.container)!.textContent).toBe('number 7');
  act(() => store().setActiveTab(tabs[0]));
  expect(shownDocument(view.container)!.textContent).toBe('zero');
  expect(documentElements(view.container)).toHaveLength(laidOut);
});

// A removed host stays whole for as long as anything refers to any node in its tree (a closure,
// a list of its text nodes), which can outlive the tab: its document must not go with it.
it('lets go of the documents of closed and let-go tabs, keeping none of them under their hosts', () => {
  const tabs = [openDocument('/0.md', '<p>zero</p>')];
  const view = render(<DocumentView loadFile={() => {}} />);
  const roots = [paneHost(shownDocument(view.container)!).shadowRoot!];
  for (let i = 1; i < 8; i += 1) {
    act(() => {
      tabs.push(store().addTab(`/${i}.md`, `# ${i}`));
      store().updateActiveTab({ renderedHTML: `<p>number ${i}</p>` });
    });
    roots.push(paneHost(shownDocument(view.container)!).shadowRoot!);
  }
  act(() => store().closeTab(tabs[7]));
  act(() => store().closeTab(tabs[6]));
  expect(shownDocument(view.container)!.textContent).toBe('number 5');
  const kept = new Set(documentElements(view.container).map((element) => paneHost(element).shadowRoot));
  for (const [i, root] of roots.entries()) {
    if (kept.has(root)) continue;
    expect(root.host.isConnected, `tab ${i}`).toBe(false);
    expect(root.childNodes, `tab ${i}`).toHaveLength(0);
  }
  expect(kept.size).toBeLessThan(roots.length - 2);
});
