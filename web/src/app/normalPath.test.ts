import { normalPath } from './normalPath';

describe('normalPath', () => {
  it.each<[string, string | null]>([
    ['/d/notes.md', '/d/notes.md'],
    ['/d/./notes.md', '/d/notes.md'],
    ['/d/sub/../notes.md', '/d/notes.md'],
    ['/d//sub///notes.md', '/d/sub/notes.md'],
    ['/d/sub/.//../notes.md', '/d/notes.md'],
    ['/../../notes.md', '/notes.md'],
    ['/d/folder/', '/d/folder'],
    ['/', '/'],
    ['/d/a..b.md', '/d/a..b.md'],
    ['C:\\docs\\.\\sub\\..\\a.md', 'C:\\docs\\a.md'],
    ['C:/docs/sub/../a.md', 'C:\\docs\\a.md'],
    ['c:\\Docs\\A.md', 'c:\\Docs\\A.md'],
    ['C:\\..\\a.md', 'C:\\a.md'],
    ['\\\\server\\share\\x\\..\\a.md', '\\\\server\\share\\a.md'],
    ['notes.md', null],
    ['../notes.md', null],
    ['./sub/notes.md', null],
    ['C:notes.md', null],
    ['', null],
  ])('%s → %s', (path, expected) => {
    expect(normalPath(path)).toBe(expected);
  });
});
