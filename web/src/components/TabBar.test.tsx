import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, expect, it } from 'vitest';
import { appStoreDefaults, useAppStore } from '../state';
import { TabBar } from './TabBar';

const store = () => useAppStore.getState();

beforeEach(() => useAppStore.setState(appStoreDefaults()));
afterEach(cleanup);

function openTabs(...paths: string[]): string[] {
  return paths.map((p) => store().addTab(p, ''));
}

const tabByName = (name: string) => screen.getByText(name).parentElement!;

it('renders nothing without tabs', () => {
  const { container } = render(<TabBar />);
  expect(container.innerHTML).toBe('');
});

it('shows one tab per document with its path as tooltip and marks the active one', () => {
  openTabs('C:\\docs\\a.md', '/home/u/b.md');
  render(<TabBar />);
  expect(tabByName('a.md').title).toBe('C:\\docs\\a.md');
  expect(tabByName('b.md').className).toContain('tab-active');
  expect(tabByName('a.md').className).not.toContain('tab-active');
  expect(tabByName('a.md').className).toContain('opacity-60');
});

it.each([
  {
    label: 'a click activates the tab',
    act: () => fireEvent.click(tabByName('a.md')),
    tabs: ['a.md', 'b.md', 'c.md'],
    active: 'a.md',
  },
  {
    label: 'a middle-button press closes an inactive tab and keeps the active one',
    act: () => fireEvent.mouseDown(tabByName('a.md'), { button: 1 }),
    tabs: ['b.md', 'c.md'],
    active: 'c.md',
  },
  {
    label: 'the close button closes an inactive tab without activating it',
    act: () => fireEvent.click(within(tabByName('b.md')).getByRole('button')),
    tabs: ['a.md', 'c.md'],
    active: 'c.md',
  },
  {
    label: 'closing the active tab leaves the choice to the store',
    act: () => fireEvent.click(within(tabByName('c.md')).getByRole('button')),
    tabs: ['a.md', 'b.md'],
    active: 'b.md',
  },
])('$label', ({ act, tabs, active }) => {
  openTabs('/d/a.md', '/d/b.md', '/d/c.md');
  render(<TabBar />);
  act();
  const s = store();
  expect(s.tabs.map((t) => t.name)).toEqual(tabs);
  expect(s.tabs.find((t) => t.id === s.activeTabId)?.name).toBe(active);
});

it('prevents the auto-scroll of a middle-button press but not a left press', () => {
  openTabs('/d/a.md', '/d/b.md');
  render(<TabBar />);
  expect(fireEvent.mouseDown(tabByName('b.md'), { button: 0 })).toBe(true);
  expect(fireEvent.mouseDown(tabByName('b.md'), { button: 1 })).toBe(false);
});

it('scrolls sideways by the wheel movement, also with Ctrl held, without cancelling it', () => {
  openTabs('/d/a.md', '/d/b.md');
  const { container } = render(<TabBar />);
  const strip = container.firstElementChild as HTMLElement;
  expect(strip.className).toContain('tab-scroll-hide');
  expect(fireEvent.wheel(strip, { deltaY: 40 })).toBe(true);
  expect(fireEvent.wheel(strip, { deltaY: 25, ctrlKey: true })).toBe(true);
  expect(strip.scrollLeft).toBe(65);
});

it('brings the active tab into sight when one opens or another is chosen', () => {
  const seen: string[] = [];
  const original = Element.prototype.scrollIntoView;
  Element.prototype.scrollIntoView = function (this: Element, options?: boolean | ScrollIntoViewOptions) {
    seen.push(`${this.textContent} ${JSON.stringify(options)}`);
  };
  try {
    openTabs('/d/a.md', '/d/b.md');
    render(<TabBar />);
    act(() => void openTabs('/d/c.md'));
    fireEvent.click(tabByName('a.md'));
    expect(seen).toEqual([
      'b.md {"block":"nearest","inline":"nearest"}',
      'c.md {"block":"nearest","inline":"nearest"}',
      'a.md {"block":"nearest","inline":"nearest"}',
    ]);
  } finally {
    Element.prototype.scrollIntoView = original;
  }
});
