// Renders the active tab when its text differs from the text its HTML was made from, and keeps the
// result with its tab: showing a tab again costs no processing, a changed text is processed again.
// Runs may overlap; each remembers the tab it was started for and writes only into that tab, and
// only while it is that tab's latest run, so a slow result never replaces a newer one and never
// lands in another tab.
import { useEffect, useState } from 'react';
import { useAppStore, type AppStore } from '../state/appStore';
import { renderInBackground } from './backgroundRenderer';
import { createRenderQueue, type QueuedRender } from './renderQueue';
import { mathFontsPending, preloadMathFonts } from '../view/mathFonts';
import { SLICED_FROM_LENGTH } from '../view/slicedInsertion';
import { dropLeadingPart, setLeadingPart, type LeadingPart } from './leadingParts';
import { dropRenderFailure, failureMessage, setRenderFailure, type RenderFailure } from './renderFailures';
import type { RenderedMarkdown } from './markdownProcessor';

export interface DocumentRendererDeps {
  state(): AppStore;
  render: QueuedRender;
  /** Where a tab's first render puts its document's leading part, until the whole is in the tab. */
  leading?: { set(tabId: string, part: LeadingPart): void; drop(tabId: string): void };
  /** Where a tab's failed render is kept, for the view to show in its place, until it renders. */
  failures?: { set(tabId: string, failure: RenderFailure): void; drop(tabId: string): void };
}

/** Looks at the store and starts what it needs; call it after every change of the store. */
export function createDocumentRenderer({ state, render, leading, failures }: DocumentRendererDeps): () => void {
  let generation = 0;
  // Per tab id: the text that its renderedHTML and headings were made from, and its latest run.
  const renderedFrom = new Map<string, string>();
  const latestRun = new Map<string, { generation: number; text: string }>();
  // Only a change of the active tab or of its text calls for work; the store changes for much else.
  let looked: { tabId: string | null; text: string | undefined } = { tabId: null, text: undefined };

  // The store keeps the tab list while only other fields change: closed tabs are looked for only
  // when it is a new one.
  let lookedTabs: AppStore['tabs'] | null = null;
  function forgetClosedTabs(tabs: AppStore['tabs']) {
    if (tabs === lookedTabs) return;
    lookedTabs = tabs;
    const closed = new Set([...renderedFrom.keys(), ...latestRun.keys()].filter((id) => !tabs.some((t) => t.id === id)));
    for (const id of closed) {
      renderedFrom.delete(id);
      latestRun.delete(id);
      leading?.drop(id);
      failures?.drop(id);
    }
  }

  return () => {
    const s = state();
    forgetClosedTabs(s.tabs);
    const tab = s.tabs.find((t) => t.id === s.activeTabId);
    if (looked.tabId === s.activeTabId && looked.text === tab?.rawMarkdown) return;
    looked = { tabId: s.activeTabId, text: tab?.rawMarkdown };
    if (!tab) return;
    const text = tab.rawMarkdown;
    if (latestRun.get(tab.id)?.text === text) return;
    if (renderedFrom.get(tab.id) === text) {
      // Back to the text already shown: a run for another text must not replace it.
      latestRun.delete(tab.id);
      return;
    }
    if (text === '') {
      latestRun.delete(tab.id);
      renderedFrom.set(tab.id, text);
      s.updateTab(tab.id, { renderedHTML: '', headings: [] });
      leading?.drop(tab.id);
      failures?.drop(tab.id);
      return;
    }
    const run = { generation: ++generation, text };
    const isCurrent = () => latestRun.get(tab.id)?.generation === run.generation;
    latestRun.set(tab.id, run);
    // Only a tab that shows nothing yet shows a leading part: a changed text keeps the reader's
    // place in the document shown before, until the whole new one is in.
    const path = tab.path;
    const onLeading =
      leading && !renderedFrom.has(tab.id)
        ? (part: RenderedMarkdown, share: number) => {
            // A leading part too long to go in at once is not worth showing before the whole.
            if (!isCurrent() || part.html.length >= SLICED_FROM_LENGTH) return;
            const show = () => {
              if (isCurrent()) leading.set(tab.id, { path, html: part.html, headings: [...part.headings], share });
            };
            const fonts = mathFontsPending(part.html);
            if (fonts) void fonts.then(show);
            else show();
          }
        : undefined;
    render(text, isCurrent, onLeading).then(
      (result) => {
        if (result === null || !isCurrent()) return;
        latestRun.delete(tab.id);
        renderedFrom.set(tab.id, text);
        state().updateTab(tab.id, { renderedHTML: result.html, headings: [...result.headings] });
        // After the tab has the whole: the view never meets the tab with neither.
        leading?.drop(tab.id);
        failures?.drop(tab.id);
      },
      (error: unknown) => {
        if (isCurrent()) {
          latestRun.delete(tab.id);
          // Shown in the tab before the leading part goes: never a blank tab between the two.
          failures?.set(tab.id, { text, message: failureMessage(error) });
          leading?.drop(tab.id);
        }
        console.error('Failed to process markdown', error);
      },
    );
  };
}

/** A hook the app shell mounts once for the life of the page. */
export function useDocumentRenderer(): void {
  const [update] = useState(() => {
    const queued = createRenderQueue(renderInBackground);
    const render: QueuedRender = (text, isCurrent, onLeading) => {
      preloadMathFonts(text);
      return queued(text, isCurrent, onLeading);
    };
    return createDocumentRenderer({
      state: useAppStore.getState,
      render,
      leading: { set: setLeadingPart, drop: dropLeadingPart },
      failures: { set: setRenderFailure, drop: dropRenderFailure },
    });
  });
  useEffect(() => {
    // Subscribed rather than run as an effect of the render: the work starts in the action that
    // changed the text or the tab, not a frame later.
    update();
    return useAppStore.subscribe(update);
  }, [update]);
}
