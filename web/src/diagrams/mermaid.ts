// Mermaid diagrams. The library is large, so it is fetched, into the measuring frame (frame.ts), on
// the first document that has a diagram, and kept for the page's life (a failed fetch included).
import type { Mermaid } from 'mermaid';
import { isDarkTheme } from '../state';
import { drawPendingBlocks, errorBlock, failureMessage, neverCancelled, type CancelTest } from './blocks';
import { loadMermaidInFrame, matchMeasuringFrame, measuringDocument } from './frame';
import { dropDeclaredKeyframes, pageKeyframes } from './sharedKeyframes';
import { nextTask } from '../view/nextTask';

const PENDING = 'code.language-mermaid:not([data-mermaid-rendered])';

let loading: Promise<Mermaid> | null = null;
let initialisedFor: string | null = null;
let counter = 0;

function initialise(api: Mermaid, themeId: string): void {
  api.initialize({
    startOnLoad: false,
    theme: isDarkTheme(themeId) ? 'dark' : 'default',
    securityLevel: 'strict',
    fontFamily: 'inherit',
  });
  initialisedFor = themeId;
}

/** Mermaid's API, initialised for the theme id (again whenever the id differs from the last). */
export async function loadMermaid(themeId: string): Promise<Mermaid> {
  loading ??= loadMermaidInFrame().then((api) => {
    initialise(api, themeId);
    return api;
  });
  const api = await loading;
  await matchMeasuringFrame();
  if (initialisedFor !== themeId) initialise(api, themeId);
  return api;
}

export function nextDiagramId(): string {
  counter += 1;
  return `mermaid-${Date.now()}-${counter}`;
}

/**
 * The diagram's SVG in the light look whatever theme Mermaid was set up for, or null when it
 * cannot be drawn. A directive at the end of the source outranks the set-up theme for this one
 * drawing and keeps clear of front matter, which has to come first.
 */
export async function drawLightDiagram(api: Mermaid, source: string): Promise<string | null> {
  const id = nextDiagramId();
  try {
    return (await api.render(id, `${source}\n%%{init: {"theme": "default"}}%%`)).svg;
  } catch {
    measuringDocument()?.getElementById(`d${id}`)?.remove();
    return null;
  }
}

/** Draws every pending diagram in the container, one at a time in document order. */
export async function renderMermaidDiagrams(container: Element, themeId: string, isCancelled: CancelTest = neverCancelled): Promise<void> {
  // The page's own keyframes, read once a pass, at its first drawing.
  let declared: Map<string, string> | null = null;
  await drawPendingBlocks(
    container,
    PENDING,
    isCancelled,
    () => loadMermaid(themeId),
    () => Array.from(container.querySelectorAll(PENDING)),
    async (api, { source, target }) => {
      const id = nextDiagramId();
      try {
        const { svg, bindFunctions } = await api.render(id, source);
        // Drawing and placing are each a long task on a long document: input waiting meanwhile
        // is served between them.
        await nextTask();
        if (isCancelled() || !target.isConnected) return;
        const div = document.createElement('div');
        div.className = 'mermaid-diagram';
        div.setAttribute('data-mermaid-rendered', '1');
        div.setAttribute('data-mermaid-source', source);
        div.innerHTML = svg;
        dropDeclaredKeyframes(div, (declared ??= pageKeyframes()));
        target.replaceWith(div);
        bindFunctions?.(div);
      } catch (failure) {
        // On a syntax error Mermaid leaves its own error drawing in the frame's body; the error
        // block below is what the reader sees instead.
        measuringDocument()?.getElementById(`d${id}`)?.remove();
        if (isCancelled() || !target.isConnected) return;
        target.replaceWith(errorBlock('mermaid-error', 'data-mermaid-rendered', 'Mermaid render error:', failureMessage(failure), source));
      }
    },
  );
}
