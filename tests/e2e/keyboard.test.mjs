// The reader from the keyboard in the real window, keys sent through xdotool as a user types them:
// dialogs hold the focus and close on Escape, the document's own menu opens from Shift+F10 and the
// Menu key and on the empty area below a short document, and the web view's own menu never shows.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { makeHome, privateDisplay, waitFor } from './lib/harness.mjs';
import { launchIn, readerHome, rightClick, writeDocument } from './lib/view.mjs';

function readerPid(s) {
  return execFileSync('pgrep', ['-P', String(s.driver.pid)]).toString().trim().split('\n')[0];
}

// Every window of the reader's process that is shown: the main window, and any popup it opened.
function shownWindows(x, s) {
  try {
    return x('xdotool', 'search', '--onlyvisible', '--pid', readerPid(s), '.').trim().split('\n').filter(Boolean);
  } catch {
    return []; // xdotool exits 1 when nothing matches
  }
}

function keys(x, s, ...chords) {
  const window = x('xdotool', 'search', '--onlyvisible', '--pid', readerPid(s), '--name', '^Nerith$').trim().split('\n')[0];
  x('xdotool', 'windowfocus', '--sync', window);
  x('xdotool', 'key', '--clearmodifiers', '--delay', '30', ...chords);
}

const menuItems = (s) =>
  s.run(() => [...document.querySelectorAll('[role="menu"] [role="menuitem"]')].map((e) => e.textContent.trim()));
const focused = (s) =>
  s.run(() => {
    const e = document.activeElement;
    return {
      inDialog: !!e?.closest('[role="dialog"]'),
      inMenu: !!e?.closest('[role="menu"]'),
      text: (e?.getAttribute('aria-label') ?? e?.textContent ?? '').trim(),
      title: e?.getAttribute('title') ?? '',
    };
  });
const nextFrame = (s) => s.run(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));

test("the document's own menu opens from the keyboard and below a short document, never the web view's", async (t) => {
  const { env, x } = await privateDisplay(t);
  const home = readerHome();
  const file = writeDocument(home, 'short.md', '# Short\n\nOne paragraph with [a link](https://example.org).\n');
  const s = await launchIn(t, home, env, [file]);
  await waitFor(async () => (await s.run(() => shownDocument().querySelector('.markdown-body h1')?.textContent)) === 'Short', {
    what: 'the document',
  });
  const windowsBefore = shownWindows(x, s);

  // Shift+F10 with the paragraph's text selected: the menu offers Copy, at the selection.
  await s.run(() => {
    const p = shownDocument().querySelector('.markdown-body p');
    getSelection().selectAllChildren(p);
  });
  keys(x, s, 'shift+F10');
  await waitFor(async () => (await menuItems(s)).length > 0, { what: 'the menu from Shift+F10' });
  assert.deepEqual(await menuItems(s), ['Copy', 'Refresh document', 'Save as Markdown...', 'Print']);
  const placed = await s.run(() => {
    const menu = document.querySelector('[role="menu"]').getBoundingClientRect();
    const text = shownDocument().querySelector('.markdown-body p').getBoundingClientRect();
    return { menuTop: menu.top, textTop: text.top, textBottom: text.bottom + 30 };
  });
  assert.ok(placed.menuTop >= placed.textTop && placed.menuTop <= placed.textBottom, JSON.stringify(placed));
  assert.equal((await focused(s)).inMenu, true);

  // Arrows move through the items; Escape closes the menu.
  keys(x, s, 'Down');
  assert.equal((await focused(s)).text, 'Refresh document');
  keys(x, s, 'End');
  assert.equal((await focused(s)).text, 'Print');
  keys(x, s, 'Escape');
  await waitFor(async () => (await menuItems(s)).length === 0, { what: 'the menu closed by Escape' });

  // The Menu key with nothing selected.
  await s.run(() => getSelection().removeAllRanges());
  keys(x, s, 'Menu');
  await waitFor(async () => (await menuItems(s)).length > 0, { what: 'the menu from the Menu key' });
  // The earlier selection stays pinned, so Copy is still offered for it.
  assert.deepEqual(await menuItems(s), ['Copy', 'Refresh document', 'Save as Markdown...', 'Print']);
  keys(x, s, 'Escape');
  await waitFor(async () => (await menuItems(s)).length === 0, { what: 'the menu closed' });

  // A right click on the empty area far below the short document.
  const below = await s.run(() => {
    const area = document.querySelector('.app-shell-scroll').getBoundingClientRect();
    const doc = shownDocument().querySelector('.markdown-body').getRootNode().host.getBoundingClientRect();
    return { height: area.height, docBottom: doc.bottom - area.top };
  });
  assert.ok(below.height - below.docBottom > 60, `room below the document: ${JSON.stringify(below)}`);
  await rightClick(s, '.app-shell-scroll', { x: 0, y: Math.floor(below.height / 2) - 30 });
  await waitFor(async () => (await menuItems(s)).length > 0, { what: 'the menu below the document' });
  await nextFrame(s);
  // The page's menu is drawn in the page: the reader opened no popup window of the web view's.
  assert.deepEqual(shownWindows(x, s), windowsBefore);
  keys(x, s, 'Escape');
  await waitFor(async () => (await menuItems(s)).length === 0, { what: 'the menu closed' });
  await nextFrame(s);
  assert.deepEqual(shownWindows(x, s), windowsBefore);
});

