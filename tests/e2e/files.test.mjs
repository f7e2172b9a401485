// The file dialogs and the file watcher in the real window: the GTK chooser driven with xdotool
// (type a path, press Enter), and "file-changed" reaching a page listener after writes on disk.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { promisify } from 'node:util';
import { launch, makeHome, privateDisplay, waitFor } from './lib/harness.mjs';

const run = promisify(execFile);
// Typed keys go to whichever window has the focus: this file's tests get a display of their own
// and take turns on it.
let display;
before(async () => {
  display = await privateDisplay();
});
after(() => display.stop());
const xdotool = async (...args) =>
  (await run('xdotool', args, { timeout: 30000, env: { ...process.env, ...display.env } })).stdout.trim();

// The chooser opens in the current folder, as a user's setting may have it; in the recent-files
// view it takes a typed path in only a moment after the keys.
function chooserHome() {
  const home = makeHome();
  const settings = path.join(home.env.XDG_CONFIG_HOME, 'glib-2.0', 'settings');
  fs.mkdirSync(settings, { recursive: true });
  fs.writeFileSync(path.join(settings, 'keyfile'), "[org/gtk/settings/file-chooser]\nstartup-mode='cwd'\n");
  return home;
}

// The reader's visible top-level windows (each GTK window has a visible child of its own too);
// other suites' windows may share the display.
async function visibleWindows(s) {
  try {
    const reader = (await run('pgrep', ['-P', String(s.driver.pid)])).stdout.trim().split('\n')[0];
    return (await xdotool('search', '--onlyvisible', '--maxdepth', '1', '--pid', reader))
      .split('\n')
      .filter(Boolean);
  } catch {
    return []; // pgrep and xdotool exit 1 when nothing matches
  }
}

// Starts a dialog command from the page, waits for the chooser's window to appear beside the
// reader's, and plays the user on it.
async function answerDialog(s, cmd, args, keys) {
  const before = new Set(await visibleWindows(s));
  const reply = s.invoke(cmd, args);
  const chooser = await waitFor(async () => (await visibleWindows(s)).find((id) => !before.has(id)), {
    what: 'the file chooser',
  });
  await xdotool('windowfocus', '--sync', chooser);
  await keys();
  const late = Symbol('late');
  let timer;
  const answer = await Promise.race([
    reply,
    new Promise((r) => (timer = setTimeout(() => r(late), 20000))),
  ]);
  clearTimeout(timer);
  if (answer === late) {
    // Closing the chooser lets the page's call, and with it the session, end.
    await xdotool('windowfocus', '--sync', chooser).catch(() => {});
    await xdotool('key', 'Escape').catch(() => {});
    await reply;
    throw new Error('the dialog did not answer the typed keys');
  }
  return answer;
}

const typePath = (select, text) => async () => {
  await xdotool('key', '--clearmodifiers', select);
  await xdotool('type', '--delay', '10', text);
  await xdotool('key', 'Return');
};

async function launchFiles(t) {
  const home = chooserHome();
  // The reader's own GSettings back end is then the key file above.
  const s = await launch({ home, env: { GSETTINGS_BACKEND: 'keyfile', ...display.env } });
  t.after(async () => {
    await s.close();
    home.remove();
  });
  return { s, home };
}

test('open_file_dialog answers the typed file with its text', async (t) => {
  const { s, home } = await launchFiles(t);
  const file = path.join(home.files, 'typed.md');
  fs.writeFileSync(file, '# Typed\n');
  const reply = await answerDialog(s, 'open_file_dialog', {}, typePath('ctrl+l', file));
  assert.deepEqual(reply, { ok: true, value: { path: file, content: '# Typed\n' } });
  assert.deepEqual(Object.keys(reply.value), ['path', 'content']);
});

test('save_markdown_dialog writes under the typed name with ".md" added; Escape writes nothing', async (t) => {
  const { s, home } = await launchFiles(t);
  const chosen = path.join(home.files, 'report');
  const reply = await answerDialog(
    s,
    'save_markdown_dialog',
    { suggestedName: 'draft', content: 'saved\r\ntext' },
    typePath('ctrl+a', chosen),
  );
  assert.deepEqual(reply, { ok: true, value: { path: `${chosen}.md` } });
  assert.equal(fs.readFileSync(`${chosen}.md`, 'utf8'), 'saved\r\ntext');

  const cancelled = await answerDialog(s, 'save_markdown_dialog', { suggestedName: 'x', content: 'y' }, () =>
    xdotool('key', 'Escape'),
  );
  assert.deepEqual(cancelled, { ok: true, value: null });
  assert.deepEqual(fs.readdirSync(home.files), ['report.md']);
});

// Adds a page listener for "file-changed" that keeps every payload.
const recordChanges = (s) =>
  s.run(() => {
    window.__changes = [];
    window.__nerithEvents.add('file-changed', (e) => window.__changes.push(e.payload));
  });
const changes = (s) => s.run(() => window.__changes.slice());

test('file-changed reaches the page for a write and an atomic save, with the path as passed', async (t) => {
  const { s, home } = await launchFiles(t);
  const file = path.join(home.files, 'watched.md');
  fs.writeFileSync(file, 'one');
  await recordChanges(s);
  const asPassed = `${home.files}/./watched.md`;
  assert.deepEqual(await s.invoke('watch_file', { path: asPassed }), { ok: true, value: null });

  fs.writeFileSync(file, 'two');
  await waitFor(async () => (await changes(s)).length > 0, { what: 'an event for the write' });
  const afterWrite = (await changes(s)).length;
  fs.writeFileSync(`${file}.tmp`, 'three');
  fs.renameSync(`${file}.tmp`, file);
  await waitFor(async () => (await changes(s)).length > afterWrite, { what: 'an event for the atomic save' });
  assert.ok((await changes(s)).every((p) => p === asPassed));

  const missing = path.join(home.files, 'missing.md');
  assert.deepEqual(await s.invoke('watch_file', { path: missing }), {
    ok: false,
    error: `Input watch path is neither a file nor a directory. about ["${missing}"]`,
  });
  assert.deepEqual(await s.invoke('unwatch_file'), { ok: true, value: null });
});
