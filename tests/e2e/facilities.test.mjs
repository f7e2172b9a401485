// The shell's facilities as the page reaches them in the real window: the capability check, the
// store on disk, events, the URL opener and shell open (recorded instead of launched), paths,
// local-file URLs, and the alert and confirm replacements.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { launch, makeHome, waitFor } from './lib/harness.mjs';

const PNG_1X1 =
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==';

// A launch whose URL launches are written to a file instead of starting programs.
async function launchRecording(t) {
  const home = makeHome();
  const openLog = path.join(home.dir, 'opened.txt');
  const s = await launch({ home, env: { NERITH_E2E_OPEN_LOG: openLog } });
  t.after(() => s.close());
  const opened = () => (fs.existsSync(openLog) ? fs.readFileSync(openLog, 'utf8').split('\n').filter(Boolean) : []);
  return { s, home, opened };
}

test('the page calls of the granted table pass from the main window', async (t) => {
  const { s, home, opened } = await launchRecording(t);
  // A file of its own: the page itself keeps its settings in store.json.
  const rid = await s.invoke('store|load', { path: 'e2e.json', options: { autoSave: false, defaults: {} } });
  assert.equal(rid.ok, true, rid.error);
  assert.deepEqual(await s.invoke('store|get', { rid: rid.value, key: 'theme' }), { ok: true, value: [null, false] });
  assert.deepEqual(await s.invoke('store|set', { rid: rid.value, key: 'theme', value: { value: 'light' } }), {
    ok: true,
    value: null,
  });
  assert.deepEqual(await s.invoke('store|save', { rid: rid.value }), { ok: true, value: null });
  const file = path.join(home.env.XDG_DATA_HOME, 'io.tarnhold.nerith', 'e2e.json');
  assert.deepEqual(JSON.parse(fs.readFileSync(file, 'utf8')), { theme: { value: 'light' } });
  // The page's own settings reach their file through the same facility.
  const settings = path.join(path.dirname(file), 'store.json');
  const saved = await waitFor(() => fs.existsSync(settings) && JSON.parse(fs.readFileSync(settings, 'utf8')), {
    what: 'the page to save its settings',
  });
  assert.deepEqual(Object.keys(saved).sort(), ['fontSize', 'theme']);

  const listened = await s.invoke('event|listen', { event: 'file-changed', target: { kind: 'Any' } });
  assert.equal(listened.ok, true, listened.error);
  assert.deepEqual(await s.invoke('event|unlisten', { event: 'file-changed', eventId: listened.value }), {
    ok: true,
    value: null,
  });
  assert.deepEqual(await s.invoke('app|version'), { ok: true, value: '0.5.9' });
  assert.deepEqual(await s.invoke('path|resolve', { paths: ['/docs/notes', '../img/a.png'] }), {
    ok: true,
    value: '/docs/img/a.png',
  });
  assert.deepEqual(await s.invoke('path|dirname', { path: '/docs/a.md' }), { ok: true, value: '/docs' });
  assert.deepEqual(await s.invoke('opener|open_url', { url: 'https://example.org/x' }), { ok: true, value: null });
  assert.deepEqual(opened(), ['https://example.org/x']);
});

test('calls outside the grant are refused with the ACL text', async (t) => {
  const { s, opened } = await launchRecording(t);
  assert.deepEqual(await s.invoke('window|close'), { ok: false, error: 'Command window|close not allowed by ACL' });
  assert.deepEqual(await s.invoke('dialog|confirm', { message: 'Sure?' }), {
    ok: false,
    error: 'Command dialog|confirm not allowed by ACL',
  });
  assert.deepEqual(await s.invoke('opener|open_url', { url: 'ftp://example.org/f' }), {
    ok: false,
    error: 'Not allowed to open url ftp://example.org/f',
  });
  assert.deepEqual(await s.invoke('app|shell_version'), { ok: false, error: 'Command shell_version not found' });
  assert.equal(await s.title(), 'Nerith', 'the window is still there');
  assert.deepEqual(opened(), []);
});

