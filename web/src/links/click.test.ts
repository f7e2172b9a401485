import { renderMarkdown } from '../markdown/markdownProcessor';
import { handleDocumentClick } from './click';
import { installFakeNative, type FakeNative } from './fakeNative';
import type { LinkContext } from './resolve';

let fake: FakeNative;
let root: HTMLDivElement;
let loaded: string[];
let toasts: string[];
let errors: unknown[][];

beforeEach(() => {
  fake = installFakeNative();
  root = document.createElement('div');
  root.className = 'markdown-body';
  document.body.append(root);
  loaded = [];
  toasts = [];
  errors = [];
  vi.spyOn(console, 'error').mockImplementation((...args: unknown[]) => {
    errors.push(args);
  });
});

afterEach(() => {
  fake.uninstall();
  root.remove();
  vi.restoreAllMocks();
});

function useNative(existing: string[]) {
  fake.uninstall();
  fake = installFakeNative(existing);
}

function ctx(currentFile: string | null = '/home/u/docs/readme.md'): LinkContext {
  return {
    currentFile,
    loadFile: (path) => loaded.push(path),
    showToast: (text) => toasts.push(text),
  };
}

// Clicks the element matched by `selector` in `html` and reports whether the default was
// prevented before the handler's first wait.
async function click(html: string, selector: string, context = ctx()) {
  root.innerHTML = html;
  const event = new MouseEvent('click', { bubbles: true, cancelable: true });
  Object.defineProperty(event, 'target', { value: root.querySelector(selector) });
  const done = handleDocumentClick(event, context);
  const preventedAtOnce = event.defaultPrevented;
  await done;
  return { preventedAtOnce };
}

