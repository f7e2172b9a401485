// The reader against the floor, in one run on a private Xvfb:
//   launch: the release reader opening the document, beside a bare GTK + WebKitGTK window showing
//           the same document already converted to HTML; per document the time from process start
//           to its first screen and to the screen's last significant change (document painted,
//           screen settled) and to CPU idle, the CPU time used until then and the process tree's
//           PSS (probe.py), medians, each with its ratio to the floor; `--cpus 0,1` runs both
//           programs on those cores only (taskset);
//   tabs (profile build): the process tree's PSS with one 100 KB document, with ten open, and
//           after closing nine of them;
//   interaction (profile build, same optimisation with automation, driven through WebDriver):
//           how long page calls and the page's own timers wait while the 1 MB document renders
//           (until its content is in place, and on until its diagram is drawn),
//           a tab switch back to the rendered 1 MB tab, a theme change and each search key over it.
// Usage: node bench/launch/launch.mjs [--reps N] [--only launch|tabs|interaction] [--doc NAME-PART]
//        [--cpus LIST] [--docs DIR] [--json FILE] [--base EXE]
// Needs build/release/nerith and build/profile/nerith (bench/run.sh builds both; NERITH_RELEASE_EXE
// and NERITH_PROFILE_EXE name other builds, e.g. copies kept from before a change).
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';
import { loadPageModule } from '../markdown/common.mjs';
import { benchDocuments } from './documents.mjs';
import { settledMemory } from '../lib/processes.mjs';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
// The driven reader is the harness's executable, fixed when the harness loads.
process.env.NERITH_EXE = process.env.NERITH_PROFILE_EXE ?? path.join(root, 'build/profile/nerith');
const { launch, runDirect, waitFor } = await import('../../tests/e2e/lib/harness.mjs');
// Imported after NERITH_EXE is set: it imports the harness too.
const { installShownDocument, settledMarks, startArrivalWatch, stopArrivalWatch, switchTab, switchTheme, typeSearchKey } = await import(
  '../lib/timed.mjs'
);
const { readerHome } = await import('../../tests/e2e/lib/view.mjs');
const option = (name, fallback) => {
  const at = process.argv.indexOf(`--${name}`);
  return at > 0 ? process.argv[at + 1] : fallback;
};
const REPS = Number(option('reps', 5));
const ONLY = option('only', 'all');
// Launch only the documents whose name contains this (e.g. `headings`).
const DOC = option('doc', '');
// Cores both programs of the launch may use (taskset's list), or all of them.
const CPUS = option('cpus', '');
// Documents kept here are read again instead of written afresh: the same text before and after a change.
const DOCS = option('docs', '');
const JSON_OUT = option('json', '');
// A release build from before a change, launched in turn with the reader and the floor.
const BASE = option('base', '');
const SEARCH_QUERY = 'install';
// The 5 MB document takes minutes per launch: fewer of them, and no warm-up (the others warmed up).
const LONG_REPS = Math.min(REPS, 3);

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};
const loadAverage = () => fs.readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');

async function privateXvfb() {
  const server = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1400x1000x24', '-nolisten', 'tcp'], {
    stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
  });
  const number = await new Promise((resolve, reject) => {
    readline.createInterface({ input: server.stdio[3] }).once('line', resolve);
    server.once('exit', (code) => reject(new Error(`Xvfb exited with ${code}`)));
  });
  process.env.DISPLAY = `:${number.trim()}`;
  return () => server.kill('SIGTERM');
}

