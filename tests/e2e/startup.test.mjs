// The program starts, opens its window with the embedded page and answers the document commands.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { launch, makeHome, runDirect, waitFor } from './lib/harness.mjs';

function readerPid(driverPid) {
  const out = execFileSync('pgrep', ['-P', String(driverPid)]).toString().trim().split('\n');
  return Number(out[0]);
}

function windowIdOf(pid) {
  const ids = execFileSync('xdotool', ['search', '--onlyvisible', '--pid', String(pid), '--name', '^Nerith$'])
    .toString().trim().split('\n');
  return ids[0];
}

test('the window opens at its configured size and title with the page from the page scheme', async (t) => {
  const s = await launch();
  t.after(() => s.close());
  assert.equal(await s.title(), 'Nerith');
  assert.match(await s.url(), /^nerith:\/\/localhost\/index\.html$/);
  const size = await s.run(() => [window.innerWidth, window.innerHeight]);
  assert.deepEqual(size, [1200, 800]);
  const id = await waitFor(() => windowIdOf(readerPid(s.driver.pid)), { what: 'the X window' });
  const hints = execFileSync('xprop', ['-id', id, 'WM_NORMAL_HINTS']).toString();
  assert.match(hints, /minimum size: 600 by 400/);
  const root = await s.run(() => document.getElementById('root') !== null);
  assert.equal(root, true);
});

test('an inline script added to the page does not run', async (t) => {
  const s = await launch();
  t.after(() => s.close());
  const ran = await s.run(async () => {
    const script = document.createElement('script');
    script.textContent = 'window.__inlineRan = true;';
    document.body.appendChild(script);
    await new Promise((r) => setTimeout(r, 50));
    return window.__inlineRan === true;
  });
  assert.equal(ran, false);
});

test('document commands answer from the page', async (t) => {
  const home = makeHome();
  const s = await launch({ home });
  t.after(() => s.close());
  const file = path.join(home.files, 'round trip.md');
  const text = '# Title\r\n\nünïcødé ✓\n';
  assert.deepEqual(await s.invoke('write_file', { path: file, content: text }), { ok: true, value: null });
  assert.equal(fs.readFileSync(file, 'utf8'), text);
  assert.deepEqual(await s.invoke('read_file', { path: file }), { ok: true, value: text });
  assert.deepEqual(await s.invoke('read_file', {}), {
    ok: false,
    error: 'invalid args `path` for command `read_file`: command read_file missing required key path',
  });
  assert.deepEqual(await s.invoke('Read_File', { path: file }), { ok: false, error: 'Command Read_File not found' });
  assert.deepEqual(await s.invoke('file_exists', { path: home.files }), { ok: true, value: false });
  assert.deepEqual(await s.invoke('path_exists', { path: home.files }), { ok: true, value: true });
  const refused = await s.invoke('translate_selection', {
    text: 'a', context: 'b', envVarName: 'c', endpoint: 'd', model: 'e', prompt: 'f',
  });
  assert.deepEqual(refused, { ok: false, error: 'Translation is available in Nerith Pro.' });
});

test('read_file says why a path holds no document, at once, a FIFO included', async (t) => {
  const home = makeHome();
  const s = await launch({ home });
  t.after(() => s.close());
  const at = (name) => path.join(home.files, name);
  fs.writeFileSync(at('latin1.md'), Buffer.from('caf\xe9\n', 'latin1'));
  fs.writeFileSync(at('utf16.md'), Buffer.from('\ufeff# Title\n', 'utf16le'));
  fs.writeFileSync(at('image.md'), Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 0x0d]));
  fs.mkdirSync(at('folder.md'));
  fs.symlinkSync(at('gone.md'), at('dangling.md'));
  execFileSync('mkfifo', [at('pipe.md')]);
  const cases = [
    ['latin1.md', 'not valid UTF-8'],
    ['utf16.md', 'not valid UTF-8'],
    ['image.md', 'not valid UTF-8'],
    ['folder.md', 'not a regular file'],
    ['pipe.md', 'not a regular file'],
    ['dangling.md', 'path does not exist'],
    ['missing.md', 'path does not exist'],
  ];
  for (const [name, reason] of cases) {
    assert.deepEqual(await s.invoke('read_file', { path: at(name) }), { ok: false, error: `${reason}: ${at(name)}` }, name);
  }
});

