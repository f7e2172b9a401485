// A long document's blocks go into sections that begin only where margins meet as they did.
import { describe, expect, it } from 'vitest';
import { documentNodes, SECTION_BLOCKS, sectionable, sectionsOf, SKIPPING_CLASS, skippingSection } from './documentSections';

function fill(html: string): HTMLDivElement {
  const element = document.createElement('div');
  const parsed = document.createElement('div');
  parsed.innerHTML = html;
  sectionsOf(element).append(...parsed.childNodes);
  return element;
}

const sections = (element: Element) => [...element.children].map((s) => s.children.length);

describe('sections of a long document', () => {
  it('holds every node in order, a new section beginning at a paragraph once one is full', () => {
    const html = Array.from({ length: 2 * SECTION_BLOCKS + 5 }, (_, i) => `<p>${i}</p>`).join('\n');
    const element = fill(html);
    expect(sections(element)).toEqual([SECTION_BLOCKS, SECTION_BLOCKS, 5]);
    const holder = document.createElement('div');
    holder.append(...documentNodes(element));
    expect(holder.innerHTML).toBe(html);
  });

  it.each([
    // A heading's top margin would no longer meet the paragraph's above it: no cut before one.
    ['h2', 2],
    ['ul', 2],
    ['blockquote', 2],
    ['pre', 3],
    ['table', 3],
  ])('with a %s where the section is full, %i sections', (tag, count) => {
    const full = Array.from({ length: SECTION_BLOCKS }, () => '<div>x</div>').join('');
    const element = fill(`${full}<${tag}>a</${tag}><div>y</div>${full}<p>z</p>`);
    expect(element.children).toHaveLength(count);
  });

  it.each([
    ['<p>plain</p>', true],
    ['<span class="eqn-num"></span>', false],
    ['<style>h2::before { counter-increment: h; }</style>', false],
    ['<STYLE>.markdown-body > p { color: red }</STYLE>', false],
    ['<p>a <code>&lt;style&gt;</code> shown as text</p>', true],
  ])('%s may be cut: %s', (html, cut) => {
    expect(sectionable(html)).toBe(cut);
  });
});

describe('the section that skips a node', () => {
  // Two sections, the second skipping its content as the engine says through checkVisibility.
  function skipping(skips: boolean, on = true) {
    const element = fill(`<p>a</p>\n<p>b</p>`);
    element.classList.toggle(SKIPPING_CLASS, on);
    const section = element.firstElementChild!;
    for (const p of section.children) (p as Element & { checkVisibility: () => boolean }).checkVisibility = () => !skips;
    return { section, p: section.children[1], gap: section.childNodes[1] };
  }

  it.each([
    ['a text in a block of a skipping section', true, true, 'section'],
    ['the text between two blocks', true, true, 'section'],
    ['a section laid out', false, true, null],
    ['a document that does not skip', true, false, null],
  ] as const)('%s', (what, skips, on, expected) => {
    const { section, p, gap } = skipping(skips, on);
    const node = what === 'the text between two blocks' ? gap : p.firstChild!;
    expect(skippingSection(node)).toBe(expected === 'section' ? section : null);
  });
});
