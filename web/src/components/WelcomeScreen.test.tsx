import { act, fireEvent, render, screen } from '@testing-library/react';
import { expect, it, vi } from 'vitest';
import { useAppStore } from '../state';
import { deferred, freshPageEachTest } from './testing/fakeInvoke';
import { WelcomeScreen } from './WelcomeScreen';

const native = freshPageEachTest();

function showWelcome() {
  const loadFile = vi.fn(async (_path: string) => {});
  const view = render(<WelcomeScreen loadFile={loadFile} />);
  return { loadFile, view };
}

it('shows logo, title, line and open button only without recent files', () => {
  const { view } = showWelcome();
  expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('Nerith');
  expect(screen.getByText('A quiet place to read Markdown.')).toBeTruthy();
  expect(screen.getAllByRole('button').map((b) => b.textContent)).toEqual(['Open FileCtrl + O']);
  expect(screen.queryByText('Recent Files')).toBeNull();
  expect(view.container.querySelectorAll('section')).toHaveLength(0);
});

it('lists three recent files, most recent first, and opens a clicked one', () => {
  useAppStore.setState({ recentFiles: ['C:\\docs\\new.md', '/home/u/mid.md', 'D:\\folder\\'] });
  const { loadFile } = showWelcome();
  expect(screen.getByText('Recent Files')).toBeTruthy();
  const rows = screen.getAllByRole('button').slice(1);
  expect(rows.map((r) => [r.querySelector('[title]')?.getAttribute('title'), r.textContent])).toEqual([
    ['C:\\docs\\new.md', 'new.mdC:\\docs\\new.md'],
    ['/home/u/mid.md', 'mid.md/home/u/mid.md'],
    ['D:\\folder\\', 'D:\\folder\\'],
  ]);
  expect(rows.map((r) => r.className.includes('last:border-b-0'))).toEqual([true, true, true]);
  fireEvent.click(rows[1]);
  expect(loadFile).toHaveBeenCalledWith('/home/u/mid.md');
});

it('passes over entries of a hand-edited settings file that are not paths', () => {
  useAppStore.setState({ recentFiles: [42, '/a.md', null, { path: '/b.md' }] as unknown as string[] });
  showWelcome();
  expect(
    screen
      .getAllByRole('button')
      .slice(1)
      .map((r) => r.textContent),
  ).toEqual(['a.md/a.md']);
});

it.each([
  { theme: 'dark' as const, logo: '/nerith-light.png' },
  { theme: 'light' as const, logo: '/nerith-dark.png' },
  { theme: 'sage' as const, logo: '/nerith-dark.png' },
])('shows $logo on the $theme theme', ({ theme, logo }) => {
  useAppStore.setState({ theme });
  showWelcome();
  const img = screen.getByAltText('Nerith');
  expect(img.getAttribute('src')).toBe(logo);
  expect(img.getAttribute('draggable')).toBe('false');
});

it('opens the file chosen in the open dialog', async () => {
  const answered = deferred<void>();
  native().answers.open_file_dialog = () => {
    answered.resolve();
    return { path: '/picked.md', content: '' };
  };
  const { loadFile } = showWelcome();
  fireEvent.click(screen.getByText('Open File'));
  await act(() => answered.promise);
  expect(loadFile).toHaveBeenCalledWith('/picked.md');
});
