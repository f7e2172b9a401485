import { installFakeNative, type FakeNative } from './fakeNative';
import { ancestorDirs, candidatePaths, openLocalTarget, resolveTarget, toLocalPath, type LinkContext } from './resolve';

let fake: FakeNative;
afterEach(() => fake.uninstall());

const README = 'C:\\docs\\guide\\readme.md';
const DEEP = 'C:\\a\\b\\c\\d\\e\\f\\doc.md';

function context(currentFile: string | null = README) {
  const loaded: string[] = [];
  const toasts: string[] = [];
  const ctx: LinkContext = {
    currentFile,
    loadFile: (path) => loaded.push(path),
    showToast: (text) => toasts.push(text),
  };
  return { ctx, loaded, toasts };
}

describe('candidatePaths', () => {
  beforeEach(() => {
    fake = installFakeNative();
  });

  it.each([
    ['one per folder level up to the drive root', 'notes.md', README, ['C:\\docs\\guide\\notes.md', 'C:\\docs\\notes.md', 'C:\\notes.md']],
    ['".." folded, duplicates dropped', '../x.md', 'C:\\docs\\a.md', ['C:\\x.md']],
    ['POSIX document', 'img/p.png', '/home/u/doc.md', ['/home/u/img/p.png', '/home/img/p.png', '/img/p.png']],
    ['absolute target alone, unchanged', 'D:\\other\\x.md', README, ['D:\\other\\x.md']],
    ['POSIX absolute target alone', '/etc/x.md', README, ['/etc/x.md']],
    ['no document: the target alone', 'notes.md', null, ['notes.md']],
    ['file URL with a drive letter', 'file:///C:/docs/my%20notes.md', README, ['C:/docs/my notes.md']],
  ])('%s', async (_label, target, currentFile, expected) => {
    expect(await candidatePaths(target, currentFile)).toEqual(expected);
  });

  it('fails when the document itself has no parent', async () => {
    await expect(candidatePaths('x.md', 'C:\\')).rejects.toBe('no parent: C:\\');
  });
});

describe('ancestorDirs', () => {
  beforeEach(() => {
    fake = installFakeNative();
  });

  it.each([
    ['no document', null, []],
    ['stops at the root', README, ['C:\\docs\\guide', 'C:\\docs', 'C:\\']],
    ['at most four, nearest first', DEEP, ['C:\\a\\b\\c\\d\\e\\f', 'C:\\a\\b\\c\\d\\e', 'C:\\a\\b\\c\\d', 'C:\\a\\b\\c']],
  ])('%s', async (_label, currentFile, expected) => {
    expect(await ancestorDirs(currentFile, 4)).toEqual(expected);
  });
});

describe('resolveTarget', () => {
  it('probes every level in order, then searches the nearest folders by the bare name', async () => {
    fake = installFakeNative();
    fake.answers.find_path_by_name = () => 'C:\\docs\\guide\\sub\\notes.md';
    expect(await resolveTarget('notes.md', README)).toBe('C:\\docs\\guide\\sub\\notes.md');
    expect(fake.calls).toEqual([
      'exists C:\\docs\\guide\\notes.md',
      'exists C:\\docs\\notes.md',
      'exists C:\\notes.md',
      'find [C:\\docs\\guide | C:\\docs | C:\\] notes.md',
    ]);
  });

  it('stops at the first existing candidate', async () => {
    fake = installFakeNative(['C:\\docs\\notes.md', 'C:\\notes.md']);
    expect(await resolveTarget('notes.md', README)).toBe('C:\\docs\\notes.md');
    expect(fake.calls).toEqual(['exists C:\\docs\\guide\\notes.md', 'exists C:\\docs\\notes.md']);
  });

  it('probes up to the root but searches only the four nearest folders', async () => {
    fake = installFakeNative();
    expect(await resolveTarget('x', DEEP)).toBeNull();
    expect(fake.calls.filter((c) => c.startsWith('exists'))).toHaveLength(7);
    expect(fake.calls.at(-1)).toBe('find [C:\\a\\b\\c\\d\\e\\f | C:\\a\\b\\c\\d\\e | C:\\a\\b\\c\\d | C:\\a\\b\\c] x');
  });

  it.each([
    ['a relative path is not searched by name', 'sub/notes.md', README],
    ['no document: no search', 'notes.md', null],
  ])('%s', async (_label, target, currentFile) => {
    fake = installFakeNative();
    expect(await resolveTarget(target, currentFile)).toBeNull();
    expect(fake.calls.some((c) => c.startsWith('find'))).toBe(false);
  });
});

