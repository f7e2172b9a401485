// Find-in-document works on the rendered HTML text: matches are wrapped in numbered marks, the
// current one in a stronger colour, and tags are never searched.

const CURRENT_COLOUR = '#f97316';
const OTHER_COLOUR = '#fbbf24';

export function escapeRegExp(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
}

export interface SearchMarks {
  html: string;
  count: number;
}

/** The query as a literal pattern for every match, ignoring letter case unless asked not to. */
export function searchPattern(query: string, caseSensitive: boolean): RegExp {
  return new RegExp(escapeRegExp(query), caseSensitive ? 'g' : 'gi');
}

/** The HTML cut into tags and the text between them, both kept, in order. */
export function splitTags(html: string): string[] {
  return html.split(/(<[^>]*>)/);
}

/** Tags are never searched; everything else is text as written, character references included. */
export function isSearchedPiece(piece: string): boolean {
  return !piece.startsWith('<');
}

/**
 * One text piece with its matches wrapped in marks numbered on from `before` (the marks of
 * the pieces before it); `count` is the number given to its last mark, or `before`.
 */
export function markPiece(piece: string, pattern: RegExp, before: number, currentMatch: number): SearchMarks {
  let count = before;
  const html = piece.replace(pattern, (match) => {
    count += 1;
    return `<mark data-search="${count}" style="${markStyle(count, currentMatch)}">${match}</mark>`;
  });
  return { html, count };
}

/** The inline style of the mark with this number: the current match in a stronger colour. */
export function markStyle(number: number, currentMatch: number): string {
  const colour = number === currentMatch ? CURRENT_COLOUR : OTHER_COLOUR;
  return `background-color:${colour};color:#000;border-radius:2px;padding:1px 2px`;
}

/**
 * The source of a diagram or chart: drawn over by its picture, so a match in it could never be
 * shown, and it is neither counted nor marked.
 */
export const DIAGRAM_SOURCE_SELECTOR = 'code.language-mermaid, code.language-vega, code.language-vega-lite';
const DIAGRAM_SOURCE_TAG = /^<code\b[^>]*\sclass="[^"]*\blanguage-(?:mermaid|vega|vega-lite)(?:[\s"])/;

/** Whether `tag` opens a diagram's source (true), closes a code element (false) or neither (null). */
export function diagramSourceTag(tag: string): boolean | null {
  if (DIAGRAM_SOURCE_TAG.test(tag)) return true;
  return tag.startsWith('</code') ? false : null;
}

export function applySearchMarks(html: string, query: string, caseSensitive: boolean, currentMatch: number): SearchMarks {
  if (query === '' || html === '') return { html, count: 0 };
  const pattern = searchPattern(query, caseSensitive);
  let count = 0;
  let inDiagramSource = false;
  const marked = splitTags(html)
    .map((piece) => {
      if (!isSearchedPiece(piece)) {
        inDiagramSource = diagramSourceTag(piece) ?? inDiagramSource;
        return piece;
      }
      if (inDiagramSource) return piece;
      const result = markPiece(piece, pattern, count, currentMatch);
      count = result.count;
      return result.html;
    })
    .join('');
  return { html: marked, count };
}

/** Next match, wrapping from the last to the first; nothing moves without matches. */
export function nextMatch(current: number, total: number): number {
  return total > 0 ? (current % total) + 1 : current;
}

/** Previous match, wrapping from the first to the last; nothing moves without matches. */
export function previousMatch(current: number, total: number): number {
  if (total <= 0) return current;
  return current === 1 ? total : current - 1;
}

export function matchCounter(current: number, total: number): string {
  return total > 0 ? `${current}/${total}` : '0/0';
}

export interface MatchUpdates {
  searchMatches?: number;
  currentMatch?: number;
}

/** What the store needs after the marks were counted again, so that the counter stays true. */
export function matchUpdates(count: number, searchMatches: number, currentMatch: number): MatchUpdates {
  const updates: MatchUpdates = {};
  if (searchMatches !== count) updates.searchMatches = count;
  if (count > 0 && (currentMatch === 0 || currentMatch > count)) updates.currentMatch = 1;
  if (count === 0 && currentMatch !== 0) updates.currentMatch = 0;
  return updates;
}
