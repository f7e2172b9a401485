// The launch benchmark's documents, built from Markdown nobody here wrote: the READMEs of the
// installed Debian packages (/usr/share/doc) and of the page's runtime dependencies, taken in turn,
// each with a line of badges on a remote host and a few formulas, and the CommonMark spec. The
// runtime dependencies only, so that adding a tool to the page's development side leaves the
// documents as they were. Written into a folder with the floor's HTML of each beside it.
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { WEB, documentOfSize, headingDocument, loadPageModule, requireFromWeb } from '../markdown/common.mjs';

// A name that never resolves: the reader tries these images and fails, and nothing leaves the machine.
const BADGE_HOST = 'https://badges.nerith-bench.invalid';
// Remote loads are blocked in the floor, as a reader that does not show them would be.
const FLOOR_POLICY = "default-src 'none'; img-src file: data:; style-src 'unsafe-inline'";

const FORMULAS = [
  ['E = mc^2', '\\int_0^\\infty e^{-x^2}\\,dx = \\frac{\\sqrt{\\pi}}{2}'],
  ['O(n \\log n)', '\\sum_{k=1}^{n} k = \\frac{n(n+1)}{2}'],
  ['\\alpha + \\beta \\le \\gamma', 'f(x) = \\begin{cases} x^2 & x \\ge 0 \\\\ -x & x < 0 \\end{cases}'],
  ['p \\approx 0.95', '\\mathbf{A}\\mathbf{x} = \\mathbf{b}, \\quad \\det \\mathbf{A} \\ne 0'],
];

function readmeFile(dir) {
  for (const name of ['README.md', 'readme.md', 'Readme.md', 'README.md.gz']) {
    const file = path.join(dir, name);
    if (fs.existsSync(file)) return file;
  }
  return null;
}

function readText(file) {
  const bytes = fs.readFileSync(file);
  return (file.endsWith('.gz') ? zlib.gunzipSync(bytes) : bytes).toString('utf8');
}

function debianReadmes() {
  const docs = '/usr/share/doc';
  return fs
    .readdirSync(docs)
    .sort()
    .map((name) => readmeFile(path.join(docs, name)))
    .filter(Boolean);
}

// The packages the page's runtime dependencies pull in (peers too, as npm installs them), each
// found as Node finds it: in the node_modules folder nearest the package that needs it.
function dependencyReadmes() {
  const found = new Set();
  const visit = (fromDir) => {
    const manifest = JSON.parse(fs.readFileSync(path.join(fromDir, 'package.json'), 'utf8'));
    for (const name of Object.keys({ ...manifest.dependencies, ...manifest.optionalDependencies, ...manifest.peerDependencies })) {
      for (let dir = fromDir; ; dir = path.dirname(dir)) {
        const candidate = path.join(dir, 'node_modules', name);
        if (fs.existsSync(path.join(candidate, 'package.json'))) {
          if (!found.has(candidate)) {
            found.add(candidate);
            visit(candidate);
          }
          break;
        }
        if (path.resolve(dir) === path.resolve(WEB) || dir === path.dirname(dir)) break;
      }
    }
  };
  visit(WEB);
  return [...found].sort().map(readmeFile).filter(Boolean);
}

// One README with what a real one often carries: badges at the top, and (every fourth one) a
// formula in the text and one on a line of its own.
function dressed(text, index, withFormulas) {
  const badges =
    `[![build](${BADGE_HOST}/build/${index}.svg)](${BADGE_HOST}/ci/${index}) ` +
    `[![version](${BADGE_HOST}/v/${index}.svg)](${BADGE_HOST}/pkg/${index}) ![licence](${BADGE_HOST}/l/${index}.svg)`;
  const [inline, display] = FORMULAS[index % FORMULAS.length];
  const maths = withFormulas && index % 4 === 0 ? `\n\nThe cost grows as $${inline}$, since\n\n$$\n${display}\n$$\n` : '';
  return `${badges}\n\n${text}${maths}`;
}

