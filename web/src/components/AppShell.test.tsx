import { StrictMode } from 'react';
import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { deferred, installFakeNative } from '../app/testing/fakeNative';
import type { FakeNative, NativeHandler } from '../app/testing/fakeNative';
import { RECYCLE_AFTER_IDLE_MS } from '../markdown/backgroundRenderer';
import { InPageWorker } from '../markdown/testing/inPageWorker';
import { shownDocument } from '../view/testing/panes';

// Each test starts a fresh page, so the first one pays for loading the whole page's modules.
vi.setConfig({ testTimeout: 30_000 });

type Settings = Record<string, unknown>;

/** A settings file in memory; `gate` holds back the start-up load until released. */
function memorySettings(file: Settings, gate: Promise<void> = Promise.resolve()) {
  return {
    file,
    async get(key: string) {
      await gate;
      return file[key];
    },
    async set(key: string, value: unknown) {
      file[key] = value;
    },
    async save() {},
  };
}

const files: Record<string, string> = { '/d/a.md': '# A', '/d/b.md': '# B', '/d/README.MD': '# R' };

let native: FakeNative;

/** The native side's kept launch files: `path` the first time it is asked, then nothing. */
function keptOnce(path: string): NativeHandler {
  const kept = [path];
  return () => kept.shift() ?? null;
}

/** A fresh page: new modules, a fake native side, the shell mounted in strict mode. */
async function startPage(handlers: Record<string, NativeHandler> = {}, settings = memorySettings({}), waitForListeners = true) {
  vi.resetModules();
  native = installFakeNative({
    get_initial_file: () => null,
    read_file: ({ path }) => {
      if (!((path as string) in files)) throw `path does not exist: ${path}`;
      return files[path as string];
    },
    watch_file: () => null,
    unwatch_file: () => null,
    ...handlers,
  });
  const { setSettingsStoreOpener } = await import('../state/settingsStore');
  setSettingsStoreOpener(async () => settings);
  const { useAppStore } = await import('../state');
  const { AppShell } = await import('./AppShell');
  const view = render(
    <StrictMode>
      <AppShell />
    </StrictMode>,
  );
  if (waitForListeners) await waitFor(() => expect(native.listenerCount('file-drop')).toBe(1));
  return { view, state: useAppStore.getState, settings };
}

// jsdom has no layout: the outline's scroll-spy only needs an observer that never reports.
class QuietObserver {
  observe() {}
  unobserve() {}
  disconnect() {}
  takeRecords() {
    return [];
  }
}

// The stand-ins stay for the whole file, which has an environment of its own: the renderer replaces
// an idle worker a moment after its last render, which may come after the last test has ended. The
// file ends only once that replacement is due, while its environment still stands: the test thread
// may run another file next, after this environment is gone.
beforeAll(() => {
  vi.stubGlobal('IntersectionObserver', QuietObserver);
  vi.stubGlobal('Worker', InPageWorker);
});
afterAll(() => new Promise((resolve) => setTimeout(resolve, RECYCLE_AFTER_IDLE_MS + 100)));
afterEach(() => native.uninstall());

