import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, expect, it } from 'vitest';
import { appStoreDefaults, useAppStore, type HeadingEntry } from '../state';
import { notifyDocumentContentReplaced } from '../view/documentContent';
import { Outline } from './Outline';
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

it('says so when there are no headings', () => {
  render(<Sidebar />);
  expect(screen.getByText('No headings found in this document.')).toBeTruthy();
  expect(document.querySelector('aside')?.className).toContain('no-print');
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
  expect(scrolled).toEqual(['detail {"behavior":"smooth","block":"start"}']);
  expect(active()).toBe('Detail');
  fireEvent.click(entry('Deep'));
  expect(scrolled).toHaveLength(1);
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
