// Time of the page's whole Markdown chain on the inputs that Markdown parsers are known to be slow
// on (web/src/markdown/testing/pathological.ts), at 5,000 to 40,000 repetitions, and the factor by
// which each time grows per doubling. Usage (from the project root, after `npm ci` in web/):
//   node bench/markdown/worst-cases.mjs [--sizes 5000,10000,20000,40000] [--only backtick] [--cap 60]
// A case whose time passes the cap (seconds) is not run at larger sizes. The goal: every case in
// at most 5 s at 40,000 and growth of at most x2.5 per doubling; rows that miss it are marked "!".
// The large documents (a 20 MB line, a 1,000 x 1,000 table, 100,000 references to one footnote)
// follow, at an eighth, a quarter, a half and the whole of their size, with the same goal.
// The deep inputs are then run once each at the depth given: each must settle, rendered or
// rejected (a depth the chain cannot hold is rejected), and the time to settle is printed.
import { performance } from 'node:perf_hooks';
import { loadPageModule } from './common.mjs';

function option(name, fallback) {
  const at = process.argv.indexOf(name);
  return at > 0 ? process.argv[at + 1] : fallback;
}
const sizes = option('--sizes', '5000,10000,20000,40000').split(',').map(Number);
const only = option('--only', '');
const capMs = Number(option('--cap', '60')) * 1000;
const GOAL_MS = 5000;
const GOAL_GROWTH = 2.5;

const { renderMarkdown } = await loadPageModule('src/markdown/markdownProcessor.ts');
const { PATHOLOGICAL_CASES, DEEP_CASES, LARGE_CASES } = await loadPageModule('src/markdown/testing/pathological.ts');

async function settle(text) {
  const start = performance.now();
  let outcome = 'rendered';
  try {
    await renderMarkdown(text);
  } catch (e) {
    outcome = `rejected: ${e.message}`;
  }
  return { ms: performance.now() - start, outcome };
}

// Warm the JIT and load the lazily built parts of the chain (KaTeX) before anything is measured.
for (const c of PATHOLOGICAL_CASES) await settle(c.build(200));

console.log(`node ${process.version}; full chain ms per repetition count; growth per doubling in brackets`);
let missed = 0;
async function row(c, counts) {
  const cells = [];
  let previous = null;
  let miss = false;
  for (const n of counts) {
    if (previous && previous.ms > capMs) {
      cells.push('skipped'.padStart(16));
      miss = true;
      continue;
    }
    const run = await settle(c.build(n));
    const growth = previous ? run.ms / previous.ms : null;
    if (run.ms > GOAL_MS || (growth !== null && growth > GOAL_GROWTH) || run.outcome !== 'rendered') miss = true;
    const text = `${run.ms.toFixed(0)}${growth === null ? '' : ` (x${growth.toFixed(1)})`}${run.outcome === 'rendered' ? '' : ' R'}`;
    cells.push(text.padStart(16));
    previous = run;
  }
  if (miss) missed += 1;
  console.log(`${miss ? '!' : ' '}${c.name.padEnd(39)} ${cells.join('')}`);
}

console.log(`${'case'.padEnd(40)} ${sizes.map((n) => String(n).padStart(16)).join('')}`);
for (const c of PATHOLOGICAL_CASES) if (!only || c.name.includes(only)) await row(c, sizes);
// The large documents at an eighth, a quarter, a half and the whole of their own size.
console.log(`${'large document'.padEnd(40)} ${['1/8', '1/4', '1/2', 'whole'].map((n) => n.padStart(16)).join('')}`);
for (const c of LARGE_CASES) if (!only || c.name.includes(only)) await row(c, [8, 4, 2, 1].map((part) => Math.round(c.size / part)));
console.log(`${missed} case(s) miss the goal (R: rejected)`);

const DEPTHS = { 'nested strong emphasis': 1000, 'nested block quotes': 2000, 'nested lists': 1000, 'nested list markers': 1000, 'nested square roots in display math': 2000, 'nested inline links': 2000 };
console.log('deep inputs: depth, ms to settle, outcome');
for (const c of DEEP_CASES) {
  if (only && !c.name.includes(only)) continue;
  const depth = DEPTHS[c.name] ?? 1000;
  const run = await settle(c.build(depth));
  console.log(`  ${c.name.padEnd(38)} ${String(depth).padStart(6)} ${run.ms.toFixed(0).padStart(8)}  ${run.outcome.slice(0, 90)}`);
}
process.exit(0);
