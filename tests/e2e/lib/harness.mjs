// Drives the real reader under Xvfb through WebKitWebDriver. Each launch gets a private HOME and
// XDG folders, a free driver port and its own session; close() ends everything it started.
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';

export const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../../..');
export const exe = process.env.NERITH_EXE ?? path.join(root, 'build/dev/nerith');
export const artifacts = path.join(root, 'tests/e2e/artifacts');

// `report` tells what was last seen when the plain result of the check says too little.
export async function waitFor(check, { timeout = 15000, interval = 50, what = 'condition', report } = {}) {
  const deadline = Date.now() + timeout;
  let last;
  for (;;) {
    try {
      last = await check();
      if (last) return last;
    } catch (e) {
      last = e;
    }
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}; last: ${report ? report() : String(last)}`);
    await new Promise((r) => setTimeout(r, interval));
  }
}

/**
 * Steps to run after the test, in the reverse order of their adding: what was started last ends
 * first, so a reader is closed before its home is removed (a test's own `after` hooks run in the
 * order they were added).
 */
export function teardown(t) {
  const steps = [];
  t.after(async () => {
    let failure = null;
    for (const step of steps.reverse()) {
      try {
        await step();
      } catch (error) {
        failure ??= error;
      }
    }
    if (failure) throw failure;
  });
  return (step) => steps.push(step);
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
    server.on('error', reject);
  });
}

// A private home: HOME, XDG data/config/cache/runtime folders, and a scratch folder for files.
export function makeHome(prefix = 'nerith-e2e-') {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
  const env = {
    HOME: path.join(dir, 'home'),
    XDG_DATA_HOME: path.join(dir, 'home/.local/share'),
    XDG_CONFIG_HOME: path.join(dir, 'home/.config'),
    XDG_CACHE_HOME: path.join(dir, 'home/.cache'),
    XDG_RUNTIME_DIR: path.join(dir, 'runtime'),
  };
  for (const d of Object.values(env)) fs.mkdirSync(d, { recursive: true, mode: 0o700 });
  const files = path.join(dir, 'files');
  fs.mkdirSync(files);
  return { dir, env, files, remove: () => fs.rmSync(dir, { recursive: true, force: true, maxRetries: 5 }) };
}

export function baseEnv(extra = {}) {
  const env = { ...process.env };
  delete env.SNAP;
  Object.assign(env, extra);
  env.WEBKIT_DISABLE_DMABUF_RENDERER = '1';
  env.NO_AT_BRIDGE = '1';
  env.DBUS_SESSION_BUS_ADDRESS = 'disabled:';
  env.ASAN_OPTIONS = env.ASAN_OPTIONS ?? 'detect_leaks=0';
  return env;
}

// Every request to the driver has a deadline: a page call that never answers fails its test
// instead of holding the run.
const REQUEST_DEADLINE_MS = 90000;

/**
 * Each document stands in a tree of its own (a shadow root), which the page's selectors do not
 * reach: shownDocument() is the shown document's tree, or an empty fragment while none is shown.
 */
export const SHOWN_DOCUMENT = `const shownDocument = () =>
  document.querySelector('.document-holder:not(.kept-document)')?.shadowRoot ?? document.createDocumentFragment();`;

class Session {
  constructor(base, id, driver, home) {
    this.base = base;
    this.id = id;
    this.driver = driver;
    this.home = home;
  }

  async request(method, suffix, body, { timeout = REQUEST_DEADLINE_MS } = {}) {
    const res = await fetch(`${this.base}/session/${this.id}${suffix}`, {
      method,
      headers: { 'content-type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
      signal: AbortSignal.timeout(timeout),
    }).catch((e) => {
      throw new Error(`${method} ${suffix}: no answer from the driver within ${timeout} ms (${e.message})`);
    });
    const json = await res.json();
    if (!res.ok) throw new Error(`${method} ${suffix}: ${json.value?.error}: ${json.value?.message}`);
    return json.value;
  }

  // Runs fn(...args) in the page; fn may be async (its promise is awaited in the page). fn can
  // call shownDocument(): the shown document's own tree (see SHOWN_DOCUMENT).
  async run(fn, ...args) {
    const script = `${SHOWN_DOCUMENT}
      const done = arguments[arguments.length - 1];
      Promise.resolve().then(() => (${fn.toString()})(...Array.from(arguments).slice(0, -1)))
        .then((value) => done({ ok: true, value }), (error) => done({ ok: false, error: String(error instanceof Error ? error.message : error) }));`;
    const out = await this.request('POST', '/execute/async', { script, args });
    if (!out.ok) throw new Error(out.error);
    return out.value;
  }

  // Calls a command through the page's bridge; resolves {ok, value} or {ok: false, error}.
  invoke(cmd, args = {}) {
    return this.run(
      (cmd, args) =>
        window.webkit.messageHandlers.nerith
          .postMessage(JSON.stringify({ cmd, args }))
          .then((value) => ({ ok: true, value }), (e) => ({ ok: false, error: e instanceof Error ? e.message : String(e) })),
      cmd,
      args,
    );
  }

  // Posts page messages exactly as given (not JSON-encoded here), all at once; each answer is
  // {ok: true, v} or {ok: false, e}, and one that takes longer than `deadlineMs` counts as a failure.
  postRaw(messages, { deadlineMs = 20000 } = {}) {
    return this.run(
      (messages, deadlineMs) => {
        const late = new Promise((r) => setTimeout(() => r({ ok: false, e: `no answer within ${deadlineMs} ms` }), deadlineMs));
        const post = (m) =>
          window.webkit.messageHandlers.nerith.postMessage(m).then(
            (v) => ({ ok: true, v }),
            (e) => ({ ok: false, e: e instanceof Error ? e.message : String(e) }),
          );
        return Promise.all(messages.map((m) => Promise.race([post(m), late])));
      },
      messages,
      deadlineMs,
    );
  }

  title() {
    return this.request('GET', '/title');
  }

  url() {
    return this.request('GET', '/url');
  }

  async screenshot(name) {
    fs.mkdirSync(artifacts, { recursive: true });
    const data = await this.request('GET', '/screenshot');
    const file = path.join(artifacts, name.endsWith('.png') ? name : `${name}.png`);
    fs.writeFileSync(file, Buffer.from(data, 'base64'));
    return file;
  }

  async close() {
    // The reader outlives its driver for a moment; its home is only free once it has ended.
    const readers = childrenOf(this.driver.pid);
    try {
      // A reader that does not end must not hold the test: the driver is stopped below anyway.
      await fetch(`${this.base}/session/${this.id}`, { method: 'DELETE', signal: AbortSignal.timeout(10000) });
    } catch {
      // the driver may already be gone
    }
    await stopProcess(this.driver);
    await waitForExit(readers);
  }
}

function childrenOf(pid) {
  try {
    return execFileSync('pgrep', ['-P', String(pid)]).toString().trim().split('\n').map(Number);
  } catch {
    return []; // none
  }
}

// Waits until every process of `pids` is gone, or `timeout` has passed. Nothing is killed here: after
// its driver has gone, a pid could already name some other process.
async function waitForExit(pids, timeout = 10000) {
  // An ended process no one has reaped yet counts as gone.
  const alive = (pid) => {
    try {
      return fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1]?.[0] !== 'Z';
    } catch {
      return false;
    }
  };
  const deadline = Date.now() + timeout;
  while (pids.some(alive)) {
    if (Date.now() > deadline) return;
    await new Promise((r) => setTimeout(r, 25));
  }
}

// Ends a driver together with the browser it started (its process group).
async function stopProcessGroup(child) {
  if (child.exitCode === null && child.signalCode === null) {
    try {
      process.kill(-child.pid, 'SIGKILL');
    } catch {
      // already gone
    }
  }
  await stopProcess(child);
}

async function stopProcess(child) {
  if (!child || child.exitCode !== null || child.signalCode !== null) return;
  const exited = new Promise((r) => child.once('exit', r));
  child.kill('SIGTERM');
  const timer = setTimeout(() => child.kill('SIGKILL'), 5000);
  await exited;
  clearTimeout(timer);
}

// Starts the reader (through the driver) with `args`; waits until its page has loaded. `binary`
// replaces the executable the driver starts (a wrapper that records how the reader ended).
export async function launch({ args = [], home = makeHome(), env = {}, binary = exe } = {}) {
  const capabilities = {
    alwaysMatch: { 'webkitgtk:browserOptions': { binary, args: ['--automation', ...args] } },
  };
  let started;
  for (let attempt = 1; ; attempt++) {
    started = await withSessionLock(() => startSession(capabilities, home, env));
    if (started.session || attempt === SESSION_ATTEMPTS) break;
    process.stderr.write(`e2e: ${started.error}; starting the driver again\n`);
  }
  if (!started.session) throw new Error(started.error);
  const session = started.session;
  await waitFor(
    async () => (await session.run(() => document.readyState)) === 'complete',
    { what: 'page load' },
  );
  return session;
}

// The driver chooses the port its browser's automation server listens on by asking the system for
// a free one and releasing it; two drivers creating sessions at the same moment can be handed the
// same port, and then neither session ever answers. Session creation is therefore taken one at a
// time across every test process on this machine, and a session that does not come up within its
// deadline is abandoned (driver and browser) and started again.
const SESSION_DEADLINE_MS = 60000;
const SESSION_ATTEMPTS = 2;
const SESSION_LOCK = path.join(os.tmpdir(), 'nerith-e2e-session.lock');

async function startSession(capabilities, home, env) {
  const port = await freePort();
  const driver = spawn('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'], {
    env: baseEnv({ ...home.env, ...env }),
    stdio: ['ignore', 'ignore', 'pipe'],
    detached: true,
  });
  let stderr = '';
  driver.stderr.on('data', (d) => (stderr += d));
  const base = `http://127.0.0.1:${port}`;
  const fail = async (why) => {
    await stopProcessGroup(driver);
    return { error: `session: ${why} ${stderr}`.trim() };
  };
  try {
    await waitFor(
      async () =>
        (await fetch(`${base}/status`, { signal: AbortSignal.timeout(5000) }).then((r) => r.json())).value?.ready,
      { what: 'WebKitWebDriver', timeout: 10000 },
    );
    const res = await fetch(`${base}/session`, {
      method: 'POST',
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify({ capabilities }),
      signal: AbortSignal.timeout(SESSION_DEADLINE_MS),
    });
    const json = await res.json();
    if (!res.ok) return fail(json.value?.message);
    return { session: new Session(base, json.value.sessionId, driver, home) };
  } catch (e) {
    return fail(`not created within its deadline (${e.message})`);
  }
}

