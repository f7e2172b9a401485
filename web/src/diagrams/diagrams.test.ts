// Drawing with the real Mermaid and vega-embed. jsdom lays nothing out, so the few measuring
// calls Mermaid makes get fixed answers; everything else is the libraries' own work.
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { beforeAll, describe, expect, it, vi } from 'vitest';
import { loadMermaid, refreshDiagrams, resetDiagrams } from '.';

const loads = vi.hoisted(() => ({ mermaid: 0, vega: 0 }));
vi.mock('mermaid', async (importOriginal) => {
  loads.mermaid += 1;
  return importOriginal();
});
vi.mock('vega-embed', async (importOriginal) => {
  loads.vega += 1;
  return importOriginal();
});
// jsdom runs no module in a frame's realm: Mermaid is loaded here and draws in this document.
vi.mock('./frame', () => ({
  loadMermaidInFrame: async () => (await import('mermaid')).default,
  matchMeasuringFrame: async () => {},
  measuringDocument: () => document,
}));

beforeAll(() => {
  const box = { x: 0, y: 0, width: 48, height: 18 };
  Object.assign(SVGElement.prototype, { getBBox: () => box, getComputedTextLength: () => 48 });
  // Vega falls back to estimating text widths without a 2D context.
  HTMLCanvasElement.prototype.getContext = (() => null) as typeof HTMLCanvasElement.prototype.getContext;
});

const FLOW = 'graph TD\n  A --> B';
const BROKEN = 'graph TD\n  A -->';
const BAR_CHART = JSON.stringify({
  data: {
    values: [
      { a: 'x', b: 2 },
      { a: 'y', b: 5 },
    ],
  },
  mark: 'bar',
  encoding: { x: { field: 'a', type: 'nominal' }, y: { field: 'b', type: 'quantitative' } },
});
const VEGA_SPEC = JSON.stringify({
  width: 40,
  height: 40,
  marks: [{ type: 'rect', encode: { enter: { x: { value: 0 }, width: { value: 10 }, height: { value: 10 } } } }],
});

function escapeHtml(text: string): string {
  return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
}

function code(language: string, source: string): string {
  return `<pre><code class="language-${language}">${escapeHtml(source)}</code></pre>`;
}

function documentElement(html: string): HTMLElement {
  const element = document.createElement('div');
  element.className = 'markdown-body';
  element.innerHTML = html;
  document.body.replaceChildren(element);
  return element;
}

async function draw(element: Element, themeId: string): Promise<void> {
  await refreshDiagrams(element, themeId).done;
}

