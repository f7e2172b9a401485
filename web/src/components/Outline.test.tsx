import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { dropLeadingPart, setLeadingPart, useLeadingParts } from '../markdown/leadingParts';
import { appStoreDefaults, useAppStore, type HeadingEntry } from '../state';
import { notifyDocumentContentReplaced } from '../view/documentContent';
import { lastHeadingAbove, Outline } from './Outline';
import { Sidebar } from './Sidebar';

// A stand-in for the observer: the test says which elements enter and leave the band.
class FakeObserver {
  static all: FakeObserver[] = [];
  observed = new Set<Element>();
  disconnected = false;
  constructor(
    readonly callback: IntersectionObserverCallback,
    readonly options: IntersectionObserverInit,
  ) {
    FakeObserver.all.push(this);
  }
  observe(element: Element) {
    this.observed.add(element);
  }
  unobserve(element: Element) {
    this.observed.delete(element);
  }
  disconnect() {
    this.observed.clear();
    this.disconnected = true;
  }
  report(changes: Record<string, boolean>) {
    const entries = Object.entries(changes).map(([id, isIntersecting]) => ({
      target: document.getElementById(id)!,
      isIntersecting,
    }));
    act(() => this.callback(entries as unknown as IntersectionObserverEntry[], this as unknown as IntersectionObserver));
  }
}

const latest = () => FakeObserver.all.at(-1)!;
const HEADINGS: HeadingEntry[] = [
  { level: 1, text: 'Intro', id: 'intro' },
  { level: 3, text: 'Detail', id: 'detail' },
  { level: 6, text: 'Deep', id: 'deep' },
];

let page: HTMLElement;
let scrolled: string[];

function showHeadings(headings: HeadingEntry[], present = headings.map((h) => h.id)) {
  page.innerHTML = present.map((id) => `<h2 id="${id}">${id}</h2>`).join('');
  useAppStore.setState({ headings });
}

beforeEach(() => {
  useAppStore.setState(appStoreDefaults());
  FakeObserver.all = [];
  window.IntersectionObserver = FakeObserver as unknown as typeof IntersectionObserver;
  page = document.createElement('div');
  document.body.append(page);
  scrolled = [];
  Element.prototype.scrollIntoView = function (this: Element, options?: boolean | ScrollIntoViewOptions) {
    scrolled.push(`${this.id} ${JSON.stringify(options)}`);
  };
});

afterEach(() => {
  cleanup();
  page.remove();
});

const entry = (text: string) => screen.getByText(text) as HTMLAnchorElement;
const active = () => document.querySelector('[aria-current="location"]')?.textContent ?? null;

it('says so when the document has no headings, and says nothing while no document is open', () => {
  render(<Sidebar />);
  expect(document.querySelector('aside')?.className).toContain('no-print');
  expect(document.querySelector('aside')?.textContent).toBe('');
  act(() => void useAppStore.getState().addTab('/plain.md', 'plain text'));
  expect(screen.getByText('No headings found in this document.')).toBeTruthy();
});

it('links each heading with its indent by level', () => {
  showHeadings(HEADINGS);
  render(<Outline />);
  expect(HEADINGS.map((h) => [entry(h.text).getAttribute('href'), entry(h.text).title, entry(h.text).style.paddingLeft])).toEqual([
    ['#intro', 'Intro', '8px'],
    ['#detail', 'Detail', '32px'],
    ['#deep', 'Deep', '68px'],
  ]);
});

it('follows the band: the earliest heading inside wins, and the last one stays when the band empties', () => {
  showHeadings(HEADINGS, ['intro', 'detail']);
  render(<Outline />);
  const observer = latest();
  expect(observer.options.rootMargin).toBe('0px 0px -80% 0px');
  expect([...observer.observed].map((e) => e.id)).toEqual(['intro', 'detail']);

  observer.report({ detail: true, intro: true });
  expect(active()).toBe('Intro');
  observer.report({ intro: false });
  expect(active()).toBe('Detail');
  observer.report({ detail: false });
  expect(active()).toBe('Detail');
  expect(entry('Detail').className).toContain('text-white');
});

it('scrolls to a clicked heading and marks it at once; a missing element does nothing', () => {
  showHeadings(HEADINGS, ['intro', 'detail']);
  render(<Outline />);
  expect(fireEvent.click(entry('Detail'))).toBe(false);
  // The heading, then the marked entry kept in sight in the sidebar.
  expect(scrolled).toEqual(['detail {"behavior":"smooth","block":"start"}', ' {"block":"nearest"}']);
  expect(active()).toBe('Detail');
  fireEvent.click(entry('Deep'));
  expect(scrolled).toHaveLength(2);
  expect(active()).toBe('Detail');
});

it('takes a new observer for a new heading list, keeping the active heading until the band says otherwise', () => {
  showHeadings(HEADINGS);
  render(<Outline />);
  const first = latest();
  first.report({ deep: true });
  act(() => showHeadings([{ level: 2, text: 'Other', id: 'other' }, ...HEADINGS]));
  expect(first.disconnected).toBe(true);
  expect(latest()).not.toBe(first);
  expect(active()).toBe('Deep');
  latest().report({ other: true });
  expect(active()).toBe('Other');
});

it('follows the new heading elements after the view replaced its content', () => {
  showHeadings(HEADINGS);
  render(<Outline />);
  const observer = latest();
  page.innerHTML = HEADINGS.map((h) => `<h2 id="${h.id}"><mark>${h.id}</mark></h2>`).join('');
  act(() => notifyDocumentContentReplaced());
  expect(FakeObserver.all).toHaveLength(1);
  expect([...observer.observed].every((e) => e.isConnected)).toBe(true);
  observer.report({ detail: true });
  expect(active()).toBe('Detail');
});

