// Documents are processed in a module worker served by the reader's own page scheme, and a shown
// document follows its file through quick saves to the text the file ends with.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { launch, root, waitFor } from './lib/harness.mjs';
import { readerHome, writeDocument } from './lib/view.mjs';

const FIXTURES = path.join(root, 'web/test/fixtures/markdown');

test('the Markdown worker loads from the page scheme and gives every fixture its expected HTML', async (t) => {
  const home = readerHome();
  const s = await launch({ home });
  t.after(async () => {
    await s.close();
    home.remove();
  });
  const fixtures = fs
    .readdirSync(FIXTURES, { withFileTypes: true })
    .filter((d) => d.isDirectory())
    .map((d) => ({
      name: d.name,
      input: fs.readFileSync(path.join(FIXTURES, d.name, 'input.md'), 'utf8'),
      expected: fs.readFileSync(path.join(FIXTURES, d.name, 'expected.html'), 'utf8'),
    }));
  // The worker's address is known only to the built entry script, as it names its worker.
  const results = await s.run(
    async (inputs) => {
      const page = await (await fetch('/index.html')).text();
      const entry = await (await fetch(page.match(/<script type="module"[^>]* src="([^"]+)"/)[1])).text();
      const address = new URL(entry.match(/\/assets\/markdownWorker-[\w-]+\.js/)[0], location.href).href;
      const worker = new Worker(address, { type: 'module' });
      const replies = await new Promise((resolve, reject) => {
        const got = [];
        worker.onerror = (e) => reject(new Error(`worker: ${e.message}`));
        worker.onmessage = ({ data }) => got.push(data) === inputs.length && resolve(got);
        inputs.forEach((text, i) => worker.postMessage({ id: i + 1, text }));
      });
      worker.terminate();
      return { address, html: replies.sort((a, b) => a.id - b.id).map((r) => r.result?.html ?? `error: ${r.error}`) };
    },
    fixtures.map((f) => f.input),
  );
  assert.match(results.address, /^nerith:\/\/localhost\/assets\/markdownWorker-/);
  fixtures.forEach((f, i) => assert.equal(results.html[i], f.expected, f.name));
});

test('a burst of quick truncate-and-write saves ends on the full text of the last save', async (t) => {
  const home = readerHome();
  const file = writeDocument(home, 'live.md', '# Save 0\n\nfirst text\n');
  const s = await launch({ args: [file], home });
  t.after(async () => {
    await s.close();
    home.remove();
  });
  const shown = () =>
    s.run(() => ({
      title: document.querySelector('.markdown-body h1')?.textContent ?? null,
      paragraphs: document.querySelectorAll('.markdown-body p').length,
    }));
  await waitFor(async () => (await shown()).title === 'Save 0', { what: 'the first text' });

  // Each save empties the file and writes it again in two pieces, as an editor's plain save does,
  // so that reads may meet an empty or a cut file.
  const save = (i) => `# Save ${i}\n\n${Array.from({ length: 120 }, (_, j) => `Paragraph ${j} of save ${i}.`).join('\n\n')}\n`;
  for (let i = 1; i <= 25; i += 1) {
    const text = save(i);
    const fd = fs.openSync(file, 'w');
    fs.writeSync(fd, text.slice(0, text.length / 2));
    fs.writeSync(fd, text.slice(text.length / 2));
    fs.closeSync(fd);
  }
  await waitFor(
    async () => {
      const now = await shown();
      return now.title === 'Save 25' && now.paragraphs === 120;
    },
    { what: 'the full text of the last save', timeout: 30000 },
  );
  assert.equal(fs.readFileSync(file, 'utf8'), save(25));
});
