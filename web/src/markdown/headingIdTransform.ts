// Gives every heading an id made from its text, unique within the document, and records the
// headings for the outline. The list lives on the run's file, so concurrent runs never mix.
import type { Heading, Root } from 'mdast';
import { visit } from 'unist-util-visit';
import type { VFile } from 'vfile';
import type { HeadingEntry } from '../state/appStore';

declare module 'vfile' {
  interface DataMap {
    headings: HeadingEntry[];
  }
}

function headingText(heading: Heading): string {
  let text = '';
  visit(heading, (node) => {
    if (node.type === 'text' || node.type === 'inlineCode') text += node.value;
  });
  return text;
}

export function headingSlug(text: string): string {
  return text.toLowerCase().replace(/[\s]+/g, '-').replace(/[^\p{L}\p{N}_-]+/gu, '');
}

export function headingIdTransform() {
  return (tree: Root, file: VFile) => {
    const headings: HeadingEntry[] = [];
    const used = new Set<string>();
    // The lowest suffix not yet tried for each slug. Every suffix below it is taken, and taken ids
    // stay taken, so starting there finds the same first free suffix as counting up from 1, without
    // going over all earlier repeats again (a document of many equal titles stays linear).
    const nextSuffix = new Map<string, number>();
    visit(tree, 'heading', (heading: Heading) => {
      const text = headingText(heading);
      let id = headingSlug(text) || `heading-${headings.length}`;
      if (used.has(id)) {
        let n = nextSuffix.get(id) ?? 1;
        while (used.has(`${id}-${n}`)) n += 1;
        nextSuffix.set(id, n + 1);
        id = `${id}-${n}`;
      }
      used.add(id);
      heading.data = { ...heading.data, hProperties: { ...heading.data?.hProperties, id } };
      headings.push({ level: heading.depth, text, id });
    });
    file.data.headings = headings;
  };
}
