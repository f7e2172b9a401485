// The heading list of the shown document, following the scroll position: the active entry is
// the first heading, in list order, inside the top fifth of the viewport.
import { useEffect, useState, type MouseEvent } from 'react';
import { useAppStore, type HeadingEntry } from '../state';
import { onDocumentContentReplaced } from '../view/documentContent';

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
      for (const heading of headings) {
        const element = document.getElementById(heading.id);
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

  if (headings.length === 0) {
    return <p className="mt-10 p-4 text-center text-sm text-gray-500">No headings found in this document.</p>;
  }

  const go = (event: MouseEvent, heading: HeadingEntry) => {
    event.preventDefault();
    const element = document.getElementById(heading.id);
    if (!element) return;
    element.scrollIntoView({ behavior: 'smooth', block: 'start' });
    setActiveId(heading.id);
  };

  return (
    <nav className="p-2 select-none">
      {headings.map((heading, i) => (
        <a
          key={`${heading.id}-${i}`}
          href={`#${heading.id}`}
          title={heading.text}
          aria-current={heading.id === activeId ? 'location' : undefined}
          className={`block truncate rounded py-1 pr-2 text-sm ${
            heading.id === activeId
              ? 'bg-[var(--link-color)] font-medium text-white'
              : 'text-[var(--text-color)] hover:bg-[var(--hover-bg)]'
          }`}
          style={{ paddingLeft: outlineIndent(heading.level) }}
          onClick={(event) => go(event, heading)}
        >
          {heading.text}
        </a>
      ))}
    </nav>
  );
}
