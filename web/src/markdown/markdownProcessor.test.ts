// @vitest-environment node
// Each folder of test/fixtures/markdown holds an input.md and the expected.html it must render to.
// Run with NERITH_UPDATE_FIXTURES=1 to write expected.html anew after an intended change; review the diff.
import { existsSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { markdownProcessor, renderMarkdown } from './markdownProcessor';

const FIXTURES = fileURLToPath(new URL('../../test/fixtures/markdown', import.meta.url));
const UPDATE = process.env.NERITH_UPDATE_FIXTURES === '1';

const folders = readdirSync(FIXTURES, { withFileTypes: true })
  .filter((d) => d.isDirectory())
  .map((d) => d.name)
  .sort();

describe('markdown fixtures', () => {
  it('finds the fixture folders', () => {
    expect(folders.length).toBeGreaterThan(10);
  });

  it.each(folders)('%s', async (name) => {
    const input = readFileSync(join(FIXTURES, name, 'input.md'), 'utf8');
    const expectedPath = join(FIXTURES, name, 'expected.html');
    const { html } = await renderMarkdown(input);
    if (UPDATE || !existsSync(expectedPath)) writeFileSync(expectedPath, html);
    expect(html).toBe(readFileSync(expectedPath, 'utf8'));
  });
});

describe('markdownProcessor', () => {
  it('is frozen, so no plug-in can be added after start', () => {
    expect(() => markdownProcessor.use(() => {})).toThrow();
  });

  it('gives a text of blank lines an empty string and no headings', async () => {
    expect(await renderMarkdown('\n\n  \n')).toEqual({ html: '', headings: [] });
  });

  it('pairs every result with the headings of its own run, even when runs overlap', async () => {
    const docs = Array.from({ length: 5 }, (_, i) => `# Doc ${i}\n\n## Part\n\n## Part\n`);
    const results = await Promise.all(docs.map(renderMarkdown));
    results.forEach((r, i) => {
      expect(r.headings).toEqual([
        { level: 1, text: `Doc ${i}`, id: `doc-${i}` },
        { level: 2, text: 'Part', id: 'part' },
        { level: 2, text: 'Part', id: 'part-1' },
      ]);
      expect(r.html).toContain(`<h1 id="doc-${i}">`);
    });
  });
});