test('malformed messages are answered and the page keeps being served', async (t) => {
  const home = makeHome();
  const s = await launch({ home });
  t.after(() => s.close());
  const answers = await s.postRaw([
    'not json',
    JSON.stringify({ args: {} }),
    42,
    JSON.stringify({ cmd: 'write_file', args: 'x' }),
  ]);
  for (const a of answers) assert.equal(a.ok, false, JSON.stringify(a).slice(0, 200));
  assert.match(answers[0].e, /invalid IPC message: not valid JSON/);
  assert.match(answers[1].e, /missing command name/);
  assert.match(answers[3].e, /missing required key path/);
  assert.deepEqual(fs.readdirSync(home.files), []);
  assert.deepEqual(await s.invoke('path_exists', { path: home.files }), { ok: true, value: true });
});

// A message 5,000 levels deep once crashed the reader; one with 100,000 keys held its main thread
// for minutes. Both are answered with an error while other calls go on being answered.
test('a deep and a wide message are refused while the shell keeps answering', async (t) => {
  const s = await launch();
  t.after(() => s.close());
  const deep = `{"cmd":"read_file","args":${'['.repeat(5000)}${']'.repeat(5000)}}`;
  const wide = { cmd: 'read_file', args: {} };
  for (let i = 0; i < 100000; i++) wide.args[`k${i}`] = i;
  const version = JSON.stringify({ cmd: 'app|version', args: {} });
  const [deepAnswer, wideAnswer, versionAnswer] = await s.postRaw([deep, JSON.stringify(wide), version]);
  const [after] = await s.postRaw([version]);
  const answers = { deepAnswer, wideAnswer, versionAnswer, after };
  assert.deepEqual(answers.deepAnswer, { ok: false, e: 'invalid IPC message: nesting deeper than 64 levels' });
  assert.deepEqual(answers.wideAnswer, {
    ok: false,
    e: 'invalid args `path` for command `read_file`: command read_file missing required key path',
  });
  assert.equal(answers.versionAnswer.ok, true, JSON.stringify(answers.versionAnswer));
  assert.equal(answers.after.ok, true, JSON.stringify(answers.after));
});

// read_file has no size limit, so what it delivers must be able to go back through a save.
test('a document over 32 MiB is written and read back whole', async (t) => {
  const home = makeHome();
  const s = await launch({ home });
  t.after(() => s.close());
  const file = path.join(home.files, 'large.md');
  const written = await s.run(
    (file) =>
      window.webkit.messageHandlers.nerith
        .postMessage(JSON.stringify({ cmd: 'write_file', args: { path: file, content: '#'.repeat(33 * 1024 * 1024) } }))
        .then(() => 'ok', (e) => (e instanceof Error ? e.message : String(e))),
    file,
  );
  assert.equal(written, 'ok');
  assert.equal(fs.statSync(file).size, 33 * 1024 * 1024);
  const length = await s.run(
    (file) =>
      window.webkit.messageHandlers.nerith
        .postMessage(JSON.stringify({ cmd: 'read_file', args: { path: file } }))
        .then((text) => text.length, (e) => (e instanceof Error ? e.message : String(e))),
    file,
  );
  assert.equal(length, 33 * 1024 * 1024);
});

test('the launch file is handed to the page once', async (t) => {
  const home = makeHome();
  const file = path.join(home.files, 'Guide.MD');
  const s = await launch({ home, args: [file] });
  t.after(() => s.close());
  assert.deepEqual(await s.invoke('get_initial_file'), { ok: true, value: file });
  assert.deepEqual(await s.invoke('get_initial_file'), { ok: true, value: null });
});

test('a later launch hands its Markdown file to the running window and exits 0', async (t) => {
  const home = makeHome();
  const s = await launch({ home });
  t.after(() => s.close());
  await s.run(() => {
    window.__received = [];
    window.__nerithEvents.add(-1, 'file-association-open', (e) => window.__received.push(e.payload));
  });
  const later = await runDirect(['--flag', 'later.md'], { home, cwd: home.files });
  assert.equal(later.code, 0, later.out);
  const received = await waitFor(async () => {
    const r = await s.run(() => window.__received);
    return r.length > 0 && r;
  }, { what: 'file-association-open' });
  // Resolved against the folder the later launch was made from.
  const file = path.join(home.files, 'later.md');
  assert.deepEqual(received, [file]);
  assert.deepEqual(await s.invoke('get_initial_file'), { ok: true, value: file });
});

test('with SNAP set, a later launch opens a window of its own', async (t) => {
  const home = makeHome();
  const s = await launch({ home, env: { SNAP: '' } });
  t.after(() => s.close());
  const other = await launch({ home, env: { SNAP: '' } });
  t.after(() => other.close());
  assert.equal(await other.title(), 'Nerith');
});
