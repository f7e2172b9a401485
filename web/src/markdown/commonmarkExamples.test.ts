// The processor must render CommonMark as CommonMark says. Every example of the reference suite is
// compared after both sides go through the same HTML parser (so entity spelling, `<br />` and the
// like do not count); the examples listed below differ on purpose, and must keep differing, so
// the list stays true.
import spec from 'commonmark-spec';
import { renderMarkdown } from './markdownProcessor';

type Reason =
  | 'highlighting adds hljs to a fenced language'
  | 'a leading --- pair is front matter'
  | 'double square brackets are wiki links'
  | 'GFM autolink literals';

const BY_DESIGN: Record<number, Reason> = {
  24: 'highlighting adds hljs to a fenced language',
  34: 'highlighting adds hljs to a fenced language',
  142: 'highlighting adds hljs to a fenced language',
  143: 'highlighting adds hljs to a fenced language',
  144: 'highlighting adds hljs to a fenced language',
  146: 'highlighting adds hljs to a fenced language',
  96: 'a leading --- pair is front matter',
  98: 'a leading --- pair is front matter',
  548: 'double square brackets are wiki links',
  590: 'double square brackets are wiki links',
  602: 'GFM autolink literals',
  606: 'GFM autolink literals',
  608: 'GFM autolink literals',
  611: 'GFM autolink literals',
  612: 'GFM autolink literals',
};

/** Heading ids are ours by design everywhere, so they are removed before comparing. */
function normalise(html: string): string {
  const template = document.createElement('template');
  template.innerHTML = html.replace(/<(h[1-6]) id="[^"]*"/g, '<$1').trimEnd();
  return template.innerHTML.replace(/>\s+</g, '><').trim();
}

const examples = spec.tests.map((t) => ({
  ...t,
  markdown: t.markdown.replace(/→/g, '\t'),
  html: t.html.replace(/→/g, '\t'),
}));

describe('CommonMark reference examples', () => {
  it('has the whole suite', () => {
    expect(examples).toHaveLength(652);
  });

  it.each(examples)('example $number ($section)', async ({ number, markdown, html }) => {
    const got = normalise((await renderMarkdown(markdown)).html);
    if (number in BY_DESIGN) expect(got, BY_DESIGN[number]).not.toBe(normalise(html));
    else expect(got).toBe(normalise(html));
  });
});
