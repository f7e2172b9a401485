// Marks put in place must give the DOM that parsing the whole marked HTML gives, node for node,
// on the pipeline's real output and on the raw-HTML cases where the parser rearranges text.
import { describe, expect, it } from 'vitest';
import { DocumentMarks } from './documentMarks';
import { applySearchMarks } from './searchMarks';
import { dump, fixtures, parsed, STEPS } from './testing/typedSteps';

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
    {
      label: 'MathML text and its TeX annotation',
      html: '<span class="katex"><math><semantics><mrow><mi>a</mi><mo>=</mo></mrow><annotation encoding="application/x-tex">a=e^x</annotation></semantics></math></span>',
    },
    { label: 'SVG text', html: '<svg><text x="1">a text</text><foreignObject><p>a para</p></foreignObject></svg>' },
    { label: 'line ends written as CR LF', html: '<p>a line\r\nand a line</p>' },
    { label: 'misnested formatting', html: '<p><b>a bold <i>and a</b> tail</i> after</p>' },
    {
      label: 'a diagram source beside text',
      html: '<pre><code class="language-mermaid">graph TD; a--&gt;b</code></pre><p>a graph and a line</p>',
    },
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