test('dialogs hold the focus and close on Escape; the theme menu works from the keyboard', async (t) => {
  const { env, x } = await privateDisplay(t);
  // A fresh home: the default-app prompt shows first.
  const home = makeHome();
  const s = await launchIn(t, home, env);
  await waitFor(() => s.run(() => !!document.querySelector('[role="dialog"]')), { what: 'the default-app prompt' });
  await nextFrame(s);
  assert.equal((await focused(s)).inDialog, true);
  for (let i = 0; i < 8; i++) {
    keys(x, s, 'Tab');
    assert.equal((await focused(s)).inDialog, true, `focus inside the prompt after ${i + 1} Tab`);
  }
  keys(x, s, 'shift+Tab', 'shift+Tab', 'shift+Tab');
  assert.equal((await focused(s)).inDialog, true);
  keys(x, s, 'Escape');
  await waitFor(() => s.run(() => !document.querySelector('[role="dialog"]')), { what: 'the prompt closed by Escape' });

  // About, opened from its button, closes on Escape and gives the focus back.
  await s.run(() => document.querySelector('button[title="About Nerith"]').focus());
  keys(x, s, 'Return');
  await waitFor(() => s.run(() => !!document.querySelector('[role="dialog"]')), { what: 'the About dialog' });
  for (let i = 0; i < 5; i++) keys(x, s, 'Tab');
  assert.equal((await focused(s)).inDialog, true);
  keys(x, s, 'Escape');
  await waitFor(() => s.run(() => !document.querySelector('[role="dialog"]')), { what: 'About closed by Escape' });
  assert.equal((await focused(s)).title, 'About Nerith');

  // The theme menu: Enter opens it on the current theme, arrows move, Enter chooses, and the
  // focus is back on its button.
  const theme = () => s.run(() => document.documentElement.dataset.theme);
  assert.equal(await theme(), 'dark');
  await s.run(() => document.querySelector('button[aria-haspopup="menu"]').focus());
  keys(x, s, 'Return');
  await waitFor(async () => (await menuItems(s)).length === 2, { what: 'the theme menu' });
  assert.equal((await focused(s)).text, 'Nocturne Nerith');
  keys(x, s, 'Home');
  assert.equal((await focused(s)).text, 'Ivory Manuscript');
  keys(x, s, 'Return');
  await waitFor(async () => (await theme()) === 'light', { what: 'the light theme chosen' });
  assert.deepEqual(await menuItems(s), []);
  assert.match((await focused(s)).title, /^Theme: /);
  keys(x, s, 'Return');
  await waitFor(async () => (await menuItems(s)).length === 2, { what: 'the theme menu again' });
  keys(x, s, 'Escape');
  await waitFor(async () => (await menuItems(s)).length === 0, { what: 'the theme menu closed by Escape' });
  assert.match((await focused(s)).title, /^Theme: /);
});
