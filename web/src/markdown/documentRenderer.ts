// Renders the active tab when its text differs from the text its HTML was made from, and keeps the
// result with its tab: showing a tab again costs no processing, a changed text is processed again.
// Runs may overlap; each remembers the tab it was started for and writes only into that tab, and
// only while it is that tab's latest run, so a slow result never replaces a newer one and never
// lands in another tab.
import { useEffect, useState } from 'react';
import { useAppStore, type AppStore } from '../state/appStore';
import { renderInBackground } from './backgroundRenderer';
import { createRenderQueue, type QueuedRender } from './renderQueue';
import { preloadMathFonts } from '../view/mathFonts';

export interface DocumentRendererDeps {
  state(): AppStore;
  render: QueuedRender;
}

/** Looks at the store and starts what it needs; call it after every change of the store. */
export function createDocumentRenderer({ state, render }: DocumentRendererDeps): () => void {
  let generation = 0;
  // Per tab id: the text that its renderedHTML and headings were made from, and its latest run.
  const renderedFrom = new Map<string, string>();
  const latestRun = new Map<string, { generation: number; text: string }>();
  // Only a change of the active tab or of its text calls for work; the store changes for much else.
  let looked: { tabId: string | null; text: string | undefined } = { tabId: null, text: undefined };

  function forgetClosedTabs(tabs: AppStore['tabs']) {
    for (const map of [renderedFrom, latestRun])
      for (const id of map.keys()) if (!tabs.some((t) => t.id === id)) map.delete(id);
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
      return;
    }
    const run = { generation: ++generation, text };
    const isCurrent = () => latestRun.get(tab.id)?.generation === run.generation;
    latestRun.set(tab.id, run);
    render(text, isCurrent).then(
      (result) => {
        if (result === null || !isCurrent()) return;
        latestRun.delete(tab.id);
        renderedFrom.set(tab.id, text);
        state().updateTab(tab.id, { renderedHTML: result.html, headings: [...result.headings] });
      },
      (error: unknown) => {
        if (isCurrent()) latestRun.delete(tab.id);
        console.error('Failed to process markdown', error);
      },
    );
  };
}

/** A hook the app shell mounts once for the life of the page. */
export function documentRenderer(): void {
  const [update] = useState(() => {
    const queued = createRenderQueue(renderInBackground);
    const render: QueuedRender = (text, isCurrent) => {
      preloadMathFonts(text);
      return queued(text, isCurrent);
    };
    return createDocumentRenderer({ state: useAppStore.getState, render });
  });
  useEffect(() => {
    // Subscribed rather than run as an effect of the render: the work starts in the action that
    // changed the text or the tab, not a frame later.
    update();
    return useAppStore.subscribe(update);
  }, [update]);
}
