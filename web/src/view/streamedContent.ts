// A long document's HTML parsed a piece at a time as its slices are taken (slicedInsertion.ts),
// instead of all at once before the first goes in: a megabyte of HTML takes a tenth of a second
// or more to parse, in one task, on top of the first slice's frame.
//
// The pieces are written into a document of its own that keeps the parser's state from one to
// the next, so a piece may end anywhere, inside a tag or a raw HTML block included: the nodes are
// those that one parse of the whole would give. Only the body's finished nodes are taken, every
// one but the last while text is left to write, since the parser can still add to that one.

import { nextTask } from './nextTask';
import { nodeWeight, type PendingNodes } from './slicedInsertion';

/** How much HTML is written into the parser at a time. */
const PIECE_LENGTH = 16_384;

/**
 * After a slice is taken, about this many characters of HTML per character of its text are parsed
 * ahead, between frames, up to MAX_AHEAD: the next slice's frame then finds its nodes ready.
 */
const AHEAD_PER_WEIGHT = 3;
const MAX_AHEAD = 262_144;

/**
 * Markup that a document parse places otherwise than the parse of content inside an element:
 * body and html tags (a comment after `</body>` goes after the body), framesets, and noscript,
 * which the page itself parses with scripting on.
 */
const PARSED_OTHERWISE = /<(?:\/?(?:body|html|frameset)|noscript)[\s/>]/i;

let incremental: boolean | null = null;

/** Whether the engine's parser keeps its state from one written piece to the next. */
function parsesIncrementally(): boolean {
  if (incremental === null) {
    const probe = document.implementation.createHTMLDocument('');
    probe.open();
    for (const piece of ['<!doctype html><body><p title="a', 'b">c', 'd</p><p>e']) probe.write(piece);
    probe.close();
    incremental = probe.compatMode === 'CSS1Compat' && probe.body?.innerHTML === '<p title="ab">cd</p><p>e</p>';
  }
  return incremental;
}

/** Whether `streamContent` gives for this HTML the nodes that the content's one parse gives. */
export function canStream(html: string): boolean {
  return !PARSED_OTHERWISE.test(html) && parsesIncrementally();
}

/**
 * The top-level nodes of `html`, parsed as they are asked for; `prepare` sees each batch before it
 * is handed out (the nodes stand in a fragment of their own then) and may take nodes out of it.
 */
export function streamContent(html: string, prepare: (batch: DocumentFragment) => void): PendingNodes {
  const parsed = document.implementation.createHTMLDocument('');
  parsed.open();
  // Into the body at once: what comes is parsed in body as inside the view's element, in no-quirks mode.
  parsed.write('<!doctype html><body>');
  const body = parsed.body;
  let written = 0;
  let closed = false;

  const writeMore = () => {
    if (written < html.length) {
      parsed.write(html.slice(written, written + PIECE_LENGTH));
      written += PIECE_LENGTH;
    } else {
      parsed.close();
      closed = true;
    }
  };
  let parsingAhead = false;
  const parseAhead = (length: number) => {
    if (parsingAhead || closed) return;
    parsingAhead = true;
    const until = Math.min(html.length, written + length);
    void nextTask().then(() => {
      parsingAhead = false;
      while (!closed && written < until) writeMore();
    });
  };
  /** The body's leading nodes that are finished, up to `count`, parsing on as far as needed. */
  const leading = (count: number): Node[] => {
    for (;;) {
      const nodes: Node[] = [];
      let node = body.firstChild;
      for (; node && nodes.length < count; node = node.nextSibling) nodes.push(node);
      // Only a node followed by another is finished while text is left to write.
      if (closed) return nodes;
      if (nodes.length === count && node) return nodes;
      writeMore();
    }
  };

  return {
    peek: leading,
    take(weight) {
      const batch = parsed.createDocumentFragment();
      let taken = 0;
      for (let [node] = leading(1); node && taken < weight; [node] = leading(1)) {
        taken += nodeWeight(node);
        batch.appendChild(node);
      }
      prepare(batch);
      parseAhead(Math.min(MAX_AHEAD, AHEAD_PER_WEIGHT * weight));
      return Array.from(batch.childNodes);
    },
    hasMore: () => leading(1).length > 0,
  };
}
