// Writes the processor's HTML for every pipeline fixture, every CommonMark reference example, the
// benchmark documents and the worst-case documents (these two as hashes) to one JSON file, so that two installs of the dependencies can be
// compared byte for byte:
//   node bench/markdown/dump-outputs.mjs before.json   (change the install)   ... after.json
//   node bench/markdown/dump-outputs.mjs --compare before.json after.json
// With `--workers N` every text goes the way a long document goes in the page (cut into parts that N
// workers share out, processed apart and joined, or whole where the parts are refused), to compare with a dump
// made whole:
//   node bench/markdown/dump-outputs.mjs --workers 4 parts.json
import { createHash } from 'node:crypto';
import { readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { WEB, corpusPieces, documentOfSize, loadPageModule, requireFromWeb } from './common.mjs';

if (process.argv[2] === '--compare') {
  const [before, after] = process.argv.slice(3).map((p) => JSON.parse(readFileSync(p, 'utf8')));
  const keys = [...new Set([...Object.keys(before), ...Object.keys(after)])];
  const changed = keys.filter((k) => before[k] !== after[k]);
  for (const k of changed) console.log(`differs: ${k}\n  before: ${JSON.stringify(before[k])}\n  after:  ${JSON.stringify(after[k])}`);
  console.log(`${keys.length} outputs compared, ${changed.length} differ`);
  process.exit(changed.length === 0 ? 0 : 1);
}

const workersArg = process.argv.indexOf('--workers');
const workers = workersArg > 0 ? Number(process.argv.splice(workersArg, 2)[1]) : 1;
const { renderMarkdown: whole } = await loadPageModule('src/markdown/markdownProcessor.ts');
const { renderPart } = await loadPageModule('src/markdown/partRenderer.ts');
const { parallelRenderer } = await loadPageModule('src/markdown/parallelRenderer.ts');
const renderMarkdown = workers > 1 ? parallelRenderer(Array.from({ length: workers }, () => ({ render: whole, renderPart })), 0) : whole;
const out = {};
const fixtures = join(WEB, 'test/fixtures/markdown');
for (const name of readdirSync(fixtures, { withFileTypes: true }).filter((d) => d.isDirectory()).map((d) => d.name).sort()) {
  out[`fixture ${name}`] = (await renderMarkdown(readFileSync(join(fixtures, name, 'input.md'), 'utf8'))).html;
}
for (const t of requireFromWeb('commonmark-spec').tests) {
  out[`commonmark ${t.number}`] = (await renderMarkdown(t.markdown.replace(/→/g, '\t'))).html;
}
const pieces = corpusPieces();
for (const kb of [100, 1000, 5000]) {
  const { html, headings } = await renderMarkdown(documentOfSize(pieces, kb * 1000));
  out[`document ${kb} KB`] = createHash('sha256').update(html).update(JSON.stringify(headings)).digest('hex');
}
// The worst-case documents at sizes that the parser finished in seconds before it was made linear;
// a document that the chain rejects is dumped as its error.
const { PATHOLOGICAL_CASES, DEEP_CASES } = await loadPageModule('src/markdown/testing/pathological.ts');
const worstCases = [
  ...PATHOLOGICAL_CASES.flatMap((c) => [3, 1000].map((n) => [c, n])),
  ...DEEP_CASES.flatMap((c) => [3, 100].map((n) => [c, n])),
];
for (const [c, n] of worstCases) {
  let output;
  try {
    const { html, headings } = await renderMarkdown(c.build(n));
    output = createHash('sha256').update(html).update(JSON.stringify(headings)).digest('hex');
  } catch (e) {
    output = `rejected: ${e.message}`;
  }
  out[`worst case ${c.name} x${n}`] = output;
}
writeFileSync(process.argv[2], JSON.stringify(out, null, 1));
console.log(`${Object.keys(out).length} outputs written to ${process.argv[2]}`);