it('disconnects its observer when unmounted', () => {
  showHeadings(HEADINGS);
  const view = render(<Outline />);
  view.unmount();
  expect(latest().disconnected).toBe(true);
});

describe('one list per open tab', () => {
  const A: HeadingEntry[] = [
    { level: 1, text: 'A one', id: 'one' },
    { level: 2, text: 'A two', id: 'two' },
  ];
  const B: HeadingEntry[] = [{ level: 1, text: 'B one', id: 'one' }];

  /** Tabs a.md and b.md with their headings, b.md shown, and the outline rendered. */
  function twoTabs() {
    page.innerHTML = '<h2 id="one">one</h2><h2 id="two">two</h2>';
    const store = useAppStore.getState();
    const a = store.addTab('/a.md', '');
    store.updateActiveTab({ headings: A });
    const b = store.addTab('/b.md', '');
    store.updateActiveTab({ headings: B });
    render(<Sidebar />);
    const holders = () =>
      [...document.querySelectorAll('.outline-holder')].map((holder) => ({
        texts: [...holder.querySelectorAll('a')].map((a) => a.textContent),
        kept: holder.classList.contains('kept-outline'),
        hidden: holder.getAttribute('aria-hidden'),
      }));
    const show = (id: string) => act(() => useAppStore.getState().setActiveTab(id));
    return { a, b, holders, show };
  }

  it('shows a tab again with the entries it had; only the shown list takes room, is marked and is followed', () => {
    const { a, b, holders, show } = twoTabs();
    show(a);
    const entryOfA = entry('A two');
    const observerOfA = latest();
    expect(holders()).toEqual([
      { texts: ['A one', 'A two'], kept: false, hidden: null },
      { texts: ['B one'], kept: true, hidden: 'true' },
    ]);
    observerOfA.report({ one: true });
    expect(document.querySelectorAll('[aria-current="location"]')).toHaveLength(1);

    show(b);
    expect(observerOfA.disconnected).toBe(true);
    // The same heading id in the tab shown now keeps the mark until the band says otherwise.
    expect(active()).toBe('B one');
    expect(document.querySelectorAll('[aria-current="location"]')).toHaveLength(1);
    expect([...latest().observed].map((e) => e.id)).toEqual(['one']);

    show(a);
    expect(entry('A two')).toBe(entryOfA);
    expect(latest()).not.toBe(observerOfA);
    expect([...latest().observed].map((e) => e.id)).toEqual(['one', 'two']);
    expect(holders().map((h) => h.kept)).toEqual([false, true]);
  });

  it('keeps the list of a tab not shown out of reach of Tab, and gives it back when shown', () => {
    const { a, show } = twoTabs();
    const inert = () => [...document.querySelectorAll('.outline-holder')].map((h) => h.hasAttribute('inert'));
    expect(inert()).toEqual([true, false]);
    show(a);
    expect(inert()).toEqual([false, true]);
  });

  it('follows the headings of a tab not shown, and frees its list when it closes', () => {
    const { a, b, holders } = twoTabs();
    act(() => useAppStore.getState().updateTab(a, { headings: [{ level: 1, text: 'A new', id: 'new' }] }));
    expect(holders()[0]).toEqual({ texts: ['A new'], kept: true, hidden: 'true' });
    act(() => useAppStore.getState().updateTab(a, { headings: [] }));
    expect(document.querySelector('.outline-holder.kept-outline')?.textContent).toBe('No headings found in this document.');

    act(() => useAppStore.getState().closeTab(a));
    expect(holders()).toEqual([{ texts: ['B one'], kept: false, hidden: null }]);
    act(() => useAppStore.getState().closeTab(b));
    expect(document.querySelectorAll('.outline-holder')).toHaveLength(1);
    expect(document.querySelector('.outline-holder')?.closest('.kept-outline')).toBeNull();
    expect(screen.queryByText('No headings found in this document.')).toBeNull();
  });
});

it('lists the leading part of a document processed for the first time, then the whole', () => {
  const tab = useAppStore.getState().addTab('/long.md', 'long');
  page.innerHTML = '<h2 id="intro">intro</h2>';
  render(<Outline />);
  act(() => setLeadingPart(tab, { path: '/long.md', html: '', headings: HEADINGS.slice(0, 1), share: 0.1 }));
  expect(screen.queryByText('No headings found in this document.')).toBeNull();
  expect([...document.querySelectorAll('nav a')].map((a) => a.textContent)).toEqual(['Intro']);
  expect([...latest().observed].map((e) => e.id)).toEqual(['intro']);
  act(() => {
    useAppStore.getState().updateTab(tab, { headings: HEADINGS });
    dropLeadingPart(tab);
  });
  expect([...document.querySelectorAll('nav a')].map((a) => a.textContent)).toEqual(['Intro', 'Detail', 'Deep']);
  useLeadingParts.setState({ byTab: {} });
});

describe('lastHeadingAbove', () => {
  const headings = ['a', 'b', 'c', 'd'].map((id) => ({ level: 2, text: id, id }));
  const tops: Record<string, number> = { a: -300, b: -20, c: 150, d: 900 };
  const elements = new Map(
    headings.map(({ id }) => {
      const element = document.createElement('h2');
      element.getBoundingClientRect = () => DOMRect.fromRect({ x: 0, y: tops[id], width: 10, height: 20 });
      return [id, element] as [string, Element];
    }),
  );
  it.each<[number, string | null]>([
    [-400, null],
    [-299, 'a'],
    [0, 'b'],
    [160, 'c'],
    [2000, 'd'],
  ])('above %i → %s', (y, expected) => {
    expect(lastHeadingAbove(headings, elements, y)?.id ?? null).toBe(expected);
  });
});
