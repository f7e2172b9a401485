// Search marks put into the shown document where they fall. The marks are defined on the rendered
// HTML text (see searchMarks.ts); replacing the whole content by the marked HTML on every key lays
// out and redraws the entire document, seconds for a long one. Here each text piece of the HTML is
// paired once with the text node the parser made of it, and a key only swaps the text nodes whose
// marks change, giving the DOM that parsing the marked HTML would give. When the pieces and the
// nodes do not line up one for one (raw HTML the parser rearranges), or a mark would fall where the
// parser treats text specially, the caller replaces the whole content as before.
import { isSearchedPiece, markPiece, markStyle, searchPattern, splitTags } from './searchMarks';

const HTML_NAMESPACE = 'http://www.w3.org/1999/xhtml';

// Inside these a mark tag is text, is dropped or is moved elsewhere by the parser.
const SPECIAL_PARENTS = new Set([
  'script', 'style', 'textarea', 'title', 'xmp', 'iframe', 'noembed', 'noframes', 'noscript', 'plaintext',
  'template', 'select', 'option', 'optgroup', 'table', 'tbody', 'thead', 'tfoot', 'tr', 'colgroup', 'frameset',
]);

// Joins the pieces for one decoding pass; a piece holding it cannot be paired and disables marking in place.
const SEPARATOR = '\u0001';

let decoder: HTMLTextAreaElement | null = null;

/** Text as the parser reads it between tags: character references decoded, line ends normalised. */
function decodeTexts(texts: string[]): string[] | null {
  if (texts.length === 0) return [];
  if (texts.some((text) => text.includes(SEPARATOR))) return null;
  decoder ??= document.implementation.createHTMLDocument('').createElement('textarea');
  decoder.innerHTML = texts.join(SEPARATOR);
  const decoded = (decoder.textContent ?? '').split(SEPARATOR);
  decoder.textContent = '';
  return decoded.length === texts.length ? decoded : null;
}

const needsDecoding = (text: string) => /[&\r\0]/.test(text);
const decodeText = (text: string) => (needsDecoding(text) ? (decodeTexts([text])?.[0] ?? text) : text);

interface ShownMarks {
  /** The piece's marked HTML, to tell whether a new query changes it. */
  html: string;
  /** What stands in the document in place of the piece's text node. */
  nodes: Node[];
}

export interface MarksApplied {
  count: number;
  /** Whether any mark was added, removed or recoloured. */
  changed: boolean;
}

export class DocumentMarks {
  private readonly pieces: string[];
  private readonly texts: Text[] = [];
  private readonly shown = new Map<number, ShownMarks>();
  private lined: boolean | undefined;

  /** Call right after the content was parsed from `html`, before anything else changes it. */
  constructor(root: Element, html: string) {
    this.pieces = splitTags(html).filter((piece, i) => i % 2 === 0 && piece !== '');
    const walker = root.ownerDocument.createTreeWalker(root, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) this.texts.push(node as Text);
  }

  /**
   * Shows the marks of the query; null when they cannot be shown in place, in which case this
   * object is done with and the content has to be replaced by the marked HTML.
   */
  apply(query: string, caseSensitive: boolean, currentMatch: number): MarksApplied | null {
    if (query === '' && this.shown.size === 0) return { count: 0, changed: false };
    this.lined ??= this.linesUp();
    if (!this.lined) return null;
    const wanted = new Map<number, { html: string; before: number }>();
    let count = 0;
    if (query !== '') {
      const pattern = searchPattern(query, caseSensitive);
      this.pieces.forEach((piece, i) => {
        pattern.lastIndex = 0;
        if (!pattern.test(piece)) return;
        const marked = markPiece(piece, pattern, count, currentMatch);
        wanted.set(i, { html: marked.html, before: count });
        count = marked.count;
      });
      for (const i of wanted.keys()) {
        if (!this.markable(this.texts[i])) {
          this.lined = false;
          return null;
        }
      }
    }
    let changed = false;
    for (const [i, shown] of this.shown) {
      if (wanted.get(i)?.html === shown.html) continue;
      this.restore(i, shown);
      changed = true;
    }
    for (const [i, { html, before }] of wanted) {
      if (this.shown.has(i)) continue;
      this.show(i, html, before, query, caseSensitive, currentMatch);
      changed = true;
    }
    return { count, changed };
  }

  // Every non-empty text piece became one text node, in order, holding the piece's decoded text.
  private linesUp(): boolean {
    if (this.pieces.length !== this.texts.length || !this.pieces.every(isSearchedPiece)) return false;
    const decoded = decodeTexts(this.pieces);
    return decoded !== null && decoded.every((text, i) => text === this.texts[i].data);
  }

  private markable(text: Text): boolean {
    const parent = text.parentElement;
    return parent === null || parent.namespaceURI !== HTML_NAMESPACE || !SPECIAL_PARENTS.has(parent.localName);
  }

  private restore(i: number, shown: ShownMarks): void {
    const first = shown.nodes[0];
    first?.parentNode?.insertBefore(this.texts[i], first);
    for (const node of shown.nodes) (node as ChildNode).remove();
    this.shown.delete(i);
  }

  private show(i: number, html: string, before: number, query: string, caseSensitive: boolean, current: number): void {
    const text = this.texts[i];
    const parent = text.parentElement;
    let nodes: Node[] = [];
    if (parent?.namespaceURI === HTML_NAMESPACE) {
      nodes = markedNodes(text.ownerDocument, this.pieces[i], searchPattern(query, caseSensitive), before, current);
    } else if (parent) {
      // Inside SVG or MathML the parser gives a mark the namespace around it (or HTML's, at the
      // points where MathML holds HTML): parsing the marked piece where the text stands says which.
      const range = text.ownerDocument.createRange();
      range.selectNode(text);
      nodes = [...range.createContextualFragment(html).childNodes];
    }
    if (nodes.length > 0) text.replaceWith(...nodes);
    this.shown.set(i, { html, nodes });
  }
}

/** The nodes the parser makes of a piece marked by `markPiece`, built without parsing. */
function markedNodes(doc: Document, piece: string, pattern: RegExp, before: number, current: number): Node[] {
  const nodes: Node[] = [];
  const addText = (written: string) => {
    if (written !== '') nodes.push(doc.createTextNode(decodeText(written)));
  };
  let number = before;
  let end = 0;
  pattern.lastIndex = 0;
  for (let match = pattern.exec(piece); match; match = pattern.exec(piece)) {
    addText(piece.slice(end, match.index));
    number += 1;
    const mark = doc.createElement('mark');
    mark.setAttribute('data-search', String(number));
    mark.setAttribute('style', markStyle(number, current));
    mark.textContent = decodeText(match[0]);
    nodes.push(mark);
    end = match.index + match[0].length;
  }
  addText(piece.slice(end));
  return nodes;
}
