// Settings live in the real store.json: what the reader shows at the end of one run it shows again
// at the start of the next, because the start-up load reads every setting before anything is written.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { baseEnv, exe, launch, makeHome, waitFor, teardown } from './lib/harness.mjs';
import { alive, childrenOf } from './lib/processes.mjs';

function findStoreFile(dir) {
  for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
    const p = path.join(dir, entry.name);
    if (entry.isDirectory()) {
      const found = findStoreFile(p);
      if (found) return found;
    } else if (entry.name === 'store.json') {
      return p;
    }
  }
  return null;
}

function storedSettings(home) {
  const file = findStoreFile(home.dir);
  if (!file) return null;
  try {
    const json = JSON.parse(fs.readFileSync(file, 'utf8'));
    return { theme: json.theme?.value, fontSize: json.fontSize?.value };
  } catch {
    return null;
  }
}

const shown = (s) =>
  s.run(() => ({
    theme: document.documentElement.getAttribute('data-theme'),
    fontSize: document.documentElement.style.getPropertyValue('--base-font-size'),
  }));

const press = (s, key, shiftKey = false) =>
  s.run(
    (key, shiftKey) => window.dispatchEvent(new KeyboardEvent('keydown', { key, shiftKey, ctrlKey: true, bubbles: true, cancelable: true })),
    key,
    shiftKey,
  );

test('theme light and font size 18 survive a restart through store.json', async (t) => {
  const home = makeHome();
  const atEnd = teardown(t);
  atEnd(() => home.remove());

  const first = await launch({ home });
  try {
    await waitFor(async () => (await shown(first)).theme === 'dark', { what: 'the default theme applied' });
    await waitFor(() => storedSettings(home)?.fontSize === 16, { what: 'the defaults written after the load' });

    await press(first, 'T', true);
    for (let i = 0; i < 4 && (await shown(first)).fontSize !== '18px'; i += 1) await press(first, '=');
    assert.deepEqual(await shown(first), { theme: 'light', fontSize: '18px' });
    await waitFor(() => {
      const stored = storedSettings(home);
      return stored?.theme === 'light' && stored.fontSize === 18;
    }, { what: 'light and 18 in store.json' });
  } finally {
    await first.close();
  }

  const second = await launch({ home });
  atEnd(() => second.close());
  await waitFor(async () => {
    const now = await shown(second);
    return now.theme === 'light' && now.fontSize === '18px';
  }, { what: 'light and 18 restored' });
  assert.deepEqual(storedSettings(home), { theme: 'light', fontSize: 18 });
});

const settingsFolder = (home) => path.join(home.env.XDG_DATA_HOME, 'io.tarnhold.nerith');
const setAside = (dir) => fs.readdirSync(dir).filter((name) => name.startsWith('store.json.damaged-'));

test('a damaged store.json is moved aside with its bytes, said on stderr, and the defaults start', async (t) => {
  const home = makeHome();
  const atEnd = teardown(t);
  atEnd(() => home.remove());
  const dir = settingsFolder(home);
  fs.mkdirSync(dir, { recursive: true });
  const damaged = '{"theme": {"value": "light"}, "recentFiles": {"value": ["/d/a.md"';
  fs.writeFileSync(path.join(dir, 'store.json'), damaged);

  const reader = startReader(home);
  atEnd(() => killReader(reader.pid));
  await waitFor(() => {
    const stored = storedSettings(home);
    return stored?.theme === 'dark' && stored.fontSize === 16;
  }, { what: 'a new store.json with the defaults', report: reader.stderr });
  const aside = setAside(dir);
  assert.equal(aside.length, 1);
  assert.equal(fs.readFileSync(path.join(dir, aside[0]), 'utf8'), damaged);
  assert.match(
    reader.stderr(),
    new RegExp(`settings file ${path.join(dir, 'store.json')} is not valid JSON; moved aside to ${path.join(dir, aside[0])}`),
  );
});

test('a store.json that is a FIFO is moved aside and the launch file still opens', async (t) => {
  const home = makeHome();
  const atEnd = teardown(t);
  atEnd(() => home.remove());
  const dir = settingsFolder(home);
  fs.mkdirSync(dir, { recursive: true });
  execFileSync('mkfifo', [path.join(dir, 'store.json')]);
  const file = path.join(home.files, 'opened.md');
  fs.writeFileSync(file, '# Opened\n');

  const s = await launch({ home, args: [file] });
  atEnd(() => s.close());
  await waitFor(
    () => s.run(() => shownDocument().querySelector('.markdown-body h1')?.textContent === 'Opened'),
    { what: 'the launch file' },
  );
  const aside = setAside(dir);
  assert.equal(aside.length, 1);
  assert.ok(fs.lstatSync(path.join(dir, aside[0])).isFIFO());
  await waitFor(() => storedSettings(home)?.fontSize === 16, { what: 'a new store.json beside it' });
});

