// What the Mermaid and the chart passes share: how a pending block is found, replaced and
// reported when drawing it failed.

/** Consulted before each block and after each wait; answering true stops the pass. */
export type CancelTest = () => boolean;

export const neverCancelled: CancelTest = () => false;

export function failureMessage(failure: unknown): string {
  return failure instanceof Error ? failure.message : String(failure);
}

/**
 * The block that stands in for a drawing that failed. It keeps no source attribute, so a
 * theme change leaves it as it is.
 */
export function errorBlock(className: string, renderedAttribute: string, title: string, message: string, source: string): HTMLPreElement {
  const pre = document.createElement('pre');
  pre.className = className;
  pre.setAttribute(renderedAttribute, '1');
  pre.textContent = `${title}\n${message}\n\nSource:\n${source}`;
  return pre;
}

/** A fresh pending block, as the Markdown pipeline would have left it. */
export function pendingBlock(language: string, source: string): HTMLPreElement {
  const pre = document.createElement('pre');
  const code = document.createElement('code');
  code.className = `language-${language}`;
  code.textContent = source;
  pre.appendChild(code);
  return pre;
}

export interface PendingBlock {
  code: Element;
  source: string;
  /** The element a drawing replaces: the code's `pre`, or the code itself without one. */
  target: Element;
}

/**
 * One pass: loads the library only when a block is pending, then draws the blocks `take` hands
 * out one at a time in document order, skipping those that left the document meanwhile.
 */
export async function drawPendingBlocks<Library>(
  container: Element,
  pendingSelector: string,
  isCancelled: CancelTest,
  load: () => Promise<Library>,
  take: () => Element[],
  draw: (library: Library, block: PendingBlock) => Promise<void>,
): Promise<void> {
  if (isCancelled() || !container.querySelector(pendingSelector)) return;
  const library = await load();
  if (isCancelled()) return;
  for (const code of take()) {
    if (isCancelled()) return;
    if (!code.isConnected) continue;
    const target = code.closest('pre') ?? code;
    if (!target.isConnected) continue;
    await draw(library, { code, source: code.textContent ?? '', target });
  }
}
