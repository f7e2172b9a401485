// The run's rules (cancellation, claims, retries, failed loading) with stand-ins for the two
// libraries whose drawings the test holds back or lets through at will.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

// jsdom runs no module in a frame's realm: Mermaid is loaded here and draws in this document.
vi.mock('./frame', () => ({
  loadMermaidInFrame: async () => (await import('mermaid')).default,
  matchMeasuringFrame: async () => {},
  measuringDocument: () => document,
}));

type Diagrams = typeof import('.');

interface Deferred<T> {
  promise: Promise<T>;
  resolve(value: T): void;
}

function deferred<T>(): Deferred<T> {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((r) => (resolve = r));
  return { promise, resolve };
}

function fakeMermaid() {
  const api = {
    initialize: vi.fn(),
    render: vi.fn(async (id: string, source: string) => ({ svg: `<svg data-id="${id}">${source}</svg>` })),
  };
  vi.doMock('mermaid', () => ({ default: api }));
  return api;
}

function fakeEmbed() {
  const embed = vi.fn(async (element: HTMLElement, spec: { name: string }, _options: object) => {
    element.innerHTML = `<svg>${spec.name}</svg>`;
  });
  vi.doMock('vega-embed', () => ({ default: embed }));
  return embed;
}

function diagram(source: string): string {
  return `<pre><code class="language-mermaid">${source}</code></pre>`;
}

function chart(name: string, attributes = ''): string {
  return `<pre><code class="language-vega-lite"${attributes}>${JSON.stringify({ name })}</code></pre>`;
}

function documentElement(html: string): HTMLElement {
  const element = document.createElement('div');
  element.innerHTML = html;
  document.body.replaceChildren(element);
  return element;
}

/** What each drawing shows on screen: its light copy for paper left out. */
const drawnSources = (element: Element) =>
  [...element.querySelectorAll('.mermaid-diagram, .vega-chart')].map((e) =>
    [...e.childNodes]
      .filter((n) => !(n instanceof Element && n.matches('.diagram-print-copy')))
      .map((n) => n.textContent)
      .join(''),
  );

async function flushMicrotasks(): Promise<void> {
  for (let i = 0; i < 50; i += 1) await Promise.resolve();
}

let diagrams: Diagrams;

