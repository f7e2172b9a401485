// The reader at its smallest window (600 x 400): what is wider than the document (a table, a
// display formula, block code) scrolls inside itself, and the page never scrolls sideways.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { privateDisplay, waitFor } from './lib/harness.mjs';
import { launchIn, readerHome, writeDocument } from './lib/view.mjs';

const WIDE_TABLE = `| ${Array.from({ length: 14 }, (_, i) => `column ${i}`).join(' | ')} |\n|${' --- |'.repeat(14)}\n| ${Array.from({ length: 14 }, (_, i) => `cell-${i}-with-text`).join(' | ')} |\n`;
const WIDE_FORMULA = `$$\n${Array.from({ length: 60 }, (_, i) => `x_{${i}}`).join(' + ')} = y\n$$\n`;

test('at 600 x 400 a wide table and a wide formula scroll within themselves, not the page', async (t) => {
  const { env, x } = await privateDisplay(t);
  const home = readerHome();
  const file = writeDocument(home, 'wide.md', `# Wide\n\n${WIDE_TABLE}\n${WIDE_FORMULA}\nAfter.\n`);
  const s = await launchIn(t, home, env, [file]);
  await waitFor(() => s.run(() => !!shownDocument().querySelector('.markdown-body .katex-display')), { what: 'the formula' });

  const pid = execFileSync('pgrep', ['-P', String(s.driver.pid)]).toString().trim().split('\n')[0];
  const window = x('xdotool', 'search', '--onlyvisible', '--pid', pid, '--name', '^Nerith$').trim().split('\n')[0];
  x('xdotool', 'windowsize', '--sync', window, 600, 400);
  await waitFor(async () => (await s.run(() => window.innerWidth)) === 600, { what: 'the window at 600 px' });

  const widths = await s.run(() => {
    const box = (e) => ({ scroll: e.scrollWidth, client: e.clientWidth, right: Math.round(e.getBoundingClientRect().right) });
    const area = document.querySelector('.app-shell-scroll');
    return {
      page: { scroll: document.documentElement.scrollWidth, client: document.documentElement.clientWidth },
      area: box(area),
      areaRight: Math.round(area.getBoundingClientRect().right),
      table: box(shownDocument().querySelector('.markdown-body table')),
      formula: box(shownDocument().querySelector('.markdown-body .katex-display')),
    };
  });
  const report = JSON.stringify(widths);
  assert.ok(widths.page.scroll <= widths.page.client, `the page scrolls sideways: ${report}`);
  assert.ok(widths.area.scroll <= widths.area.client, `the document area scrolls sideways: ${report}`);
  for (const part of ['table', 'formula']) {
    assert.ok(widths[part].scroll > widths[part].client, `the ${part} is wider than its box: ${report}`);
    assert.ok(widths[part].right <= widths.areaRight, `the ${part} stays inside the area: ${report}`);
  }
  // The formula's own box scrolls to its end.
  const scrolled = await s.run(() => {
    const e = shownDocument().querySelector('.markdown-body .katex-display');
    e.scrollLeft = e.scrollWidth;
    return e.scrollLeft > 0;
  });
  assert.equal(scrolled, true);
});
