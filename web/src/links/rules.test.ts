import {
  errorText,
  fileUrlToPath,
  isAbsolutePath,
  isBareName,
  isExternalUrl,
  isFileReference,
  safeDecodeUri,
  stripQueryAndFragment,
} from './rules';

describe('isAbsolutePath', () => {
  it.each([
    ['drive with backslash', 'C:\\docs\\a.md', true],
    ['drive with slash', 'd:/docs', true],
    ['POSIX root', '/home/u/a.md', true],
    ['UNC / backslash start', '\\\\server\\share', true],
    ['drive without separator', 'C:x', false],
    ['relative', 'docs/a.md', false],
    ['dot relative', './a.md', false],
    ['file URL', 'file:///tmp/a.md', false],
  ])('%s', (_label, text, expected) => {
    expect(isAbsolutePath(text)).toBe(expected);
  });
});

describe('isExternalUrl', () => {
  it.each([
    ['http', 'http://example.test/', true],
    ['mailto', 'mailto:a@b.test', true],
    ['scheme with + . -', 'git+ssh.x-y:repo', true],
    ['data', 'data:image/png;base64,AAAA', true],
    ['blob', 'blob:nerith://localhost/1234', true],
    ['drive letter without slash is a scheme', 'C:x', true],
    ['key:value', 'key:value', true],
    ['file URL', 'file:///C:/a.png', false],
    ['drive path', 'C:\\img\\a.png', false],
    ['drive path with slash', 'C:/img/a.png', false],
    ['relative path', 'img/a.png', false],
    ['scheme must start with a letter', '1http://x', false],
    ['prefix tests are case-sensitive: DATA: still a scheme', 'DATA:x', true],
    ['upper-case FILE:// is not the file prefix', 'FILE:///tmp/a', true],
    ['empty', '', false],
  ])('%s', (_label, text, expected) => {
    expect(isExternalUrl(text)).toBe(expected);
  });
});

describe('isFileReference', () => {
  it.each([
    ['empty', '', false],
    ['only blanks', '   ', false],
    ['file URL', 'file:///tmp/a.txt', true],
    ['http URL', 'https://example.test/a.md', false],
    ['key:value (scheme pattern)', 'key:value', false],
    ['absolute POSIX', '/etc/hosts', true],
    ['drive path', 'C:\\tools', true],
    ['dot slash', './build', true],
    ['dot dot slash', '../notes', true],
    ['contains slash', 'src/main', true],
    ['contains backslash', 'src\\main', true],
    ['file-like ending', 'console.log', true],
    ['trimmed before testing', '  notes.md  ', true],
    ['ten-character ending is file-like', 'a.abcdefghij', true],
    ['eleven-character ending is not', 'a.abcdefghijk', false],
    ['ending must start with a letter', 'v1.2', false],
    ['command line without slash or ending', 'npm run build', false],
    ['plain word', 'useState', false],
  ])('%s', (_label, text, expected) => {
    expect(isFileReference(text)).toBe(expected);
  });
});

describe('isBareName', () => {
  it.each([
    ['plain name', 'notes', true],
    ['name with extension', 'notes.md', true],
    ['relative with slash', 'a/notes.md', false],
    ['relative with backslash', 'a\\notes.md', false],
    ['absolute', '/notes.md', false],
    ['drive path', 'C:\\notes.md', false],
    ['file URL', 'file://notes.md', false],
  ])('%s', (_label, text, expected) => {
    expect(isBareName(text)).toBe(expected);
  });
});

describe('stripQueryAndFragment', () => {
  it.each([
    ['nothing to strip', 'a.md', 'a.md'],
    ['fragment', 'guide.md#setup', 'guide.md'],
    ['query', 'pic.png?v=2', 'pic.png'],
    ['query then fragment', 'a.pdf?x=1#page=2', 'a.pdf'],
    ['fragment holding a question mark', 'a.md#what?', 'a.md'],
    ['only a fragment', '#intro', ''],
  ])('%s', (_label, text, expected) => {
    expect(stripQueryAndFragment(text)).toBe(expected);
  });
});

describe('safeDecodeUri', () => {
  it.each([
    ['space', 'my%20notes.md', 'my notes.md'],
    ['UTF-8', 'caf%C3%A9.md', 'café.md'],
    ['reserved escapes stay', '%3B%2F%3F%3A%40%26%3D%2B%24%2C%23', '%3B%2F%3F%3A%40%26%3D%2B%24%2C%23'],
    ['percent sign itself decodes', '100%25.md', '100%.md'],
    ['malformed escape leaves all unchanged', 'a%20b%zz', 'a%20b%zz'],
    ['truncated escape', 'a%2', 'a%2'],
    ['invalid UTF-8 sequence', '%C3', '%C3'],
  ])('%s', (_label, text, expected) => {
    expect(safeDecodeUri(text)).toBe(expected);
  });
});

describe('fileUrlToPath', () => {
  it.each([
    ['drive letter loses its leading slash', 'file:///C:/docs/a%20b.md', 'C:/docs/a b.md'],
    ['POSIX path', 'file:///home/u/notes.md', '/home/u/notes.md'],
    ['every escape decoded, reserved too', 'file:///tmp/a%23b%3F.md', '/tmp/a#b?.md'],
    ['host ignored', 'file://server/share/a.md', '/share/a.md'],
    ['query and fragment are not part of the path', 'file:///tmp/a.md?x#y', '/tmp/a.md'],
  ])('%s', (_label, url, expected) => {
    expect(fileUrlToPath(url)).toBe(expected);
  });

  it('fails for a text that is not a URL', () => {
    expect(() => fileUrlToPath('file://[bad')).toThrow();
  });
});

describe('errorText', () => {
  it.each([
    ['a string unchanged', 'path does not exist: /x', 'path does not exist: /x'],
    ['an Error shows its message', new Error('boom'), 'boom'],
    ['anything else shows the fallback', { code: 1 }, 'Could not open link'],
    ['undefined shows the fallback', undefined, 'Could not open link'],
  ])('%s', (_label, failure, expected) => {
    expect(errorText(failure, 'Could not open link')).toBe(expected);
  });
});
