import { appStoreDefaults, useAppStore } from '../state/appStore';
import { createDocumentRenderer } from './documentRenderer';
import type { RenderedMarkdown } from './markdownProcessor';
import type { LeadingPart } from './leadingParts';
import type { OnLeading } from './parallelRenderer';
import type { RenderFailure } from './renderFailures';
import { createRenderQueue, type QueuedRender } from './renderQueue';

// The processor behind the real queue; every render is held until the test answers it, so the
// order of results can be chosen.
const runs: { text: string; resolve: (r: RenderedMarkdown) => void; reject: (e: unknown) => void }[] = [];
const processor = (text: string) => new Promise<RenderedMarkdown>((resolve, reject) => runs.push({ text, resolve, reject }));

const store = () => useAppStore.getState();
const heading = (id: string) => ({ level: 1, text: id, id });
const flush = () => new Promise((r) => setTimeout(r, 0));

/** Answers one held run with HTML equal to `html` and lets the result arrive. */
async function answer(run: number, html: string) {
  runs[run].resolve({ html, headings: [heading(html)] });
  await flush();
}

let unsubscribe: () => void;
let stopWatching = () => {};
// The failures the renderer keeps for the view, by tab.
const failed = new Map<string, RenderFailure>();

beforeEach(() => {
  runs.length = 0;
  failed.clear();
  useAppStore.setState(appStoreDefaults());
  const failures = { set: (id: string, f: RenderFailure) => void failed.set(id, f), drop: (id: string) => void failed.delete(id) };
  const update = createDocumentRenderer({ state: store, render: createRenderQueue(processor), failures });
  unsubscribe = useAppStore.subscribe(update);
});

afterEach(() => {
  unsubscribe();
  stopWatching();
});

async function openTab(path: string, text: string, html = text) {
  const id = store().addTab(path, text);
  await flush();
  await answer(runs.length - 1, html);
  return id;
}

describe('documentRenderer', () => {
  it('writes the result of a run into its tab and the mirror', async () => {
    store().addTab('/a.md', '# A');
    await flush();
    expect(runs.map((r) => r.text)).toEqual(['# A']);
    await answer(0, 'A');
    expect(store()).toMatchObject({ renderedHTML: 'A', headings: [heading('A')] });
    expect(store().tabs[0]).toMatchObject({ renderedHTML: 'A', headings: [heading('A')] });
  });

  it('keeps the newest text: texts overtaken while a run is busy are never processed, its result is dropped', async () => {
    store().addTab('/a.md', 'one');
    await flush();
    for (const text of ['two', 'three', 'four']) store().updateActiveTab({ rawMarkdown: text });
    await answer(0, 'one');
    expect(store().renderedHTML).toBe('');
    expect(runs.map((r) => r.text)).toEqual(['one', 'four']);
    await answer(1, 'four');
    expect(store()).toMatchObject({ renderedHTML: 'four', headings: [heading('four')] });
  });

  it('does not process a tab again when it is shown again with the same text', async () => {
    const a = await openTab('/a.md', 'same', 'for A');
    await openTab('/b.md', 'same', 'for B');
    store().setActiveTab(a);
    await flush();
    expect(runs).toHaveLength(2);
    expect(store().renderedHTML).toBe('for A');
    store().updateActiveTab({ rawMarkdown: 'same' });
    await flush();
    expect(runs).toHaveLength(2);
  });

  it('processes a changed text again, and the change back to the shown text costs nothing', async () => {
    await openTab('/a.md', 'one');
    store().updateActiveTab({ rawMarkdown: 'two' });
    await flush();
    expect(runs.map((r) => r.text)).toEqual(['one', 'two']);
    store().updateActiveTab({ rawMarkdown: 'one' });
    await answer(1, 'two');
    expect(store().renderedHTML).toBe('one');
    store().updateActiveTab({ rawMarkdown: 'two' });
    await flush();
    expect(runs.map((r) => r.text)).toEqual(['one', 'two', 'two']);
  });

  it('puts a result only into the tab it was started for, not even for a moment into another', async () => {
    const a = store().addTab('/a.md', 'text of A');
    await flush();
    const b = store().addTab('/b.md', 'text of B');
    const seen = new Set<string>();
    const watch = useAppStore.subscribe((s) => {
      const active = s.tabs.find((t) => t.id === s.activeTabId);
      seen.add(`${active?.id}:${active?.renderedHTML}:${s.renderedHTML}`);
    });
    stopWatching = watch;
    // A's result arrives while B is shown; B's, once A is shown again.
    await answer(0, 'A');
    store().setActiveTab(a);
    await answer(1, 'B');
    store().setActiveTab(b);
    expect(store().tabs.map((t) => t.renderedHTML)).toEqual(['A', 'B']);
    expect([...seen].sort()).toEqual([`${a}:A:A`, `${b}::`, `${b}:B:B`]);
    expect(runs).toHaveLength(2);
  });

  it('clears an empty text at once, dropping the run still in flight for it', async () => {
    store().addTab('/a.md', 'text');
    await flush();
    store().updateActiveTab({ rawMarkdown: '' });
    expect(store()).toMatchObject({ renderedHTML: '', headings: [] });
    await answer(0, 'late');
    expect(store().renderedHTML).toBe('');
  });

  it('forgets a closed tab and drops its late result', async () => {
    const a = store().addTab('/a.md', 'text');
    await flush();
    store().addTab('/b.md', 'other');
    store().closeTab(a);
    await answer(0, 'late');
    await answer(1, 'other');
    expect(store().tabs.map((t) => t.renderedHTML)).toEqual(['other']);
  });

  it('reports a failed run, keeps the previous rendering and tries again on the next showing', async () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    const a = await openTab('/a.md', 'good');
    store().updateActiveTab({ rawMarkdown: 'bad' });
    await flush();
    runs[1].reject(new Error('boom'));
    await flush();
    expect(errors).toHaveBeenCalledWith('Failed to process markdown', new Error('boom'));
    expect(store()).toMatchObject({ renderedHTML: 'good', headings: [heading('good')] });
    // Kept for the view, which shows it in place of the stale rendering while the text is the failed one.
    expect([...failed]).toEqual([[a, { text: 'bad', message: 'Failed to process markdown: boom' }]]);
    store().setSearchQuery('unrelated');
    await flush();
    expect(runs).toHaveLength(2);
    await openTab('/b.md', 'other');
    store().setActiveTab(a);
    await flush();
    expect(runs.map((r) => r.text)).toEqual(['good', 'bad', 'other', 'bad']);
    await answer(2, 'other');
    await answer(3, 'bad now renders');
    expect(failed.size).toBe(0);
    errors.mockRestore();
  });
});

