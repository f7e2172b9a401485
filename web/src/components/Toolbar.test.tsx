import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { useAppStore } from '../state';
import { deferred, freshPageEachTest } from './testing/fakeInvoke';
import { Toolbar } from './Toolbar';

const store = () => useAppStore.getState();
const native = freshPageEachTest();

function showToolbar() {
  const loadFile = vi.fn(async (_path: string) => {});
  render(<Toolbar loadFile={loadFile} />);
  return { loadFile, themeButton: screen.getByTitle(/^Theme: /) };
}

describe('Toolbar', () => {
  it('shows its controls with their titles, in order', () => {
    showToolbar();
    expect(screen.getAllByRole('button').map((b) => b.title)).toEqual([
      'Open File (Ctrl+O)',
      'Search (Ctrl+F)',
      'Theme: Nocturne Nerith (Ctrl+Shift+T)',
      'About Nerith',
    ]);
  });

  it.each([
    { label: 'an available theme', theme: 'light' as const, title: 'Theme: Ivory Manuscript (Ctrl+Shift+T)' },
    { label: 'a theme not offered here', theme: 'rose' as const, title: 'Theme: Ivory Manuscript (Ctrl+Shift+T)' },
  ])('names $label in the theme title', ({ theme, title }) => {
    useAppStore.setState({ theme });
    showToolbar();
    expect(screen.getByTitle(title)).toBeTruthy();
  });

  it.each([
    { label: 'opens the chosen file', answer: () => ({ path: '/d/a.md', content: 'ignored' }), loaded: ['/d/a.md'] },
    { label: 'does nothing when cancelled', answer: () => null, loaded: [] },
    {
      label: 'does nothing when the dialog fails',
      answer: () => {
        throw 'dialog broke';
      },
      loaded: [],
    },
  ])('open button $label', async ({ answer, loaded }) => {
    const answered = deferred<void>();
    native().answers.open_file_dialog = () => {
      answered.resolve();
      return answer();
    };
    const { loadFile } = showToolbar();
    fireEvent.click(screen.getByTitle('Open File (Ctrl+O)'));
    await act(() => answered.promise);
    expect(loadFile.mock.calls.map(([path]) => path)).toEqual(loaded);
  });

  it('shows and hides the search bar, keeping the query', () => {
    useAppStore.setState({ searchQuery: 'kept' });
    showToolbar();
    const search = screen.getByTitle('Search (Ctrl+F)');
    fireEvent.click(search);
    expect(store().searchVisible).toBe(true);
    fireEvent.click(search);
    expect(store()).toMatchObject({ searchVisible: false, searchQuery: 'kept' });
  });

  it('shows the About dialog until it asks to close', () => {
    showToolbar();
    fireEvent.click(screen.getByTitle('About Nerith'));
    const dialog = screen.getByRole('dialog');
    fireEvent.click(within(dialog).getByRole('button', { name: 'Close' }));
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});

describe('ThemeMenu', () => {
  it('lists the two themes, checks the current one and places itself under the button', () => {
    const { themeButton } = showToolbar();
    themeButton.getBoundingClientRect = () => ({ left: 1100, top: 6, bottom: 34 }) as DOMRect;
    Object.assign(window, { innerWidth: 1200, innerHeight: 800 });
    expect(themeButton.getAttribute('aria-haspopup')).toBe('menu');
    expect(themeButton.getAttribute('aria-expanded')).toBe('false');

    fireEvent.click(themeButton);
    expect(themeButton.getAttribute('aria-expanded')).toBe('true');
    const menu = screen.getByRole('menu');
    expect(menu.style).toMatchObject({ left: '1016px', top: '42px' });
    const items = within(menu).getAllByRole('menuitem');
    expect(items.map((i) => i.textContent)).toEqual(['Ivory Manuscript', 'Nocturne Nerith']);
    expect(items.map((i) => within(i).queryByLabelText('current theme') !== null)).toEqual([false, true]);

    themeButton.getBoundingClientRect = () => ({ left: 300, top: 700, bottom: 730 }) as DOMRect;
    fireEvent(window, new Event('resize'));
    expect(menu.style).toMatchObject({ left: '300px', top: '604px' });
  });

  it('sets the chosen theme and closes', () => {
    const { themeButton } = showToolbar();
    fireEvent.click(themeButton);
    fireEvent.click(screen.getByRole('menuitem', { name: 'Ivory Manuscript' }));
    expect(store().theme).toBe('light');
    expect(screen.queryByRole('menu')).toBeNull();
  });

  it.each([
    { label: 'a press on a menu item keeps it open', press: () => screen.getAllByRole('menuitem')[0], open: true },
    { label: 'a press on the theme button keeps it open', press: () => screen.getByTitle(/^Theme: /), open: true },
    { label: 'a press elsewhere closes it', press: () => document.body, open: false },
  ])('$label', ({ press, open }) => {
    const { themeButton } = showToolbar();
    fireEvent.click(themeButton);
    fireEvent.mouseDown(press());
    expect(screen.queryByRole('menu') !== null).toBe(open);
  });

  it('closes on Escape and with the theme button, and drops its listeners when closed', () => {
    const { themeButton } = showToolbar();
    const added = vi.spyOn(window, 'addEventListener');
    const removed = vi.spyOn(window, 'removeEventListener');
    fireEvent.click(themeButton);
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(screen.queryByRole('menu')).toBeNull();
    const kinds = (spy: typeof added) => spy.mock.calls.map(([kind]) => kind).sort();
    expect(kinds(added)).toEqual(['keydown', 'mousedown', 'resize']);
    expect(kinds(removed)).toEqual(['keydown', 'mousedown', 'resize']);

    fireEvent.click(themeButton);
    fireEvent.click(themeButton);
    expect(screen.queryByRole('menu')).toBeNull();
  });

  it('opens on the current theme, moves with the arrows, Home and End, chooses with Enter and gives the focus back', () => {
    const { themeButton } = showToolbar();
    themeButton.focus();
    fireEvent.click(themeButton);
    const focusedLabel = () => document.activeElement?.textContent;
    expect(focusedLabel()).toBe('Nocturne Nerith');
    fireEvent.keyDown(document.activeElement!, { key: 'ArrowDown' });
    expect(focusedLabel()).toBe('Ivory Manuscript');
    fireEvent.keyDown(document.activeElement!, { key: 'End' });
    expect(focusedLabel()).toBe('Nocturne Nerith');
    fireEvent.keyDown(document.activeElement!, { key: 'Home' });
    expect(focusedLabel()).toBe('Ivory Manuscript');
    // A button's Enter is its click.
    fireEvent.click(document.activeElement!);
    expect(store().theme).toBe('light');
    expect(screen.queryByRole('menu')).toBeNull();
    expect(document.activeElement).toBe(themeButton);

    fireEvent.click(themeButton);
    fireEvent.keyDown(document.activeElement!, { key: 'Escape' });
    expect(screen.queryByRole('menu')).toBeNull();
    expect(document.activeElement).toBe(themeButton);
  });
});
