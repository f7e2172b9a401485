// A document's HTML goes into the page itself, so elements that speak to the page rather than show
// anything would act on the reader: a refresh tag reloads it (and every tab is gone), a policy tag
// narrows what the page may load for the rest of its life, a base element moves every relative
// address. They are taken out before the content goes in.
const PAGE_DIRECTIVES = 'meta[http-equiv], base';

export function removePageDirectives(content: ParentNode): void {
  for (const element of content.querySelectorAll(PAGE_DIRECTIVES)) element.remove();
}

/**
 * The content parsed as the page itself would parse it (scripting on, so a noscript holds text),
 * but away from the page's tree, so nothing in it acts before it goes in.
 */
export function parseInPage(html: string): DocumentFragment {
  const holder = document.createElement('div');
  holder.innerHTML = html;
  const fragment = document.createDocumentFragment();
  fragment.append(...holder.childNodes);
  return fragment;
}
