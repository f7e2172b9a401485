// The documents and the keys typed over them that marks put in place are checked against: every
// fixture of the pipeline's real output, each step against a fresh parse of the whole marked HTML.
import { readdirSync, readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const FIXTURES = join(dirname(fileURLToPath(import.meta.url)), '../../../test/fixtures/markdown');
// Where the parser drops a tag between two texts and joins them (a link inside a link, stray end
// tags in raw HTML), pieces and nodes do not pair up and the whole content is replaced instead.
const REARRANGED = new Set(['raw-html', 'wiki-links']);
export const fixtures = readdirSync(FIXTURES, { withFileTypes: true })
  .filter((d) => d.isDirectory())
  .map((d) => ({
    name: d.name,
    html: readFileSync(join(FIXTURES, d.name, 'expected.html'), 'utf8'),
    inPlace: !REARRANGED.has(d.name),
  }));

/** Every node with its namespace, attributes and text, so that split or merged text shows too. */
export function dump(node: Node, depth = 0): string {
  const pad = ' '.repeat(depth);
  if (node.nodeType === Node.TEXT_NODE) return `${pad}#text ${JSON.stringify((node as Text).data)}\n`;
  if (node.nodeType === Node.COMMENT_NODE) return `${pad}#comment ${JSON.stringify((node as Comment).data)}\n`;
  let out = '';
  if (node instanceof Element) {
    const attributes = [...node.attributes].map((a) => `${a.name}=${JSON.stringify(a.value)}`).join(' ');
    out = `${pad}<${node.namespaceURI} ${node.localName} ${attributes}>\n`;
  }
  for (const child of node.childNodes) out += dump(child, depth + 1);
  return out;
}

export function parsed(html: string): HTMLDivElement {
  const element = document.createElement('div');
  element.innerHTML = html;
  return element;
}

// Typed one key after another, then moved on and cleared, each against a fresh whole parse.
export const STEPS: [string, boolean, number][] = [
  ['a', false, 1],
  ['am', false, 1],
  ['amp', false, 2],
  ['amp', false, 1],
  ['&', false, 1],
  ['&amp;', false, 1],
  ['e', false, 3],
  ['E', true, 1],
  ['the', false, 1],
  [';', false, 1],
  ['quot', false, 1],
  ['x', false, 1],
  [' ', false, 2],
  ['li', false, 1],
  ['1', false, 1],
  ['<', false, 1],
  ['>', false, 1],
  // Typing on and back, the case switch over the same query, and the current match moving on and off.
  ['t', false, 2],
  ['th', false, 2],
  ['the', false, 3],
  ['th', false, 1],
  ['T', false, 1],
  ['T', true, 1],
  ['T', false, 4],
  ['t', false, 0],
  ['t', false, 99],
  ['', false, 0],
];