// A lock folder: mkdir is atomic. A holder that died, or held it far longer than any session
// takes to start, no longer counts.
async function withSessionLock(fn) {
  for (;;) {
    try {
      fs.mkdirSync(SESSION_LOCK);
      fs.writeFileSync(path.join(SESSION_LOCK, 'pid'), String(process.pid));
      break;
    } catch (e) {
      if (e.code !== 'EEXIST') throw e;
      if (lockIsStale()) fs.rmSync(SESSION_LOCK, { recursive: true, force: true });
      else await new Promise((r) => setTimeout(r, 25));
    }
  }
  try {
    return await fn();
  } finally {
    fs.rmSync(SESSION_LOCK, { recursive: true, force: true });
  }
}

function lockIsStale() {
  let age;
  try {
    age = Date.now() - fs.statSync(SESSION_LOCK).mtimeMs;
  } catch {
    return false; // released meanwhile: the next attempt takes it
  }
  let holder = 0;
  try {
    holder = Number(fs.readFileSync(path.join(SESSION_LOCK, 'pid'), 'utf8'));
  } catch {
    // taken a moment ago, its holder not yet written
  }
  if (!holder) return age > 5000;
  try {
    process.kill(holder, 0);
  } catch (e) {
    if (e.code === 'ESRCH') return true;
  }
  return age > 2 * SESSION_DEADLINE_MS;
}

