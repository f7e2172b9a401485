// A blockquote whose first line is a marker such as "[!warning] Mind the gap" becomes a callout
// box: a title row with the type's icon and the title, then the rest of the quotation as its body.
import type { Blockquote, Data, Paragraph, Root, RootContent } from 'mdast';
import { SKIP, visit } from 'unist-util-visit';

/** An element of a callout box; it exists only between this transform and the HTML tree. */
export interface CalloutElement {
  type: 'calloutElement';
  data: Data;
  children: RootContent[];
}

declare module 'mdast' {
  interface BlockContentMap {
    calloutElement: CalloutElement;
  }
  interface RootContentMap {
    calloutElement: CalloutElement;
  }
}

export const CALLOUT_TYPES = [
  'note',
  'info',
  'tip',
  'success',
  'question',
  'warning',
  'failure',
  'danger',
  'bug',
  'example',
  'quote',
  'abstract',
  'todo',
] as const;

const MARKER = /^\[!([a-zA-Z]+)\][+-]?\s*(.*)$/;
const LINE_ENDING = /\r\n|\r|\n/;

function element(tagName: string, className: string[], children: RootContent[], extra: Record<string, string> = {}): CalloutElement {
  return { type: 'calloutElement', data: { hName: tagName, hProperties: { className, ...extra } }, children };
}

function calloutKind(name: string): string {
  const lower = name.toLowerCase();
  return (CALLOUT_TYPES as readonly string[]).includes(lower) ? lower : 'note';
}

function fallbackTitle(name: string): string {
  return name.charAt(0).toUpperCase() + name.slice(1).toLowerCase();
}

const isBlank = (p: Paragraph) => p.children.length === 1 && p.children[0].type === 'text' && p.children[0].value.trim() === '';

/** Removes the marker line from the quotation's first paragraph, and the paragraph when nothing is left. */
function dropMarkerLine(quote: Blockquote, paragraph: Paragraph, line: string) {
  const text = paragraph.children[0] as { value: string };
  const rest = text.value.slice(line.length);
  if (rest.length > 0) {
    text.value = rest.replace(/^(\r\n|\r|\n)/, '');
  } else if (paragraph.children.length > 1) {
    paragraph.children.shift();
  } else {
    quote.children.shift();
    return;
  }
  if (isBlank(paragraph)) quote.children.shift();
}

export function calloutTransform() {
  return (tree: Root) => {
    visit(tree, (quote, index, parent) => {
      // No quotation stands inside a paragraph, heading or table: their content is not walked.
      if (quote.type === 'paragraph' || quote.type === 'heading' || quote.type === 'table') return SKIP;
      if (quote.type !== 'blockquote' || !parent || index === undefined) return;
      const paragraph = quote.children[0];
      if (paragraph?.type !== 'paragraph' || paragraph.children[0]?.type !== 'text') return;
      const line = paragraph.children[0].value.split(LINE_ENDING, 1)[0];
      const marker = MARKER.exec(line);
      if (!marker) return;
      const kind = calloutKind(marker[1]);
      const title = marker[2].trim() || fallbackTitle(marker[1]);
      dropMarkerLine(quote, paragraph, line);
      parent.children[index] = element(
        'div',
        ['callout', `callout-${kind}`],
        [
          element(
            'div',
            ['callout-title'],
            [
              element('span', ['callout-icon'], [], { dataCalloutType: kind }),
              element('span', ['callout-title-text'], [{ type: 'text', value: title }]),
            ],
          ),
          element('div', ['callout-body'], quote.children),
        ],
      );
      // Visit the new box, so a marked quotation inside its body becomes a callout too.
      return index;
    });
  };
}
