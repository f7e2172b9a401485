// The document element's click handler. Every branch that acts prevents the default at once,
// before its first wait, so the web view never follows a link of the document itself and the
// URL opener's page script passes over the click.
import { openUrl } from '../shell';
import { jumpTo } from '../view/settledScroll';
import { anchorTarget } from './anchor';
import { scrollToAnchorWhenShown, splitFragment } from './anchorAfterOpen';
import { openLocalTarget, resolveTarget, type LinkContext } from './resolve';
import { HAS_EXTENSION_WIKI, errorText, hasScheme, isDrivePath, isFileReference, isFileUrl } from './rules';

export const WIKI_PREFIX = 'nerith://wiki/';

function elementOf(target: EventTarget | null): Element | null {
  if (target instanceof Element) return target;
  return target instanceof Node ? target.parentElement : null;
}

async function openExternal(url: string, ctx: LinkContext): Promise<void> {
  try {
    await openUrl(url);
  } catch (e) {
    console.error('Failed to open external link', e);
    ctx.showToast(errorText(e, 'Could not open link'));
  }
}

async function openLocal(target: string, consoleText: string, ctx: LinkContext): Promise<void> {
  try {
    await openLocalTarget(target, ctx);
  } catch (e) {
    console.error(consoleText, target, e);
    ctx.showToast(errorText(e, `Could not open: ${target}`));
  }
}

async function openWikiLink(href: string, ctx: LinkContext): Promise<void> {
  const currentFile = ctx.currentFile;
  if (currentFile === null) return;
  let target: string;
  let fragment: string;
  try {
    // "[[Name#Heading]]": the heading is not part of the file's name.
    [target, fragment] = splitFragment(decodeURI(href.slice(WIKI_PREFIX.length)));
  } catch {
    return;
  }
  if (!HAS_EXTENSION_WIKI.test(target)) target += '.md';
  try {
    const found = await resolveTarget(target, currentFile);
    if (found === null) {
      ctx.showToast(`File not found: ${target}`);
    } else {
      const opened = Promise.resolve(ctx.loadFile(found));
      void opened.then(() => scrollToAnchorWhenShown(found, fragment));
    }
  } catch (e) {
    console.error('Failed to resolve wikilink', target, e);
    ctx.showToast(errorText(e, `Could not open: ${target}`));
  }
}

export async function handleDocumentClick(event: MouseEvent, ctx: LinkContext): Promise<void> {
  const clicked = elementOf(event.target);
  if (!clicked) return;
  const link = clicked.closest('a');

  if (!link) {
    const code = clicked.closest('code');
    if (!code || code.closest('pre')) return;
    const text = (code.textContent ?? '').trim();
    if (!isFileReference(text)) return;
    event.preventDefault();
    await openLocal(text, 'Failed to open inline file reference', ctx);
    return;
  }

  const href = link.getAttribute('href');
  if (!href) return;
  event.preventDefault();

  if (href.startsWith('http://') || href.startsWith('https://')) {
    await openExternal(href, ctx);
  } else if (href.startsWith(WIKI_PREFIX)) {
    await openWikiLink(href, ctx);
  } else if (href.startsWith('#')) {
    const scope = event.currentTarget instanceof Element ? event.currentTarget : link.ownerDocument;
    const target = anchorTarget(scope, href.slice(1));
    if (target) jumpTo(target, { behavior: 'smooth' });
  } else if (hasScheme(href) && !isFileUrl(href) && !isDrivePath(href)) {
    await openExternal(href, ctx);
  } else {
    await openLocal(href, 'Failed to resolve file link', ctx);
  }
}