// A reader started directly, with its standard error stream kept, that the test kills.
function startReader(home) {
  const child = spawn(exe, [], {
    env: baseEnv({ ...home.env, NERITH_TRACE_STARTUP: '1' }),
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  let stderr = '';
  child.stderr.on('data', (d) => (stderr += d));
  const exited = new Promise((r) => child.once('exit', r));
  return { pid: child.pid, stderr: () => stderr, exited };
}



// SIGKILL to the reader alone, as a crash would end it; its web processes follow on their own.
async function killReader(pid) {
  const helpers = childrenOf(pid);
  try {
    process.kill(pid, 'SIGKILL');
  } catch (error) {
    // Gone already, which is all the kill was for: what it left on disk is checked next.
    if (error.code !== 'ESRCH') throw error;
  }
  await waitFor(() => ![pid, ...helpers].some(alive), { what: 'the killed reader and its helpers gone' });
}

const windowShown = (pid) => {
  try {
    return execFileSync('xdotool', ['search', '--onlyvisible', '--pid', String(pid), '--name', '^Nerith$']).toString().trim() !== '';
  } catch {
    return false;
  }
};

test('a reader killed at any moment of its start leaves the stored settings as they were', async (t) => {
  const home = makeHome();
  const dir = path.join(home.env.XDG_DATA_HOME, 'io.tarnhold.nerith');
  fs.mkdirSync(dir, { recursive: true });
  const recent = path.join(home.files, 'recent.md');
  const other = path.join(home.files, 'other.md');
  fs.writeFileSync(recent, '# Recent\n');
  fs.writeFileSync(other, '# Other\n');
  const settings = { theme: 'light', fontSize: 18, recentFiles: [recent], hasPromptedDefault: true };
  fs.writeFileSync(path.join(dir, 'store.json'), JSON.stringify(Object.fromEntries(Object.entries(settings).map(([k, value]) => [k, { value }]))));
  const stored = () => {
    const json = JSON.parse(fs.readFileSync(path.join(dir, 'store.json'), 'utf8'));
    return Object.fromEntries(Object.keys(settings).map((k) => [k, json[k]?.value]));
  };

  const moments = [
    ['right after the process started', async () => true],
    ['once its window is shown', async (reader) => windowShown(reader.pid)],
    ['once the page has loaded', async (reader) => reader.stderr().includes('nerith-trace page-loaded')],
  ];
  for (const [moment, reached] of moments) {
    const reader = startReader(home);
    await waitFor(() => reached(reader), { what: moment, timeout: 30000 });
    await killReader(reader.pid);
    assert.deepEqual(stored(), settings, `killed ${moment}`);
  }

  // Under the driver: killed the moment the stored theme is shown, that is within the load.
  const s = await launch({ home });
  try {
    await waitFor(async () => (await shown(s)).theme === 'light', { what: 'the stored theme shown' });
    await killReader(childrenOf(s.driver.pid)[0]);
  } finally {
    await s.close();
  }
  assert.deepEqual(stored(), settings, 'killed once the stored theme was shown');

  // A whole start that opens a document saves the settings file once, for the recent files: a
  // start that only shows the stored settings writes nothing that a crash could cut short.
  const saves = [];
  const watcher = fs.watch(dir, (_, name) => name === 'store.json' && saves.push(name));
  const last = await launch({ home, args: [other] });
  try {
    await waitFor(() => stored().recentFiles[0] === other, {
      what: 'the opened document first in the recent files',
      timeout: 30000,
    }).catch((e) => {
      throw new Error(`${e.message}; store.json: ${JSON.stringify(stored())}`);
    });
    assert.deepEqual(await shown(last), { theme: 'light', fontSize: '18px' });
    assert.deepEqual(stored(), { ...settings, recentFiles: [other, recent] });
  } finally {
    await last.close();
    watcher.close();
    home.remove();
  }
  assert.equal(saves.length, 1, 'saves of store.json during the start');
});
