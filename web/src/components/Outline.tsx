// The heading list of the shown document, following the scroll position: the active entry is
// the first heading, in list order, inside the top fifth of the viewport.
//
// Each open tab keeps its list, as the view keeps its document: a long document has thousands of
// headings, and building their entries again on every switch costs more than the switch itself.
// A list not shown takes no room and draws nothing (KEPT_OUTLINE_CLASS on its holder) but stays
// laid out; only the shown one follows the scroll position. The active heading is one for all
// lists: a tab shown again keeps the one marked before until the band says otherwise.
import { memo, useCallback, useEffect, useLayoutEffect, useRef, useState, type MouseEvent } from 'react';
import { useLeadingPart } from '../markdown/leadingParts';
import { useAppStore, type HeadingEntry } from '../state';
import { onDocumentContentReplaced, shownElementsById } from '../view/documentContent';
import { boxOf } from '../view/documentSections';
import { CHUNK_CLASS, chunksOf, ENTRY_REM, followOutlineView, INITIALLY_NEAR } from '../view/outlineChunks';
import { jumpTo } from '../view/settledScroll';

export const OUTLINE_ROOT_MARGIN = '0px 0px -80% 0px';
export const OUTLINE_HOLDER_CLASS = 'outline-holder';
export const KEPT_OUTLINE_CLASS = 'kept-outline';

/** The top of the band that marks the active heading: the top fifth of the window. */
function bandTop(): number {
  return window.innerHeight * 0.2;
}

/**
 * The last heading whose element starts above `y` (a client coordinate), found by halving, as
 * headings stand in document order; null when none does.
 */
export function lastHeadingAbove(headings: HeadingEntry[], elements: Map<string, Element>, y: number): HeadingEntry | null {
  let low = 0;
  let high = headings.length;
  while (low < high) {
    const middle = (low + high) >> 1;
    const element = elements.get(headings[middle].id);
    const top = element ? boxOf(element).top : Infinity;
    if (top < y) low = middle + 1;
    else high = middle;
  }
  return low > 0 ? headings[low - 1] : null;
}

export function outlineIndent(level: number): number {
  return (level - 1) * 12 + 8;
}

export function Outline() {
  const tabs = useAppStore((s) => s.tabs);
  const activeTabId = useAppStore((s) => s.activeTabId);
  // While a long document is processed for the first time, the headings of its leading part.
  const leading = useLeadingPart(activeTabId);
  const storeHeadings = useAppStore((s) => s.headings);
  const leads = leading !== null && storeHeadings.length === 0;
  const shownHeadings = leads ? leading.headings : storeHeadings;
  // As many more as the rest of the text would hold at the part's rate, to make room for.
  const toCome = leads ? Math.round((leading.headings.length * (1 - leading.share)) / Math.max(leading.share, 0.001)) : 0;
  const [activeId, setActiveId] = useState('');

  // Without tabs, the one list is the (empty) shown heading list, which then says nothing: there
  // is no document whose headings it could be missing.
  const lists =
    tabs.length === 0
      ? [{ key: '', shown: true, headings: shownHeadings, toCome: 0, document: false }]
      : tabs.map((tab) => {
          const shown = tab.id === activeTabId;
          const headings = shown ? shownHeadings : tab.headings;
          return { key: tab.id, shown, headings, toCome: shown ? toCome : 0, document: true };
        });
  return lists.map(({ key, shown, headings, toCome, document }) => (
    <HeadingList
      key={key}
      ofDocument={document}
      headings={headings}
      toCome={toCome}
      shown={shown}
      activeId={shown ? activeId : ''}
      setActiveId={setActiveId}
    />
  ));
}

interface HeadingListProps {
  /** False while no document is open: an empty list then shows no text. */
  ofDocument: boolean;
  headings: HeadingEntry[];
  /**
   * About how many headings are still to come after these: the list keeps room for them, so that
   * its scroll bar does not shrink all at once when they come.
   */
  toCome: number;
  shown: boolean;
  activeId: string;
  setActiveId: (id: string) => void;
}