describe('openLocalTarget', () => {
  it('tries the name with ".md" first, then the name alone (readme in a guide folder)', async () => {
    fake = installFakeNative();
    const { ctx, toasts } = context();
    await openLocalTarget('notes', ctx);
    expect(fake.calls).toEqual([
      'exists C:\\docs\\guide\\notes.md',
      'exists C:\\docs\\notes.md',
      'exists C:\\notes.md',
      'find [C:\\docs\\guide | C:\\docs | C:\\] notes.md',
      'exists C:\\docs\\guide\\notes',
      'exists C:\\docs\\notes',
      'exists C:\\notes',
      'find [C:\\docs\\guide | C:\\docs | C:\\] notes',
    ]);
    expect(toasts).toEqual(['File not found: notes']);
  });

  it('opens a found Markdown try in a tab without touching the opener', async () => {
    fake = installFakeNative(['C:\\docs\\notes.md']);
    const { ctx, loaded } = context();
    await openLocalTarget('notes', ctx);
    expect(loaded).toEqual(['C:\\docs\\notes.md']);
    expect(fake.calls.some((c) => c.startsWith('open_local_path'))).toBe(false);
  });

  it('hands a found name without extension (a folder) to the registered program', async () => {
    fake = installFakeNative(['C:\\docs\\notes']);
    const { ctx, loaded } = context();
    await openLocalTarget('notes', ctx);
    expect(loaded).toEqual([]);
    expect(fake.calls.at(-1)).toBe('open_local_path {"path":"C:\\\\docs\\\\notes"}');
  });

  it.each([
    ['the fragment is dropped and a PDF goes to the opener', 'report.pdf#page=2', 'C:\\docs\\guide\\report.pdf', 'open'],
    ['a Markdown link with a fragment opens in a tab', 'guide.md#setup', 'C:\\docs\\guide\\guide.md', 'tab'],
    ['escapes are decoded', 'my%20notes.md', 'C:\\docs\\guide\\my notes.md', 'tab'],
    ['the try decides, not the found path', ' notes.MDX ', 'C:\\docs\\guide\\notes.MDX', 'tab'],
  ])('%s', async (_label, target, existing, how) => {
    fake = installFakeNative([existing]);
    const { ctx, loaded } = context();
    await openLocalTarget(target, ctx);
    expect(loaded).toEqual(how === 'tab' ? [existing] : []);
    expect(fake.calls.includes(`open_local_path ${JSON.stringify({ path: existing })}`)).toBe(how === 'open');
  });

  it('passes the refusal of the opener on to its caller', async () => {
    fake = installFakeNative(['C:\\docs\\guide\\run.sh']);
    fake.answers.open_local_path = () => {
      throw 'Opening executable files is not allowed';
    };
    const { ctx } = context();
    await expect(openLocalTarget('run.sh', ctx)).rejects.toBe('Opening executable files is not allowed');
  });

  it('shows the decoded name without ".md" when nothing is found', async () => {
    fake = installFakeNative();
    const { ctx, toasts } = context();
    await openLocalTarget('my%20plan?x=1', ctx);
    expect(toasts).toEqual(['File not found: my plan']);
  });
});

describe('toLocalPath', () => {
  beforeEach(() => {
    fake = installFakeNative();
  });

  it.each([
    ['relative to the document, no probe', 'pic.png', 'C:\\docs\\a.md', 'C:\\docs\\pic.png'],
    ['parent folder', '../img/p.png', '/home/u/docs/a.md', '/home/u/img/p.png'],
    ['file URL', 'file:///C:/img/p.png', 'C:\\docs\\a.md', 'C:/img/p.png'],
    ['absolute unchanged', '/srv/p.png', 'C:\\docs\\a.md', '/srv/p.png'],
    ['no document: unchanged', 'pic.png', null, 'pic.png'],
  ])('%s', async (_label, src, currentFile, expected) => {
    expect(await toLocalPath(src, currentFile)).toBe(expected);
    expect(fake.calls).toEqual([]);
  });
});
