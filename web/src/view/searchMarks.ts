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

export function applySearchMarks(
  html: string,
  query: string,
  caseSensitive: boolean,
  currentMatch: number,
): SearchMarks {
  if (query === '' || html === '') return { html, count: 0 };
  const pattern = new RegExp(escapeRegExp(query), caseSensitive ? 'g' : 'gi');
  let count = 0;
  const marked = html
    .split(/(<[^>]*>)/)
    .map((piece) =>
      piece.startsWith('<')
        ? piece
        : piece.replace(pattern, (match) => {
            count += 1;
            const colour = count === currentMatch ? CURRENT_COLOUR : OTHER_COLOUR;
            return (
              `<mark data-search="${count}" ` +
              `style="background-color:${colour};color:#000;border-radius:2px;padding:1px 2px">${match}</mark>`
            );
          }),
    )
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
