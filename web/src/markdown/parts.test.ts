// @vitest-environment node
// A document processed in parts must come out exactly as when processed whole: the same HTML,
// byte for byte, and the same headings. Where the parts cannot be shown to agree with the whole,
// the document is processed whole; these tests also check that the parts are really used where
// they can be, so that the comparison is not won by falling back every time.
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import spec from 'commonmark-spec';
import { renderMarkdown } from './markdownProcessor';
import { parallelRenderer } from './parallelRenderer';
import { joinParts, leadingPart } from './partJoin';
import { leadingJob, planParts, type PartJob } from './partPlan';
import { renderPart } from './partRenderer';

const FIXTURES = fileURLToPath(new URL('../../test/fixtures/markdown', import.meta.url));
const fixtures = readdirSync(FIXTURES, { withFileTypes: true })
  .filter((d) => d.isDirectory())
  .map((d) => [d.name, readFileSync(join(FIXTURES, d.name, 'input.md'), 'utf8')] as const);

/** The parts' join, or null when the plan or the join refuses. */
async function joined(text: string, count: number) {
  const plan = planParts(text, count);
  if (!plan) return null;
  return joinParts(plan, await Promise.all(plan.jobs.map(renderPart)));
}

const inParts = (count: number) =>
  parallelRenderer(
    Array.from({ length: count }, () => ({ render: renderMarkdown, renderPart })),
    0,
  );

const repeat = (n: number, piece: (i: number) => string) => Array.from({ length: n }, (_, i) => piece(i)).join('');

