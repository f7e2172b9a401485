// Marks put in place must give the DOM that parsing the whole marked HTML gives, node for node,
// on the pipeline's real output and on the raw-HTML cases where the parser rearranges text.
import { readdirSync, readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { DocumentMarks } from './documentMarks';
import { applySearchMarks } from './searchMarks';

const FIXTURES = join(dirname(fileURLToPath(import.meta.url)), '../../test/fixtures/markdown');
// Where the parser drops a tag between two texts and joins them (a link inside a link, stray end
// tags in raw HTML), pieces and nodes do not pair up and the whole content is replaced instead.
const REARRANGED = new Set(['raw-html', 'wiki-links']);
const fixtures = readdirSync(FIXTURES, { withFileTypes: true })
  .filter((d) => d.isDirectory())
  .map((d) => ({
    name: d.name,
    html: readFileSync(join(FIXTURES, d.name, 'expected.html'), 'utf8'),
    inPlace: !REARRANGED.has(d.name),
  }));

/** Every node with its namespace, attributes and text, so that split or merged text shows too. */
function dump(node: Node, depth = 0): string {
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

function parsed(html: string): HTMLDivElement {
  const element = document.createElement('div');
  element.innerHTML = html;
  return element;
}

// Typed one key after another, then moved on and cleared, each against a fresh whole parse.
const STEPS: [string, boolean, number][] = [
  ['a', false, 1], ['am', false, 1], ['amp', false, 2], ['amp', false, 1], ['&', false, 1], ['&amp;', false, 1],
  ['e', false, 3], ['E', true, 1], ['the', false, 1], [';', false, 1], ['quot', false, 1], ['x', false, 1],
  [' ', false, 2], ['li', false, 1], ['1', false, 1], ['<', false, 1], ['>', false, 1],
  // Typing on and back, the case switch over the same query, and the current match moving on and off.
  ['t', false, 2], ['th', false, 2], ['the', false, 3], ['th', false, 1], ['T', false, 1], ['T', true, 1],
  ['T', false, 4], ['t', false, 0], ['t', false, 99], ['', false, 0],
];

function typeSteps(html: string): { inPlace: boolean; failures: string[] } {
  const element = parsed(html);
  const marks = new DocumentMarks(element, html);
  const failures: string[] = [];
  for (const [query, caseSensitive, current] of STEPS) {
    const applied = marks.apply(query, caseSensitive, current);
    if (applied === null) return { inPlace: false, failures };
    const whole = applySearchMarks(html, query, caseSensitive, current);
    if (applied.count !== whole.count) failures.push(`${query}: ${applied.count} marks, not ${whole.count}`);
    if (dump(element) !== dump(parsed(whole.html))) failures.push(`${query}: the DOM differs`);
  }
  return { inPlace: true, failures };
}

describe('DocumentMarks', () => {
  it.each(fixtures)('gives the DOM of the whole marked HTML: $name', ({ html, inPlace }) => {
    const typed = typeSteps(html);
    expect(typed.inPlace).toBe(inPlace);
    expect(typed.failures).toEqual([]);
  });

  it.each([
    { label: 'character references', html: '<p>Tom &amp; Jerry &lt;3 &quot;x&quot; &#x41;&#66;</p>' },
    { label: 'MathML text and its TeX annotation', html: '<span class="katex"><math><semantics><mrow><mi>a</mi><mo>=</mo></mrow><annotation encoding="application/x-tex">a=e^x</annotation></semantics></math></span>' },
    { label: 'SVG text', html: '<svg><text x="1">a text</text><foreignObject><p>a para</p></foreignObject></svg>' },
    { label: 'line ends written as CR LF', html: '<p>a line\r\nand a line</p>' },
    { label: 'misnested formatting', html: '<p><b>a bold <i>and a</b> tail</i> after</p>' },
  ])('gives the DOM of the whole marked HTML: $label', ({ html }) => {
    const { inPlace, failures } = typeSteps(html);
    expect(inPlace).toBe(true);
    expect(failures).toEqual([]);
  });

  it.each([
    { label: 'a comment holding ">"', html: '<p>a</p><!-- a > b --><p>e</p>' },
    { label: 'a first line feed inside pre', html: '<pre>\na pre</pre>' },
    { label: 'text in a text area', html: '<textarea>a text</textarea>' },
    { label: 'a stray end tag between text', html: '<p>a</x>e</p>' },
    { label: 'an unclosed tag at the end', html: '<p>a</p>a <b' },
  ])('leaves the whole replacement to the caller: $label', ({ html }) => {
    expect(typeSteps(html).inPlace).toBe(false);
  });

  it('gives the DOM of the whole marked HTML or leaves it to the caller: text moved out of a table', () => {
    // Where the text lands depends on how the parser splits it; either way nothing may differ.
    expect(typeSteps('<table>a lone text<tr><td>a cell</td></tr></table>').failures).toEqual([]);
  });

  it('touches only the text whose marks change', () => {
    const html = '<p>cat</p><p>dog</p><p>cat dog</p>';
    const element = parsed(html);
    const marks = new DocumentMarks(element, html);
    marks.apply('cat', false, 1);
    const [first, second, third] = element.querySelectorAll('p');
    const firstMark = first.firstChild as Element;
    const secondText = second.firstChild;
    expect(marks.apply('cat', false, 2)).toEqual({ count: 2, changed: true });
    // Moving the current match recolours the two marks where they stand.
    expect(first.firstChild).toBe(firstMark);
    expect(firstMark.getAttribute('style')).toContain('#fbbf24');
    expect(second.firstChild).toBe(secondText);
    expect(third.querySelector('mark')?.getAttribute('style')).toContain('#f97316');
    expect(marks.apply('cat', false, 2)).toEqual({ count: 2, changed: false });
  });

  it('colours the match the count settles on, so that the settled match changes nothing', () => {
    const html = '<p>cat</p><p>cat</p>';
    const element = parsed(html);
    const marks = new DocumentMarks(element, html);
    const settled: number[] = [];
    const settle = (count: number) => (settled.push(count), 1);
    expect(marks.apply('cat', false, 0, settle)).toEqual({ count: 2, changed: true });
    expect(settled).toEqual([2]);
    expect(element.innerHTML).toBe(applySearchMarks(html, 'cat', false, 1).html);
    expect(marks.apply('cat', false, 1)).toEqual({ count: 2, changed: false });
  });
});