// Runs the executable directly (a later launch), resolving with its exit code and output.
// `out` holds both streams as they came; `stdout` and `stderr` each on its own.
export function runDirect(args, { home, env = {}, timeout = 20000, cwd } = {}) {
  return new Promise((resolve, reject) => {
    const child = spawn(exe, args, {
      cwd,
      env: baseEnv({ ...(home?.env ?? {}), ...env }),
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    let out = '';
    let stdout = '';
    let stderr = '';
    child.stdout.on('data', (d) => ((out += d), (stdout += d)));
    child.stderr.on('data', (d) => ((out += d), (stderr += d)));
    const timer = setTimeout(() => {
      child.kill('SIGKILL');
      reject(new Error(`later launch did not exit within ${timeout} ms: ${out}`));
    }, timeout);
    child.on('exit', (code) => {
      clearTimeout(timer);
      resolve({ code, out, stdout, stderr, child });
    });
  });
}

// Starts the executable directly and leaves it running; the caller stops it.
export function startDirect(args, { home, env = {} } = {}) {
  const child = spawn(exe, args, { env: baseEnv({ ...(home?.env ?? {}), ...env }), stdio: 'ignore' });
  return { child, stop: () => stopProcess(child) };
}

// An X display of the caller's own: pointer drags, key presses and window stacking must not meet
// the windows of suites running beside it. `t` is a test or suite context whose end stops it.
export async function privateDisplay(t) {
  const server = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1400x1000x24', '-nolisten', 'tcp'], {
    stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
  });
  const number = await new Promise((resolve, reject) => {
    readline.createInterface({ input: server.stdio[3] }).once('line', resolve);
    server.once('exit', (code) => reject(new Error(`Xvfb exited with ${code}`)));
  });
  const display = `:${number.trim()}`;
  const stop = () => server.kill('SIGTERM');
  t?.after(stop);
  const env = { ...process.env, DISPLAY: display };
  return {
    env: { DISPLAY: display },
    stop,
    x: (tool, ...args) => execFileSync(tool, args.map(String), { env }).toString(),
  };
}

