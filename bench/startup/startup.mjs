// Start-up to the page's load event, and the process tree's PSS after settling, for the reader
// (no file) beside a bare WebKitGTK window. Usage: node bench/startup/startup.mjs [runs]
// Needs DISPLAY (bench/run.sh starts Xvfb) and build/release/nerith.
import { spawn, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const runs = Number(process.argv[2] ?? 5);
const bare = path.join(os.tmpdir(), 'nerith-bare-webview');
execFileSync('sh', ['-c', `cc -O2 -o ${bare} ${root}/bench/startup/bare_webview.c $(pkg-config --cflags --libs webkit2gtk-4.1 gtk+-3.0)`]);

function tree(pid) {
  const all = [pid];
  for (let i = 0; i < all.length; i++) {
    try {
      const kids = execFileSync('pgrep', ['-P', String(all[i])]).toString().trim().split('\n').filter(Boolean);
      all.push(...kids.map(Number));
    } catch {}
  }
  return all;
}

function pssKiB(pid) {
  try {
    const m = fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8').match(/^Pss:\s+(\d+) kB/m);
    return m ? Number(m[1]) : 0;
  } catch {
    return 0;
  }
}

async function once(exe, args, home) {
  const env = { ...process.env, HOME: home, XDG_DATA_HOME: `${home}/data`, XDG_RUNTIME_DIR: `${home}/run`,
    XDG_CONFIG_HOME: `${home}/config`, XDG_CACHE_HOME: `${home}/cache`, NERITH_TRACE_STARTUP: '1',
    WEBKIT_DISABLE_DMABUF_RENDERER: '1', NO_AT_BRIDGE: '1', DBUS_SESSION_BUS_ADDRESS: 'disabled:' };
  for (const d of ['data', 'run', 'config', 'cache']) fs.mkdirSync(`${home}/${d}`, { recursive: true, mode: 0o700 });
  const started = Date.now();
  const child = spawn(exe, args, { env, stdio: ['ignore', 'ignore', 'pipe'] });
  const loadedAt = await new Promise((resolve, reject) => {
    let buf = '';
    const timer = setTimeout(() => reject(new Error('no load within 30 s')), 30000);
    child.stderr.on('data', (d) => {
      buf += d;
      const m = buf.match(/nerith-trace page-loaded (\d+)/);
      if (m) {
        clearTimeout(timer);
        resolve(Number(m[1]));
      }
    });
  });
  await new Promise((r) => setTimeout(r, 3000)); // settle
  // WebKit's web and network processes are children of the UI process.
  const pids = tree(child.pid);
  const pss = pids.reduce((sum, p) => sum + pssKiB(p), 0);
  child.kill('SIGTERM');
  await new Promise((r) => child.once('exit', r));
  return { ms: loadedAt - started, pssMiB: pss / 1024 };
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
async function measure(name, exe, args) {
  const results = [];
  for (let i = 0; i < runs; i++) {
    const home = fs.mkdtempSync(path.join(os.tmpdir(), 'nerith-bench-'));
    results.push(await once(exe, args, home));
    fs.rmSync(home, { recursive: true, force: true });
  }
  const ms = median(results.map((r) => r.ms));
  const pss = median(results.map((r) => r.pssMiB));
  console.log(`${name.padEnd(24)} load ${String(ms).padStart(5)} ms   PSS ${pss.toFixed(0).padStart(4)} MiB   (median of ${runs})`);
  return { ms, pss };
}

const floor = await measure('bare WebKitGTK window', bare, []);
const reader = await measure('nerith (no file)', path.join(root, 'build/release/nerith'), []);
console.log(`ratio: time ${(reader.ms / floor.ms).toFixed(2)}x, memory ${(reader.pss / floor.pss).toFixed(2)}x`);
