// @vitest-environment node
// Documents built to be slow or deep for a Markdown parser: each render settles, rendered or
// rejected with the failed step in its message, and the next document renders after it. How fast
// they go is bench/markdown/worst-cases.mjs's matter, not these tests'.
import type { Root as HastRoot } from 'hast';
import type { FootnoteReference, Root as MdastRoot, Paragraph, PhrasingContent, RootContent } from 'mdast';
import rehypeStringify from 'rehype-stringify';
import remarkParse from 'remark-parse';
import remarkRehype from 'remark-rehype';
import { unified } from 'unified';
import { MAX_FORMULA_LENGTH } from './katexTransform';
import { renderMarkdown, renderWith } from './markdownProcessor';
import { DEEP_CASES, LARGE_CASES, PATHOLOGICAL_CASES } from './testing/pathological';

async function settled(text: string) {
  try {
    return { html: (await renderMarkdown(text)).html };
  } catch (e) {
    return { error: e as Error };
  }
}

async function expectNextDocumentRenders() {
  expect((await renderMarkdown('# Next\n\ntext')).html).toBe('<h1 id="next">Next</h1>\n<p>text</p>');
}

describe('worst-case documents', { timeout: 60_000 }, () => {
  it.each([...PATHOLOGICAL_CASES, ...DEEP_CASES].map((c) => [c.name, c] as const))(
    '%s, small, renders and the next document renders after it',
    async (_, c) => {
      const result = await settled(c.build(50));
      expect(result.error).toBeUndefined();
      expect(result.html).not.toBe('');
      await expectNextDocumentRenders();
    },
  );

  it.each(LARGE_CASES.map((c) => [c.name, c] as const))('%s, small, renders', async (_, c) => {
    const result = await settled(c.build(5));
    expect(result.error).toBeUndefined();
    expect(result.html).not.toBe('');
  });

  it('rejects quotes nested deeper than the chain holds, naming the step, and renders the next document', async () => {
    const quotes = DEEP_CASES.find((c) => c.name === 'nested block quotes')!;
    const result = await settled(quotes.build(20_000));
    expect(result.error?.message).toMatch(/^[A-Z][a-z]+ the [A-Za-z ]+ failed: Maximum call stack size exceeded/);
    await expectNextDocumentRenders();
  });

  it('shows a formula nested deeper than KaTeX holds as its own error, and the rest of the document', async () => {
    const roots = DEEP_CASES.find((c) => c.name === 'nested square roots in display math')!;
    const { html } = await renderMarkdown(`# Before\n\n${roots.build(2000)}\nafter`);
    expect(html).toMatch(/^<h1 id="before">Before<\/h1>\n<span class="katex-error" style="color:#cc0000" title="[^"]+">\\sqrt\{/);
    expect(html).toMatch(/<p>after<\/p>$/);
  });

  it('shows a formula too long to typeset as its own error, and typesets the others', async () => {
    const long = Array.from({ length: MAX_FORMULA_LENGTH / 4 }, (_, i) => `x_{${i % 10}}`).join('+');
    const { html } = await renderMarkdown(`$a$ and\n\n$$\n${long}\n$$\n\nthen $b$`);
    const errors = html.match(/<span class="katex-error"[^>]*>/g) ?? [];
    expect(errors).toEqual([
      `<span class="katex-error" style="color:#cc0000" title="RangeError: The formula has ${long.length} characters; at most ${MAX_FORMULA_LENGTH} are typeset">`,
    ]);
    expect(html).toContain(`>${long}</span>`);
    expect(html.match(/<span class="katex">/g)).toHaveLength(2);
    expect(html).toMatch(/^<p><span class="katex">.*<\/span> and<\/p>\n<span class="katex-error".*\n<p>then <span class="katex">.*<\/p>$/s);
  });

  // Small inputs whose HTML shows that the parser still pairs, or refuses to pair, what it did.
  it.each([
    ['a_ a_ a_', '<p>a_ a_ a_</p>'],
    ['*a_ *a_ *a_', '<p>*a_ *a_ *a_</p>'],
    ['a**b c* c* c*', '<p>a**b c* c* c*</p>'],
    ['*a **b** c* **d**', '<p><em>a <strong>b</strong> c</em> <strong>d</strong></p>'],
    ['***a* b**', '<p><strong><em>a</em> b</strong></p>'],
    ['*a _b* c_', '<p><em>a _b</em> c_</p>'],
    ['e`e``e```e`` e`', '<p>e<code>e``e```e`` e</code></p>'],
    ['`a ``b` ``', '<p><code>a ``b</code> ``</p>'],
    ['</<!--<!--<!--', '<p>&#x3C;/&#x3C;!--&#x3C;!--&#x3C;!--</p>'],
    ['a <!-- b --> <!-- c', '<p>a <!-- b --> &#x3C;!-- c</p>'],
    ['x<![CDATA[x<![CDATA[ y ]]>', '<p>x<![CDATA[x<![CDATA[ y ]]></p>'],
    ['x<?x<? y ?>', '<p>x<?x<? y ?></p>'],
    ['*a **b *c* d** e*', '<p><em>a <strong>b <em>c</em> d</strong> e</em></p>'],
    ['***a **b** c***', '<p><em><strong>a <strong>b</strong> c</strong></em></p>'],
    ['*a **b*** c', '<p><em>a <strong>b</strong></em> c</p>'],
    ['_a *b **c** d* e_ f', '<p><em>a <em>b <strong>c</strong> d</em> e</em> f</p>'],
    ['[ (]([ (]([ (](', '<p>[ (]([ (]([ (](</p>'],
    ['[a](b "t") [c](d (u)) [e](f (v', '<p><a href="b" title="t">a</a> <a href="d" title="u">c</a> [e](f (v</p>'],
    ['[1]: u\n[2]: v\n\n[2] [0] [1]', '<p><a href="v">2</a> [0] <a href="u">1</a></p>'],
    ['- a\n  - b\n   \n    c\n  - d', '<ul>\n<li>a\n<ul>\n<li>\n<p>b</p>\n<p>c</p>\n</li>\n<li>\n<p>d</p>\n</li>\n</ul>\n</li>\n</ul>'],
    [
      '> - a\n>   > b\n>\n>   c',
      '<blockquote>\n<ul>\n<li>\n<p>a</p>\n<blockquote>\n<p>b</p>\n</blockquote>\n<p>c</p>\n</li>\n</ul>\n</blockquote>',
    ],
  ])('%j', async (markdown, html) => {
    expect((await renderMarkdown(markdown)).html).toBe(html);
  });
});

