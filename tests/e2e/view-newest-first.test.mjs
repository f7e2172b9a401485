// The newest document never waits for an older one: a document whose render takes long (a list
// nested a thousand deep) does not hold up the next document opened.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { launch, runDirect, waitFor } from './lib/harness.mjs';
import { readerHome, writeDocument } from './lib/view.mjs';

test('a document opened while a deep one renders shows without waiting for it', async (t) => {
  const home = readerHome();
  const deep = Array.from({ length: 1000 }, (_, i) => `${'  '.repeat(i)}- level ${i}`).join('\n') + '\n';
  const s = await launch({ args: [writeDocument(home, 'deep.md', deep)], home });
  t.after(() => s.close());
  await waitFor(() => s.run(() => document.querySelector('.tab-active') !== null), { what: 'the deep document’s tab' });
  const opened = await runDirect([writeDocument(home, 'normal.md', '# Normal\n\nShown at once.\n')], { home });
  assert.equal(opened.code, 0, opened.out);
  // Well inside the deadline a stuck render would be ended at: the normal one went to a worker of its own.
  await waitFor(() => s.run(() => shownDocument().querySelector('.markdown-body h1')?.textContent === 'Normal'), {
    what: 'the normal document',
    timeout: 10_000,
  });
});
