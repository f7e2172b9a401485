import { describe, expect, it } from 'vitest';
import { takeOffShownLead, trimTrailingBlank } from './leadingContent';

const fragmentOf = (html: string) => {
  const template = document.createElement('template');
  template.innerHTML = html;
  return template.content;
};

/** The element filled as the view fills it with a leading part. */
function showing(partHTML: string): HTMLDivElement {
  const element = document.createElement('div');
  const fragment = fragmentOf(partHTML);
  trimTrailingBlank(fragment);
  element.append(fragment);
  return element;
}

describe('a leading part against the whole', () => {
  it.each([
    ['the whole begins with the part', '<h1 id="a">A</h1>\n<p>one</p>\n', '<h1 id="a">A</h1>\n<p>one</p>\n<p>two</p>', true],
    ['a heading id differs', '<h1 id="a">A</h1>\n<p>one</p>', '<h1 id="a-1">A</h1>\n<p>one</p>\n<p>two</p>', false],
    ['a reference became a link', '<p>[late]</p>', '<p><a href="/l">late</a></p>\n<p>two</p>', false],
    ['raw HTML left open takes what follows in the whole', '<div>\n<p>one</p>', '<div>\n<p>one</p>\n<p>two</p></div>', false],
    ['the whole is shorter than the part', '<p>one</p>\n<p>two</p>', '<p>one</p>', false],
  ])('%s', (_name, part, whole, kept) => {
    const element = showing(part);
    const fragment = fragmentOf(whole);
    expect(takeOffShownLead(element, fragment)).toBe(kept);
    if (kept) element.append(fragment);
    // Kept, the element then holds the whole; otherwise the fragment is untouched, to replace it.
    expect(kept ? element.innerHTML : [...fragment.childNodes].map((n) => (n as Element).outerHTML ?? n.textContent).join('')).toBe(whole);
  });

  it('keeps nothing of an empty element', () => {
    const fragment = fragmentOf('<p>one</p>');
    expect(takeOffShownLead(document.createElement('div'), fragment)).toBe(false);
    expect(fragment.childNodes).toHaveLength(1);
  });
});