// Loading and drawing with the real libraries takes seconds on a busy machine.
describe('with the real libraries', { timeout: 60_000 }, () => {
  it('loads neither library for a document without blocks, and only vega-embed for charts', async () => {
    await draw(documentElement('<h1>Plain</h1><pre><code class="language-js">1</code></pre>'), 'light');
    expect(loads).toEqual({ mermaid: 0, vega: 0 });

    await draw(documentElement(code('vega-lite', BAR_CHART)), 'light');
    expect(loads).toEqual({ mermaid: 0, vega: 1 });
  });

  it('draws two diagrams and charts as SVG and reports the broken ones in error blocks', async () => {
    const element = documentElement(
      code('mermaid', FLOW) + code('vega-lite', BAR_CHART) + code('mermaid', BROKEN) + code('vega-lite', '{ "mark": '),
    );
    await draw(element, 'light');

    const diagram = element.querySelector('.mermaid-diagram')!;
    expect(diagram.getAttribute('data-mermaid-rendered')).toBe('1');
    expect(diagram.getAttribute('data-mermaid-source')).toBe(FLOW);
    expect(diagram.querySelector('svg')?.id).toMatch(/^mermaid-\d{13}-\d+$/);

    const chart = element.querySelector('.vega-chart')!;
    expect(chart.getAttribute('data-vega-mode')).toBe('vega-lite');
    expect(chart.querySelector('svg')).not.toBeNull();
    expect(chart.querySelector('.vega-actions, details')).toBeNull();

    const diagramError = element.querySelector('pre.mermaid-error')!;
    expect(diagramError.getAttribute('data-mermaid-rendered')).toBe('1');
    expect(diagramError.textContent).toMatch(/^Mermaid render error:\n.*Parse error[^]*\n\nSource:\ngraph TD\n {2}A -->$/);

    let parserMessage = '';
    try {
      JSON.parse('{ "mark": ');
    } catch (failure) {
      parserMessage = (failure as Error).message;
    }
    expect(element.querySelector('pre.vega-error')?.textContent).toBe(
      `Vega render error:\nInvalid JSON: ${parserMessage}\n\nSource:\n{ "mark": `,
    );
    expect(element.querySelectorAll('pre')).toHaveLength(2);
    // Mermaid's own drawing of the syntax error must not linger in the page.
    expect(document.querySelector('[id^="dmermaid-"]')).toBeNull();
    expect(loads).toEqual({ mermaid: 1, vega: 1 });
  });

  it('redraws with the dark look after a theme change and leaves failed blocks alone', async () => {
    const element = documentElement(code('mermaid', FLOW) + code('vega-lite', BAR_CHART) + code('mermaid', BROKEN));
    await draw(element, 'light');
    const api = await loadMermaid('light');
    const initialize = vi.spyOn(api, 'initialize');
    const lightDiagram = element.querySelector('.mermaid-diagram');
    const failed = element.querySelector('.mermaid-error');
    const chartBackground = () => element.querySelector<SVGElement>('.vega-chart svg')?.style.backgroundColor;
    expect(chartBackground()).not.toBe('rgb(51, 51, 51)');

    await draw(element, 'dark');
    expect(initialize).toHaveBeenLastCalledWith({
      startOnLoad: false,
      theme: 'dark',
      securityLevel: 'strict',
      fontFamily: 'inherit',
    });
    expect(element.querySelector('.mermaid-diagram')).not.toBe(lightDiagram);
    expect(element.querySelector('.mermaid-diagram svg')).not.toBeNull();
    expect(chartBackground()).toBe('rgb(51, 51, 51)');
    expect(element.querySelector('.mermaid-error')).toBe(failed);

    // Two light themes are still two initialisations.
    await draw(element, 'light');
    await draw(element, 'sage');
    expect(initialize).toHaveBeenCalledTimes(3);
    expect(initialize).toHaveBeenLastCalledWith(expect.objectContaining({ theme: 'default' }));
    expect(loads).toEqual({ mermaid: 1, vega: 1 });
  });

  it('gives each drawing of a dark theme a light copy for paper, and none in a light theme', async () => {
    const titled = `---\ntitle: Titled\n---\n${FLOW}`;
    const element = documentElement(
      code('mermaid', FLOW) + code('mermaid', titled) + code('vega-lite', BAR_CHART) + code('mermaid', BROKEN),
    );
    const copies = () => [...element.querySelectorAll('.diagram-print-copy')];
    const style = (svg: Element | null | undefined) => svg?.querySelector('style')?.textContent ?? '';
    const chartBackground = (svg: Element | null | undefined) => (svg as SVGElement | null | undefined)?.style.backgroundColor;
    await draw(element, 'light');
    expect(copies()).toEqual([]);

    await draw(element, 'dark');
    const drawings = [...element.querySelectorAll('.mermaid-diagram, .vega-chart')];
    expect(drawings.map((d) => [d.getAttribute('data-print-copy'), d.lastElementChild?.classList.contains('diagram-print-copy')])).toEqual([
      ['drawn', true],
      ['drawn', true],
      ['drawn', true],
    ]);
    const [flow, titledFlow, chart] = drawings;
    // Mermaid's light look fills nodes with #ECECFF, its dark look with #1f2020.
    expect(style(flow.querySelector(':scope > svg'))).toContain('#1f2020');
    expect(style(flow.querySelector('.diagram-print-copy svg'))).toContain('#ECECFF');
    expect(style(flow.querySelector('.diagram-print-copy svg'))).not.toContain('#1f2020');
    expect(titledFlow.querySelector('.diagram-print-copy svg')?.textContent).toContain('Titled');
    expect(chartBackground(chart.querySelector('svg'))).toBe('rgb(51, 51, 51)');
    expect(chartBackground(chart.querySelector('.diagram-print-copy svg'))).not.toBe('rgb(51, 51, 51)');
    expect(element.querySelector('.mermaid-error .diagram-print-copy')).toBeNull();

    // Shown again in the same theme, nothing is drawn twice; in a light theme the copies go.
    const kept = copies();
    await refreshDiagrams(element, 'dark', { redraw: false }).done;
    expect(copies()).toEqual(kept);
    await draw(element, 'light');
    expect(copies()).toEqual([]);
  });

  it('draws a vega block in vega mode and resets it to its own language', async () => {
    const element = documentElement(code('vega', VEGA_SPEC));
    await draw(element, 'light');
    expect(element.querySelector('.vega-chart')?.getAttribute('data-vega-mode')).toBe('vega');
    expect(element.querySelector('.vega-chart svg')).not.toBeNull();

    // Stop right after the reset to see the pending block it made.
    await resetDiagrams(element, 'light', () => element.querySelector('code') !== null);
    const pending = element.querySelector('pre > code')!;
    expect(pending.className).toBe('language-vega');
    expect(pending.textContent).toBe(VEGA_SPEC);
  });

  it("keeps Mermaid's animation keyframes out of a drawing's sheet, as the page's sheet declares them", async () => {
    const pageSheet = document.createElement('style');
    pageSheet.textContent = readFileSync(join(dirname(fileURLToPath(import.meta.url)), '../styles/extensions.css'), 'utf8');
    document.head.append(pageSheet);
    try {
      const element = documentElement(code('mermaid', FLOW));
      await draw(element, 'light');
      const drawingSheet = element.querySelector('.mermaid-diagram style')?.textContent ?? '';
      expect(drawingSheet).toContain('.edge-animation-slow');
      expect(drawingSheet).toContain('animation:dash');
      expect(drawingSheet).not.toContain('@keyframes');
    } finally {
      pageSheet.remove();
    }
  });

  it('replaces a diagram code element written without a pre', async () => {
    const element = documentElement(`<p>before <code class="language-mermaid">${escapeHtml(FLOW)}</code></p>`);
    await draw(element, 'light');
    expect(element.querySelector('p > .mermaid-diagram svg')).not.toBeNull();
    expect(element.querySelector('code')).toBeNull();
  });

  // A document cannot raise Mermaid's limits, which keep a huge diagram from holding the page.
  const edges = (n: number) => Array.from({ length: n }, (_, i) => `  n${i} --> n${i + 1}`).join('\n');
  const OVER_EDGES = `graph TD\n${edges(501)}`;
  const OVER_TEXT = `graph TD\n  a[${'x'.repeat(50_001)}]`;
  it.each([
    ['too many edges', OVER_EDGES],
    ['too many edges, with an init directive raising the limit', `%%{init: {"maxEdges": 100000}}%%\n${OVER_EDGES}`],
    ['too many edges, with front matter raising the limit', `---\nconfig:\n  maxEdges: 100000\n---\n${OVER_EDGES}`],
  ])('shows a diagram with %s as its error in place', async (_, source) => {
    const element = documentElement(`<h1>Before</h1>${code('mermaid', source)}<p>after</p>`);
    await draw(element, 'light');
    expect(element.querySelector('pre.mermaid-error')?.textContent).toMatch(
      /^Mermaid render error:\nEdge limit exceeded\. 500 edges found, but the limit is 500\./,
    );
    expect(element.querySelector('h1')?.textContent).toBe('Before');
    expect(element.querySelector('p')?.textContent).toBe('after');
  });

  it.each([
    ['too much text', OVER_TEXT],
    ['too much text, with an init directive raising the limit', `%%{init: {"maxTextSize": 1000000}}%%\n${OVER_TEXT}`],
  ])("draws a diagram with %s as Mermaid's notice instead", async (_, source) => {
    const element = documentElement(code('mermaid', source));
    await draw(element, 'light');
    expect(element.querySelector('.mermaid-diagram svg')?.textContent).toContain('Maximum text size in diagram exceeded');
  });
});