beforeEach(async () => {
  vi.resetModules();
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

async function loadFresh(): Promise<Diagrams> {
  diagrams = await import('.');
  return diagrams;
}

describe('loading', () => {
  it('keeps a failed loading failed and reports it once per first pass, without retries', async () => {
    let attempts = 0;
    vi.doMock('mermaid', () => {
      attempts += 1;
      throw new Error('offline');
    });
    const embed = fakeEmbed();
    const { refreshDiagrams, renderMermaidDiagrams } = await loadFresh();
    const element = documentElement(diagram('a') + chart('c'));
    const consoleError = vi.spyOn(console, 'error').mockImplementation(() => {});

    const failure: unknown = await renderMermaidDiagrams(element, 'light').catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(Error);
    expect(await renderMermaidDiagrams(element, 'light').catch((e: unknown) => e)).toBe(failure);
    vi.useFakeTimers();
    await refreshDiagrams(element, 'light').done;
    await vi.advanceTimersByTimeAsync(2000);

    expect(attempts).toBe(1);
    expect(consoleError).toHaveBeenCalledTimes(1);
    expect(consoleError).toHaveBeenCalledWith('Diagram render failed', failure);
    // Mermaid's half comes first, so the chart stays undrawn.
    expect(embed).not.toHaveBeenCalled();
  });

  it('loads nothing for a pass that is cancelled from the start', async () => {
    const api = fakeMermaid();
    const embed = fakeEmbed();
    const { renderMermaidDiagrams, renderVegaCharts } = await loadFresh();
    const element = documentElement(diagram('a') + chart('c'));
    await renderMermaidDiagrams(element, 'light', () => true);
    await renderVegaCharts(element, 'light', () => true);
    expect(api.initialize).not.toHaveBeenCalled();
    expect(embed).not.toHaveBeenCalled();
  });

  it('gives two drawings in the same millisecond different ids', async () => {
    const api = fakeMermaid();
    const { renderMermaidDiagrams } = await loadFresh();
    vi.spyOn(Date, 'now').mockReturnValue(1_700_000_000_000);
    await renderMermaidDiagrams(documentElement(diagram('same') + diagram('same')), 'light');
    expect(api.render.mock.calls.map(([id]) => id)).toEqual(['mermaid-1700000000000-1', 'mermaid-1700000000000-2']);
  });
});

describe('runs', () => {
  it('tells when its first pass is over, before the retries for blocks that came later', async () => {
    const api = fakeMermaid();
    const { refreshDiagrams } = await loadFresh();
    const held = deferred<{ svg: string }>();
    api.render.mockImplementationOnce(() => held.promise);
    const element = documentElement(diagram('a'));
    vi.useFakeTimers();
    const run = refreshDiagrams(element, 'light');
    let ended = false;
    void run.done.then(() => (ended = true));
    await vi.waitFor(() => expect(api.render).toHaveBeenCalledTimes(1));
    element.insertAdjacentHTML('beforeend', diagram('late'));
    held.resolve({ svg: '<svg>a</svg>' });
    await run.firstPass;
    expect([drawnSources(element), ended]).toEqual([['a'], false]);
    await vi.advanceTimersByTimeAsync(1000);
    expect([drawnSources(element), ended]).toEqual([['a', 'late'], true]);
  });

  it('drops the late result of a stopped run and draws the new content', async () => {
    const api = fakeMermaid();
    const { refreshDiagrams } = await loadFresh();
    const held = deferred<{ svg: string }>();
    api.render.mockImplementationOnce(() => held.promise);
    const element = documentElement(diagram('old'));
    refreshDiagrams(element, 'light');
    await vi.waitFor(() => expect(api.render).toHaveBeenCalledTimes(1));

    element.innerHTML = diagram('new');
    const second = refreshDiagrams(element, 'light');
    held.resolve({ svg: '<svg>old</svg>' });
    await second.done;
    await flushMicrotasks();

    expect(drawnSources(element)).toEqual(['new']);
  });

  it('lets the next run draw the charts a stopped run had claimed', async () => {
    const embed = fakeEmbed();
    const { refreshDiagrams } = await loadFresh();
    const held = deferred<void>();
    embed.mockImplementationOnce(() => held.promise);
    const element = documentElement(chart('first') + chart('second'));
    refreshDiagrams(element, 'light');
    await vi.waitFor(() => expect(embed).toHaveBeenCalledTimes(1));
    expect(element.querySelector('code[data-vega-claimed]')?.textContent).toContain('second');

    // A theme change starts a new run over the same content.
    await refreshDiagrams(element, 'dark').done;
    held.resolve();
    await flushMicrotasks();

    expect(drawnSources(element)).toEqual(['first', 'second']);
    // The dark run's three drawings, then the two light copies the charts print.
    expect(embed).toHaveBeenCalledTimes(5);
    expect(embed.mock.calls[2][2]).toEqual({ mode: 'vega-lite', actions: false, renderer: 'svg', theme: 'dark' });
    expect(embed.mock.calls.slice(3).map((c) => c[2])).toEqual([
      { mode: 'vega-lite', actions: false, renderer: 'svg' },
      { mode: 'vega-lite', actions: false, renderer: 'svg' },
    ]);
    expect(element.querySelector('[data-vega-claimed]')).toBeNull();
  });

  it('retries at most 8 times, each 120 ms after the previous pass ended', async () => {
    fakeMermaid();
    fakeEmbed();
    const { loadMermaid, loadVegaEmbed, refreshDiagrams } = await loadFresh();
    await loadMermaid('light');
    await loadVegaEmbed();
    vi.useFakeTimers();
    // A chart another pass holds keeps the run retrying; a diagram added before each retry
    // shows when that retry ran.
    const element = documentElement(chart('held', ' data-vega-claimed="1"'));
    const run = refreshDiagrams(element, 'light');
    let ended = false;
    void run.done.then(() => (ended = true));
    await flushMicrotasks();

    for (let retry = 1; retry <= 8; retry += 1) {
      element.insertAdjacentHTML('beforeend', diagram(`late ${retry}`));
      await vi.advanceTimersByTimeAsync(119);
      expect(drawnSources(element)).toHaveLength(retry - 1);
      await vi.advanceTimersByTimeAsync(1);
      await flushMicrotasks();
      expect(drawnSources(element)).toHaveLength(retry);
    }
    expect(ended).toBe(true);
    element.insertAdjacentHTML('beforeend', diagram('too late'));
    await vi.advanceTimersByTimeAsync(1000);
    expect(drawnSources(element)).toHaveLength(8);
  });

  // A tab shown again in the theme it was drawn in keeps its drawings and finishes the rest.
  it.each([
    { redraw: true, renders: ['drawn', 'pending'] },
    { redraw: false, renders: ['pending'] },
  ])('with redraw $redraw draws again $renders', async ({ redraw, renders }) => {
    const api = fakeMermaid();
    const { refreshDiagrams } = await loadFresh();
    const element = documentElement(diagram('drawn'));
    await refreshDiagrams(element, 'light').done;
    element.insertAdjacentHTML('beforeend', diagram('pending'));
    api.render.mockClear();

    await refreshDiagrams(element, 'light', { redraw }).done;
    expect(api.render.mock.calls.map(([, source]) => source)).toEqual(renders);
    expect(drawnSources(element)).toEqual(['drawn', 'pending']);
  });

  it('stops retrying once nothing is pending', async () => {
    const api = fakeMermaid();
    const { refreshDiagrams } = await loadFresh();
    vi.useFakeTimers();
    const element = documentElement(diagram('a'));
    await refreshDiagrams(element, 'light').done;
    expect(vi.getTimerCount()).toBe(0);
    expect(api.render).toHaveBeenCalledTimes(1);
  });
});
