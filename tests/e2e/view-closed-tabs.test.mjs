// A closed tab's document is let go: once nothing of the page refers to it, the engine's next full
// collection frees it, also when an image of it was still loading (a remote host that never
// answers). The engine runs here with full collections only, and the page makes garbage until one
// has run, so that what stays is what something still holds.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import { launch, runDirect, waitFor } from './lib/harness.mjs';
import { readerHome, writeDocument } from './lib/view.mjs';

// A server that takes every request and answers none, until the test ends.
async function silentServer(t) {
  const held = [];
  const server = http.createServer((request, response) => held.push(response));
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  t.after(() => {
    for (const response of held) response.destroy();
    return new Promise((resolve) => server.close(resolve));
  });
  return { held, base: `http://127.0.0.1:${server.address().port}` };
}

test("a closed tab's document is freed, an image of it still loading included", async (t) => {
  const { held, base } = await silentServer(t);
  const home = readerHome();
  t.after(() => home.remove());
  const stays = writeDocument(home, 'stays.md', '# Stays\n\nThe tab left open.\n');
  const closed = writeDocument(home, 'closed.md', `# Closed\n\n![badge](${base}/badge.svg)\n\nIts text.\n`);
  const s = await launch({ args: [stays], home, env: { JSC_useGenerationalGC: '0' } });
  t.after(() => s.close());
  await waitFor(() => s.run(() => shownDocument().querySelector('h1')?.textContent === 'Stays'), { what: 'the first document' });
  const opened = await runDirect([closed], { home });
  assert.equal(opened.code, 0, opened.out);
  await waitFor(() => s.run(() => shownDocument().querySelector('h1')?.textContent === 'Closed'), { what: 'the second document' });
  await waitFor(() => held.length > 0, { what: "the image's request" });
  await s.run(() => {
    window.__closedDocument = new WeakRef(shownDocument().querySelector('.document-body'));
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'w', ctrlKey: true, bubbles: true }));
  });
  await waitFor(() => s.run(() => shownDocument().querySelector('h1')?.textContent === 'Stays'), { what: 'the tab left open' });
  await waitFor(
    () =>
      s.run(() => {
        let made = 0;
        for (let i = 0; i < 1_000_000; i += 1) made += [i].length;
        return made > 0 && window.__closedDocument.deref() === undefined;
      }),
    { what: "the closed tab's document freed", timeout: 30000, interval: 200 },
  );
});
