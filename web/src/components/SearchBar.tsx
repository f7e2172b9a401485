// The find box over the top edge of the main area. It keeps no state: the query, the counts and
// the case flag live in the store, and the document view counts the matches.
import { useEffect, useRef, type KeyboardEvent } from 'react';
import { ChevronDown, ChevronUp, Search, X } from 'lucide-react';
import { useAppStore } from '../state';
import { matchCounter, nextMatch, previousMatch } from '../view/searchMarks';

const ICON_BUTTON = 'rounded p-1 text-gray-500 hover:bg-[var(--hover-bg)]';

function goToNext() {
  const { currentMatch, searchMatches, setCurrentMatch } = useAppStore.getState();
  if (searchMatches > 0) setCurrentMatch(nextMatch(currentMatch, searchMatches));
}

function goToPrevious() {
  const { currentMatch, searchMatches, setCurrentMatch } = useAppStore.getState();
  if (searchMatches > 0) setCurrentMatch(previousMatch(currentMatch, searchMatches));
}

function closeSearch() {
  const { setSearchVisible, setSearchQuery } = useAppStore.getState();
  setSearchVisible(false);
  setSearchQuery('');
}

export function SearchBar() {
  const searchQuery = useAppStore((s) => s.searchQuery);
  const searchMatches = useAppStore((s) => s.searchMatches);
  const currentMatch = useAppStore((s) => s.currentMatch);
  const caseSensitive = useAppStore((s) => s.searchCaseSensitive);
  const setSearchQuery = useAppStore((s) => s.setSearchQuery);
  const setSearchCaseSensitive = useAppStore((s) => s.setSearchCaseSensitive);
  const input = useRef<HTMLInputElement>(null);

  useEffect(() => input.current?.focus(), []);

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === 'Enter') {
      event.preventDefault();
      if (event.shiftKey) goToPrevious();
      else goToNext();
    } else if (event.key === 'Escape') {
      closeSearch();
    }
  };

  return (
    <div className="search-bar absolute top-0 right-8 z-10 flex items-center gap-2 rounded-b-md border border-t-0 border-[var(--border-color)] bg-[var(--sidebar-bg)] p-2 shadow-lg">
      <Search size={16} className="text-gray-500" aria-hidden="true" />
      <input
        ref={input}
        type="text"
        className="w-48 border-none bg-transparent text-sm text-[var(--text-color)] outline-none"
        placeholder="Find in document..."
        value={searchQuery}
        onChange={(event) => setSearchQuery(event.target.value)}
        onKeyDown={onKeyDown}
      />
      {searchQuery !== '' && (
        <span className="min-w-10 text-center text-xs text-gray-500">{matchCounter(currentMatch, searchMatches)}</span>
      )}
      <div className="flex items-center gap-1 border-l border-[var(--border-color)] pl-2">
        <button
          type="button"
          title="Match Case"
          aria-pressed={caseSensitive}
          className={`rounded px-1.5 py-0.5 text-xs font-medium ${
            caseSensitive ? 'bg-[var(--link-color)] text-white' : 'text-gray-500 hover:bg-[var(--hover-bg)]'
          }`}
          onClick={() => setSearchCaseSensitive(!useAppStore.getState().searchCaseSensitive)}
        >
          Aa
        </button>
        <button type="button" aria-label="Previous match" className={ICON_BUTTON} onClick={goToPrevious}>
          <ChevronUp size={16} />
        </button>
        <button type="button" aria-label="Next match" className={ICON_BUTTON} onClick={goToNext}>
          <ChevronDown size={16} />
        </button>
        <button type="button" aria-label="Close search" className={ICON_BUTTON} onClick={closeSearch}>
          <X size={16} />
        </button>
      </div>
    </div>
  );
}
