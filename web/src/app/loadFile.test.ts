import { appStoreDefaults, useAppStore } from '../state';
import { nativeBridge } from '../native/nativeBridge';
import { activeTabPath, createLoadFile } from './loadFile';
import { createWatcher, followActiveTab } from './watcher';
import { createDocumentRenderer } from '../markdown/documentRenderer';
import { createRenderQueue } from '../markdown/renderQueue';
import { createFileReloader } from './nativeEvents';
import { deferred, fakeWatcher, installFakeNative } from './testing/fakeNative';
import type { FakeNative } from './testing/fakeNative';

const state = useAppStore.getState;

/** loadFile and the active-tab effect wired as the shell wires them, without React. */
function wire(showMessage?: (text: string) => void) {
  const watcher = createWatcher(nativeBridge);
  const loadFile = createLoadFile({ state, native: nativeBridge, watcher, showMessage });
  // React runs the effect after it has rendered the change, never inside the action that made it.
  const effects: Promise<void>[] = [];
  let scheduled = 0;
  const unsubscribe = useAppStore.subscribe((s, prev) => {
    if (s.activeTabId === prev.activeTabId) return;
    scheduled += 1;
    setTimeout(() => {
      scheduled -= 1;
      effects.push(followActiveTab(activeTabPath(state()), watcher));
    }, 0);
  });
  /** Waits until every effect scheduled so far, and every one they cause, has finished. */
  async function settle() {
    do {
      await new Promise((r) => setTimeout(r, 1));
      await Promise.all(effects);
    } while (scheduled > 0);
  }
  return { watcher, loadFile, settle, unsubscribe };
}

/** Records store changes to tabs and recent files into the same log as the native calls. */
function logStore(log: string[]) {
  return useAppStore.subscribe((s, prev) => {
    if (s.tabs !== prev.tabs) log.push(`tabs ${s.tabs.map((t) => t.path).join(',')}`);
    if (s.recentFiles !== prev.recentFiles) log.push(`recent ${s.recentFiles.join(',')}`);
  });
}

let native: FakeNative;
const files: Record<string, string> = { '/d/a.md': '# A', '/d/b.md': '# B', '/d/c.md': '# C' };
// Symbolic links, by the path they are opened with, to the file they lead to.
const links: Record<string, string> = { '/d/link-to-a.md': '/d/a.md', '/e/notes/a.md': '/d/a.md' };

beforeEach(() => {
  useAppStore.setState(appStoreDefaults());
  native = installFakeNative({
    read_file: ({ path }) => {
      const target = links[path as string] ?? (path as string);
      if (!(target in files)) throw `path does not exist: ${path}`;
      return files[target];
    },
    file_stamp: ({ path }) => {
      const realPath = links[path as string] ?? (path as string);
      if (!(realPath in files)) throw `path does not exist: ${path}`;
      return { realPath, size: files[realPath].length, modified: '1' };
    },
    watch_file: () => null,
    unwatch_file: () => null,
  });
});

afterEach(() => native.uninstall());