/** About how many characters of text an HTML text shows: its text outside tags, entities as one. */
function textLength(html) {
  return html.replace(/<[^>]*>/g, '').replace(/&(?:#\d+|#x[\da-f]+|\w+);/gi, '_').length;
}

const record = (entry) => JSON_OUT && fs.appendFileSync(JSON_OUT, `${JSON.stringify({ load: loadAverage(), cpus: CPUS || 'all', ...entry })}\n`);

// One probe.py run of the command in `home` (with the default-app prompt answered, so that no
// modal covers the document), its figures appended to the home's list.
function probeOnce(label, cmd, home, timeoutS) {
  const env = { ...process.env, ...home.env, WEBKIT_DISABLE_DMABUF_RENDERER: '1', NO_AT_BRIDGE: '1' };
  const pinned = CPUS ? ['taskset', '-c', CPUS, ...cmd] : cmd;
  // Debian's python3, which has the GObject bindings the screen grabs need.
  execFileSync('/usr/bin/python3', [path.join(root, 'bench/launch/probe.py'), '--reps', '1', '--warmup', '0',
    '--timeout', String(timeoutS), '--label', label, '--jsonl', path.join(home.dir, 'runs.jsonl'), '--', ...pinned],
  { env, stdio: ['ignore', 'ignore', 'inherit'], timeout: (timeoutS + 30) * 1000 });
}

// The medians of a home's runs after the first `warmup`.
function summary(home, warmup) {
  const lines = fs.readFileSync(path.join(home.dir, 'runs.jsonl'), 'utf8').trim().split('\n');
  const runs = lines.map((l) => JSON.parse(l)).slice(warmup);
  const pick = (key) => median(runs.map((r) => r[key]).filter((v) => typeof v === 'number'));
  // Private dirty memory (the heaps) moves far less with the neighbours than PSS does.
  const dirty = median(runs.map((r) => (r.procs ?? []).reduce((sum, proc) => sum + proc.dirty_mb, 0)));
  return { first: pick('first_ms'), screen: pick('screen_ms'), idle: pick('idle_ms'), cpu: pick('cpu_ms'), pss: pick('pss_mb'), dirty,
    spread: runs.map((r) => r.screen_ms), firsts: runs.map((r) => r.first_ms), processes: perProcess(runs) };
}

// Per process name (same-named processes are summed), the medians of its private dirty and private
// clean memory and of its PSS: where the tree's memory is, and which process an extra belongs to.
const MEMORY_KEYS = ['dirty_mb', 'clean_mb', 'pss_mb'];
function perProcess(runs) {
  const byName = new Map();
  for (const run of runs) {
    const sums = new Map();
    for (const proc of run.procs ?? []) {
      const sum = sums.get(proc.name) ?? MEMORY_KEYS.map(() => 0);
      sums.set(proc.name, sum.map((x, i) => x + proc[MEMORY_KEYS[i]]));
    }
    for (const [name, sum] of sums) byName.set(name, [...(byName.get(name) ?? []), sum]);
  }
  return [...byName]
    .map(([name, sums]) => `${name} ${MEMORY_KEYS.map((_, i) => median(sums.map((x) => x[i])).toFixed(0)).join('/')}`)
    .join(', ');
}

// The floor's PSS with the 100 KB document, once measured: the tabs' figures are set beside it.
let floorPss100k = null;

async function benchLaunch(docs, bare) {
  const reader = process.env.NERITH_RELEASE_EXE ?? path.join(root, 'build/release/nerith');
  const cores = CPUS ? `on cores ${CPUS} (taskset)` : `on all ${os.cpus().length} cores`;
  console.log(`\nlaunch ${cores}: medians of ${REPS} after 1 warm-up (5 MB: ${LONG_REPS}, no warm-up); ratio to the floor`);
  if (BASE) console.log(`base: ${BASE}; the programs take turns, run by run`);
  console.log('document              program  first screen     painted+settled   CPU idle at        CPU used         PSS     private dirty');
  const programs = (doc) => [['floor', [bare, doc.htmlPath]], ...(BASE ? [['base', [BASE, doc.path]]] : []), ['reader', [reader, doc.path]]];
  for (const doc of docs.filter((d) => d.name.includes(DOC))) {
    const long = doc.name.startsWith('5 MB');
    const { reps, warmup, timeoutS } = long ? { reps: LONG_REPS, warmup: 0, timeoutS: 400 } : { reps: REPS, warmup: 1, timeoutS: 120 };
    const load = loadAverage();
    // A home per program, kept over its runs (warm caches after the warm-up, as for a user).
    const homes = new Map(programs(doc).map(([who]) => [who, readerHome()]));
    const results = {};
    try {
      for (let run = 0; run < warmup + reps; run += 1)
        for (const [who, cmd] of programs(doc)) probeOnce(`${who} ${doc.name}`, cmd, homes.get(who), timeoutS);
      for (const [who] of programs(doc)) results[who] = summary(homes.get(who), warmup);
    } finally {
      for (const home of homes.values()) home.remove();
    }
    const { floor } = results;
    if (doc.name.startsWith('100 KB of') && !CPUS) floorPss100k = floor.pss;
    const cell = (x, key, unit, ratios, width = 8) =>
      `${(unit === 'MB' ? x[key].toFixed(0) : String(x[key])).padStart(width)} ${unit} ${ratios ? `${(x[key] / floor[key]).toFixed(2)}x`.padStart(6) : ''.padStart(6)}`;
    const row = (who, x) =>
      console.log(
        `${(who === 'floor' ? doc.name : '').padEnd(22)}${who.padEnd(7)}` +
          ['first', 'screen', 'idle', 'cpu'].map((key) => cell(x, key, 'ms', who !== 'floor')).join('') +
          cell(x, 'pss', 'MB', who !== 'floor', 6) +
          cell(x, 'dirty', 'MB', who !== 'floor', 6),
      );
    for (const [who, x] of Object.entries(results)) row(who, x);
    for (const [who, x] of Object.entries(results)) {
      if (who !== 'floor')
        console.log(`${''.padEnd(29)}(${who} per run, first screen: ${x.firsts.join(', ')} ms; painted+settled: ${x.spread.join(', ')} ms)`);
    }
    console.log(`${''.padEnd(29)}(load average before: ${load}, after: ${loadAverage()})`);
    for (const [who, x] of Object.entries(results)) console.log(`${''.padEnd(29)}${who} private dirty/clean/PSS MB: ${x.processes}`);
    for (const [who, x] of Object.entries(results)) record({ section: 'launch', doc: doc.name, who, ...x });
  }
}

// The reader started by a session: the driver's child.
function readerPid(session) {
  return Number(execFileSync('pgrep', ['-P', String(session.driver.pid)]).toString().trim().split('\n')[0]);
}

const shownLength = (s) => s.run(() => window.__shownDocument()?.textContent.length ?? 0);
const tabCount = (s) => s.run(() => document.querySelectorAll('.tab-scroll-hide > div').length);

/** Until `count` tabs are open and the shown one holds nearly all of `doc`'s text. */
async function shownWhole(s, doc, count) {
  const wanted = Math.round(0.95 * textLength(doc.html));
  await waitFor(async () => (await tabCount(s)) === count && (await shownLength(s)) >= wanted, {
    what: `${doc.name} shown in tab ${count}`, timeout: 120000, interval: 100,
  });
}

// Ten different 100 KB documents: the first launched with, the others handed over one by one,
// then all but the first closed with the keyboard's shortcut. Rounds of a fresh home and session.
async function benchTabs(tabs) {
  const rounds = [];
  for (let round = 0; round < Math.min(REPS, 3); round += 1) {
    const home = readerHome();
    const s = await launch({ home, args: [tabs[0].path] });
    try {
      await installShownDocument(s);
      const pid = readerPid(s);
      await shownWhole(s, tabs[0], 1);
      const one = await settledMemory(pid);
      const arrivals = [];
      for (const [i, tab] of tabs.entries()) {
        if (i === 0) continue;
        await startArrivalWatch(s, path.basename(tab.path));
        const opened = await runDirect([tab.path], { home });
        if (opened.code !== 0) throw new Error(`hand-over of ${tab.name} failed: ${opened.out}`);
        await shownWhole(s, tab, i + 1);
        arrivals.push(await stopArrivalWatch(s));
      }
      const ten = await settledMemory(pid);
      for (let open = tabs.length; open > 1; open -= 1) {
        await s.run(() => window.dispatchEvent(new KeyboardEvent('keydown', { key: 'w', ctrlKey: true, bubbles: true })));
        await waitFor(async () => (await tabCount(s)) === open - 1, { what: `tab ${open} closed`, timeout: 30000 });
      }
      await shownWhole(s, tabs[0], 1);
      const closed = await settledMemory(pid);
      const later = await settledMemory(pid, { afterMs: 10000 });
      const sum = (key) => arrivals.reduce((total, a) => total + a[key], 0);
      rounds.push({ one, ten, closed, later, arrival: { blankMs: sum('blankMs'), noHeadingsMs: sum('noHeadingsMs'), frames: sum('frames') } });
    } finally {
      await s.close();
      home.remove();
    }
  }
  const pss = (key) => median(rounds.map((r) => r[key].pss));
  const each = (key) => rounds.map((r) => r[key].pss.toFixed(0)).join(', ');
  const dirty = (key) =>
    [...rounds[0][key].byName.keys()]
      .map((name) => `${name} ${median(rounds.map((r) => r[key].byName.get(name)?.[1] ?? 0)).toFixed(0)}`)
      .join(', ');
  const one = pss('one');
  console.log(`\n${tabs.length} tabs of 100 KB (profile build), process tree's PSS once idle, medians of ${rounds.length} rounds:`);
  const line = (label, key, goal) => {
    const floor = floorPss100k ? `, ${(pss(key) / floorPss100k).toFixed(2)}x the floor's 100 KB` : '';
    console.log(`    ${label.padEnd(36)} ${pss(key).toFixed(0).padStart(5)} MB  ${(pss(key) / one).toFixed(2)}x one tab${floor}${goal}  (${each(key)}; private dirty MB: ${dirty(key)})`);
  };
  line('one tab, fresh start', 'one', '');
  line(`${tabs.length} tabs open`, 'ten', ' [goal <= 1.5x one tab]');
  line(`after closing ${tabs.length - 1}`, 'closed', ' [goal <= 1.1x one tab]');
  line('10 s after that', 'later', '');
  const arrivals = (key) => rounds.map((r) => r.arrival[key].toFixed(0)).join(', ');
  console.log(`    while each of the ${tabs.length - 1} handed over arrives, in its tab, per round: blank pane ${arrivals('blankMs')} ms, ` +
    `"No headings found" outline ${arrivals('noHeadingsMs')} ms, of ${arrivals('frames')} frames [goal 0]`);
  record({ section: 'tabs', rounds: rounds.map((r) => ({ ...Object.fromEntries(['one', 'ten', 'closed', 'later'].map((k) => [k, r[k].pss])), arrival: r.arrival })) });
}

// The page's main thread during a render: a 10 ms timer's longest wait, and page calls made one
// after another through the driver (each answered only once the page's thread is free). In a
// session of its own, which it leaves open with both documents.
async function renderWhileWatched({ small, large }, home) {
  const s = await launch({ home });
  try {
    await installShownDocument(s);
    // Content in place, then drawn: the passes that follow the content (file references, images,
    // diagrams) end with the document's one diagram drawn. Told by the length of the shown text,
    // not of its HTML: serialising a megabyte of HTML on each call cost the page 20-60 ms of the
    // very waits measured. In place is when nearly all of the text its HTML holds is in.
    const contentText = Math.round(0.95 * textLength(large.html));
    const progress = (contentIn) =>
      s.run((known, wanted) => {
        const body = window.__shownDocument();
        const content = known || (body?.textContent.length ?? 0) >= wanted;
        return { content, drawn: content && !body.querySelector('code.language-mermaid') && !!body.querySelector('.mermaid-diagram svg') };
      }, contentIn, contentText);
    await s.run(() => {
      window.__stall = { max: 0, last: performance.now() };
      setInterval(() => {
        const now = performance.now();
        window.__stall.max = Math.max(window.__stall.max, now - window.__stall.last - 10);
        window.__stall.last = now;
      }, 10);
    });
    const opened = await runDirect([small.path], { home });
    if (opened.code !== 0) throw new Error(`hand-over failed: ${opened.out}`);
    await waitFor(async () => (await shownLength(s)) > 20000, {
      what: 'the 100 KB document', timeout: 60000,
    });
    await s.run(() => {
      window.__stall.max = 0;
    });
    const calls = { content: [], drawn: [] };
    let contentMs = null;
    let contentStall = null;
    await startArrivalWatch(s, path.basename(large.path));
    const started = Date.now();
    const handOver = runDirect([large.path], { home });
    let arrival = null;
    for (;;) {
      const t = Date.now();
      const now = await progress(contentMs !== null).catch(() => ({ content: false, drawn: false }));
      (contentMs === null ? calls.content : calls.drawn).push(Date.now() - t);
      if (now.content && contentMs === null) {
        contentMs = Date.now() - started;
        contentStall = await s.run(() => window.__stall.max);
        arrival = await stopArrivalWatch(s);
      }
      if (now.drawn || Date.now() - started > 120000) break;
    }
    // The window ends with the frame that shows the diagram: what its placing costs comes then.
    const t = Date.now();
    await s.run(() => new Promise((painted) => requestAnimationFrame(() => setTimeout(painted, 0))));
    calls.drawn.push(Date.now() - t);
    const drawnMs = Date.now() - started;
    await handOver;
    const stall = await s.run(() => window.__stall.max);
    const all = [...calls.content, ...calls.drawn];
    return {
      session: s,
      contentMs,
      drawnMs,
      contentCall: Math.max(...calls.content),
      contentStall,
      blankMs: arrival.blankMs,
      noHeadingsMs: arrival.noHeadingsMs,
      medianCall: median(all),
      call: Math.max(...all),
      stall,
    };
  } catch (error) {
    await s.close();
    throw error;
  }
}

async function benchInteraction(docs) {
  const { large } = docs;
  // The longest waits are single events: a fresh session in a fresh home (no tabs kept from the
  // last) for each render, and the medians reported. The last session goes on with the rest.
  const renders = [];
  let s = null;
  let home = null;
  const end = async () => {
    await s?.close();
    home?.remove();
    s = home = null;
  };
  try {
    for (let i = 0; i < REPS; i += 1) {
      await end();
      home = readerHome();
      const render = await renderWhileWatched(docs, home);
      s = render.session;
      renders.push(render);
    }
    const each = (key) => renders.map((r) => r[key].toFixed(0)).join(', ');
    const line = (label, key) => console.log(`    ${label.padEnd(66)} ${String(median(renders.map((r) => r[key])).toFixed(0)).padStart(6)} ms  (${each(key)})`);
    console.log(`\nwhile the 1 MB document renders after a hand-over, medians of ${REPS} renders (each render's figure):`);
    line('content in place, from the hand-over', 'contentMs');
    line('its diagram drawn, from the hand-over', 'drawnMs');
    line('longest page-call wait until content in place', 'contentCall');
    line("longest wait of the page's 10 ms timer until content in place", 'contentStall');
    line('longest page-call wait until the diagram is drawn', 'call');
    line("longest wait of the page's 10 ms timer until the diagram is drawn", 'stall');
    line('median page-call wait', 'medianCall');
    line('blank pane in its tab until content in place [goal 0]', 'blankMs');
    line('"No headings found" outline in its tab until content in place [goal 0]', 'noHeadingsMs');

    // Tab switch: the small tab, then back to the rendered 1 MB tab, by a click on its tab.
    // Characters of text: the 1 MB document shows about 600,000, the 100 KB one about 60,000.
    const LARGE = 300000;
    const switches = [];
    for (let i = 0; i < REPS; i += 1) {
      await switchTab(s, 0, { shorterThan: LARGE });
      switches.push((await switchTab(s, 1, { longerThan: LARGE })).ms);
    }
    console.log(`  tab switch to the rendered 1 MB tab: median ${median(switches).toFixed(0)} ms (${switches.map((x) => x.toFixed(0)).join(', ')})`);

    // Theme: a click on the menu's light and dark items in turn (the reader starts dark), over the rendered 1 MB document.
    const themes = { light: [], dark: [] };
    for (let i = 0; i < REPS; i += 1) {
      for (const [index, id] of [[0, 'light'], [1, 'dark']]) themes[id].push((await switchTheme(s, index, id)).ms);
    }
    for (const [id, times] of Object.entries(themes))
      console.log(`  theme change to ${id} over the rendered 1 MB tab: median ${median(times).toFixed(0)} ms (${times.map((x) => x.toFixed(0)).join(', ')}) [goal <= 300 ms]`);

    // Search keys: from the input event to the frame after the counter and the marks on screen are
    // in, and to the frame after all marks are.
    const { applySearchMarks } = await loadPageModule('src/view/searchMarks.ts');
    const count = (value) => applySearchMarks(large.html, value, false, 0).count;
    const keys = Array.from({ length: SEARCH_QUERY.length + 1 }, (_, i) => SEARCH_QUERY.slice(0, i));
    const marks = new Map();
    for (const key of keys) marks.set(key, await settledMarks(s, key, count(key)));
    const type = (value) => typeSearchKey(s, value, count(value), marks.get(value));
    const samples = [];
    for (let run = 0; run < REPS; run += 1) {
      await type('');
      const times = [];
      for (let i = 1; i <= SEARCH_QUERY.length; i += 1) times.push(await type(SEARCH_QUERY.slice(0, i)));
      samples.push(times);
    }
    await type('');
    console.log(`  search keys over the 1 MB document, median of ${REPS} ms per key:`);
    console.log(`${''.padEnd(16)} ${'marks in view'.padStart(14)} ${'all marks in'.padStart(13)}  (key to counter and marks painted; goal for "i": all marks in <= 500 ms)`);
    for (let i = 0; i < SEARCH_QUERY.length; i += 1) {
      const shown = median(samples.map((run) => run[i].shownMs));
      const ms = median(samples.map((run) => run[i].ms));
      const { marks, counter } = samples[0][i];
      console.log(
        `    "${SEARCH_QUERY.slice(0, i + 1)}"`.padEnd(16),
        `${shown.toFixed(0)} ms`.padStart(14),
        `${ms.toFixed(0)} ms`.padStart(13),
        `${marks} marks, counter ${counter}`.padStart(30),
      );
    }
    record({ section: 'interaction', renders: renders.map(({ session: _, ...r }) => r), switches, themes, search: samples });
  } finally {
    await end();
  }
}

const stopXvfb = await privateXvfb();
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'nerith-bench-docs-'));
try {
  console.log(`load average at start: ${loadAverage()} (${os.cpus().length} cores)`);
  const { launch: docs, tabs } = await benchDocuments(DOCS || work);
  const bare = path.join(work, 'bare-webview');
  execFileSync('sh', ['-c', `cc -O2 -o ${bare} ${root}/bench/startup/bare_webview.c $(pkg-config --cflags --libs webkit2gtk-4.1 gtk+-3.0)`]);
  if (ONLY === 'all' || ONLY === 'launch') await benchLaunch(docs, bare);
  if (ONLY === 'all' || ONLY === 'tabs') await benchTabs(tabs);
  const byName = (prefix) => docs.find((d) => d.name.startsWith(prefix));
  if (ONLY === 'all' || ONLY === 'interaction') await benchInteraction({ small: byName('100 KB of'), large: byName('1 MB') });
  console.log(`load average at end: ${loadAverage()}`);
} finally {
  fs.rmSync(work, { recursive: true, force: true });
  stopXvfb();
}