describe('start-up', () => {
  it('asks for the kept launch files after the settings load, and heads the restored list', async () => {
    let release!: () => void;
    const gate = new Promise<void>((r) => (release = r));
    const settings = memorySettings({ recentFiles: { value: ['/d/b.md', '/d/old.md'] } }, gate);
    const { state } = await startPage({ get_initial_file: keptOnce('/d/a.md') }, settings);
    expect(native.commands()).not.toContain('get_initial_file');

    release();
    await waitFor(() => expect(state().currentFile).toBe('/d/a.md'));
    // Asked until nothing is left: once for the file, once more for the null.
    expect(native.commands().filter((c) => c === 'get_initial_file')).toHaveLength(2);
    expect(state().tabs).toHaveLength(1);
    expect(state().recentFiles).toEqual(['/d/a.md', '/d/b.md', '/d/old.md']);
    await waitFor(() => expect(shownDocument()?.querySelector('h1')?.textContent).toBe('A'));
    expect(screen.queryByText('A quiet place to read Markdown.')).toBeNull();
  });

  it('opens every file kept before the page asked, the launch file first, each in one tab', async () => {
    const kept = ['/d/a.md', '/d/b.md', '/d/README.MD'];
    const { state } = await startPage({ get_initial_file: () => kept.shift() ?? null });
    // A later launch's event for a path that is also kept: it comes after the kept ones, and
    // shows the tab that is already open instead of opening a second.
    await waitFor(() => expect(native.commands()).toContain('get_initial_file'));
    act(() => native.emit('file-association-open', '/d/b.md'));
    await waitFor(() => expect(state().tabs.map((t) => t.path)).toEqual(['/d/a.md', '/d/b.md', '/d/README.MD']));
    await waitFor(() => expect(state().currentFile).toBe('/d/b.md'));
    expect(state().tabs).toHaveLength(3);
  });

  it('shows the welcome screen when there is no launch file or the query fails', async () => {
    const { state } = await startPage({
      get_initial_file: () => {
        throw 'no launch file';
      },
    });
    await waitFor(() => expect(native.commands()).toContain('get_initial_file'));
    expect(state().tabs).toEqual([]);
    expect(screen.getByText('A quiet place to read Markdown.')).toBeTruthy();
    expect(shownDocument()).toBeNull();
  });
});

describe('default-app prompt', () => {
  it.each<[string, boolean, boolean]>([
    ['"Not now" hides it for this run only', false, false],
    ['"Don\'t show again" also stores the flag', true, true],
  ])('%s', async (_label, tick, stored) => {
    const settings = memorySettings({});
    const { state } = await startPage({}, settings);
    await waitFor(() => expect(screen.getByText('Not now')).toBeTruthy());
    if (tick) fireEvent.click(screen.getByRole('checkbox'));
    fireEvent.click(screen.getByText('Not now'));
    expect(state().showSetDefault).toBe(false);
    expect(screen.queryByText('Not now')).toBeNull();
    if (stored) await waitFor(() => expect(settings.file.hasPromptedDefault).toEqual({ value: true }));
    else expect(settings.file.hasPromptedDefault).toBeUndefined();
  });
});

