// The shown documents and their files on disk, in the real window: a live reload keeps the
// keyboard on the document, a tab changed on disk while in the background shows the new text when
// it comes back, and a shown file that goes away is said, its last text kept until it returns.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { privateDisplay, waitFor } from './lib/harness.mjs';
import { click, launchIn, readerHome, writeDocument } from './lib/view.mjs';

function keys(x, s, ...chords) {
  const pid = execFileSync('pgrep', ['-P', String(s.driver.pid)]).toString().trim().split('\n')[0];
  const window = x('xdotool', 'search', '--onlyvisible', '--pid', pid, '--name', '^Nerith$').trim().split('\n')[0];
  x('xdotool', 'windowfocus', '--sync', window);
  x('xdotool', 'key', '--clearmodifiers', '--delay', '30', ...chords);
}

const shownHeading = (s) => s.run(() => shownDocument().querySelector('h1')?.textContent ?? null);
const waitForHeading = (s, text) => waitFor(async () => (await shownHeading(s)) === text, { what: `the heading "${text}"` });
const scroll = (s) =>
  s.run(() => {
    const area = document.querySelector('.app-shell-scroll');
    return { top: Math.round(area.scrollTop), end: area.scrollHeight - area.clientHeight };
  });
const atEnd = async (s) => {
  const { top, end } = await scroll(s);
  return end > 0 && Math.abs(top - end) <= 2;
};
const tabTitles = (s) =>
  s.run(() => [...document.querySelectorAll('.tab-scroll-hide [title]')].map((e) => e.getAttribute('title')));
const messages = (s) => s.run(() => [...document.querySelectorAll('[role="status"]')].map((e) => e.textContent));

const long = (title) => `# ${title}\n\n${Array.from({ length: 120 }, (_, i) => `Paragraph ${i} of ${title}.`).join('\n\n')}\n`;

test('End and PageDown keep working after a live reload', async (t) => {
  const { env, x } = await privateDisplay(t);
  const home = readerHome();
  const file = writeDocument(home, 'live.md', long('First'));
  const s = await launchIn(t, home, env, [file]);
  await waitForHeading(s, 'First');

  await click(s, '.app-shell-scroll', { x: 0, y: 0 });
  keys(x, s, 'End');
  await waitFor(() => atEnd(s), { what: 'End at the bottom before the reload' });
  keys(x, s, 'Home');
  await waitFor(async () => (await scroll(s)).top === 0, { what: 'Home at the top' });

  fs.writeFileSync(file, long('Second'));
  await waitForHeading(s, 'Second');
  keys(x, s, 'Next');
  await waitFor(async () => (await scroll(s)).top > 0, { what: 'PageDown after the reload' });
  keys(x, s, 'End');
  await waitFor(() => atEnd(s), { what: 'End after the reload' });
});

test('a tab changed on disk while in the background shows its new text when chosen again', async (t) => {
  const { env, x } = await privateDisplay(t);
  const home = readerHome();
  const a = writeDocument(home, 'a.md', '# A as opened\n');
  const b = writeDocument(home, 'b.md', '# B\n');
  const s = await launchIn(t, home, env, [a, b]);
  await waitForHeading(s, 'B');
  fs.writeFileSync(a, '# A edited meanwhile\n');
  keys(x, s, 'ctrl+Tab');
  await waitForHeading(s, 'A edited meanwhile');
  // And a tab whose file did not change stays as it was.
  keys(x, s, 'ctrl+Tab');
  await waitForHeading(s, 'B');
});

test('a link and its target open one tab, under the link, which follows edits of the target', async (t) => {
  const { env, x } = await privateDisplay(t);
  const home = readerHome();
  fs.mkdirSync(path.join(home.files, 'real'));
  const target = writeDocument(home, path.join('real', 'target.md'), '# Target as opened\n');
  const link = path.join(home.files, 'link.md');
  fs.symlinkSync(target, link);
  const b = writeDocument(home, 'b.md', '# B\n');
  // The launch files open in order: once b.md is shown, the target's load has ended too.
  const s = await launchIn(t, home, env, [link, target, b]);
  await waitForHeading(s, 'B');
  assert.deepEqual(await tabTitles(s), [link, b]);

  fs.writeFileSync(target, '# Target edited meanwhile\n');
  keys(x, s, 'ctrl+Tab');
  await waitForHeading(s, 'Target edited meanwhile');
  assert.deepEqual(await tabTitles(s), [link, b]);
});

test('a shown file that is deleted is said, its text kept, and taken up again when it returns', async (t) => {
  const { env, x } = await privateDisplay(t);
  const home = readerHome();
  const file = writeDocument(home, 'gone.md', '# Before\n');
  const s = await launchIn(t, home, env, [file]);
  await waitForHeading(s, 'Before');

  fs.rmSync(file);
  await waitFor(async () => (await messages(s)).some((m) => m.startsWith('gone.md is gone')), {
    what: 'the message that the file is gone',
  });
  assert.equal(await shownHeading(s), 'Before');

  fs.writeFileSync(file, '# Back again\n');
  await waitForHeading(s, 'Back again');
  void x;
});
