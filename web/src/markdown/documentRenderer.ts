// Renders the active tab again whenever its text or the active tab changes. Runs may overlap; a
// generation number lets only the latest one write, so a slow old result never replaces a newer one.
import { useEffect, useRef } from 'react';
import { useAppStore } from '../state/appStore';
import { renderMarkdown } from './markdownProcessor';

/** A hook the app shell mounts once for the life of the page. */
export function documentRenderer(): void {
  const rawMarkdown = useAppStore((s) => s.rawMarkdown);
  const activeTabId = useAppStore((s) => s.activeTabId);
  const generation = useRef(0);

  useEffect(() => {
    const run = ++generation.current;
    if (rawMarkdown === '') {
      if (activeTabId !== null) useAppStore.getState().updateActiveTab({ renderedHTML: '', headings: [] });
      return;
    }
    renderMarkdown(rawMarkdown).then(
      ({ html, headings }) => {
        if (run === generation.current) useAppStore.getState().updateActiveTab({ renderedHTML: html, headings: [...headings] });
      },
      (error: unknown) => console.error('Failed to process markdown', error),
    );
  }, [rawMarkdown, activeTabId]);
}