describe('native events and drops', () => {
  it.each<[string, string, unknown, string | null]>([
    ['a later launch with README.MD opens it', 'file-association-open', '/d/README.MD', '/d/README.MD'],
    ['a later launch with notes.txt is ignored', 'file-association-open', '/d/notes.txt', null],
    ['an empty later-launch path is ignored', 'file-association-open', '', null],
    ['a drop of a .md opens only the first path', 'file-drop', { type: 'drop', paths: ['/d/a.md', '/d/README.MD'] }, '/d/a.md'],
    ['a .png then a .md opens nothing', 'file-drop', { type: 'drop', paths: ['/d/x.png', '/d/a.md'] }, null],
    ['an empty drop opens nothing', 'file-drop', { type: 'drop', paths: [] }, null],
    ['the enter phase is ignored', 'file-drop', { type: 'enter', paths: ['/d/a.md'] }, null],
  ])('%s', async (_label, event, payload, opened) => {
    const { state } = await startPage();
    await waitFor(() => expect(native.commands()).toContain('get_initial_file'));
    act(() => native.emit(event, typeof payload === 'string' ? payload : { position: { x: 4, y: 4 }, ...(payload as object) }));
    // A later launch handled after the event shows when the event's own load would have landed.
    act(() => native.emit('file-association-open', '/d/b.md'));
    await waitFor(() => expect(state().tabs.map((t) => t.path)).toContain('/d/b.md'));
    expect(state().tabs.map((t) => t.path)).toEqual(opened ? [opened, '/d/b.md'] : ['/d/b.md']);
  });

  const drop = (path: string) => () => native.emit('file-drop', { type: 'drop', paths: [path], position: { x: 4, y: 4 } });
  const later = (path: string) => () => native.emit('file-association-open', path);
  it.each<{ door: string; path: string; open: (path: string) => () => void; reason: string | null; message: string }>([
    {
      door: 'a later launch',
      path: '/d/gone.md',
      open: later,
      reason: 'path does not exist: /d/gone.md',
      message: 'Could not open gone.md: path does not exist: /d/gone.md',
    },
    {
      door: 'a later launch',
      path: '/d/latin1.md',
      open: later,
      reason: 'not valid UTF-8',
      message: 'Could not open latin1.md: not valid UTF-8',
    },
    { door: 'a drop', path: '/d/fifo.md', open: drop, reason: 'not a regular file', message: 'Could not open fifo.md: not a regular file' },
    { door: 'a drop', path: '/d/picture.png', open: drop, reason: null, message: 'picture.png is not a Markdown file' },
  ])('tells the reader why $path from $door did not open, with or without a document shown', async ({ path, open, reason, message }) => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    const { state } = await startPage({
      read_file: ({ path: read }) => {
        if (read === path) throw reason;
        return files[read as string];
      },
    });
    await waitFor(() => expect(native.commands()).toContain('get_initial_file'));
    act(open(path));
    expect((await screen.findByRole('status')).textContent).toBe(message);
    // The console line stays; a file that is not Markdown is never read.
    if (reason) expect(errors).toHaveBeenCalledWith('Failed to load file', reason);
    else expect(native.commands()).not.toContain('read_file');
    expect(state().tabs).toEqual([]);

    act(later('/d/a.md'));
    await waitFor(() => expect(state().tabs).toHaveLength(1));
    await waitFor(() => expect(screen.queryByRole('status')).toBeNull());
    act(open(path));
    expect((await screen.findByRole('status')).textContent).toBe(message);
    expect(state().tabs).toHaveLength(1);
    errors.mockRestore();
  });

  it('tells the reader why the launch file did not open', async () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    await startPage({ get_initial_file: keptOnce('/d/gone.md') });
    expect((await screen.findByRole('status')).textContent).toBe('Could not open gone.md: path does not exist: /d/gone.md');
    expect(errors).toHaveBeenCalledWith('Failed to load file', 'path does not exist: /d/gone.md');
    errors.mockRestore();
  });

  it('reads a tab shown again once more, and takes its text only when it changed', async () => {
    const { state } = await startPage({ get_initial_file: keptOnce('/d/a.md') }, memorySettings({ hasPromptedDefault: { value: true } }));
    await waitFor(() => expect(state().rawMarkdown).toBe('# A'));
    act(() => native.emit('file-association-open', '/d/b.md'));
    await waitFor(() => expect(state().rawMarkdown).toBe('# B'));
    const reads = () => native.calls.filter((c) => c.cmd === 'read_file').map((c) => c.args.path);
    const readsBefore = reads().length;
    files['/d/a.md'] = '# A, edited in the background';
    act(() => state().setActiveTab(state().tabs[0].id));
    await waitFor(() => expect(state().rawMarkdown).toBe('# A, edited in the background'));
    const bTab = state().tabs[1];
    act(() => state().setActiveTab(bTab.id));
    await waitFor(() => expect(reads().slice(readsBefore)).toEqual(['/d/a.md', '/d/b.md']));
    await act(() => new Promise((r) => setTimeout(r, 20)));
    expect(state().tabs[1]).toBe(bTab);
    files['/d/a.md'] = '# A';
  });

  it('reloads the shown file when it changes on disk', async () => {
    const { state } = await startPage({ get_initial_file: keptOnce('/d/a.md') });
    await waitFor(() => expect(state().rawMarkdown).toBe('# A'));
    files['/d/a.md'] = '# A, edited';
    act(() => native.emit('file-changed', '/d/a.md'));
    await waitFor(() => expect(state().rawMarkdown).toBe('# A, edited'));
    files['/d/a.md'] = '# A';
  });

  it('undoes every registration on unmount', async () => {
    const { view } = await startPage();
    view.unmount();
    expect(native.listenerCount('file-changed') + native.listenerCount('file-association-open')).toBe(0);
    expect(native.listenerCount('file-drop')).toBe(0);
  });

  it('undoes a registration that is accepted only after unmount', async () => {
    const accepted = deferred<void>();
    let nextId = 100;
    const { view } = await startPage({ 'event|listen': () => accepted.promise.then(() => nextId++) }, memorySettings({}), false);
    view.unmount();
    accepted.resolve();
    await waitFor(() => expect(native.calls.filter((c) => c.cmd === 'event|unlisten').length).toBeGreaterThanOrEqual(3));
    expect(native.listenerCount('file-changed') + native.listenerCount('file-drop')).toBe(0);
    expect(native.listenerCount('file-association-open')).toBe(0);
  });

  it('keeps the watcher on the active tab', async () => {
    const { state } = await startPage({ get_initial_file: keptOnce('/d/a.md') });
    await waitFor(() => expect(state().currentFile).toBe('/d/a.md'));
    act(() => native.emit('file-association-open', '/d/b.md'));
    await waitFor(() => expect(state().currentFile).toBe('/d/b.md'));
    act(() => state().setActiveTab(state().tabs[0].id));
    await waitFor(() => expect(native.calls.at(-1)).toEqual({ cmd: 'watch_file', args: { path: '/d/a.md' } }));
  });
});

