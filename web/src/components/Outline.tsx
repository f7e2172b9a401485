// The heading list of the shown document, following the scroll position: the active entry is
// the first heading, in list order, inside the top fifth of the viewport.
import { memo, useCallback, useEffect, useState, type MouseEvent } from 'react';
import { useAppStore, type HeadingEntry } from '../state';
import { onDocumentContentReplaced, shownElementsById } from '../view/documentContent';

export const OUTLINE_ROOT_MARGIN = '0px 0px -80% 0px';

export function outlineIndent(level: number): number {
  return (level - 1) * 12 + 8;
}

export function Outline() {
  const headings = useAppStore((s) => s.headings);
  const [activeId, setActiveId] = useState('');

  useEffect(() => {
    const inBand = new Set<string>();
    const observer = new IntersectionObserver(
      (entries) => {
        for (const entry of entries) {
          if (entry.isIntersecting) inBand.add(entry.target.id);
          else inBand.delete(entry.target.id);
        }
        const first = headings.find((h) => inBand.has(h.id));
        if (first) setActiveId(first.id);
      },
      { rootMargin: OUTLINE_ROOT_MARGIN },
    );
    const observeHeadings = () => {
      const elements = shownElementsById();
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
    };
  }, [headings]);

  const go = useCallback((event: MouseEvent, heading: HeadingEntry) => {
    event.preventDefault();
    const element = shownElementsById().get(heading.id);
    if (!element) return;
    element.scrollIntoView({ behavior: 'smooth', block: 'start' });
    setActiveId(heading.id);
  }, []);

  if (headings.length === 0) {
    return <p className="mt-10 p-4 text-center text-sm text-gray-500">No headings found in this document.</p>;
  }

  return (
    <nav className="p-2 select-none">
      {headings.map((heading, i) => (
        <OutlineEntry key={`${heading.id}-${i}`} heading={heading} active={heading.id === activeId} go={go} />
      ))}
    </nav>
  );
}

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