describe('loadFile', () => {
  it('opens a new path: unwatch, read, tab, recent, watch', async () => {
    const log: string[] = [];
    const original = native.handlers;
    for (const cmd of ['read_file', 'watch_file', 'unwatch_file']) {
      const answer = original[cmd];
      native.handlers[cmd] = (args) => {
        log.push(`${cmd} ${args.path ?? ''}`.trim());
        return answer(args);
      };
    }
    useAppStore.setState({ recentFiles: ['/d/old.md'] });
    const stop = logStore(log);
    const { loadFile, unsubscribe } = wire();
    await loadFile('/d/a.md');
    stop();
    unsubscribe();

    expect(log.slice(0, 5)).toEqual([
      'unwatch_file',
      'read_file /d/a.md',
      'tabs /d/a.md',
      'recent /d/a.md,/d/old.md',
      'watch_file /d/a.md',
    ]);
    expect(state()).toMatchObject({ currentFile: '/d/a.md', rawMarkdown: '# A' });
  });

  it('shows an open path without reading it or moving it in the recent files', async () => {
    const { loadFile, settle, unsubscribe } = wire();
    await loadFile('/d/a.md');
    await loadFile('/d/b.md');
    await settle();
    const recent = state().recentFiles;
    native.calls.length = 0;

    await loadFile('/d/a.md');
    unsubscribe();
    await settle();

    expect(state().tabs.map((t) => t.path)).toEqual(['/d/a.md', '/d/b.md']);
    expect(state().currentFile).toBe('/d/a.md');
    expect(state().recentFiles).toBe(recent);
    expect(native.commands()).not.toContain('read_file');
    expect(native.calls.at(-1)).toEqual({ cmd: 'watch_file', args: { path: '/d/a.md' } });
  });

  it('compares paths as exact text', async () => {
    const { loadFile, unsubscribe } = wire();
    files['C:\\Docs\\a.md'] = 'upper';
    files['C:\\docs\\a.md'] = 'lower';
    await loadFile('C:\\Docs\\a.md');
    await loadFile('C:\\docs\\a.md');
    unsubscribe();
    expect(state().tabs.map((t) => t.rawMarkdown)).toEqual(['upper', 'lower']);
  });

  it('opens one tab for every spelling of a path, under its normal form', async () => {
    const { loadFile, unsubscribe } = wire();
    for (const spelling of ['/d/sub/../a.md', '/d/./a.md', '/d//a.md', '/d/a.md']) await loadFile(spelling);
    unsubscribe();
    expect(state().tabs.map((t) => t.path)).toEqual(['/d/a.md']);
    expect(state().recentFiles).toEqual(['/d/a.md']);
    expect(native.calls.filter((c) => c.cmd === 'read_file')).toEqual([{ cmd: 'read_file', args: { path: '/d/a.md' } }]);
  });

  it('opens one tab for a file and the links to it, under the spelling it was first opened with', async () => {
    const { loadFile, settle, unsubscribe } = wire();
    await loadFile('/d/link-to-a.md');
    await loadFile('/d/b.md');
    await loadFile('/d/a.md');
    await loadFile('/e/notes/a.md');
    await settle();
    unsubscribe();
    expect(state().tabs.map((t) => [t.path, t.name])).toEqual([
      ['/d/link-to-a.md', 'link-to-a.md'],
      ['/d/b.md', 'b.md'],
    ]);
    expect(state().currentFile).toBe('/d/link-to-a.md');
    expect(state().recentFiles).toEqual(['/d/b.md', '/d/link-to-a.md']);
    expect(native.calls.filter((c) => c.cmd === 'read_file').map((c) => c.args.path)).toEqual(['/d/link-to-a.md', '/d/b.md']);
    expect(native.calls.at(-1)).toEqual({ cmd: 'watch_file', args: { path: '/d/link-to-a.md' } });
  });

  it('reads by the given path when the native side gives no stamp', async () => {
    native.handlers.file_stamp = () => {
      throw 'file_stamp: not available';
    };
    const { loadFile, unsubscribe } = wire();
    await loadFile('/d/a.md');
    unsubscribe();
    expect(state().tabs.map((t) => [t.path, t.rawMarkdown, t.stamp])).toEqual([['/d/a.md', '# A', undefined]]);
  });

  it.each([
    { case: 'a second load of a path', second: '/d/x/../a.md' },
    { case: 'a load of a link to the file', second: '/d/link-to-a.md' },
  ])('opens one tab when $case starts while its read runs', async ({ second }) => {
    const read = deferred<string>();
    native.handlers.read_file = () => read.promise;
    const { loadFile, settle, unsubscribe } = wire();
    const loads = [loadFile('/d/a.md'), loadFile(second)];
    await new Promise((r) => setTimeout(r, 1));
    read.resolve('# A');
    await Promise.all(loads);
    await settle();
    unsubscribe();
    expect(state().tabs.map((t) => t.path)).toEqual(['/d/a.md']);
    expect(native.commands().filter((c) => c === 'read_file')).toHaveLength(1);
  });

  it('logs a failed read, tells the reader in the native words, and adds nothing, leaving the watcher stopped', async () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    const shown: string[] = [];
    const { loadFile, unsubscribe } = wire((text) => shown.push(text));
    await loadFile('/d/missing.md');
    unsubscribe();

    expect(errors).toHaveBeenCalledWith('Failed to load file', 'path does not exist: /d/missing.md');
    expect(shown).toEqual(['Could not open missing.md: path does not exist: /d/missing.md']);
    expect(state().tabs).toEqual([]);
    expect(state().recentFiles).toEqual([]);
    expect(native.commands()).toEqual(['file_stamp', 'unwatch_file', 'read_file']);
    errors.mockRestore();
  });

  it('skips the rest when a watcher call fails, keeping what was done', async () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    native.handlers.watch_file = () => {
      throw 'watch: no such file';
    };
    const { loadFile, unsubscribe } = wire();
    await loadFile('/d/a.md');
    unsubscribe();
    expect(errors).toHaveBeenCalledWith('Failed to load file', 'watch: no such file');
    expect(state().tabs).toHaveLength(1);
    expect(state().recentFiles).toEqual(['/d/a.md']);
    errors.mockRestore();
  });
});

