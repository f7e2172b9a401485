// Where the Markdown chain spends its time: each step of the page's processor timed on its own, on
// the launch benchmark's three documents. Usage (from the project root, after `npm ci` in web/):
//   node bench/markdown/stages.mjs [--runs 3]
import { performance } from 'node:perf_hooks';
import { corpusPieces, documentOfSize, headingDocument, loadPageModule, requireFromWeb } from './common.mjs';

const arg = process.argv.indexOf('--runs');
const runs = arg > 0 ? Number(process.argv[arg + 1]) : 3;

const { markdownProcessor, PLAIN_TEXT_LANGUAGES } = await loadPageModule('src/markdown/markdownProcessor.ts');
const transforms = await Promise.all(
  ['frontMatterTransform', 'wikiLinkTransform', 'calloutTransform', 'headingIdTransform'].map(async (name) => [
    name,
    (await loadPageModule(`src/markdown/${name}.ts`))[name],
  ]),
);
const { unified } = await import(requireFromWeb.resolve('unified'));
const [remarkRehype, rehypeHighlight, rehypeKatex, rehypeStringify] = await Promise.all(
  ['remark-rehype', 'rehype-highlight', 'rehype-katex', 'rehype-stringify'].map(async (n) => (await import(requireFromWeb.resolve(n))).default),
);


// Each step as a processor of its own, run on the tree the step before it left.
const steps = [
  ...transforms.map(([name, transform]) => [name, unified().use(transform).freeze()]),
  ['remark-rehype', unified().use(remarkRehype, { allowDangerousHtml: true }).freeze()],
  ['rehype-highlight', unified().use(rehypeHighlight, { plainText: PLAIN_TEXT_LANGUAGES }).freeze()],
  ['rehype-katex', unified().use(rehypeKatex).freeze()],
];
const stringifier = unified().use(rehypeStringify, { allowDangerousHtml: true }).freeze();

async function once(text) {
  const ms = {};
  const file = { data: {} };
  let start = performance.now();
  let tree = markdownProcessor.parse(text);
  ms.parse = performance.now() - start;
  for (const [name, processor] of steps) {
    start = performance.now();
    tree = await processor.run(tree, file);
    ms[name] = performance.now() - start;
  }
  start = performance.now();
  stringifier.stringify(tree);
  ms['rehype-stringify'] = performance.now() - start;
  return ms;
}

const pieces = corpusPieces();
const docs = [
  ['~100 KB', documentOfSize(pieces, 100_000)],
  ['~1 MB', documentOfSize(pieces, 1_000_000)],
  ['10k headings', headingDocument()],
];
for (let i = 0; i < 3; i += 1) await once(docs[0][1]);

console.log(`node ${process.version}; best of ${runs} runs per step, ms`);
const names = ['parse', ...steps.map(([n]) => n), 'rehype-stringify'];
console.log(['step'.padEnd(22), ...docs.map(([label]) => label.padStart(13))].join(''));
const best = docs.map(() => Object.fromEntries(names.map((n) => [n, Infinity])));
for (let r = 0; r < runs; r += 1)
  for (const [d, [, text]] of docs.entries())
    for (const [name, ms] of Object.entries(await once(text))) best[d][name] = Math.min(best[d][name], ms);
for (const name of [...names, 'total'])
  console.log(
    [
      name.padEnd(22),
      ...best.map((b) => (name === 'total' ? Object.values(b).reduce((a, c) => a + c, 0) : b[name]).toFixed(0).padStart(13)),
    ].join(''),
  );
