// The running reader as one instance among launches: it ends when its window closes even with a
// dialog open, starts when the single-instance guard cannot be set up, takes every file a storm
// of later launches hands over while it starts, and comes forward with a later launch's token.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { baseEnv, exe, launch, privateDisplay, runDirect, waitFor, teardown } from './lib/harness.mjs';
import { readerHome, writeDocument } from './lib/view.mjs';

const IDENTIFIER = 'io.tarnhold.nerith';

const children = (pid) => {
  try {
    return execFileSync('pgrep', ['-P', String(pid)]).toString().trim().split('\n').map(Number);
  } catch {
    return [];
  }
};

function windowsOf(pid) {
  try {
    return execFileSync('xdotool', ['search', '--onlyvisible', '--pid', String(pid), '--name', '.'])
      .toString().trim().split('\n');
  } catch {
    return [];
  }
}

const windowName = (id) => execFileSync('xdotool', ['getwindowname', id]).toString().trim();
const shownHeading = (s) => s.run(() => shownDocument().querySelector('.markdown-body h1')?.textContent ?? null);
const tabTitles = (s) =>
  s.run(() => [...document.querySelectorAll('.tab-scroll-hide [title]')].map((e) => e.getAttribute('title')));

// A stand-in for the executable that runs the reader and writes its exit status beside itself.
function recordingWrapper(home) {
  const wrapper = path.join(home.dir, 'nerith-recorded');
  fs.writeFileSync(wrapper, `#!/bin/sh\n"${exe}" "$@"\necho $? > "${wrapper}.exit"\n`, { mode: 0o755 });
  return { wrapper, exitStatus: () => fs.readFileSync(`${wrapper}.exit`, 'utf8').trim() };
}

test('closing the window while a file dialog is open ends the reader; the next launch opens its file', async (t) => {
  const home = readerHome();
  const atEnd = teardown(t);
  atEnd(() => home.remove());
  const { wrapper, exitStatus } = recordingWrapper(home);
  const s = await launch({ home, binary: wrapper });
  atEnd(() => s.close());
  const shell = children(s.driver.pid)[0];
  const reader = await waitFor(() => children(shell)[0], { what: 'the reader under its wrapper' });

  await s.run(() => {
    window.webkit.messageHandlers.nerith.postMessage(JSON.stringify({ cmd: 'open_file_dialog', args: {} }));
    return null;
  });
  await waitFor(() => windowsOf(reader).find((id) => windowName(id) !== 'Nerith'), { what: 'the open dialog' });
  // The driver may answer only once the window is gone, or not at all once the reader is.
  await fetch(`${s.base}/session/${s.id}/window`, { method: 'DELETE', signal: AbortSignal.timeout(10000) }).catch(
    () => undefined,
  );
  await waitFor(() => fs.existsSync(`${wrapper}.exit`), { what: 'the reader to end', timeout: 10000 });
  assert.equal(exitStatus(), '0');
  await s.close();

  const file = writeDocument(home, 'after.md', '# After the dialog\n');
  const next = await launch({ home, args: [file] });
  atEnd(() => next.close());
  await waitFor(async () => (await shownHeading(next)) === 'After the dialog', { what: 'the launch file' });
});

test('with the guard impossible (runtime folder path too long) the reader starts and says why', async (t) => {
  // A display of its own: the only window there can be this reader's.
  const display = await privateDisplay(t);
  const home = readerHome();
  const runtime = path.join(home.dir, 'r'.repeat(120));
  fs.mkdirSync(runtime, { mode: 0o700 });
  const reader = spawn(exe, [], {
    env: baseEnv({ ...home.env, ...display.env, XDG_RUNTIME_DIR: runtime }),
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  let said = '';
  reader.stderr.on('data', (d) => (said += d));
  // The reader ends before its home goes: it writes there until it exits.
  const exited = new Promise((resolve) => reader.once('exit', resolve));
  t.after(async () => {
    if (reader.exitCode === null && reader.signalCode === null) {
      reader.kill('SIGTERM');
      await Promise.race([exited, new Promise((resolve) => setTimeout(resolve, 10000))]);
    }
    home.remove();
  });
  const fail = (e) => assert.fail(`${e.message}; exit code ${reader.exitCode}; said: ${said}`);
  await waitFor(() => /running without it/.test(said), { what: 'the reason on stderr' }).catch(fail);
  assert.match(said, /single-instance guard: socket path too long: .*; running without it/);
  const shown = () => {
    try {
      return display.x('xdotool', 'search', '--onlyvisible', '--name', '^Nerith$').trim() !== '';
    } catch {
      return false;
    }
  };
  await waitFor(shown, { what: 'the window' }).catch(fail);
  assert.equal(reader.exitCode, null);
});

test('a later launch passes its activation token to the window it raises', async (t) => {
  // A display of its own: the only "Nerith" window there is this reader's.
  const display = await privateDisplay(t);
  const home = readerHome();
  const atEnd = teardown(t);
  atEnd(() => home.remove());
  const s = await launch({ home, env: display.env });
  atEnd(() => s.close());
  const window = await waitFor(
    () => {
      try {
        return display.x('xdotool', 'search', '--onlyvisible', '--name', '^Nerith$').trim().split('\n')[0];
      } catch {
        return null;
      }
    },
    { what: 'the window' },
  );
  const file = writeDocument(home, 'raised.md', '# Raised\n');
  const later = await runDirect([file], { home, env: { ...display.env, DESKTOP_STARTUP_ID: 'e2e-launcher-7' } });
  assert.equal(later.code, 0, later.out);
  await waitFor(async () => (await shownHeading(s)) === 'Raised', { what: 'the handed-over file' });
  assert.match(display.x('xprop', '-id', window, '_NET_STARTUP_ID'), /"e2e-launcher-7"/);
});

test('a storm of later launches while the reader starts ends with one tab per file, the launch file first', async (t) => {
  const home = readerHome();
  const atEnd = teardown(t);
  atEnd(() => home.remove());
  const first = writeDocument(home, 'first.md', '# First\n');
  const later = Array.from({ length: 30 }, (_, i) =>
    writeDocument(home, `later-${String(i).padStart(2, '0')}.md`, `# Later ${i}\n`),
  );
  const starting = launch({ home, args: [first] });
  const socket = path.join(home.env.XDG_RUNTIME_DIR, IDENTIFIER, 'instance.sock');
  await waitFor(() => fs.existsSync(socket), { what: 'the instance socket', interval: 5 });
  const launches = await Promise.all(later.map((file) => runDirect([file], { home, timeout: 60000 })));
  const s = await starting;
  atEnd(() => s.close());
  for (const l of launches) assert.equal(l.code, 0, l.out);
  const titles = await waitFor(
    async () => {
      const shown = await tabTitles(s);
      return shown.length >= 1 + later.length && shown;
    },
    { what: 'a tab for every file', timeout: 30000 },
  );
  assert.equal(titles[0], first);
  assert.deepEqual([...titles].sort(), [first, ...later].sort());
});
