// Document-view timings in the real window (the dev build, under a private Xvfb when no display
// is given):
//   search: typing a query into the find box over a ~1 MB document, from the key's input event
//           to the frame after the marks and the counter were painted, per typed character;
//   diagram: a document with one Mermaid block handed to a running reader, from the moment its
//           tab shows to the drawn SVG (the first need, so Mermaid's module load is included).
// Usage: node bench/view/bench.mjs [--runs N] [--size-kb N]
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { launch, runDirect, waitFor } from '../../tests/e2e/lib/harness.mjs';
import { readerHome } from '../../tests/e2e/lib/view.mjs';
import { settledMarks, typeSearchKey } from '../lib/timed.mjs';
import { loadPageModule } from '../markdown/common.mjs';

const option = (name, fallback) => {
  const at = process.argv.indexOf(`--${name}`);
  return at > 0 ? Number(process.argv[at + 1]) : fallback;
};
const RUNS = option('runs', 5);
const SIZE_KB = option('size-kb', 1024);
const QUERY = 'quiet river';

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};

async function ensureDisplay() {
  if (process.env.DISPLAY) return () => {};
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1400x1000x24', '-nolisten', 'tcp'], {
    stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
  });
  const display = await new Promise((resolve, reject) => {
    xvfb.stdio[3].once('data', (d) => resolve(String(d).trim()));
    xvfb.once('exit', () => reject(new Error('Xvfb did not start')));
  });
  process.env.DISPLAY = `:${display}`;
  return () => xvfb.kill();
}

function largeDocument(sizeKb) {
  const words = ['the', 'quiet', 'river', 'runs', 'past', 'old', 'stone', 'walls', 'and', 'reeds', 'bend', 'low'];
  const parts = [];
  let size = 0;
  for (let section = 1; size < sizeKb * 1024; section += 1) {
    const lines = [`## Section ${section}`, ''];
    for (let p = 0; p < 8; p += 1) {
      const sentence = Array.from({ length: 60 }, (_, i) => words[(section * 7 + p * 3 + i) % words.length]);
      sentence[p * 5] = `**${sentence[p * 5]}**`;
      lines.push(`${sentence.join(' ')}.`, '');
    }
    const text = lines.join('\n');
    parts.push(text);
    size += text.length;
  }
  return `# Large document\n\n${parts.join('\n')}`;
}

async function benchSearch() {
  const home = readerHome();
  const file = path.join(home.files, 'large.md');
  const text = largeDocument(SIZE_KB);
  fs.writeFileSync(file, text);
  const { renderMarkdown } = await loadPageModule('src/markdown/markdownProcessor.ts');
  const { applySearchMarks } = await loadPageModule('src/view/searchMarks.ts');
  const { html: rendered } = await renderMarkdown(text);
  const s = await launch({ home, args: [file] });
  try {
    await waitFor(() => s.run(() => shownDocument().querySelectorAll('.markdown-body h2').length > 10), {
      what: 'the large document',
      timeout: 60000,
    });
    const count = (value) => applySearchMarks(rendered, value, false, 0).count;
    const marks = new Map();
    for (let i = 0; i <= QUERY.length; i += 1) marks.set(QUERY.slice(0, i), await settledMarks(s, QUERY.slice(0, i), count(QUERY.slice(0, i))));
    const type = (value) => typeSearchKey(s, value, count(value), marks.get(value));
    const samples = [];
    for (let run = 0; run < RUNS; run += 1) {
      await type('');
      const times = [];
      for (let i = 1; i <= QUERY.length; i += 1) times.push(await type(QUERY.slice(0, i)));
      samples.push(times);
    }
    await type('');
    const html = await s.run(() => shownDocument().querySelector('.markdown-body').innerHTML.length);
    console.log(`search over ${SIZE_KB} KB of Markdown (${(html / 1024).toFixed(0)} KB of HTML), ${RUNS} runs, median ms per key:`);
    for (let i = 0; i < QUERY.length; i += 1) {
      const ms = median(samples.map((run) => run[i].ms));
      console.log(`  "${QUERY.slice(0, i + 1)}"`.padEnd(18), `${ms.toFixed(1)} ms`.padStart(10), `${samples[0][i].marks} marks`.padStart(14));
    }
  } finally {
    await s.close();
    home.remove();
  }
}

async function benchFirstDiagram() {
  const samples = [];
  for (let run = 0; run < RUNS; run += 1) {
    const home = readerHome();
    const file = path.join(home.files, 'diagram.md');
    fs.writeFileSync(file, '# One diagram\n\n```mermaid\ngraph LR\n  A[Open] --> B[Read] --> C[Close]\n```\n');
    const s = await launch({ home });
    try {
      await s.run(() => {
        window.__bench = {};
        new MutationObserver(() => {
          const b = window.__bench;
          if (!b.shown && shownDocument().querySelector('.markdown-body code.language-mermaid')) b.shown = performance.now();
          if (!b.drawn && shownDocument().querySelector('.mermaid-diagram svg')) b.drawn = performance.now();
        }).observe(document.body, { subtree: true, childList: true });
      });
      const later = await runDirect([file], { home });
      if (later.code !== 0) throw new Error(`hand-over failed: ${later.out}`);
      const times = await waitFor(() => s.run(() => window.__bench.drawn && window.__bench), {
        what: 'the drawn diagram',
        timeout: 30000,
      });
      samples.push(times.drawn - times.shown);
    } finally {
      await s.close();
      home.remove();
    }
  }
  console.log(`first Mermaid diagram after its document shows, ${RUNS} fresh readers:`);
  console.log(`  shown -> drawn (module load included): median ${median(samples).toFixed(0)} ms`);
  console.log(`  all samples: ${samples.map((x) => x.toFixed(0)).join(', ')} ms`);
}

const stopDisplay = await ensureDisplay();
try {
  await benchSearch();
  await benchFirstDiagram();
} finally {
  stopDisplay();
}
