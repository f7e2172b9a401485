// Every theme prints on the light palette, but a diagram or chart drawn in a dark theme keeps its
// dark look: light lines on white paper, charts as dark panels. Each such drawing therefore holds
// a second one in the light look as its last child, hidden on screen and printed in its place.
// Printing leaves the page no time to draw (the sheet is laid out as printing starts), so the
// copies are drawn beforehand, once everything on screen is.
import type { VisualizationSpec } from 'vega-embed';
import { isDarkTheme } from '../state';
import { neverCancelled, type CancelTest } from './blocks';
import { drawLightDiagram, loadMermaid } from './mermaid';
import { dropDeclaredKeyframes, pageKeyframes } from './sharedKeyframes';
import { loadVegaEmbed } from './vega';
import { nextTask } from '../view/nextTask';

export const PRINT_COPY_CLASS = 'diagram-print-copy';
/** On a drawing: "drawn" once its copy is in, "failed" when none could be drawn. */
export const PRINT_COPY_ATTRIBUTE = 'data-print-copy';

const DIAGRAMS_WITHOUT_COPY = `.mermaid-diagram[data-mermaid-source]:not([${PRINT_COPY_ATTRIBUTE}])`;
const CHARTS_WITHOUT_COPY = `.vega-chart[data-vega-source]:not([${PRINT_COPY_ATTRIBUTE}])`;

function printCopy(): HTMLDivElement {
  const copy = document.createElement('div');
  copy.className = PRINT_COPY_CLASS;
  return copy;
}

/** Gives every drawing in the container without one its light copy, when the theme is dark. */
export async function drawPrintCopies(container: Element, themeId: string, isCancelled: CancelTest = neverCancelled): Promise<void> {
  if (!isDarkTheme(themeId)) return;
  const diagrams = Array.from(container.querySelectorAll(DIAGRAMS_WITHOUT_COPY));
  if (diagrams.length > 0 && !isCancelled()) {
    const api = await loadMermaid(themeId);
    const drawn: { drawing: Element; svg: string | null }[] = [];
    for (const drawing of diagrams) {
      if (isCancelled()) return;
      if (!drawing.isConnected) continue;
      drawn.push({ drawing, svg: await drawLightDiagram(api, drawing.getAttribute('data-mermaid-source') ?? '') });
      await nextTask();
    }
    if (isCancelled()) return;
    // Each copy brings its drawing's style sheet, and every sheet that joins the document restyles
    // all of it: the copies join at once, for one restyle rather than one each.
    let declared: Map<string, string> | null = null;
    for (const { drawing, svg } of drawn) {
      if (!drawing.isConnected || drawing.hasAttribute(PRINT_COPY_ATTRIBUTE)) continue;
      if (svg === null) {
        drawing.setAttribute(PRINT_COPY_ATTRIBUTE, 'failed');
        continue;
      }
      const copy = printCopy();
      copy.innerHTML = svg;
      dropDeclaredKeyframes(copy, (declared ??= pageKeyframes()));
      drawing.append(copy);
      drawing.setAttribute(PRINT_COPY_ATTRIBUTE, 'drawn');
    }
  }
  const charts = Array.from(container.querySelectorAll(CHARTS_WITHOUT_COPY));
  if (charts.length === 0 || isCancelled()) return;
  const embed = await loadVegaEmbed();
  for (const chart of charts) {
    if (isCancelled()) return;
    if (!chart.isConnected || chart.hasAttribute(PRINT_COPY_ATTRIBUTE)) continue;
    const copy = printCopy();
    chart.append(copy);
    chart.setAttribute(PRINT_COPY_ATTRIBUTE, 'drawn');
    const mode = chart.getAttribute('data-vega-mode') === 'vega' ? 'vega' : 'vega-lite';
    try {
      // The screen drawing parsed this source already.
      const spec = JSON.parse(chart.getAttribute('data-vega-source') ?? '') as VisualizationSpec;
      await embed(copy, spec, { mode, actions: false, renderer: 'svg' });
    } catch {
      copy.remove();
      chart.setAttribute(PRINT_COPY_ATTRIBUTE, 'failed');
    }
  }
}
