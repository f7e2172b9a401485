import { applyConvertedSources, convertImageSources, markFileReferences } from './dom';
import { convertFileSrc } from '../shell';
import { installFakeNative, type FakeNative } from './fakeNative';

let fake: FakeNative;
beforeEach(() => {
  fake = installFakeNative();
});
afterEach(() => {
  fake.uninstall();
  vi.restoreAllMocks();
});

function body(html: string): HTMLDivElement {
  const root = document.createElement('div');
  root.innerHTML = html;
  return root;
}

describe('markFileReferences', () => {
  it('marks inline references, unmarks the rest, never touches code blocks', () => {
    const root = body(
      '<p><code> console.log </code><code class="file-reference x" title="old">key:value</code>' +
        '<a href="#"><code>./a.md</code></a></p><pre><code>src/main.ts</code></pre>',
    );
    markFileReferences(root);
    const [ref, notRef, inLink, inPre] = Array.from(root.querySelectorAll('code'));
    expect([ref.className, ref.title]).toEqual(['file-reference', 'Open file or folder']);
    expect([notRef.className, notRef.hasAttribute('title')]).toEqual(['x', false]);
    expect(inLink.className).toBe('file-reference');
    expect([inPre.className, inPre.hasAttribute('title')]).toEqual(['', false]);
  });
});

describe('convertImageSources', () => {
  it.each([
    ['query cut, relative to the document', 'pic.png?v=2', 'C:\\docs\\a.md', 'C:\\docs\\pic.png'],
    ['escapes decoded', 'my%20pic.png#x', '/home/u/a.md', '/home/u/my pic.png'],
    ['file URL', 'file:///C:/img/p.png', null, 'C:/img/p.png'],
    ['no document: unchanged', 'pic.png', null, 'pic.png'],
  ])('%s', async (_label, src, currentFile, path) => {
    const root = body(`<img src="${src}">`);
    await convertImageSources(root, currentFile);
    expect(root.querySelector('img')!.getAttribute('src')).toBe(convertFileSrc(path));
    expect(fake.calls).toEqual([]);
  });

  it('leaves empty and external sources alone', async () => {
    const srcs = [
      'https://example.test/a.png',
      'http://x.test/b.png',
      'data:image/png;base64,AA',
      'blob:nerith://localhost/1',
      'ftp://x/c.png',
    ];
    const root = body(`<img src="">${srcs.map((s) => `<img src="${s}">`).join('')}`);
    await convertImageSources(root, '/home/u/a.md');
    expect(Array.from(root.querySelectorAll('img'), (i) => i.getAttribute('src'))).toEqual(['', ...srcs]);
  });

  it('warns and keeps the address of an image whose path cannot be worked out, converting the others', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const root = body('<img src="file://[bad"><img src="ok.png">');
    await convertImageSources(root, '/home/u/a.md');
    const [bad, ok] = Array.from(root.querySelectorAll('img'));
    expect(bad.getAttribute('src')).toBe('file://[bad');
    expect(ok.getAttribute('src')).toBe(convertFileSrc('/home/u/ok.png'));
    expect(warn).toHaveBeenCalledWith('Could not convert image src', 'file://[bad');
  });

  it('gives new content of the same document its converted addresses before it is shown', async () => {
    await convertImageSources(body('<img src="seen.png">'), '/home/u/a.md');
    const replaced = body('<img src="seen.png"><img src="new.png">');
    applyConvertedSources(replaced, '/home/u/a.md');
    const elsewhere = body('<img src="seen.png">');
    applyConvertedSources(elsewhere, '/home/u/other/b.md');
    expect(Array.from(replaced.querySelectorAll('img'), (i) => i.getAttribute('src'))).toEqual([
      convertFileSrc('/home/u/seen.png'),
      'new.png',
    ]);
    expect(elsewhere.querySelector('img')!.getAttribute('src')).toBe('seen.png');
  });
});
