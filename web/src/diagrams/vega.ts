// Vega and Vega-Lite charts through vega-embed, fetched as a module of its own on first need and
// kept for the page's life (a failed fetch included).
import type { EmbedOptions, VisualizationSpec } from 'vega-embed';
import { isDarkTheme } from '../state';
import { drawPendingBlocks, errorBlock, failureMessage, neverCancelled, type CancelTest } from './blocks';

type Embed = (element: HTMLElement, spec: VisualizationSpec, options: EmbedOptions) => Promise<unknown>;

const PENDING = 'code.language-vega-lite:not([data-vega-rendered]), code.language-vega:not([data-vega-rendered])';
const UNCLAIMED =
  'code.language-vega-lite:not([data-vega-rendered]):not([data-vega-claimed]), ' +
  'code.language-vega:not([data-vega-rendered]):not([data-vega-claimed])';

let loading: Promise<Embed> | null = null;

export function loadVegaEmbed(): Promise<Embed> {
  loading ??= import('vega-embed').then((module) => module.default as Embed);
  return loading;
}

function chartError(message: string, source: string): HTMLPreElement {
  return errorBlock('vega-error', 'data-vega-rendered', 'Vega render error:', message, source);
}

/**
 * Draws every pending chart in the container. The blocks are claimed before the first is drawn,
 * so a second pass running meanwhile leaves them to this one.
 */
export async function renderVegaCharts(container: Element, themeId: string, isCancelled: CancelTest = neverCancelled): Promise<void> {
  await drawPendingBlocks(
    container,
    PENDING,
    isCancelled,
    loadVegaEmbed,
    () => {
      const blocks = Array.from(container.querySelectorAll(UNCLAIMED));
      for (const code of blocks) code.setAttribute('data-vega-claimed', '1');
      return blocks;
    },
    async (embed, { code, source, target }) => {
      const mode = code.classList.contains('language-vega') ? 'vega' : 'vega-lite';
      let spec: VisualizationSpec;
      try {
        spec = JSON.parse(source) as VisualizationSpec;
      } catch (failure) {
        target.replaceWith(chartError(`Invalid JSON: ${failureMessage(failure)}`, source));
        return;
      }
      const div = document.createElement('div');
      div.className = 'vega-chart';
      div.setAttribute('data-vega-rendered', '1');
      div.setAttribute('data-vega-source', source);
      div.setAttribute('data-vega-mode', mode);
      target.replaceWith(div);
      const options: EmbedOptions = { mode, actions: false, renderer: 'svg' };
      if (isDarkTheme(themeId)) options.theme = 'dark';
      try {
        await embed(div, spec, options);
      } catch (failure) {
        if (isCancelled() || !div.isConnected) return;
        div.replaceWith(chartError(failureMessage(failure), source));
      }
    },
  );
}

/**
 * A stopped pass leaves the blocks it claimed but never reached marked as claimed. Only one run
 * works on a container at a time, so whatever claim is left when its run stops is stale.
 */
export function releaseChartClaims(container: Element): void {
  for (const code of container.querySelectorAll('code[data-vega-claimed]:not([data-vega-rendered])')) {
    code.removeAttribute('data-vega-claimed');
  }
}
