// @vitest-environment node
// Rules of the own transforms that the HTML fixtures do not show directly: the heading list, and the
// front-matter value table.
import { escapeFrontMatterHtml, frontMatterValueHtml } from './frontMatterTransform';
import remarkParse from 'remark-parse';
import { unified } from 'unified';
import { VFile } from 'vfile';
import { headingIdTransform } from './headingIdTransform';
import { renderMarkdown } from './markdownProcessor';

describe('heading list', () => {
  it.each([
    { label: 'inline code counts', md: '# The `render()` method', headings: [[1, 'The render() method', 'the-render-method']] },
    {
      label: 'duplicates get the first free suffix',
      md: '## Intro\n## Intro\n## Intro-1',
      headings: [
        [2, 'Intro', 'intro'],
        [2, 'Intro', 'intro-1'],
        [2, 'Intro-1', 'intro-1-1'],
      ],
    },
    {
      label: 'a suffixed title taken first is skipped by the repeats',
      md: '# a-1\n# a\n# a\n# a-2\n# a\n# a-1',
      headings: [
        [1, 'a-1', 'a-1'],
        [1, 'a', 'a'],
        [1, 'a', 'a-2'],
        [1, 'a-2', 'a-2-1'],
        [1, 'a', 'a-3'],
        [1, 'a-1', 'a-1-1'],
      ],
    },
    {
      label: 'a repeat skips suffixes that later titles took',
      md: '# a\n# a\n# a-2\n# a\n# a',
      headings: [
        [1, 'a', 'a'],
        [1, 'a', 'a-1'],
        [1, 'a-2', 'a-2'],
        [1, 'a', 'a-3'],
        [1, 'a', 'a-4'],
      ],
    },
    {
      label: 'punctuation or math alone counts the headings before it',
      md: '# One\n## !!!\n## $x$',
      headings: [
        [1, 'One', 'one'],
        [2, '!!!', 'heading-1'],
        [2, '', 'heading-2'],
      ],
    },
    { label: 'trailing white space before math stays', md: '## Ends $y$', headings: [[2, 'Ends ', 'ends-']] },
    { label: 'letters of any script stay', md: '# 你好 World', headings: [[1, '你好 World', '你好-world']] },
    { label: 'a byte-order mark counts as white space', md: '# a\uFEFFb', headings: [[1, 'a\uFEFFb', 'a-b']] },
    {
      label: 'link, emphasis and wiki-link texts count; images and raw HTML do not',
      md: '# [L](u) *e* [[T|w]] ![alt](i.png) <b>x</b>',
      headings: [[1, 'L e w  x', 'l-e-w-x']],
    },
    { label: 'footnote references add nothing', md: '# Note[^1]\n\n[^1]: x', headings: [[1, 'Note', 'note']] },
    {
      label: 'headings in lists and callouts count where they stand',
      md: '- # In list\n\n> [!tip]\n> ## In callout\n\n### After',
      headings: [
        [1, 'In list', 'in-list'],
        [2, 'In callout', 'in-callout'],
        [3, 'After', 'after'],
      ],
    },
  ])('$label', async ({ md, headings }) => {
    const result = await renderMarkdown(md);
    expect(result.headings.map((h) => [h.level, h.text, h.id])).toEqual(headings);
    for (const [, , id] of headings) expect(result.html).toContain(`id="${id}"`);
  });
});

describe('heading ids of many repeated titles', () => {
  it("numbers the repeats of each title in order, never meeting another title's suffix", async () => {
    // "Heading 1" repeated gives heading-1-1 …, "Heading 11" gives heading-11: no two meet.
    const md = Array.from({ length: 1000 }, (_, i) => `## Heading ${i % 50}\n\ntext ${i}\n`).join('\n');
    const processor = unified().use(remarkParse).use(headingIdTransform);
    const file = new VFile(md);
    await processor.run(processor.parse(file), file);
    const expected = Array.from({ length: 1000 }, (_, i) => {
      const repeat = Math.floor(i / 50);
      return `heading-${i % 50}${repeat === 0 ? '' : `-${repeat}`}`;
    });
    expect(file.data.headings?.map((h) => h.id)).toEqual(expected);
    // A thousand headings through the parser takes seconds on a loaded two-core machine.
  }, 60_000);
});

describe('front matter values', () => {
  it.each([
    { label: 'ampersand first', text: '&lt;', html: '&amp;lt;' },
    { label: 'angle brackets and quote', text: '<a href="x">', html: '&lt;a href=&quot;x&quot;&gt;' },
    { label: 'apostrophe kept', text: "it's", html: "it's" },
  ])('escapeFrontMatterHtml: $label', ({ text, html }) => {
    expect(escapeFrontMatterHtml(text)).toBe(html);
  });

  it.each([
    { label: 'null', value: null, html: '<span class="frontmatter-empty">—</span>' },
    { label: 'absent', value: undefined, html: '<span class="frontmatter-empty">—</span>' },
    { label: 'date at midnight', value: new Date(Date.UTC(2024, 0, 2)), html: '2024-01-02' },
    { label: 'date with time', value: new Date(Date.UTC(2024, 0, 2, 3, 4, 5, 6)), html: '2024-01-02T03:04:05.006Z' },
    { label: 'empty list', value: [], html: '<span class="frontmatter-empty">[]</span>' },
    {
      label: 'list',
      value: ['a<', 2, true],
      html: '<div class="frontmatter-tags"><span class="frontmatter-tag">a&lt;</span><span class="frontmatter-tag">2</span><span class="frontmatter-tag">true</span></div>',
    },
    { label: 'empty mapping', value: {}, html: '<span class="frontmatter-empty">{}</span>' },
    {
      label: 'nested mapping',
      value: { 'k&': { deep: null } },
      html: '<dl class="frontmatter-nested"><dt>k&amp;</dt><dd><dl class="frontmatter-nested"><dt>deep</dt><dd><span class="frontmatter-empty">—</span></dd></dl></dd></dl>',
    },
    { label: 'number in shortest form', value: 1.1, html: '1.1' },
    { label: 'boolean', value: false, html: 'false' },
    { label: 'string escaped', value: '"x" & y', html: '&quot;x&quot; &amp; y' },
  ])('frontMatterValueHtml: $label', ({ value, html }) => {
    expect(frontMatterValueHtml(value)).toBe(html);
  });
});