describe('the watcher follows the active tab', () => {
  it('ends on the active tab when a tab switch overtakes a load', async () => {
    const watched = fakeWatcher(native);
    const { loadFile, settle, unsubscribe } = wire();
    await loadFile('/d/a.md');
    await loadFile('/d/b.md');
    const readC = deferred<string>();
    native.handlers.read_file = () => readC.promise;

    const loading = loadFile('/d/c.md');
    // While c.md is read, the reader goes back to a.md; then c.md's tab arrives and is shown.
    state().setActiveTab(state().tabs[0].id);
    await settle();
    expect(watched.watched).toBe('/d/a.md');
    readC.resolve('# C');
    await loading;
    await settle();
    unsubscribe();
    expect(watched.watched).toBe('/d/c.md');
    expect(state().currentFile).toBe('/d/c.md');
  });

  it('ends on the active tab when activating an open tab races a switch', async () => {
    const watched = fakeWatcher(native);
    const { loadFile, settle, unsubscribe } = wire();
    await loadFile('/d/a.md');
    await loadFile('/d/b.md');
    await settle();

    const activating = loadFile('/d/a.md');
    state().setActiveTab(state().tabs[1].id);
    await activating;
    await settle();
    unsubscribe();
    expect(state().currentFile).toBe('/d/b.md');
    expect(watched.watched).toBe('/d/b.md');
  });

  it.each([1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12])(
    'ends on the active tab however loads, switches and answers interleave (seed %i)',
    async (seed) => {
      let r = seed;
      const random = () => (r = (r * 1103515245 + 12345) % 2 ** 31) / 2 ** 31;
      const pause = (most: number) => () => new Promise<void>((res) => setTimeout(res, Math.floor(random() * most)));
      // Native answers may overtake each other; the page's own steps come quicker than they.
      const watched = fakeWatcher(native, pause(8), 'any order');
      native.handlers.read_file = async ({ path }) => {
        await pause(8)();
        return files[path as string];
      };
      const { loadFile, settle, unsubscribe } = wire();

      const loads: Promise<unknown>[] = [];
      const paths = ['/d/a.md', '/d/b.md', '/d/c.md'];
      for (let i = 0; i < 16; i++) {
        const tabs = state().tabs;
        if (tabs.length > 0 && random() < 0.5) state().setActiveTab(tabs[Math.floor(random() * tabs.length)].id);
        else loads.push(loadFile(paths[Math.floor(random() * paths.length)]));
        await pause(3)();
      }
      await Promise.all(loads);
      await settle();
      unsubscribe();
      expect(watched.watched).toBe(state().currentFile);
    },
  );

  it('leaves the watcher on the last file when its tab closes', async () => {
    const watched = fakeWatcher(native);
    const { loadFile, settle, unsubscribe } = wire();
    await loadFile('/d/a.md');
    state().closeTab(state().tabs[0].id);
    await settle();
    unsubscribe();
    expect(watched.watched).toBe('/d/a.md');
  });
});

