// A long document's top-level blocks stand in sections of about a hundred each. Once the whole is
// in and laid out, a section out of sight is neither styled nor laid out again (content-visibility,
// with the size it had remembered): a theme change, the search marks or a resize then cost what
// is on screen, not the whole document.
//
// A section is its own formatting context once skipping is on, so margins no longer collapse
// across its edges: a section begins only at a block whose top margin is 0 and that holds no block
// whose margin could pass through it (a paragraph, block code, a table), which gives the gaps that
// collapsing gave. Counters are scoped to each section, so a document that numbers its equations
// or sets counters of its own is not cut, nor one with style elements of its own, whose selectors
// may name the blocks' parent.

export const SECTION_CLASS = 'document-section';
/** On the document element once its sections may skip what is out of sight. */
export const SKIPPING_CLASS = 'sections-skip';
export const SECTION_BLOCKS = 100;

const STARTS_SECTION = new Set(['p', 'pre', 'table']);

/** Whether a document's content may be cut into sections without changing how it shows. */
export function sectionable(html: string): boolean {
  return !/eqn-num|counter-(?:increment|reset|set)|<style[\s>]/i.test(html);
}

/** Where nodes go in: the document element, or its sections. */
export interface ContentTarget {
  append(...nodes: Node[]): void;
  replaceChildren(...nodes: Node[]): void;
}

/** Puts the top-level nodes given into sections appended to `element`, in order. */
export function sectionsOf(element: Element): ContentTarget {
  let section: HTMLElement | null = null;
  let blocks = 0;
  const append = (...nodes: Node[]) => {
    for (const node of nodes) {
      const block = node.nodeType === Node.ELEMENT_NODE;
      if (!section || (block && blocks >= SECTION_BLOCKS && STARTS_SECTION.has((node as Element).localName))) {
        section = element.ownerDocument.createElement('div');
        section.className = SECTION_CLASS;
        element.append(section);
        blocks = 0;
      }
      section.append(node);
      if (block) blocks += 1;
    }
  };
  return {
    append,
    replaceChildren(...nodes) {
      element.replaceChildren();
      section = null;
      append(...nodes);
    },
  };
}

/** The top-level nodes of the document as they came, with its sections' nodes in their place. */
export function documentNodes(element: Element): Node[] {
  return [...element.childNodes].flatMap((node) =>
    node instanceof Element && node.classList.contains(SECTION_CLASS) ? [...node.childNodes] : [node],
  );
}

/**
 * The section whose skipped content holds `node`, or null. Reading where something stands inside
 * a skipped section makes the engine lay out what the sections skip, seconds over a long document:
 * there, the section's own box is as near as a caller needs, the section lying out of sight.
 */
export function skippingSection(node: Node): Element | null {
  const parent = node.parentElement;
  const section = parent?.closest(`.${SKIPPING_CLASS} > .${SECTION_CLASS}`);
  if (!parent || !section) return null;
  const inside = parent === section ? section.firstElementChild : parent;
  return inside?.checkVisibility?.({ contentVisibilityAuto: true }) === false ? section : null;
}

/** Where `element` stands, or its section while that skips its content. */
export function boxOf(element: Element): DOMRect {
  return (skippingSection(element) ?? element).getBoundingClientRect();
}
