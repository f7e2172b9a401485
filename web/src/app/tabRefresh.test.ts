import { appStoreDefaults, useAppStore } from '../state';
import { nativeBridge } from '../native/nativeBridge';
import type { FileStamp } from '../native/nativeBridge';
import { createFileReloader } from './nativeEvents';
import { createTabRefresh } from './tabRefresh';
import { deferred, installFakeNative } from './testing/fakeNative';
import type { FakeNative } from './testing/fakeNative';

const state = useAppStore.getState;

let native: FakeNative;
// The file on disk: its text and the time of its last write.
let disk: { text: string; modified: string } | null;

const stampOf = (text: string, modified: string): FileStamp => ({ realPath: '/d/a.md', size: text.length, modified });

beforeEach(() => {
  useAppStore.setState(appStoreDefaults());
  disk = { text: '# A', modified: '1' };
  native = installFakeNative({
    file_stamp: ({ path }) => {
      if (!disk) throw `path does not exist: ${path}`;
      return stampOf(disk.text, disk.modified);
    },
    read_file: ({ path }) => {
      if (!disk) throw `path does not exist: ${path}`;
      return disk.text;
    },
  });
});

afterEach(() => native.uninstall());

function refresher(showMessage?: (text: string) => void) {
  const reload = createFileReloader({ state, native: nativeBridge, showMessage });
  return createTabRefresh({ state, native: nativeBridge, reload });
}

/** a.md open with the text and stamp it had when read, and another tab shown since. */
function openTabs(stamp: FileStamp | undefined = stampOf('# A', '1')) {
  const id = state().addTab('/d/a.md', '# A', stamp);
  state().addTab('/d/b.md', '# B');
  state().setActiveTab(id);
  native.calls.length = 0;
  return id;
}

describe('a tab shown again', () => {
  it.each([
    { case: 'unchanged on disk', file: { text: '# A', modified: '1' }, reads: 0, shown: '# A' },
    { case: 'written since, same size', file: { text: '# Z', modified: '2' }, reads: 1, shown: '# Z' },
    { case: 'written since, other size', file: { text: '# A, edited', modified: '2' }, reads: 1, shown: '# A, edited' },
    { case: 'touched, same text', file: { text: '# A', modified: '2' }, reads: 1, shown: '# A' },
  ])('$case: reads $reads time(s) and shows the file as it is', async ({ file, reads, shown }) => {
    const id = openTabs();
    disk = file;
    await refresher()(id);
    expect(native.commands().filter((c) => c === 'read_file')).toHaveLength(reads);
    expect(state().rawMarkdown).toBe(shown);
    expect(state().tabs[0].stamp).toEqual(stampOf(file.text, file.modified));
  });

  it('reads once after a change and not again while the file stays as it is', async () => {
    const id = openTabs();
    disk = { text: '# A, edited', modified: '2' };
    const refresh = refresher();
    await refresh(id);
    await refresh(id);
    expect(native.commands()).toEqual(['file_stamp', 'read_file', 'file_stamp']);
  });

  it('reads when the tab has no stamp, and when the native side gives none', async () => {
    const id = openTabs(undefined);
    disk = { text: '# A, edited', modified: '1' };
    await refresher()(id);
    expect(state().rawMarkdown).toBe('# A, edited');

    native.handlers.file_stamp = () => {
      throw 'file_stamp: not available';
    };
    disk = { text: '# A, again', modified: '1' };
    await refresher()(id);
    expect(state().rawMarkdown).toBe('# A, again');
  });

  it('says the file is gone and keeps its text and stamp', async () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    const shown: string[] = [];
    const id = openTabs();
    disk = null;
    await refresher((m) => shown.push(m))(id);
    expect(shown).toEqual(['a.md is gone from its folder; the last text read stays shown']);
    expect(state().tabs[0]).toMatchObject({ rawMarkdown: '# A', stamp: stampOf('# A', '1') });
    errors.mockRestore();
  });

  it('keeps the old stamp when another tab became active before the text landed', async () => {
    const id = openTabs();
    disk = { text: '# A, edited', modified: '2' };
    const read = deferred<string>();
    native.handlers.read_file = () => read.promise;
    const refreshing = refresher()(id);
    await new Promise((r) => setTimeout(r, 1));
    state().setActiveTab(state().tabs[1].id);
    read.resolve('# A, edited');
    await refreshing;
    // Still the old text, so the next showing must read again.
    expect(state().tabs[0]).toMatchObject({ rawMarkdown: '# A', stamp: stampOf('# A', '1') });
  });
});
