// The command line as a user types it: files named relative to the folder the command runs in,
// several files in one command, the version and the usage, and a word on standard error for a
// file that cannot be shown.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { launch, runDirect, teardown, waitFor } from './lib/harness.mjs';
import { readerHome, writeDocument } from './lib/view.mjs';

const tabTitles = (s) =>
  s.run(() => [...document.querySelectorAll('.tab-scroll-hide [title]')].map((e) => e.getAttribute('title')));
const shownHeading = (s) => s.run(() => shownDocument().querySelector('.markdown-body h1')?.textContent ?? null);

function folderWith(home, name, files) {
  const folder = path.join(home.files, name);
  fs.mkdirSync(folder, { recursive: true });
  for (const [file, text] of Object.entries(files)) fs.writeFileSync(path.join(folder, file), text);
  return folder;
}

async function readerWithTabs(t, args) {
  const home = readerHome();
  const atEnd = teardown(t);
  atEnd(() => home.remove());
  const s = await launch({ home, args });
  atEnd(() => s.close());
  return { home, s };
}

test('a later launch opens the file named relative to its own folder, every spelling in one tab', async (t) => {
  const { home, s } = await readerWithTabs(t, []);
  const b = folderWith(home, 'b', { 'notes.md': '# Notes of B\n' });
  folderWith(home, 'b/sub', {});
  const later = await runDirect(['notes.md'], { home, cwd: b });
  assert.equal(later.code, 0, later.out);
  await waitFor(async () => (await shownHeading(s)) === 'Notes of B', { what: "B's notes" });
  // The same file spelt three more ways, from another folder.
  const again = await runDirect(['../b/notes.md', 'sub/../notes.md', './/notes.md'], { home, cwd: b });
  assert.equal(again.code, 0, again.out);
  const marker = writeDocument(home, 'marker.md', '# Marker\n');
  assert.equal((await runDirect([marker], { home })).code, 0);
  const titles = await waitFor(async () => {
    const shown = await tabTitles(s);
    return shown.includes(marker) && shown;
  }, { what: 'the marker tab after the hand-overs' });
  assert.deepEqual(titles, [path.join(b, 'notes.md'), marker]);
});

test('several files on one command line open in their order, at launch and from a later launch', async (t) => {
  const home = readerHome();
  const names = ['c.md', 'a.md', 'b.md', 'e.md', 'd.md'];
  const files = names.map((name) => writeDocument(home, name, `# ${name}\n`));
  const atEnd = teardown(t);
  atEnd(() => home.remove());
  const s = await launch({ home, args: files.slice(0, 3) });
  atEnd(() => s.close());
  await waitFor(async () => (await tabTitles(s)).length === 3, { what: 'three launch tabs' });
  const later = await runDirect(['e.md', 'notes.txt', 'd.md'], { home, cwd: home.files });
  assert.equal(later.code, 0, later.out);
  const titles = await waitFor(async () => {
    const shown = await tabTitles(s);
    return shown.length === 5 && shown;
  }, { what: 'five tabs' });
  assert.deepEqual(titles, files);
});

test('--version and --help answer on standard output without a window or the running reader', async (t) => {
  const { home, s } = await readerWithTabs(t, []);
  await s.run(() => {
    window.__received = [];
    window.__nerithEvents.add(-1, 'file-association-open', (e) => window.__received.push(e.payload));
  });
  const version = await runDirect(['--version'], { home });
  assert.equal(version.code, 0, version.out);
  assert.match(version.stdout, /^Nerith Lite \d+\.\d+\.\d+\n$/);
  assert.equal(version.stderr, '');
  const help = await runDirect(['notes.md', '--help'], { home, cwd: home.files });
  assert.equal(help.code, 0, help.out);
  assert.match(help.stdout, /^Usage: nerith \[FILE\.\.\.\]\n/);
  assert.match(help.stdout, /--version/);
  // Without a running reader too: a window would keep the command from ending.
  const alone = readerHome();
  t.after(() => alone.remove());
  const lone = await runDirect(['--version'], { home: alone });
  assert.equal(lone.code, 0, lone.out);
  assert.equal(lone.stdout, version.stdout);
  assert.deepEqual(await s.run(() => window.__received), []);
  assert.deepEqual(await s.invoke('get_initial_file'), { ok: true, value: null });
});

test('a launch says on standard error which of its files cannot be shown', async (t) => {
  const { home, s } = await readerWithTabs(t, []);
  writeDocument(home, 'notes.txt', 'plain\n');
  fs.mkdirSync(path.join(home.files, 'folder.md'));
  const here = writeDocument(home, 'here.md', '# Here\n');
  const later = await runDirect(['missing.md', 'notes.txt', 'folder.md', 'here.md'], { home, cwd: home.files });
  assert.equal(later.code, 0, later.out);
  const lines = later.stderr.trim().split('\n');
  assert.deepEqual(lines, [
    `nerith: path does not exist: ${path.join(home.files, 'missing.md')}`,
    `nerith: ${path.join(home.files, 'notes.txt')} is not a Markdown file`,
    `nerith: not a regular file: ${path.join(home.files, 'folder.md')}`,
  ]);
  await waitFor(async () => (await tabTitles(s)).includes(here), { what: 'the file that can be shown' });
});
