// Search marks put into the shown document where they fall. The marks are defined on the rendered
// HTML text (see searchMarks.ts); replacing the whole content by the marked HTML on every key lays
// out and redraws the entire document, seconds for a long one. Here each text piece of the HTML is
// paired once with the text node the parser made of it, and a key only swaps the text nodes whose
// marks change, giving the DOM that parsing the marked HTML would give; moving the current match
// only recolours the two marks concerned. When the pieces and the nodes do not line up one for one
// (raw HTML the parser rearranges), or a mark would fall where the parser treats text specially,
// the caller replaces the whole content as before.
import { DIAGRAM_SOURCE_SELECTOR, isSearchedPiece, markPiece, markStyle, searchPattern, splitTags } from './searchMarks';

const HTML_NAMESPACE = 'http://www.w3.org/1999/xhtml';

// Inside these a mark tag is text, is dropped or is moved elsewhere by the parser.
const SPECIAL_PARENTS = new Set([
  'script',
  'style',
  'textarea',
  'title',
  'xmp',
  'iframe',
  'noembed',
  'noframes',
  'noscript',
  'plaintext',
  'template',
  'select',
  'option',
  'optgroup',
  'table',
  'tbody',
  'thead',
  'tfoot',
  'tr',
  'colgroup',
  'frameset',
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

/** Where a piece's marks fall: the number before its first, and each match as start and end. */
interface PieceMatches {
  before: number;
  bounds: number[];
}

interface ShownMarks {
  matches: PieceMatches;
  /** The number of the mark drawn as the current one, or 0. */
  current: number;
  /** What stands in the document in place of the piece's text node. */
  nodes: Node[];
  /** The piece's marks in order, when they can be recoloured where they stand. */
  marks: Element[] | null;
}

/** What a query's marks change: the count, the match coloured as current, the pieces to change in document order. */
export interface MarksTarget {
  count: number;
  current: number;
  changes: number[];
}

export interface MarksApplied {
  count: number;
  /** Whether any mark was added, removed or recoloured. */
  changed: boolean;
}

/** The number of the current match as drawn in a piece: 0 unless it is one of the piece's marks. */
function currentWithin({ before, bounds }: PieceMatches, current: number): number {
  return current > before && current <= before + bounds.length / 2 ? current : 0;
}

// A query asked again keeps its matches whole, so moving the current match compares no bounds.
function sameBounds(a: PieceMatches, b: PieceMatches): boolean {
  return a === b || (a.before === b.before && a.bounds.length === b.bounds.length && a.bounds.every((x, i) => x === b.bounds[i]));
}

export class DocumentMarks {
  private readonly pieces: string[];
  private readonly texts: Text[] = [];
  private readonly shown = new Map<number, ShownMarks>();
  private lined: boolean | undefined;
  // Pieces whose text node holds them as written, so that their marks' text is a plain slice.
  private plain: boolean[] = [];
  // The matches of the last query, kept so that moving the current match does not search again.
  private found: { query: string; caseSensitive: boolean; wanted: Map<number, PieceMatches>; count: number } | null = null;
  private templates: { other: Element; current: Element } | null = null;
  // The marks the last target asked for.
  private goal: { wanted: Map<number, PieceMatches>; current: number } | null = null;

  /** Call right after the content was parsed from `html`, before anything else changes it. */
  constructor(root: Element, html: string) {
    this.pieces = splitTags(html).filter((piece, i) => i % 2 === 0 && piece !== '');
    const walker = root.ownerDocument.createTreeWalker(root, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) this.texts.push(node as Text);
  }

  /**
   * Shows the marks of the query; null when they cannot be shown in place, in which case this
   * object is done with and the content has to be replaced by the marked HTML. `settle`, given
   * the count, names the current match to colour instead of `currentMatch`: the one the count
   * will leave in the store, so that a key changes the marks once rather than twice.
   */
  apply(query: string, caseSensitive: boolean, currentMatch: number, settle?: (count: number) => number): MarksApplied | null {
    const target = this.target(query, caseSensitive, currentMatch, settle);
    if (target === null) return null;
    this.update(target.changes);
    return { count: target.count, changed: target.changes.length > 0 };
  }

  /**
   * Takes the marks of the query as the ones to show, as `apply` does, but changes nothing yet:
   * `update` brings the pieces named in `changes` to them, in whatever order and as many at a
   * time as the caller likes. A later target takes over from whatever is shown by then.
   */
  target(query: string, caseSensitive: boolean, currentMatch: number, settle?: (count: number) => number): MarksTarget | null {
    if (query === '' && this.shown.size === 0) {
      this.goal = null;
      return { count: 0, current: currentMatch, changes: [] };
    }
    this.lined ??= this.linesUp();
    if (!this.lined) return null;
    const found = this.find(query, caseSensitive);
    if (found === null) {
      this.lined = false;
      return null;
    }
    const { wanted, count } = found;
    const current = settle ? settle(count) : currentMatch;
    this.goal = { wanted, current };
    const changes: number[] = [];
    for (const [i, shown] of this.shown) {
      const matches = wanted.get(i);
      if (!matches || !sameBounds(matches, shown.matches) || shown.current !== currentWithin(matches, current)) changes.push(i);
    }
    for (const i of wanted.keys()) if (!this.shown.has(i)) changes.push(i);
    changes.sort((a, b) => a - b);
    return { count, current, changes };
  }

  /** Brings these pieces to the marks of the last target. */
  update(pieces: Iterable<number>): void {
    const goal = this.goal;
    for (const i of pieces) {
      const matches = goal?.wanted.get(i);
      const shown = this.shown.get(i);
      if (!matches) {
        if (shown) this.restore(i, shown);
      } else if (shown && sameBounds(matches, shown.matches)) {
        const within = currentWithin(matches, goal!.current);
        if (shown.current === within) continue;
        if (shown.marks) this.recolour(shown, shown.marks, within);
        else this.show(i, matches, goal!.current);
      } else {
        this.show(i, matches, goal!.current);
      }
    }
  }

  /** How many text pieces the content holds. */
  get pieceCount(): number {
    return this.pieces.length;
  }

  /** The first and last node standing for the piece in the document now. */
  nodesOf(i: number): [Node, Node] {
    const nodes = this.shown.get(i)?.nodes;
    return nodes && nodes.length > 0 ? [nodes[0], nodes[nodes.length - 1]] : [this.texts[i], this.texts[i]];
  }

  /** The piece holding the mark numbered `match` in the last target, or -1. */
  pieceOfMatch(match: number): number {
    for (const [i, { before, bounds }] of this.goal?.wanted ?? []) {
      if (match <= before) break;
      if (match <= before + bounds.length / 2) return i;
    }
    return -1;
  }

  // Every non-empty text piece became one text node, in order, holding the piece's decoded text.
  private linesUp(): boolean {
    if (this.pieces.length !== this.texts.length || !this.pieces.every(isSearchedPiece)) return false;
    const decoded = decodeTexts(this.pieces);
    if (decoded === null || !decoded.every((text, i) => text === this.texts[i].data)) return false;
    this.plain = this.pieces.map((piece, i) => piece === this.texts[i].data);
    return true;
  }

  /** The matches of every piece that has any; null when one falls where marks cannot stand. */
  private find(query: string, caseSensitive: boolean): { wanted: Map<number, PieceMatches>; count: number } | null {
    const last = this.found;
    if (last?.query === query && last.caseSensitive === caseSensitive) return last;
    // A match of a longer query holds a match of any query it starts with: typing on, only the
    // pieces that matched before need searching.
    const narrowed = last !== null && last.query !== '' && last.caseSensitive === caseSensitive && query.startsWith(last.query);
    const candidates = narrowed ? last.wanted.keys() : this.pieces.keys();
    const wanted = new Map<number, PieceMatches>();
    let count = 0;
    if (query !== '') {
      const pattern = searchPattern(query, caseSensitive);
      for (const i of candidates) {
        const piece = this.pieces[i];
        pattern.lastIndex = 0;
        let match = pattern.exec(piece);
        if (match === null || this.inDiagramSource(i)) continue;
        if (!this.markable(this.texts[i])) return null;
        const bounds: number[] = [];
        for (; match; match = pattern.exec(piece)) bounds.push(match.index, match.index + match[0].length);
        wanted.set(i, { before: count, bounds });
        count += bounds.length / 2;
      }
    }
    this.found = { query, caseSensitive, wanted, count };
    return this.found;
  }

  private inDiagramSource(i: number): boolean {
    return this.texts[i]?.parentElement?.closest(DIAGRAM_SOURCE_SELECTOR) != null;
  }

  private markable(text: Text): boolean {
    const parent = text.parentElement;
    return parent === null || parent.namespaceURI !== HTML_NAMESPACE || !SPECIAL_PARENTS.has(parent.localName);
  }

  /** Moves the current colour within a piece's marks to the one numbered `current` (0: none). */
  private recolour(shown: ShownMarks, marks: Element[], current: number): void {
    const { before } = shown.matches;
    for (const number of [shown.current, current]) {
      if (number > 0) marks[number - before - 1].setAttribute('style', markStyle(number, current));
    }
    shown.current = current;
  }

  private restore(i: number, shown: ShownMarks): void {
    const first = shown.nodes[0];
    first?.parentNode?.insertBefore(this.texts[i], first);
    for (const node of shown.nodes) (node as ChildNode).remove();
    this.shown.delete(i);
  }

  /** Puts the piece's marks in place of its text node, or of the marks it shows now. */
  private show(i: number, matches: PieceMatches, current: number): void {
    const text = this.texts[i];
    const shown = this.shown.get(i);
    const old = shown && shown.nodes.length > 0 ? shown : undefined;
    const place = old ? old.nodes[0] : text;
    const parent = place.parentElement;
    let nodes: Node[] = [];
    let marks: Element[] | null = null;
    if (parent?.namespaceURI === HTML_NAMESPACE) {
      marks = [];
      nodes = this.markedNodes(i, matches, current, marks);
    } else if (parent) {
      // Inside SVG or MathML the parser gives a mark the namespace around it (or HTML's, at the
      // points where MathML holds HTML): parsing the marked piece where the text stands says which.
      const range = text.ownerDocument.createRange();
      range.selectNode(place);
      const { query, caseSensitive } = this.found!;
      const html = markPiece(this.pieces[i], searchPattern(query, caseSensitive), matches.before, current).html;
      nodes = [...range.createContextualFragment(html).childNodes];
    }
    if (old && nodes.length > 0) {
      (place as ChildNode).before(...nodes);
      for (const node of old.nodes) (node as ChildNode).remove();
    } else if (old) {
      this.restore(i, old);
    } else if (nodes.length > 0) {
      text.replaceWith(...nodes);
    }
    this.shown.set(i, { matches, current: currentWithin(matches, current), nodes, marks });
  }

  /** The nodes the parser makes of the piece with these marks, built without parsing. */
  private markedNodes(i: number, { before, bounds }: PieceMatches, current: number, marks: Element[]): Node[] {
    const piece = this.pieces[i];
    const doc = this.texts[i].ownerDocument;
    const decode = this.plain[i] ? (written: string) => written : decodeText;
    this.templates ??= { other: markTemplate(doc, OTHER_STYLE), current: markTemplate(doc, markStyle(1, 1)) };
    const nodes: Node[] = [];
    let end = 0;
    for (let k = 0; k < bounds.length; k += 2) {
      if (bounds[k] > end) nodes.push(doc.createTextNode(decode(piece.slice(end, bounds[k]))));
      const number = before + k / 2 + 1;
      // A copy of a ready mark takes its style as it stands instead of reading the text again.
      const mark = (number === current ? this.templates.current : this.templates.other).cloneNode(false) as Element;
      mark.setAttribute('data-search', String(number));
      mark.append(decode(piece.slice(bounds[k], bounds[k + 1])));
      nodes.push(mark);
      marks.push(mark);
      end = bounds[k + 1];
    }
    if (end < piece.length) nodes.push(doc.createTextNode(decode(piece.slice(end))));
    return nodes;
  }
}

const OTHER_STYLE = markStyle(1, 0);

/** A mark with its attributes in the order the parser gives them, the number to be filled in. */
function markTemplate(doc: Document, style: string): Element {
  const mark = doc.createElement('mark');
  mark.setAttribute('data-search', '');
  mark.setAttribute('style', style);
  return mark;
}
