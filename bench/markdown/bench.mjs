// Time of the page's Markdown processor on large real documents, beside markdown-it on the same
// text, and how the time grows with the size. Usage (from the project root, after `npm ci` in web/):
//   node bench/markdown/bench.mjs [--sizes 100,1000,5000]   (sizes in KB)
import { performance } from 'node:perf_hooks';
import { corpusPieces, documentOfSize, loadPageModule, requireFromWeb } from './common.mjs';

const arg = process.argv.indexOf('--sizes');
const sizesKb = (arg > 0 ? process.argv[arg + 1] : '100,1000,5000').split(',').map(Number);

const { markdownProcessor, renderMarkdown } = await loadPageModule('src/markdown/markdownProcessor.ts');
const MarkdownIt = requireFromWeb('markdown-it');
// The nearest markdown-it setting to ours: raw HTML kept, bare addresses linked.
const markdownIt = new MarkdownIt({ html: true, linkify: true });

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

async function time(fn, runs) {
  const ms = [];
  for (let i = 0; i < runs; i += 1) {
    const start = performance.now();
    await fn();
    ms.push(performance.now() - start);
  }
  return median(ms);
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
  const runs = kb <= 200 ? 5 : kb <= 2000 ? 3 : 1;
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
