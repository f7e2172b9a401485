// Redrawing the view's diagrams and charts: after new content (nothing to reset, the pending
// blocks are drawn) and after a theme change (everything drawn goes back to pending first).
import { neverCancelled, pendingBlock, type CancelTest } from './blocks';
import { renderMermaidDiagrams } from './mermaid';
import { drawPrintCopies } from './printCopies';
import { releaseChartClaims, renderVegaCharts } from './vega';

export const MAX_RETRIES = 8;
export const RETRY_DELAY_MS = 120;

const STILL_PENDING =
  'code.language-mermaid:not([data-mermaid-rendered]), ' +
  'code.language-vega-lite:not([data-vega-rendered]), code.language-vega:not([data-vega-rendered])';

/** Turns drawn diagrams and charts back into their code blocks and draws everything pending again. */
export async function resetDiagrams(container: Element, themeId: string, isCancelled: CancelTest = neverCancelled): Promise<void> {
  if (!isCancelled()) {
    for (const drawn of container.querySelectorAll('.mermaid-diagram[data-mermaid-source]')) {
      drawn.replaceWith(pendingBlock('mermaid', drawn.getAttribute('data-mermaid-source') ?? ''));
    }
    await renderMermaidDiagrams(container, themeId, isCancelled);
  }
  if (!isCancelled()) {
    for (const drawn of container.querySelectorAll('.vega-chart[data-vega-source]')) {
      const mode = drawn.getAttribute('data-vega-mode') ?? 'vega-lite';
      drawn.replaceWith(pendingBlock(mode, drawn.getAttribute('data-vega-source') ?? ''));
    }
    await renderVegaCharts(container, themeId, isCancelled);
  }
}

export interface DiagramRun {
  /** Stops the run: its passes drop their late results and no further retry is made. */
  stop(): void;
  /** Settles when the run has ended, by itself or by being stopped. */
  readonly done: Promise<void>;
  /** Settles once the first pass has drawn what was pending (or the run ended before). */
  readonly firstPass: Promise<void>;
}

const runs = new WeakMap<Element, DiagramRun>();

export interface RefreshOptions {
  /** False where what is drawn is already in `themeId`: the first pass then draws only the pending blocks. */
  redraw?: boolean;
}

/**
 * The document view's run on its document element: one full pass, then up to MAX_RETRIES
 * retry passes, each RETRY_DELAY_MS after the previous one ended, while blocks stay pending
 * (a block can be pending because it arrived while a pass was already past it); last, in a dark
 * theme, the light copies the drawings print.
 */
export function refreshDiagrams(container: Element, themeId: string, { redraw = true }: RefreshOptions = {}): DiagramRun {
  runs.get(container)?.stop();
  let cancelled = false;
  let timer: ReturnType<typeof setTimeout> | undefined;
  let finish: () => void = () => {};
  const done = new Promise<void>((resolve) => (finish = resolve));
  let firstPassDone: () => void = () => {};
  const firstPass = new Promise<void>((resolve) => (firstPassDone = resolve));
  void done.then(firstPassDone);
  const isCancelled = () => cancelled;
  const drawPending = () =>
    renderMermaidDiagrams(container, themeId, isCancelled).then(() => renderVegaCharts(container, themeId, isCancelled));

  const scheduleRetry = (retriesMade: number) => {
    if (cancelled) {
      finish();
      return;
    }
    if (retriesMade >= MAX_RETRIES || !container.querySelector(STILL_PENDING)) {
      // What is on screen comes first; the copies for paper after it.
      drawPrintCopies(container, themeId, isCancelled).then(finish, (failure: unknown) => {
        if (!cancelled) console.error('Diagram render failed', failure);
        finish();
      });
      return;
    }
    timer = setTimeout(() => {
      timer = undefined;
      drawPending().then(() => scheduleRetry(retriesMade + 1), finish);
    }, RETRY_DELAY_MS);
  };

  const run: DiagramRun = {
    stop() {
      if (cancelled) return;
      cancelled = true;
      if (timer !== undefined) clearTimeout(timer);
      timer = undefined;
      releaseChartClaims(container);
      if (runs.get(container) === run) runs.delete(container);
      finish();
    },
    done,
    firstPass,
  };
  runs.set(container, run);

  (redraw ? resetDiagrams(container, themeId, isCancelled) : drawPending()).then(
    () => {
      firstPassDone();
      scheduleRetry(0);
    },
    (failure: unknown) => {
      if (!cancelled) console.error('Diagram render failed', failure);
      finish();
    },
  );
  return run;
}
