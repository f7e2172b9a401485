// The shell's two paths a reader waits on, with a 100 KB document: launch with the file until
// the document is painted in its tab, and a save on disk until the new text is painted. Reported,
// not asserted; the bare WebKitGTK floor is bench/startup's.
// Usage: NERITH_EXE=build/profile/nerith xvfb-run -a node bench/shell/shell.mjs [runs]
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { launch, makeHome, waitFor } from '../../tests/e2e/lib/harness.mjs';

const runs = Number(process.argv[2] ?? 5);

function document100k(marker) {
  const section = (i) =>
    `## Section ${i}\n\nA paragraph with **bold**, *italic*, \`code\` and a [link](other.md); ` +
    'it runs on for a while so that the document has ordinary prose in it. '.repeat(3) +
    `\n\n- one\n- two\n  - nested\n\n| a | b |\n|---|---|\n| ${i} | ${i * 2} |\n\n` +
    '```js\nfunction f(x) {\n  return x * 2;\n}\n```\n\n';
  let text = '# Benchmark\n\n';
  for (let i = 1; text.length < 100 * 1024; i++) text += section(i);
  return `${text}\n${marker}\n`;
}

// When the process started, in epoch milliseconds (clock-tick resolution).
function processStartMs(pid) {
  const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
  const startTicks = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[19]);
  const bootSeconds = Number(fs.readFileSync('/proc/stat', 'utf8').match(/^btime (\d+)/m)[1]);
  const ticks = Number(execFileSync('getconf', ['CLK_TCK']).toString());
  return bootSeconds * 1000 + (startTicks / ticks) * 1000;
}

// Runs in the page: sets window.__painted to {at: epoch ms, late} a frame after the document first
// shows `marker`; `late` says it already showed it when this was installed (an upper bound then).
function paintedAt(marker) {
  const shows = () => shownDocument().querySelector('.markdown-body')?.textContent.includes(marker);
  const frame = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
  const record = (late) =>
    frame().then(() => (window.__painted = { at: performance.timeOrigin + performance.now(), late }));
  window.__painted = null;
  if (shows()) {
    record(true);
    return;
  }
  const observer = new MutationObserver(() => {
    if (!shows()) return;
    observer.disconnect();
    record(false);
  });
  observer.observe(document.body, { subtree: true, childList: true, characterData: true });
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const startup = [];
const loads = [];
const reloads = [];
let late = 0;

for (let run = 0; run < runs; run++) {
  const home = makeHome('nerith-bench-');
  const file = path.join(home.files, 'bench.md');
  fs.writeFileSync(file, document100k('first-marker'));
  const s = await launch({ home, args: [file] });
  try {
    const pid = Number(execFileSync('pgrep', ['-P', String(s.driver.pid)]).toString().trim().split('\n')[0]);
    const started = processStartMs(pid);
    await s.run(paintedAt, 'first-marker');
    const painted = await waitFor(() => s.run(() => window.__painted), { what: 'the document painted', timeout: 30000 });
    const loaded = await s.run(() => performance.timing.loadEventEnd);
    startup.push(painted.at - started);
    loads.push(loaded - started);
    if (painted.late) late++;

    // A save: the watcher reports it, the page reads it again, renders and paints it.
    await s.run(paintedAt, 'second-marker');
    const saved = performance.timeOrigin + performance.now();
    fs.writeFileSync(file, document100k('second-marker'));
    const repainted = await waitFor(() => s.run(() => window.__painted), { what: 'the new text painted' });
    reloads.push(repainted.at - saved);
  } finally {
    await s.close();
    home.remove();
  }
}

const size = (document100k('first-marker').length / 1024).toFixed(0);
console.log(`launch with a ${size} KB document to it painted: median ${median(startup).toFixed(0)} ms ` +
  `(page load event at ${median(loads).toFixed(0)} ms; ${runs} runs${late ? `, ${late} painted before observed` : ''})`);
console.log(`saved on disk to new text painted: median ${median(reloads).toFixed(0)} ms, ` +
  `best ${Math.min(...reloads).toFixed(0)} ms, worst ${Math.max(...reloads).toFixed(0)} ms`);
