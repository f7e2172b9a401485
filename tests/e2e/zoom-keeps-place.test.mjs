// A zoom from the keyboard keeps the reader's place: the heading at the top of the view before
// Ctrl+= and Ctrl+- is still at the top after them, in the real window.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { privateDisplay, waitFor } from './lib/harness.mjs';
import { launchIn, readerHome, writeDocument } from './lib/view.mjs';

const sections = Array.from({ length: 40 }, (_, i) => `## Section ${i}\n\n${'Words of a paragraph that wraps over a few lines. '.repeat(8)}\n`).join('\n');

test('Ctrl+= and Ctrl+- keep the heading at the top of the view', async (t) => {
  const { env, x } = await privateDisplay(t);
  const home = readerHome();
  const file = writeDocument(home, 'long.md', `# Long\n\n${sections}`);
  const s = await launchIn(t, home, env, [file]);
  await waitFor(() => s.run(() => shownDocument().getElementById('section-25') !== null), { what: 'the document' });

  const offset = () =>
    s.run(() => {
      const area = document.querySelector('.app-shell-scroll').getBoundingClientRect().top;
      return Math.round(shownDocument().getElementById('section-25').getBoundingClientRect().top - area);
    });
  await s.run(() => shownDocument().getElementById('section-25').scrollIntoView({ block: 'start' }));
  assert.ok(Math.abs(await offset()) <= 2, `section 25 at the top: ${await offset()}`);
  const size = () => s.run(() => getComputedStyle(shownDocument().querySelector('p')).fontSize);

  const pid = execFileSync('pgrep', ['-P', String(s.driver.pid)]).toString().trim().split('\n')[0];
  const window = x('xdotool', 'search', '--onlyvisible', '--pid', pid, '--name', '^Nerith$').trim().split('\n')[0];
  x('xdotool', 'windowfocus', '--sync', window);
  for (const [chord, expected] of [['ctrl+equal', '18px'], ['ctrl+equal', '20px'], ['ctrl+minus', '18px']]) {
    x('xdotool', 'key', '--clearmodifiers', chord);
    await waitFor(async () => (await size()) === expected, { what: `the text at ${expected}` });
    await s.run(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    const now = await offset();
    assert.ok(Math.abs(now) <= 4, `after ${chord} section 25 is ${now} px from the top`);
  }
});