describe('reload after file-changed', () => {
  let reloadChangedFile: (payload: unknown) => Promise<boolean>;
  beforeEach(() => (reloadChangedFile = createFileReloader({ state, native: nativeBridge })));

  it('reads the active file again and keeps its tab active', async () => {
    const { loadFile, unsubscribe } = wire();
    await loadFile('/d/a.md');
    unsubscribe();
    files['/d/a.md'] = '# A, edited';
    await reloadChangedFile('/d/a.md');
    expect(state()).toMatchObject({ currentFile: '/d/a.md', rawMarkdown: '# A, edited' });
    files['/d/a.md'] = '# A';
  });

  it('ignores another path and a change with no tab active', async () => {
    await reloadChangedFile('/d/a.md');
    const { loadFile, unsubscribe } = wire();
    await loadFile('/d/a.md');
    unsubscribe();
    native.calls.length = 0;
    await reloadChangedFile('/d/b.md');
    await reloadChangedFile('/D/A.MD');
    expect(native.commands()).toEqual([]);
  });

  it('never puts the text read into a tab that became active meanwhile', async () => {
    const { loadFile, unsubscribe } = wire();
    await loadFile('/d/a.md');
    await loadFile('/d/b.md');
    unsubscribe();
    const read = deferred<string>();
    native.handlers.read_file = () => read.promise;

    const reloading = reloadChangedFile('/d/b.md');
    state().setActiveTab(state().tabs[0].id);
    read.resolve('# B, edited');
    await reloading;
    expect(state().rawMarkdown).toBe('# A');
    expect(state().tabs.map((t) => t.rawMarkdown)).toEqual(['# A', '# B']);
  });

  it.each([
    { error: 'read: permission denied', shown: 'Could not reload a.md: read: permission denied; the last text read stays shown' },
    { error: 'path does not exist: /d/a.md', shown: 'a.md is gone from its folder; the last text read stays shown' },
  ])('logs a failed read ($error), tells the reader and keeps the text', async ({ error, shown }) => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    const messages: string[] = [];
    reloadChangedFile = createFileReloader({ state, native: nativeBridge, showMessage: (m) => messages.push(m) });
    const { loadFile, unsubscribe } = wire();
    await loadFile('/d/a.md');
    unsubscribe();
    native.handlers.read_file = () => {
      throw error;
    };
    await reloadChangedFile('/d/a.md');
    expect(errors).toHaveBeenCalledWith('Failed to reload file', error);
    expect(messages).toEqual([shown]);
    expect(state().rawMarkdown).toBe('# A');
    errors.mockRestore();
  });

  it('leaves the tab as it is when the text read is the same', async () => {
    const { loadFile, unsubscribe } = wire();
    await loadFile('/d/a.md');
    unsubscribe();
    const before = state().tabs[0];
    await reloadChangedFile('/d/a.md');
    expect(state().tabs[0]).toBe(before);
  });
  /** Reads that wait until the test answers them, each with the file as it was when it was asked. */
  function heldReads() {
    const waiting: { answer(): void }[] = [];
    native.handlers.read_file = ({ path }) => {
      const text = files[path as string];
      const read = deferred<string>();
      waiting.push({ answer: () => (text === undefined ? read.reject(`path does not exist: ${path}`) : read.resolve(text)) });
      return read.promise;
    };
    /** Answers the waiting reads newest first, and any they lead to, until none waits. */
    return async function answerNewestFirst() {
      for (let read = waiting.pop(); read; read = waiting.pop()) {
        read.answer();
        await new Promise((r) => setTimeout(r, 0));
      }
    };
  }

  /** Every text the processor is given from now on. */
  function countRenders() {
    const processed: string[] = [];
    const update = createDocumentRenderer({
      state,
      render: createRenderQueue(async (text) => (processed.push(text), { html: text, headings: [] })),
    });
    update();
    return { processed, stop: useAppStore.subscribe(update) };
  }

  it('ends a burst of truncate-and-write saves on the file as it now is, with one more read and one render', async () => {
    const { loadFile, unsubscribe } = wire();
    await loadFile('/d/a.md');
    unsubscribe();
    const renders = countRenders();
    await new Promise((r) => setTimeout(r, 0));
    renders.processed.length = 0;
    native.calls.length = 0;
    const answerNewestFirst = heldReads();

    const full = (i: number) => `# A\n\n${'saved text '.repeat(i)}\n`;
    const reloads: Promise<boolean>[] = [];
    for (let i = 1; i <= 25; i += 1) {
      files['/d/a.md'] = '';
      reloads.push(reloadChangedFile('/d/a.md'));
      files['/d/a.md'] = full(i);
      reloads.push(reloadChangedFile('/d/a.md'));
    }
    await answerNewestFirst();
    await Promise.all(reloads);

    expect(state().rawMarkdown).toBe(full(25));
    expect(state().renderedHTML).toBe(full(25));
    expect(native.commands()).toEqual(['read_file', 'read_file']);
    expect(renders.processed).toEqual([full(25)]);
    renders.stop();
    files['/d/a.md'] = '# A';
  });

  it('keeps quiet about a read that a newer event made stale, and lands the read after it', async () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    const { loadFile, unsubscribe } = wire();
    await loadFile('/d/a.md');
    unsubscribe();
    const answerNewestFirst = heldReads();

    // An atomic save: the name is gone for a moment, then holds the new file.
    delete files['/d/a.md'];
    const reloading = reloadChangedFile('/d/a.md');
    files['/d/a.md'] = '# A, saved';
    void reloadChangedFile('/d/a.md');
    await answerNewestFirst();
    await reloading;
    expect(errors).not.toHaveBeenCalled();
    expect(state().rawMarkdown).toBe('# A, saved');
    files['/d/a.md'] = '# A';
    errors.mockRestore();
  });
});
