// Gives every heading an id made from its text, unique within the document, and records the
// headings for the outline. The list lives on the run's file, so concurrent runs never mix.
import type { Heading, Root } from 'mdast';
import { SKIP, visit } from 'unist-util-visit';
import type { VFile } from 'vfile';
import type { HeadingEntry } from '../state/appStore';
import { createHeadingIds } from './headingIds';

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

export function headingIdTransform() {
  return (tree: Root, file: VFile) => {
    const headings: HeadingEntry[] = [];
    const nextId = createHeadingIds();
    visit(tree, (heading) => {
      // No heading stands inside a paragraph or table: their content is not walked.
      if (heading.type === 'paragraph' || heading.type === 'table') return SKIP;
      if (heading.type !== 'heading') return;
      const text = headingText(heading);
      const id = nextId(text);
      heading.data = { ...heading.data, hProperties: { ...heading.data?.hProperties, id } };
      headings.push({ level: heading.depth, text, id });
      return SKIP;
    });
    file.data.headings = headings;
  };
}