/** The READMEs in turn (Debian's and the dependencies'), with the CommonMark spec after the first 300 KB. */
export function readmePieces({ withFormulas = true } = {}) {
  const debian = debianReadmes();
  const deps = dependencyReadmes();
  // Each list spread evenly over the whole, so that every size holds some of both.
  const spread = (list) => list.map((file, i) => ({ file, at: (i + 0.5) / list.length }));
  const files = [...spread(deps), ...spread(debian)].sort((a, b) => a.at - b.at).map((x) => x.file);
  const pieces = files.map((file, i) => dressed(readText(file), i, withFormulas));
  const spec = readText(path.join(path.dirname(requireFromWeb.resolve('commonmark-spec')), 'spec.txt'));
  let size = 0;
  const at = pieces.findIndex((piece) => (size += Buffer.byteLength(piece)) > 300 * 1000);
  pieces.splice(at + 1, 0, spec);
  return pieces;
}

/** `count` documents of about `bytes`, each starting at a different README. */
function documentsOfSize(pieces, bytes, count) {
  return Array.from({ length: count }, (_, i) => documentOfSize([...pieces.slice(i * 7), ...pieces.slice(0, i * 7)], bytes));
}

export const TAB_COUNT = 10;

/**
 * Writes the documents into `dir` (or keeps those already there, so that runs before and after a
 * change read the same text) and returns them: `launch` the ones launched against the floor,
 * `tabs` the 100 KB documents opened together. Each with the HTML the page makes of it.
 */
export async function benchDocuments(dir) {
  fs.mkdirSync(dir, { recursive: true });
  const pieces = readmePieces();
  const made = () => [
    ['100 KB of READMEs', 'readmes-100k.md', () => documentOfSize(pieces, 100 * 1000)],
    ['100 KB, formulas out', 'readmes-100k-no-formulas.md', () => documentOfSize(readmePieces({ withFormulas: false }), 100 * 1000)],
    ['1 MB of READMEs', 'readmes-1m.md', () => documentOfSize(pieces, 1000 * 1000)],
    ['5 MB of READMEs', 'readmes-5m.md', () => documentOfSize(pieces, 5000 * 1000)],
    ['10,000 headings', 'headings.md', headingDocument],
  ];
  const { renderMarkdown: render } = await loadPageModule('src/markdown/markdownProcessor.ts');
  // The READMEs' odd dollar signs make KaTeX warn; the page shows those as it always does.
  const renderMarkdown = async (text) => {
    const warn = console.warn;
    console.warn = () => {};
    try {
      return await render(text);
    } finally {
      console.warn = warn;
    }
  };
  const write = async (name, file, text) => {
    const doc = { name, path: path.join(dir, file) };
    doc.htmlPath = doc.path.replace(/\.md$/, '.html');
    if (!fs.existsSync(doc.path)) fs.writeFileSync(doc.path, text());
    doc.text = fs.readFileSync(doc.path, 'utf8');
    if (!fs.existsSync(doc.htmlPath)) {
      const { html } = await renderMarkdown(doc.text);
      fs.writeFileSync(
        doc.htmlPath,
        `<!doctype html><meta charset="utf-8"><meta http-equiv="Content-Security-Policy" content="${FLOOR_POLICY}">` +
          `<title>floor</title><body>${html}</body>`,
      );
    }
    const page = fs.readFileSync(doc.htmlPath, 'utf8');
    doc.html = page.slice(page.indexOf('<body>') + '<body>'.length, page.lastIndexOf('</body>'));
    return doc;
  };
  const launch = [];
  for (const [name, file, text] of made()) launch.push(await write(name, file, text));
  const tabTexts = documentsOfSize(pieces, 100 * 1000, TAB_COUNT);
  const tabs = [];
  for (let i = 0; i < TAB_COUNT; i += 1) {
    const file = path.join(dir, `tab-${i}.md`);
    if (!fs.existsSync(file)) fs.writeFileSync(file, tabTexts[i]);
    const text = fs.readFileSync(file, 'utf8');
    tabs.push({ name: `tab ${i}`, path: file, text, html: (await renderMarkdown(text)).html });
  }
  return { launch, tabs };
}