describe('keys and wheel on the window', () => {
  it('Ctrl+O opens the chosen file, reading it again', async () => {
    const { state } = await startPage({ open_file_dialog: () => ({ path: '/d/b.md', content: 'stale' }) });
    expect(fireEvent.keyDown(window, { key: 'o', ctrlKey: true })).toBe(false);
    await waitFor(() => expect(state().rawMarkdown).toBe('# B'));
  });

  it('Ctrl+W with no tab is still prevented; a plain key is not', async () => {
    await startPage();
    expect(fireEvent.keyDown(window, { key: 'w', ctrlKey: true })).toBe(false);
    expect(fireEvent.keyDown(window, { key: 'w' })).toBe(true);
  });

  it("opens the document's menu from Shift+F10, the Menu key and a right click around the document", async () => {
    await startPage({ get_initial_file: keptOnce('/d/a.md') }, memorySettings({ hasPromptedDefault: { value: true } }));
    await waitFor(() => expect(shownDocument()?.querySelector('h1')?.textContent).toBe('A'));
    const ways: [string, () => boolean][] = [
      ['Shift+F10', () => fireEvent.keyDown(window, { key: 'F10', shiftKey: true })],
      ['the Menu key', () => fireEvent.keyDown(window, { key: 'ContextMenu' })],
      ['a right click below the document', () => fireEvent.contextMenu(document.querySelector('.app-shell-scroll')!)],
    ];
    for (const [way, ask] of ways) {
      // false: the default (the web view's own handling) was prevented.
      expect(ask(), way).toBe(false);
      const menu = screen.getByRole('menu');
      expect(
        within(menu)
          .getAllByRole('menuitem')
          .map((i) => i.textContent),
        way,
      ).toEqual(['Refresh document', 'Save as Markdown...', 'Print']);
      fireEvent.keyDown(document.activeElement!, { key: 'Escape' });
      expect(screen.queryByRole('menu'), way).toBeNull();
    }
  });

  it('opens no menu without a document, and none behind a dialog', async () => {
    await startPage({}, memorySettings({}));
    await waitFor(() => expect(screen.getByRole('dialog')).toBeTruthy());
    expect(fireEvent.keyDown(window, { key: 'F10', shiftKey: true })).toBe(false);
    expect(fireEvent.contextMenu(document.querySelector('.app-shell-scroll')!)).toBe(false);
    expect(screen.queryByRole('menu')).toBeNull();
  });

  it('Ctrl+wheel zooms by accumulated steps and a plain wheel scrolls', async () => {
    const { state } = await startPage();
    expect(fireEvent.wheel(window, { deltaY: 30, ctrlKey: true })).toBe(false);
    expect(state().fontSize).toBe(16);
    fireEvent.wheel(window, { deltaY: 30, ctrlKey: true });
    expect(state().fontSize).toBe(15);
    expect(fireEvent.wheel(window, { deltaY: 300 })).toBe(true);
    expect(state().fontSize).toBe(15);
  });

  it('the toggle button flips the sidebar', async () => {
    const { state } = await startPage();
    expect(document.querySelector('aside')).not.toBeNull();
    fireEvent.click(screen.getByTitle('Toggle Sidebar (Ctrl+B)'));
    expect(state().sidebarVisible).toBe(false);
    expect(document.querySelector('aside')).toBeNull();
  });
});
