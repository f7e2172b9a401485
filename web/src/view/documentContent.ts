// The shown document's content: parsed away from the page before it goes in, and a notice to
// whoever follows its elements (the outline's scroll-spy) that the view has just replaced them.

type Listener = () => void;

const listeners = new Set<Listener>();

export function onDocumentContentReplaced(listener: Listener): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export function notifyDocumentContentReplaced(): void {
  for (const listener of listeners) listener();
}

let inertDocument: Document | null = null;

/**
 * The content parsed in a document of its own, where nothing loads, so that its images can get
 * their addresses before the first request. Null when that parse could differ from the page's: a
 * document without a window parses with scripting off, which changes what a noscript holds.
 */
export function parseDocumentContent(html: string): DocumentFragment | null {
  if (/<noscript/i.test(html)) return null;
  inertDocument ??= document.implementation.createHTMLDocument('');
  const holder = inertDocument.createElement('div');
  holder.innerHTML = html;
  const fragment = inertDocument.createDocumentFragment();
  while (holder.firstChild) fragment.appendChild(holder.firstChild);
  return fragment;
}
