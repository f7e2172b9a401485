// Tells whoever follows the shown document's elements (the outline's scroll-spy) that the view
// has just replaced them, for example to insert or remove search marks.

type Listener = () => void;

const listeners = new Set<Listener>();

export function onDocumentContentReplaced(listener: Listener): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export function notifyDocumentContentReplaced(): void {
  for (const listener of listeners) listener();
}