describe('leading parts', () => {
  // Runs that may hand over a leading part before their result; each logs what the tab holds when
  // a part is set or dropped.
  const held: { text: string; onLeading?: OnLeading; resolve: (r: RenderedMarkdown) => void }[] = [];
  const log: string[] = [];
  const tabHolds = (tabId: string) => JSON.stringify(store().tabs.find((t) => t.id === tabId)?.renderedHTML ?? null);

  beforeEach(() => {
    unsubscribe();
    held.length = 0;
    log.length = 0;
    const render: QueuedRender = (text, _isCurrent, onLeading) => new Promise((resolve) => held.push({ text, onLeading, resolve }));
    const leading = {
      set: (tabId: string, part: LeadingPart) => log.push(`set ${part.html} ${part.share}, tab ${tabHolds(tabId)}`),
      drop: (tabId: string) => log.push(`drop, tab ${tabHolds(tabId)}`),
    };
    unsubscribe = useAppStore.subscribe(createDocumentRenderer({ state: store, render, leading }));
  });

  it('go to a tab on its first render only, and are dropped once the whole is in the tab', async () => {
    const a = store().addTab('/a.md', 'long');
    await flush();
    held[0].onLeading!({ html: 'part', headings: [] }, 0.1);
    held[0].resolve({ html: 'whole', headings: [] });
    await flush();
    store().updateActiveTab({ rawMarkdown: 'changed' });
    await flush();
    expect(held[1].onLeading).toBeUndefined();
    expect(log).toEqual([`set part 0.1, tab ""`, `drop, tab "whole"`]);

    log.length = 0;
    store().closeTab(a);
    expect(log).toEqual([`drop, tab null`]);
  });

  it('drop the part of a text that a newer one overtook, and of a text emptied meanwhile', async () => {
    store().addTab('/a.md', 'one');
    await flush();
    store().updateActiveTab({ rawMarkdown: 'two' });
    held[0].onLeading!({ html: 'part of one', headings: [] }, 0.1);
    expect(log).toEqual([]);
    store().updateActiveTab({ rawMarkdown: '' });
    expect(log).toEqual([`drop, tab ""`]);
  });
});
