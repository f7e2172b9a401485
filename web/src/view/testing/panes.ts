// Finds the documents of the view's panes, each inside its pane's own tree.
import { documentNodes } from '../documentSections';

/** Every pane's document element under `scope`, in the order of the panes. */
export function documentElements(scope: ParentNode = document): HTMLElement[] {
  return [...scope.querySelectorAll('.document-holder')].map((host) => host.shadowRoot!.querySelector<HTMLElement>('.document-body')!);
}

/** The shown document's element under `scope`; null when none is shown. */
export function shownDocument(scope: ParentNode = document): HTMLElement | null {
  return documentElements(scope).find((element) => element.classList.contains('markdown-body')) ?? null;
}

/** The host element of the pane that holds `element`. */
export function paneHost(element: Element): Element {
  return (element.getRootNode() as ShadowRoot).host;
}

/** The document's HTML as it came, its sections' content in their place. */
export function documentHTML(element: Element): string {
  const holder = element.ownerDocument.createElement('div');
  holder.append(...documentNodes(element).map((node) => node.cloneNode(true)));
  return holder.innerHTML;
}