test('events emitted by the page reach its listeners through the registry', async (t) => {
  const { s } = await launchRecording(t);
  const seen = await s.run(async () => {
    const seen = [];
    window.__nerithEvents.add('ping', (e) => seen.push(e.payload));
    const post = (cmd, args) => window.webkit.messageHandlers.nerith.postMessage(JSON.stringify({ cmd, args }));
    await post('event|emit', { event: 'ping', payload: { n: 1 } });
    await post('event|emit_to', { target: { kind: 'Window', label: 'main' }, event: 'ping', payload: 2 });
    const deadline = Date.now() + 5000;
    while (seen.length < 2 && Date.now() < deadline) await new Promise((r) => setTimeout(r, 20));
    return seen;
  });
  assert.deepEqual(seen, [{ n: 1 }, 2]);
});

test('an image beside a document loads through its local-file URL; a text file does not', async (t) => {
  const { s, home } = await launchRecording(t);
  const image = path.join(home.files, 'my pictures', 'cat #1.png');
  fs.mkdirSync(path.dirname(image));
  fs.writeFileSync(image, Buffer.from(PNG_1X1, 'base64'));
  const text = path.join(home.files, 'notes.txt');
  fs.writeFileSync(text, 'not a picture');
  const load = (p) =>
    s.run(
      (p) =>
        new Promise((resolve) => {
          const img = document.createElement('img');
          img.onload = () => resolve(`loaded ${img.naturalWidth}x${img.naturalHeight}`);
          img.onerror = () => resolve('failed');
          img.src = 'asset://localhost/' + encodeURIComponent(p);
          document.body.appendChild(img);
        }),
      p,
    );
  assert.equal(await load(image), 'loaded 1x1');
  assert.equal(await load(text), 'failed');
  assert.equal(await load(home.files), 'failed');
  assert.equal(await load(`${home.files}/my pictures/../my pictures/cat #1.png`), 'failed');
});

test('a _blank https link goes to the shell facility; Ctrl-click on a plain link to the opener', async (t) => {
  const { s, opened } = await launchRecording(t);
  await s.run(() => {
    for (const [id, href, target] of [
      ['blank', 'https://example.org/blank', '_blank'],
      ['plain', 'https://example.org/plain', ''],
      ['ftp', 'ftp://example.org/f', '_blank'],
    ]) {
      const a = document.createElement('a');
      a.id = id;
      a.href = href;
      if (target) a.target = target;
      a.textContent = id;
      document.body.appendChild(a);
    }
    document.getElementById('blank').click();
    document.getElementById('plain').dispatchEvent(
      new MouseEvent('click', { bubbles: true, cancelable: true, ctrlKey: true }),
    );
    document.getElementById('ftp').dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: false }));
  });
  const got = await waitFor(() => opened().length >= 2 && opened(), { what: 'the two launches' });
  assert.deepEqual(got.sort(), ['https://example.org/blank', 'https://example.org/plain']);
});

test('alert returns at once and shows a message box; confirm is refused', async (t) => {
  const { s } = await launchRecording(t);
  const answers = await s.run(async () => {
    const returned = window.alert('Hello from the page');
    let confirmed;
    try {
      confirmed = `resolved ${await window.confirm('Sure?')}`;
    } catch (e) {
      confirmed = `rejected ${e instanceof Error ? e.message : e}`;
    }
    return { returned: returned === undefined ? 'undefined' : String(returned), confirmed };
  });
  assert.deepEqual(answers, {
    returned: 'undefined',
    confirmed: 'rejected Command dialog|confirm not allowed by ACL',
  });
  const box = await waitFor(
    () => execFileSync('xdotool', ['search', '--onlyvisible', '--name', '^Nerith Lite$']).toString().trim(),
    { what: 'the message box' },
  );
  assert.ok(box.length > 0);
});
