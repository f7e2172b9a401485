// A long document's leading part goes into its element while the rest is processed; the whole
// document, once in, goes in after it. The whole's nodes are compared with the ones shown, so the
// part stays only where the whole begins exactly as it does: raw HTML left open in the part, for
// one, takes what follows into it in the whole and parses differently.
import { pendingOf, type PendingNodes } from './slicedInsertion';

/** Takes off the fragment's trailing blank text: the whole holds it merged with what follows. */
export function trimTrailingBlank(fragment: DocumentFragment): void {
  while (fragment.lastChild?.nodeType === Node.TEXT_NODE && !/\S/.test(fragment.lastChild.textContent ?? '')) fragment.lastChild.remove();
}

/**
 * When the content begins with nodes equal to all those the element holds, takes them off the
 * content and says so: the rest then goes in after the element's. Otherwise leaves both as they are.
 */
export function takeOffShownLead(element: Element, content: DocumentFragment | PendingNodes): boolean {
  const shown = element.childNodes;
  if (shown.length === 0) return false;
  const coming = pendingOf(content).peek(shown.length);
  if (coming.length < shown.length) return false;
  for (let i = 0; i < shown.length; i += 1) if (!shown[i]!.isEqualNode(coming[i]!)) return false;
  for (const node of coming) node.parentNode?.removeChild(node);
  return true;
}