describe('the HTML tree of very long content', () => {
  // More nodes than one call's arguments can hold.
  const many = 150_000;
  const paragraph = (children: PhrasingContent[]): Paragraph => ({ type: 'paragraph', children });
  const toHast = (children: RootContent[]) =>
    unified()
      .use(remarkRehype)
      .runSync({ type: 'root', children } satisfies MdastRoot) as HastRoot;

  it('links every reference back from its footnote', () => {
    const reference: FootnoteReference = { type: 'footnoteReference', identifier: '1', label: '1' };
    const hast = toHast([
      paragraph(Array.from({ length: many }, () => reference)),
      { type: 'footnoteDefinition', identifier: '1', label: '1', children: [paragraph([{ type: 'text', value: 'note' }])] },
    ]);
    const html = unified().use(rehypeStringify).stringify(hast);
    expect(html.match(/data-footnote-backref=""/g)).toHaveLength(many);
    expect(html).toContain('href="#user-content-fnref-1-150000"');
  });

  it("keeps all of a tight list item's text", () => {
    const words = Array.from({ length: many }, (_, i): PhrasingContent => ({ type: 'text', value: `${i} ` }));
    const hast = toHast([{ type: 'list', spread: false, children: [{ type: 'listItem', spread: false, children: [paragraph(words)] }] }]);
    const html = unified().use(rehypeStringify).stringify(hast);
    expect(html.startsWith('<ul>\n<li>0 1 2 ')).toBe(true);
    expect(html.endsWith(`${many - 1} </li>\n</ul>`)).toBe(true);
  });
});

describe('renderWith', () => {
  const boom = () => {
    throw new RangeError('Maximum call stack size exceeded');
  };
  // The writer runs after an asynchronous transform, the place where an exception used to escape
  // the render's promise and leave it pending.
  const asyncStep = () => async () => {
    await new Promise((resolve) => setTimeout(resolve, 1));
  };

  const rejecting = {
    parsing: () =>
      unified()
        .use(function () {
          this.parser = boom;
        })
        .use(remarkRehype)
        .use(rehypeStringify),
    'an asynchronous transform': () =>
      unified()
        .use(remarkParse)
        .use(() => async () => {
          await Promise.resolve();
          boom();
        })
        .use(remarkRehype)
        .use(rehypeStringify),
    'the writer after an asynchronous transform': () =>
      unified()
        .use(remarkParse)
        .use(asyncStep)
        .use(remarkRehype)
        .use(function () {
          this.compiler = boom;
        }),
  };

  it.each([
    ['parsing', 'Parsing the Markdown failed'],
    ['an asynchronous transform', 'Transforming the document failed'],
    ['the writer after an asynchronous transform', 'Writing the HTML failed'],
  ] as const)('rejects when %s throws, with the step and the cause', async (name, message) => {
    const processor = rejecting[name]() as unknown as Parameters<typeof renderWith>[0];
    await expect(renderWith(processor, '# a')).rejects.toThrow(`${message}: Maximum call stack size exceeded`);
  });
});
