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

// Every open tab keeps its own document element, so an id can stand in several of them at once:
// lookups by id go to the shown one.
let shownDocument: Element | null = null;

export function setShownDocument(element: Element | null): void {
  shownDocument = element;
}

/** The shown document's element, inside its pane's own tree; null while none is shown. */
export function shownDocumentElement(): Element | null {
  return shownDocument?.isConnected ? shownDocument : null;
}

/** The first element of each id in the shown document (the whole page when none is shown). */
export function shownElementsById(): Map<string, Element> {
  const found = new Map<string, Element>();
  for (const element of (shownDocument ?? document).querySelectorAll('[id]')) {
    if (!found.has(element.id)) found.set(element.id, element);
  }
  return found;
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
