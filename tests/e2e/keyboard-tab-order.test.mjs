// Tab through the real window with two documents open: every stop the focus makes is something
// drawn, so its focus ring is always on screen (never a list or document of the tab not shown,
// never a button drawn transparent).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { privateDisplay, root, waitFor } from './lib/harness.mjs';
import { launchIn, readerHome, writeDocument } from './lib/view.mjs';

test('every Tab stop is drawn, with two documents open', async (t) => {
  const { env, x } = await privateDisplay(t);
  const home = readerHome();
  const sample = path.join(home.files, 'sample.md');
  fs.copyFileSync(path.join(root, 'docs/sample.md'), sample);
  const other = writeDocument(home, 'other.md', '# Other\n\n[one](https://example.org/1) and [two](https://example.org/2)\n');
  const s = await launchIn(t, home, env, [sample, other]);
  await waitFor(() => s.run(() => shownDocument().querySelector('h1')?.textContent === 'Other'), {
    what: 'the second document shown',
  });

  const pid = execFileSync('pgrep', ['-P', String(s.driver.pid)]).toString().trim().split('\n')[0];
  const window = x('xdotool', 'search', '--onlyvisible', '--pid', pid, '--name', '^Nerith$').trim().split('\n')[0];
  x('xdotool', 'windowfocus', '--sync', window);
  const stops = [];
  for (let i = 0; i < 40; i++) {
    x('xdotool', 'key', 'Tab');
    stops.push(
      await s.run(() => {
        // The focused element itself, also inside a document's own tree.
        let e = document.activeElement;
        while (e?.shadowRoot?.activeElement) e = e.shadowRoot.activeElement;
        if (!e || e === document.body) return { what: 'body', drawn: false };
        const r = e.getBoundingClientRect();
        let opacity = 1;
        for (let n = e; n; n = n.parentElement ?? n.getRootNode().host) opacity *= Number(getComputedStyle(n).opacity);
        // Drawn where it lies: a hit test at its middle finds it, not what clips or covers it.
        const hit = e.getRootNode().elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
        const reached = hit !== null && (hit === e || e.contains(hit));
        return { what: `${e.tagName} ${(e.getAttribute('aria-label') ?? e.textContent).trim().slice(0, 30)}`, drawn: reached && opacity > 0.2 };
      }),
    );
  }
  const hidden = stops.filter((stop) => !stop.drawn).map((stop) => stop.what);
  assert.deepEqual(hidden, [], `stops not drawn: ${JSON.stringify(hidden)}`);
  // The round visits the document's links, and comes back to the start.
  assert.ok(stops.some((stop) => stop.what === 'A two'), JSON.stringify(stops.map((stop) => stop.what)));
});