// Documents that the plan must cut and the join must accept: each puts something document-wide on
// both sides of the cuts.
const splittable: [string, string][] = [
  ['equal titles, empty titles and titles like a suffixed id', repeat(12, (i) => `## Part\n\ntext ${i}\n\n## !!!\n\n# Part-${i % 3}\n\n`)],
  [
    'definitions used before and after, in other parts',
    `[early]: /e "E"\n\n${repeat(10, (i) => `# S${i}\n\n[early] [late] [Dup]\n\n[dup]: /dup-${i}\n\n`)}[late]: /l\n`,
  ],
  ['front matter at the start', `---\ntitle: T\ntags: [a, b]\n---\n\n${repeat(8, (i) => `## H\n\nline ${i}\n\n`)}`],
  [
    'fences, math and raw HTML holding blank lines and heading lines',
    repeat(
      6,
      (i) =>
        `# F${i}\n\n\`\`\`js\nlet a;\n\n# not a heading\n\`\`\`\n\n$$\nx^${i}\n\n$$\n\n<!--\n\n# hidden\n-->\n\n<div>\n\n*md*\n</div>\n\n`,
    ),
  ],
  [
    'lists and quotations with lazy lines and later paragraphs',
    repeat(8, (i) => `- a ${i}\nlazy\n\n  more\n- b\n\n> q\nlazy\n\n> [!tip] T\n> body\n\npara\n\n`),
  ],
  [
    'setext headings, indented code and tables',
    repeat(8, (i) => `Title ${i}\n===\n\n    code\n\n    more\n\nPara\n---\n\n| a | b |\n|---|---|\n| ${i} | [[W|w]] |\n\n`),
  ],
  ['CR LF and CR line endings', repeat(6, (i) => `# A ${i}\r\n\r\ntext\r\n\r\n`) + repeat(6, (i) => `# B ${i}\r\rtext\r\r`)],
];

describe('a document processed in parts', () => {
  it.each(splittable)('%s: cut, and joined exactly as the whole', async (_name, text) => {
    for (const count of [2, 3, 5]) {
      const parts = await joined(text, count);
      expect(parts, `${count} parts`).not.toBeNull();
      expect(parts).toEqual(await renderMarkdown(text));
    }
  });

  it.each([
    ['a fence still open at a cut', `${repeat(4, (i) => `# A${i}\n\n`)}- item\n\n  \`\`\`\n  code\n\n${repeat(4, (i) => `# B${i}\n\n`)}`],
    [
      'a definition with its title on the next line',
      `${repeat(4, (i) => `# A${i}\n\n[t]\n\n`)}[t]: /u\n"title"\n\n${repeat(4, (i) => `# B${i}\n\n`)}`,
    ],
    ['a definition inside a quotation', `${repeat(4, (i) => `# A${i}\n\n[q]\n\n`)}> [q]: /in-quote\n\n${repeat(4, (i) => `# B${i}\n\n`)}`],
    [
      'a definition line inside raw HTML',
      `${repeat(4, (i) => `# A${i}\n\n[h]\n\n`)}<div>\n[h]: /in-html\n</div>\n\n${repeat(4, (i) => `# B${i}\n\n`)}`,
    ],
  ])('refuses the parts when %s', async (_name, text) => {
    expect(planParts(text, 3)).not.toBeNull();
    expect(await joined(text, 3)).toBeNull();
    expect(await inParts(3)(text)).toEqual(await renderMarkdown(text));
  });

  it('processes the document whole when a worker fails its part', async () => {
    const failing = { render: renderMarkdown, renderPart: () => Promise.reject(new Error('markdown worker: died')) };
    const text = splittable[0][1];
    expect(await parallelRenderer([{ render: renderMarkdown, renderPart }, failing], 0)(text)).toEqual(await renderMarkdown(text));
  });

  it('gives each part to whichever worker is free, so a slow worker holds up no other part', async () => {
    const text = splittable[0][1];
    const partCount = planParts(text, 4)!.jobs.length;
    const taken = [0, 0];
    let othersDone!: () => void;
    const gate = new Promise<void>((resolve) => (othersDone = resolve));
    const fast = {
      render: renderMarkdown,
      renderPart: (job: PartJob) => {
        if (++taken[0] === partCount - 1) othersDone();
        return renderPart(job);
      },
    };
    const slow = { render: renderMarkdown, renderPart: async (job: PartJob) => (taken[1]++, await gate, renderPart(job)) };
    expect(await parallelRenderer([fast, slow], 0)(text)).toEqual(await renderMarkdown(text));
    expect(taken).toEqual([partCount - 1, 1]);
  });

  it('has every worker started before it plans a long document, and none for a short one', async () => {
    const text = splittable[0][1];
    const events: string[] = [];
    const worker = (name: string) => ({
      render: renderMarkdown,
      renderPart: (job: PartJob) => (events.push(`${name} part`), renderPart(job)),
      prepare: () => events.push(`${name} prepared`),
    });
    await parallelRenderer([worker('a'), worker('b')], text.length)(text);
    expect(events.slice(0, 3)).toEqual(['a prepared', 'b prepared', 'a part']);
    events.length = 0;
    await parallelRenderer([worker('a'), worker('b')], text.length + 1)(text);
    expect(events).toEqual([]);
  });

  it.each([
    ['in parts', 0],
    ['whole', Infinity],
  ])('hands over the leading part first, as the whole begins, and then gives the whole processed %s', async (_way, fromLength) => {
    for (const [name, text] of splittable) {
      const whole = await renderMarkdown(text);
      const leads: [string, number][] = [];
      const render = parallelRenderer(
        [
          { render: renderMarkdown, renderPart },
          { render: renderMarkdown, renderPart },
        ],
        fromLength,
        20,
      );
      const result = await render(text, (leading, share) => {
        leads.push([leading.html, share]);
        expect(whole.headings.slice(0, leading.headings.length), name).toEqual(leading.headings);
      });
      expect(result, name).toEqual(whole);
      expect(leads, name).toHaveLength(1);
      const [[html, share]] = leads;
      // The part carries the definitions further on of the labels it uses: a reference to one is a
      // link in it, as in the whole.
      expect(whole.html.startsWith(html), name).toBe(true);
      expect(share).toBeGreaterThan(0);
      expect(share).toBeLessThan(1);
    }
  });

  it('gives the leading part the definitions further on of the labels it uses: it then begins the whole', async () => {
    const text = `# Start\n\nsee [the docs][Docs] and [ API  ]\n\n${repeat(30, (i) => `## S${i}\n\ntext ${i}\n\n`)}[docs]: /docs "D"\n\n[api]: /api\n\n[unused]: /u\n\n[docs]: /second\n`;
    const job = leadingJob(text, 20)!;
    expect(job.after).toBe('[docs]: /docs "D"\n\n[api]: /api\n\n[docs]: /second\n\n');
    const leading = leadingPart(job, await renderPart(job))!;
    expect(leading.html).toContain('href="/docs"');
    expect((await renderMarkdown(text)).html.startsWith(leading.html)).toBe(true);
  });

  it.each([
    ['a document with footnotes', repeat(40, (i) => `# N${i}\n\nnote[^${i}]\n\n[^${i}]: n\n\n`)],
    ['a document hardly longer than the part', repeat(3, (i) => `# S${i}\n\ntext\n\n`)],
    [
      'a document with no place to cut soon after the part',
      `# Code\n\n\`\`\`\n${repeat(200, (i) => `line ${i}\n\n`)}\`\`\`\n\n${repeat(40, (i) => `# S${i}\n\n`)}`,
    ],
  ])('has no leading part for %s', (_name, text) => {
    expect(leadingJob(text, 20)).toBeNull();
  });

  it('processes a document with footnotes whole', () => {
    expect(
      planParts(
        repeat(10, (i) => `# N${i}\n\nnote[^${i}]\n\n[^${i}]: n\n\n`),
        3,
      ),
    ).toBeNull();
  });

  it.each(fixtures)('fixture %s comes out as the whole', async (_name, input) => {
    const whole = await renderMarkdown(input);
    for (const count of [2, 4]) expect(await inParts(count)(input)).toEqual(whole);
  });

  it('joins every fixture that it cuts: its guesses hold for ordinary documents', async () => {
    const cut = fixtures.filter(([, input]) => planParts(input, 2) !== null);
    expect(cut.length).toBeGreaterThanOrEqual(5);
    for (const [name, input] of cut) expect(await joined(input, 2), name).not.toBeNull();
  });

  it('gives every CommonMark example that it cuts as the whole', { timeout: 60_000 }, async () => {
    const cut = spec.tests
      .map(({ markdown, number }) => ({ number, text: markdown.replace(/→/g, '\t') }))
      .filter(({ text }) => planParts(text, 3) !== null);
    expect(cut.length).toBeGreaterThan(50);
    const render = inParts(3);
    for (const { number, text } of cut) expect(await render(text), `example ${number}`).toEqual(await renderMarkdown(text));
  });
});