describe('handleDocumentClick', () => {
  it('opens an inline code file reference', async () => {
    useNative(['/home/u/docs/src/main.ts']);
    const { preventedAtOnce } = await click('<p><code>src/main.ts</code></p>', 'code');
    expect(preventedAtOnce).toBe(true);
    expect(fake.calls.at(-1)).toBe('open_local_path {"path":"/home/u/docs/src/main.ts"}');
  });

  it.each([
    ['code that is no file reference', '<p><code>npm run build</code></p>', 'code'],
    ['code inside a pre block', '<pre><code>src/main.ts</code></pre>', 'code'],
    ['plain text', '<p>words</p>', 'p'],
    ['a link without href', '<a>name</a>', 'a'],
    ['a link with an empty href', '<a href="">name</a>', 'a'],
  ])('leaves %s alone', async (_label, html, selector) => {
    const { preventedAtOnce } = await click(html, selector);
    expect(preventedAtOnce).toBe(false);
    expect(fake.calls).toEqual([]);
    expect(toasts).toEqual([]);
  });

  it('shows the failure of an inline reference and logs it', async () => {
    useNative(['/home/u/docs/run.sh']);
    fake.answers.open_local_path = () => {
      throw 'Opening executable files is not allowed';
    };
    await click('<p><code>run.sh</code></p>', 'code');
    expect(errors).toEqual([['Failed to open inline file reference', 'run.sh', 'Opening executable files is not allowed']]);
    expect(toasts).toEqual(['Opening executable files is not allowed']);
  });

  it('follows the link, not the inline code inside it', async () => {
    const { preventedAtOnce } = await click('<a href="https://example.test/"><code>a.md</code></a>', 'code');
    expect(preventedAtOnce).toBe(true);
    expect(fake.calls).toEqual(['open_url https://example.test/']);
  });

  it('shows the fallback when the URL opener fails without a text', async () => {
    fake.answers['opener|open_url'] = () => {
      throw { code: 5 };
    };
    await click('<a href="http://example.test/">x</a>', 'a');
    expect(errors).toEqual([['Failed to open external link', { code: 5 }]]);
    expect(toasts).toEqual(['Could not open link']);
  });

  it('opens a wiki link two folders up in a tab, ".md" appended', async () => {
    useNative(['/home/Plan.md']);
    const { preventedAtOnce } = await click('<a class="wikilink" href="nerith://wiki/Plan">Plan</a>', 'a');
    expect(preventedAtOnce).toBe(true);
    expect(loaded).toEqual(['/home/Plan.md']);
  });

  it.each([
    ['keeps a wiki extension and opens it in a tab', 'nerith://wiki/logo.png', ['/home/u/docs/logo.png'], ['/home/u/docs/logo.png'], []],
    ['decodes the wiki target', 'nerith://wiki/My%20Plan', ['/home/u/My Plan.md'], ['/home/u/My Plan.md'], []],
    ['reports a missing wiki target with ".md"', 'nerith://wiki/Nope', [], [], ['File not found: Nope.md']],
    [
      'opens a wiki link to a heading by the name before "#"',
      'nerith://wiki/My%20Plan#Install',
      ['/home/u/My Plan.md'],
      ['/home/u/My Plan.md'],
      [],
    ],
    ['reports a missing wiki target with a heading by its name alone', 'nerith://wiki/Nope#Install', [], [], ['File not found: Nope.md']],
    ['ends quietly on a malformed escape', 'nerith://wiki/50%', [], [], []],
  ])('%s', async (_label, href, existing, expectLoaded, expectToasts) => {
    useNative(existing);
    await click(`<a href="${href}">w</a>`, 'a');
    expect(loaded).toEqual(expectLoaded);
    expect(toasts).toEqual(expectToasts);
  });

  it('does nothing for a wiki link while no document is shown, default prevented', async () => {
    const { preventedAtOnce } = await click('<a href="nerith://wiki/Plan">Plan</a>', 'a', ctx(null));
    expect(preventedAtOnce).toBe(true);
    expect(fake.calls).toEqual([]);
    expect(toasts).toEqual([]);
  });

  it('shows the failure of a wiki resolution', async () => {
    await click('<a href="nerith://wiki/Plan">Plan</a>', 'a', ctx('/'));
    expect(errors).toEqual([['Failed to resolve wikilink', 'Plan.md', 'no parent: /']]);
    expect(toasts).toEqual(['no parent: /']);
  });

  describe('in-document links, as the pipeline renders them', () => {
    // Headings get ids of their own text while the pipeline percent-encodes link addresses; raw
    // HTML brings ids with escapes in them and the named anchors of API documentation.
    const MARKDOWN = [
      '# Über uns',
      '## 日本語の見出し',
      '<a name="api-open"></a>',
      '### open()',
      '<span id="a%20b">as written</span> <span id="a b">decoded</span>',
      '[1](#über-uns) [2](#日本語の見出し) [3](#api-open) [4](#a%20b) [5](#open) [6](#missing) [7](#%E0%A4%A)',
    ].join('\n\n');
    let html = '';
    beforeAll(async () => {
      html = (await renderMarkdown(MARKDOWN)).html;
    });

    it.each([
      ['an accented heading', '1', 'h1'],
      ['a CJK heading', '2', 'h2'],
      ['a named anchor', '3', 'a[name="api-open"]'],
      ['an id holding an escape, as written before decoded', '4', 'span[id="a%20b"]'],
      ['a plain heading', '5', 'h3'],
      ['an unknown fragment', '6', null],
      ['a malformed escape', '7', null],
    ])('%s', async (_, text, target) => {
      const scroll = vi.fn();
      Element.prototype.scrollIntoView = scroll;
      try {
        const link = `a[href]:nth-of-type(${text})`;
        const { preventedAtOnce } = await click(html, link);
        expect(root.querySelector(link)?.textContent).toBe(text);
        expect(preventedAtOnce).toBe(true);
        expect(scroll.mock.instances).toEqual(target === null ? [] : [root.querySelector(target)]);
        if (target !== null) expect(scroll).toHaveBeenCalledWith({ behavior: 'smooth' });
      } finally {
        delete (Element.prototype as Partial<Element>).scrollIntoView;
      }
    });
  });

  it.each([
    ['mailto', 'mailto:me@example.test'],
    ['another scheme', 'ftp://example.test/x'],
    ['a drive letter without slash', 'C:x'],
  ])('passes a %s address to the URL opener', async (_label, href) => {
    fake.answers['opener|open_url'] = ({ url }) => {
      if (!String(url).startsWith('mailto:')) throw `Not allowed to open url ${String(url)}`;
      return null;
    };
    const { preventedAtOnce } = await click(`<a href="${href}">x</a>`, 'a');
    expect(preventedAtOnce).toBe(true);
    expect(fake.calls).toEqual([`open_url ${href}`]);
    expect(toasts).toEqual(href.startsWith('mailto:') ? [] : [`Not allowed to open url ${href}`]);
  });

  it('opens a relative link to a sibling Markdown file in a tab', async () => {
    useNative(['/home/u/docs/notes.md']);
    const { preventedAtOnce } = await click('<a href="notes">next</a>', 'a');
    expect(preventedAtOnce).toBe(true);
    expect(loaded).toEqual(['/home/u/docs/notes.md']);
  });

  it('shows "File not found" for a missing local link', async () => {
    await click('<a href="missing.md">m</a>', 'a');
    expect(toasts).toEqual(['File not found: missing.md']);
  });

  it('shows the failure text of a file URL that does not parse', async () => {
    await click('<a href="file://[bad">f</a>', 'a');
    expect(errors).toHaveLength(1);
    expect(errors[0].slice(0, 2)).toEqual(['Failed to resolve file link', 'file://[bad']);
    expect(toasts).toEqual([(errors[0][2] as Error).message]);
  });

  it('falls back to the address as written when a failure has no text', async () => {
    useNative(['/home/u/docs/report.pdf']);
    fake.answers.open_local_path = () => {
      throw { code: 1 };
    };
    await click('<a href="report.pdf#page=2">r</a>', 'a');
    expect(errors).toEqual([['Failed to resolve file link', 'report.pdf#page=2', { code: 1 }]]);
    expect(toasts).toEqual(['Could not open: report.pdf#page=2']);
  });
});
