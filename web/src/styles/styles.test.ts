// Checks the page's own style rules as written: the palettes, the callout glyphs and colours and
// the dark code colours against their tables, and that every own rule stands outside Tailwind's
// layers, after them. How they paint is checked in the real window by the end-to-end tests.
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const source = (name: string) => readFileSync(join(here, name), 'utf8').replace(/\/\*[\s\S]*?\*\//g, '');

interface Rule {
  selectors: string[];
  decls: Record<string, string>;
  media: string | null;
}

/** A selector list split at its top-level commas (not those inside :is()). */
function splitSelectors(list: string): string[] {
  const parts: string[] = [];
  let depth = 0;
  let start = 0;
  for (let k = 0; k < list.length; k++) {
    if (list[k] === '(') depth++;
    else if (list[k] === ')') depth--;
    else if (list[k] === ',' && depth === 0) {
      parts.push(list.slice(start, k));
      start = k + 1;
    }
  }
  parts.push(list.slice(start));
  return parts.map((p) => p.trim().replace(/\s+/g, ' ').replace(/\( /g, '(').replace(/ \)/g, ')'));
}

/** Flat rules of a sheet without nesting beyond one level of @media. */
function rules(css: string, media: string | null = null): Rule[] {
  const out: Rule[] = [];
  let i = 0;
  while (i < css.length) {
    const open = css.indexOf('{', i);
    if (open < 0) break;
    const head = css.slice(i, open).trim();
    let depth = 1;
    let j = open + 1;
    for (; depth > 0 && j < css.length; j++) {
      if (css[j] === '{') depth++;
      else if (css[j] === '}') depth--;
    }
    const body = css.slice(open + 1, j - 1);
    if (head.startsWith('@media')) out.push(...rules(body, head));
    else {
      const decls: Record<string, string> = {};
      for (const d of body.split(';')) {
        const at = d.indexOf(':');
        if (at > 0) decls[d.slice(0, at).trim()] = d.slice(at + 1).trim();
      }
      out.push({ selectors: splitSelectors(head), decls, media });
    }
    i = j;
  }
  return out;
}

const OWN_FILES = ['palettes.css', 'scrollbars.css', 'page.css', 'document.css', 'extensions.css', 'code-dark.css', 'print.css'];
// What every document's own tree adopts: the reset and libraries, then the rules that reach into a document.
const DOCUMENT_FILES = ['scrollbars.css', 'document.css', 'extensions.css', 'code-dark.css', 'print.css'];
const own = OWN_FILES.flatMap((f) => rules(source(f)));

/** The declarations that rules for exactly this selector give, later rules winning. */
function declared(selector: string, media: string | null = null): Record<string, string> {
  return Object.assign({}, ...own.filter((r) => r.media === media && r.selectors.includes(selector)).map((r) => r.decls));
}

const PALETTE_ROWS = [
  '--bg-color',
  '--text-color',
  '--sidebar-bg',
  '--code-bg',
  '--link-color',
  '--border-color',
  '--hover-bg',
  '--tab-bar-bg',
  '--tab-bg',
  '--tab-hover',
  '--tab-active-border',
];

const PALETTES: Record<string, string[]> = {
  light: ['#fbf8f1', '#2a2538', '#f3eee2', '#f0ead8', '#6b4fbb', '#e5ddc8', '#ebe3ce', '#ece5d2', '#f3eee2', '#e5ddc8', '#6b4fbb'],
  dark: ['#1a1822', '#e5dcc9', '#15131c', '#221f2d', '#b8a4f0', '#2a2638', '#25212f', '#100e16', '#15131c', '#1f1c29', '#b8a4f0'],
  sage: ['#f4f6ef', '#21312b', '#e8ebdd', '#e1e7d6', '#2f6f6a', '#d5ddc8', '#dee6d5', '#e0e6d2', '#e8ebdd', '#d5ddc8', '#2f6f6a'],
  graphite: ['#171a1b', '#e6e1d3', '#111415', '#202527', '#e2a04f', '#2a3031', '#242a2b', '#0d1011', '#111415', '#202527', '#e2a04f'],
  rose: ['#fff7f4', '#33242a', '#f6e9e5', '#f0dfdb', '#a84b68', '#e8d5cf', '#efdfda', '#f1e2dd', '#f6e9e5', '#e8d5cf', '#a84b68'],
};

describe('palettes', () => {
  // Only the light palette holds in print, so every theme prints on it.
  it.each(Object.keys(PALETTES))('%s sets its eleven colours', (theme) => {
    const decls = declared(`[data-theme='${theme}']`, theme === 'light' ? null : '@media not print');
    expect(PALETTE_ROWS.map((p) => decls[p])).toEqual(PALETTES[theme]);
  });

  it('light also holds on the root, with the base font size, and the themes follow it in order', () => {
    expect(own[0].selectors).toEqual([':root', "[data-theme='light']"]);
    expect(own[0].decls['--base-font-size']).toBe('16px');
    const order = own.slice(0, 5).map((r) => r.selectors.at(-1));
    expect(order).toEqual(['light', 'dark', 'sage', 'graphite', 'rose'].map((t) => `[data-theme='${t}']`));
  });
});

describe('callouts', () => {
  const icons = new Set<string>();
  it.each<[string, string]>([
    ['note', 'var(--link-color)'],
    ['info', '#5b9bd5'],
    ['tip', '#4caf78'],
    ['success', '#4caf78'],
    ['question', '#c69b3e'],
    ['warning', '#d8954a'],
    ['failure', '#c0524b'],
    ['danger', '#c0524b'],
    ['bug', '#c0524b'],
    ['example', '#9b6dc6'],
    ['quote', '#888'],
    ['abstract', '#5b9bd5'],
    ['todo', '#5b9bd5'],
  ])('%s: an icon of its own, colour %s', (type, colour) => {
    const icon = declared(`.callout-icon[data-callout-type='${type}']::before`)['--callout-icon'];
    expect(icon).toMatch(/^url\("data:image\/svg\+xml,%3Csvg [^"]+%3C\/svg%3E"\)$/);
    expect(icons.has(icon)).toBe(false);
    icons.add(icon);
    expect(declared(`.callout-${type}`)['--callout-color']).toBe(colour);
  });

  it('draws the icon in the callout colour through a mask, with no character that needs a font', () => {
    const drawn = declared('.callout-icon::before');
    expect(drawn.content).toBe("''");
    expect(drawn['background-color']).toBe('var(--callout-color)');
    expect(drawn.mask).toBe('var(--callout-icon) center / contain no-repeat');
  });
});

describe('dark code colours', () => {
  const darkRules = own.filter((r) => r.selectors.join().startsWith(":is([data-theme='dark'], [data-theme='graphite'])"));

  it('hold on screen only', () => {
    expect(new Set(darkRules.map((r) => r.media))).toEqual(new Set(['@media not print']));
  });
  const colourOf = (token: string) => darkRules.find((r) => new RegExp(`\\.${token}[,)]`).test(r.selectors.join(',')))?.decls.color;

  it.each<[string, string]>([
    ['hljs', '#c9d1d9'],
    ['hljs-subst', '#c9d1d9'],
    ['hljs-comment', '#8b949e'],
    ['hljs-quote', '#8b949e'],
    ['hljs-keyword', '#ff7b72'],
    ['hljs-doctag', '#ff7b72'],
    ['hljs-selector-tag', '#ff7b72'],
    ['hljs-literal', '#ff7b72'],
    ['hljs-formula', '#ff7b72'],
    ['hljs-string', '#a5d6ff'],
    ['hljs-regexp', '#a5d6ff'],
    ['hljs-number', '#79c0ff'],
    ['hljs-built_in', '#79c0ff'],
    ['hljs-symbol', '#79c0ff'],
    ['hljs-bullet', '#79c0ff'],
    ['hljs-meta', '#79c0ff'],
    ['hljs-title', '#d2a8ff'],
    ['hljs-section', '#d2a8ff'],
    ['hljs-attr', '#ffa657'],
    ['hljs-variable', '#ffa657'],
    ['hljs-template-variable', '#ffa657'],
    ['hljs-type', '#ffa657'],
    ['hljs-params', '#ffa657'],
    ['hljs-name', '#ffa657'],
    ['hljs-selector-id', '#ffa657'],
    ['hljs-selector-class', '#ffa657'],
  ])('%s is %s', (token, colour) => {
    expect(colourOf(token)).toBe(colour);
  });

  it('changes colours only', () => {
    expect(new Set(darkRules.flatMap((r) => Object.keys(r.decls)))).toEqual(new Set(['color']));
  });
});

describe('the sheet', () => {
  it('puts the libraries in the base layer and our rules after, outside every layer', () => {
    const index = source('index.css');
    const imports = [...index.matchAll(/@import\s+'([^']+)'([^;]*);/g)].map((m) => [m[1], m[2].trim()]);
    expect(imports.slice(0, 3)).toEqual([
      ['tailwindcss', ''],
      ['highlight.js/styles/github.css', 'layer(base)'],
      ['katex/dist/katex.min.css', 'layer(base)'],
    ]);
    expect(imports.slice(3)).toEqual(OWN_FILES.map((f) => [`./${f}`, '']));
    for (const f of OWN_FILES) expect(source(f)).not.toMatch(/@layer|@import/);
  });

  it("gives the documents' sheet the same libraries in the base layer, then the document rules", () => {
    const sheet = source('document-sheet.css');
    const imports = [...sheet.matchAll(/@import\s+'([^']+)'([^;]*);/g)].map((m) => [m[1], m[2].trim()]);
    expect(imports).toEqual([
      ['tailwindcss/preflight.css', 'layer(base)'],
      ['highlight.js/styles/github.css', 'layer(base)'],
      ['katex/dist/katex.min.css', 'layer(base)'],
      ...DOCUMENT_FILES.map((f) => [`./${f}`, '']),
    ]);
  });

  it('prints without chrome, black on white', () => {
    expect(declared('.no-print', '@media print').display).toBe('none !important');
    expect(declared('[data-theme]', '@media print')).toMatchObject({ '--bg-color': '#fff', '--text-color': '#000' });
  });
});