const HeadingList = memo(function HeadingList({ ofDocument, headings, toCome, shown, activeId, setActiveId }: HeadingListProps) {
  const nav = useRef<HTMLElement>(null);
  // Looked at before the list is painted, and again when it is shown.
  const [near, setNear] = useState(INITIALLY_NEAR);
  useLayoutEffect(() => (shown && nav.current ? followOutlineView(nav.current, setNear) : undefined), [headings, shown]);

  useEffect(() => {
    if (!shown) return;
    const inBand = new Set<string>();
    // The heading elements by id, looked up once per content rather than at every choice.
    let elements = new Map<string, Element>();
    const scroller = document.querySelector('.app-shell-scroll');
    const atEnd = () =>
      scroller !== null && scroller.scrollTop > 0 && scroller.scrollTop + scroller.clientHeight >= scroller.scrollHeight - 2;
    const choose = () => {
      // At the end of the document the last headings can never reach the band: there, the last
      // heading on screen is the active one.
      if (atEnd()) {
        const last = lastHeadingAbove(headings, elements, scroller!.getBoundingClientRect().bottom);
        if (last) return setActiveId(last.id);
      }
      const first = headings.find((h) => inBand.has(h.id));
      if (first) return setActiveId(first.id);
      // No heading in the band (a jump into a long section, to the footnotes): the section the
      // view is in is the one of the last heading above the band.
      const above = lastHeadingAbove(headings, elements, bandTop());
      if (above) setActiveId(above.id);
    };
    const observer = new IntersectionObserver(
      (entries) => {
        for (const entry of entries) {
          if (entry.isIntersecting) inBand.add(entry.target.id);
          else inBand.delete(entry.target.id);
        }
        choose();
      },
      { rootMargin: OUTLINE_ROOT_MARGIN },
    );
    const onScroll = () => {
      if (atEnd()) choose();
    };
    scroller?.addEventListener('scroll', onScroll, { passive: true });
    const observeHeadings = () => {
      elements = shownElementsById();
      for (const heading of headings) {
        const element = elements.get(heading.id);
        if (element) observer.observe(element);
      }
    };
    observeHeadings();
    // The view rewrites its content for search marks without a new heading list; the observer
    // then follows the new heading elements instead of the detached ones.
    const unsubscribe = onDocumentContentReplaced(() => {
      observer.disconnect();
      inBand.clear();
      observeHeadings();
    });
    return () => {
      unsubscribe();
      observer.disconnect();
      scroller?.removeEventListener('scroll', onScroll);
    };
  }, [headings, shown, setActiveId]);

  // The active entry stays in sight in the sidebar as the reader moves through the document.
  useEffect(() => {
    if (!shown || activeId === '' || !nav.current) return;
    const entry = nav.current.querySelector('[aria-current="location"]');
    if (entry) {
      entry.scrollIntoView({ block: 'nearest' });
      return;
    }
    // An entry of a chunk far from the view is not drawn: its chunk is brought near instead.
    const at = headings.findIndex((h) => h.id === activeId);
    const chunk = chunksOf(headings.length).findIndex(({ first, size }) => at >= first && at < first + size);
    if (chunk >= 0) nav.current.querySelectorAll(`.${CHUNK_CLASS}`)[chunk]?.scrollIntoView({ block: 'nearest' });
  }, [activeId, shown, headings]);

  const go = useCallback(
    (event: MouseEvent, heading: HeadingEntry) => {
      event.preventDefault();
      const element = shownElementsById().get(heading.id);
      if (!element) return;
      jumpTo(element, { behavior: 'smooth', block: 'start' });
      setActiveId(heading.id);
    },
    [setActiveId],
  );

  const chunks = chunksOf(headings.length);
  const entries = (first: number, size: number) =>
    headings
      .slice(first, first + size)
      .map((heading, i) => <OutlineEntry key={`${heading.id}-${first + i}`} heading={heading} active={heading.id === activeId} go={go} />);

  // The holder is what changes, as for the documents: changing the height of the list itself
  // would lay out each of its entries again.
  return (
    <div
      className={shown ? OUTLINE_HOLDER_CLASS : `${OUTLINE_HOLDER_CLASS} ${KEPT_OUTLINE_CLASS}`}
      aria-hidden={shown ? undefined : true}
      // Drawn nowhere, so never reached by Tab either: the focus ring would vanish into it.
      inert={!shown}
    >
      {headings.length === 0 ? (
        ofDocument && <p className="mt-10 p-4 text-center text-sm text-gray-500">No headings found in this document.</p>
      ) : (
        <nav ref={nav} className="p-2 select-none">
          {chunks.length === 0
            ? entries(0, headings.length)
            : chunks.map(({ first, size }, c) => (
                <div key={first} className={CHUNK_CLASS} style={{ height: `${size * ENTRY_REM}rem` }}>
                  {near.has(c) && entries(first, size)}
                </div>
              ))}
        </nav>
      )}
      {toCome > 0 && <div aria-hidden="true" style={{ height: `${toCome * ENTRY_REM}rem` }} />}
    </div>
  );
});

interface OutlineEntryProps {
  heading: HeadingEntry;
  active: boolean;
  go: (event: MouseEvent, heading: HeadingEntry) => void;
}

// A change of the active heading re-renders its old and new entries only, not thousands of them.
// The ellipsis clips rather than hides the overflow: a hidden overflow makes each entry a scroll
// container, which long outlines pay for in style and layout on every change.
const OutlineEntry = memo(function OutlineEntry({ heading, active, go }: OutlineEntryProps) {
  return (
    <a
      href={`#${heading.id}`}
      title={heading.text}
      aria-current={active ? 'location' : undefined}
      className={`block overflow-clip rounded py-1 pr-2 text-sm text-ellipsis whitespace-nowrap ${
        active ? 'bg-[var(--link-color)] font-medium text-white' : 'text-[var(--text-color)] hover:bg-[var(--hover-bg)]'
      }`}
      style={{ paddingLeft: outlineIndent(heading.level) }}
      onClick={(event) => go(event, heading)}
    >
      {heading.text}
    </a>
  );
});
