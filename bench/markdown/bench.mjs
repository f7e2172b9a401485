// Time of the page's Markdown processor on large real documents, beside markdown-it on the same
// text, and how the time grows with the size. Usage (from the project root, after `npm ci` in web/):
//   node bench/markdown/bench.mjs [--sizes 100,1000,5000] [--workers 4]   (sizes in KB)
// With --workers it also times the way the page processes a long document in several workers: the
// plan, each part on its own (one after another here; in the page each worker takes the next part
// when it is free, so the wall time is about the plan, the parts so shared out, and the join).
import { performance } from 'node:perf_hooks';
import { corpusPieces, documentOfSize, headingDocument, loadPageModule, requireFromWeb } from './common.mjs';

const arg = process.argv.indexOf('--sizes');
const sizesKb = (arg > 0 ? process.argv[arg + 1] : '100,1000,5000').split(',').map(Number);
const workersArg = process.argv.indexOf('--workers');
const workerCount = workersArg > 0 ? Number(process.argv[workersArg + 1]) : 0;

const { markdownProcessor, renderMarkdown } = await loadPageModule('src/markdown/markdownProcessor.ts');
const MarkdownIt = requireFromWeb('markdown-it');
// The nearest markdown-it setting to ours: raw HTML kept, bare addresses linked.
const markdownIt = new MarkdownIt({ html: true, linkify: true });

async function time(fn, runs) {
  const ms = [];
  for (let i = 0; i < runs; i += 1) {
    const start = performance.now();
    await fn();
    ms.push(performance.now() - start);
  }
  // The best run: on a shared machine the others mostly measure the neighbours.
  return Math.min(...ms);
}

const pieces = corpusPieces();
const docs = sizesKb.map((kb) => ({ kb, text: documentOfSize(pieces, kb * 1000) }));

// Warm the JIT and load the lazily built grammars before anything is measured.
for (let i = 0; i < 3; i += 1) {
  await renderMarkdown(docs[0].text);
  markdownIt.render(docs[0].text);
}

console.log(`node ${process.version}; ${pieces.length} source documents`);
console.log('size KB  full chain ms  parse only ms  markdown-it ms');
const rows = [];
for (const { kb, text } of docs) {
  const runs = kb <= 200 ? 5 : kb <= 2000 ? 3 : 2;
  const full = await time(() => renderMarkdown(text), runs);
  const parse = await time(() => markdownProcessor.parse(text), runs);
  const mdit = await time(() => markdownIt.render(text), runs);
  const bytes = Buffer.byteLength(text);
  rows.push({ bytes, full, parse, mdit });
  console.log(
    `${(bytes / 1000).toFixed(0).padStart(7)}  ${full.toFixed(0).padStart(13)}  ${parse.toFixed(0).padStart(13)}  ${mdit.toFixed(0).padStart(14)}`,
  );
}

console.log('growth between sizes (time factor for text factor):');
for (let i = 1; i < rows.length; i += 1) {
  const [a, b] = [rows[i - 1], rows[i]];
  const text = b.bytes / a.bytes;
  console.log(
    `  ${(a.bytes / 1000).toFixed(0)} KB -> ${(b.bytes / 1000).toFixed(0)} KB: text x${text.toFixed(2)}, ` +
      `full chain x${(b.full / a.full).toFixed(2)}, parse x${(b.parse / a.parse).toFixed(2)}, markdown-it x${(b.mdit / a.mdit).toFixed(2)}`,
  );
}

/** When the last of the parts is done if each of `workers` takes the next part once it is free. */
function sharedOut(partMs, workers) {
  const free = Array(workers).fill(0);
  for (const ms of partMs) free[free.indexOf(Math.min(...free))] += ms;
  return Math.max(...free);
}

if (workerCount > 1) {
  const { PARTS_PER_WORKER } = await loadPageModule('src/markdown/parallelRenderer.ts');
  const partCount = workerCount * PARTS_PER_WORKER;
  const { planParts } = await loadPageModule('src/markdown/partPlan.ts');
  const { renderPart } = await loadPageModule('src/markdown/partRenderer.ts');
  const { joinParts } = await loadPageModule('src/markdown/partJoin.ts');
  console.log(`${workerCount} workers, up to ${partCount} parts, ms: whole, plan, each part, join; wall time ~ plan + parts shared out + join`);
  for (const [label, text] of [...docs.map(({ kb, text }) => [`${kb} KB`, text]), ['10k headings', headingDocument()]]) {
    const wholeMs = await time(() => renderMarkdown(text), 2);
    let start = performance.now();
    const plan = planParts(text, partCount);
    const planMs = performance.now() - start;
    if (!plan) {
      console.log(`  ${label}: processed whole (${wholeMs.toFixed(0)})`);
      continue;
    }
    const results = [];
    const partMs = [];
    for (const [k, job] of plan.jobs.entries()) {
      partMs.push(await time(async () => void (results[k] = await renderPart(job)), 2));
    }
    start = performance.now();
    const joined = joinParts(plan, results);
    const joinMs = performance.now() - start;
    const wall = planMs + sharedOut(partMs, workerCount) + joinMs;
    console.log(
      `  ${label}: whole ${wholeMs.toFixed(0)}; plan ${planMs.toFixed(1)}, parts ${partMs.map((m) => m.toFixed(0)).join(' / ')}, ` +
        `join ${joinMs.toFixed(1)}; ${joined ? `joined, ~${wall.toFixed(0)} side by side (x${(wholeMs / wall).toFixed(2)})` : 'refused, processed whole'}`,
    );
  }
}
