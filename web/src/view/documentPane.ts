// One tab's document: a host element in the view's container holding the document in a tree of
// its own (a shadow root), so that a document's own style elements reach that document alone and
// its selectors never see the chrome or another tab. The pane owns what goes into that tree: a
// leading part while the rest is processed, the whole by slices, or a failure with the text.
//
//   empty -> lead -> filling -> ready      (lead and filling are skipped where not needed)
//   any   -> failed                       (a render that failed: its error and the plain text)
//
// A hidden pane keeps its content, styled and laid out, in a host of no height: showing it again
// lays out only the host.
import { applyConvertedSources, markFileReferences } from '../links';
import { notifyDocumentContentReplaced, parseDocumentContent } from './documentContent';
import { DocumentMarks, type MarksApplied } from './documentMarks';
import { SECTION_CLASS, sectionable, sectionsOf, SKIPPING_CLASS, type ContentTarget } from './documentSections';
import { adoptDocumentStyles } from './documentSheet';
import { takeOffShownLead, trimTrailingBlank } from './leadingContent';
import { parseInPage, removePageDirectives } from './pageDirectives';
import { applySearchMarks, matchUpdates } from './searchMarks';
import { jumpTo } from './settledScroll';
import { insertInSlices, SLICED_FROM_LENGTH, type PendingNodes, type SlicesToCome } from './slicedInsertion';
import { showMarks, type MarksGeometry, type MarksInProgress } from './slicedMarks';
import { canStream, streamContent } from './streamedContent';

export const DOCUMENT_CLASS = 'document-body';
export const SHOWN_CLASS = 'markdown-body';
export const HOLDER_CLASS = 'document-holder';
export const KEPT_CLASS = 'kept-document';
export const FAILURE_CLASS = 'render-failure';

export type PaneState = 'empty' | 'lead' | 'filling' | 'ready' | 'failed';

export interface FillOptions {
  /** The view's scroll area: a reload goes in at once down to `returnTo`, then is put back there. */
  scroller?: Element | null;
  returnTo?: number | null;
  /** Called in the task that put the last slice in, when the whole did not go in at once. */
  filled?: () => void;
}

export interface SearchOptions {
  /** Where things are on screen, so that the marks out of sight go in over later frames; null for all at once. */
  geometry: MarksGeometry | null;
  file: string | null;
  /** Called right before the content is replaced by the marked whole, where marks cannot go in place. */
  replacing?: () => void;
}

/** What `search` did: the marks counted, whether any changed, and whether the content was replaced for them. */
export interface SearchResult extends MarksApplied {
  replaced: boolean;
}

/** What `setHtml` did: the content was there already, a paused fill goes on, it went in, or it is going in. */
export type FillResult = 'kept' | 'resumed' | 'done' | 'filling';

/** Readies parsed content to go in: images already converted keep their addresses. */
function prepareParsed(content: DocumentFragment, file: string | null): void {
  removePageDirectives(content);
  applyConvertedSources(content, file);
}

/** The content `html` gives, ready to go in. */
function prepareContent(html: string, file: string | null): DocumentFragment {
  const fragment = parseDocumentContent(html) ?? parseInPage(html);
  prepareParsed(fragment, file);
  return fragment;
}

/** The content of a long `html`, to go in by slices: parsed as they are taken where that parses the same. */
function contentToSlice(html: string, file: string | null): DocumentFragment | PendingNodes {
  if (!canStream(html)) return prepareContent(html, file);
  return streamContent(html, (batch) => prepareParsed(batch, file));
}

/** Where a long document's nodes go: into sections, where cutting it changes nothing shown. */
function contentTarget(element: Element, html: string): ContentTarget {
  return html.length >= SLICED_FROM_LENGTH && sectionable(html) ? sectionsOf(element) : element;
}

export class DocumentPane {
  readonly host: HTMLDivElement;
  readonly root: ShadowRoot;
  /** The element the document's content stands in, inside the pane's own tree. */
  readonly element: HTMLDivElement;
  private readonly themed: HTMLDivElement;
  private current: PaneState = 'empty';
  /** The rendered HTML the element was filled from, before any search marks; null while not ready. */
  html: string | null = null;
  /** What the element was last filled with: the rendered HTML or, for marks, the marked whole. */
  shownHTML = '';
  /** The marks put in place in the element; null where the content is replaced instead. */
  marks: DocumentMarks | null = null;
  /** The theme its diagrams were last drawn in; null when they have not been drawn since it was filled. */
  diagramsTheme: string | null = null;
  /** The HTML whose slices are still going in (or paused, while another tab is shown), and those slices. */
  private unfinished: { html: string; slices: SlicesToCome } | null = null;
  /** The leading part shown alone; the whole goes in after it when it begins with what the part put in. */
  private lead: string | null = null;
  /** The failure shown, as its message and the text below it. */
  private failure: { message: string; text: string } | null = null;
  /** The marks of the last search still going in over later frames. */
  private marking: MarksInProgress | null = null;
  private skipFrame = 0;

  constructor(container: Element) {
    const doc = container.ownerDocument;
    this.host = doc.createElement('div');
    this.host.className = `${HOLDER_CLASS} ${KEPT_CLASS}`;
    this.host.setAttribute('aria-hidden', 'true');
    this.root = this.host.attachShadow({ mode: 'open' });
    adoptDocumentStyles(this.root);
    // The theme's attribute stands inside the tree, where the code theme's rules look for it.
    this.themed = doc.createElement('div');
    this.themed.dataset.theme = doc.documentElement.dataset.theme ?? '';
    this.element = doc.createElement('div');
    this.element.className = DOCUMENT_CLASS;
    this.themed.append(this.element);
    this.root.append(this.themed);
    // Before everything the container's own component puts in it (pins, menus, messages).
    container.prepend(this.host);
  }

  get state(): PaneState {
    return this.current;
  }

  /** Whether the pane holds `html` laid out, or going in. */
  holds(html: string): boolean {
    return this.html === html || this.unfinished?.html === html;
  }

  /** Whether the content is not the finished document yet: the passes that follow new content wait. */
  get filling(): boolean {
    return this.current === 'lead' || this.current === 'filling';
  }

  show(): void {
    this.host.removeAttribute('style');
    this.host.classList.remove(KEPT_CLASS);
    this.host.removeAttribute('aria-hidden');
    this.element.classList.add(SHOWN_CLASS);
  }

  // A hidden pane keeps the width it was laid out at, so that resizing the window or the sidebar
  // lays out the shown document only; one shown at another width is laid out then.
  hide(): void {
    this.pause();
    this.host.style.width = `${this.host.offsetWidth}px`;
    this.host.classList.add(KEPT_CLASS);
    this.host.setAttribute('aria-hidden', 'true');
    this.element.classList.remove(SHOWN_CLASS);
  }

  setTheme(theme: string): void {
    if (this.themed.dataset.theme !== theme) this.themed.dataset.theme = theme;
  }

  /** The fill still going in waits; it goes on when the same HTML is set again. */
  pause(): void {
    this.unfinished?.slices.pause();
  }

  /** Shows a leading part of the document alone, to be followed by the whole. */
  setLead(html: string, file: string | null): void {
    if (html === this.lead && this.current === 'lead') return;
    this.pause();
    const fragment = prepareContent(html, file);
    trimTrailingBlank(fragment);
    this.element.replaceChildren(fragment);
    this.forget();
    this.unfinished = null;
    this.lead = html;
    this.current = 'lead';
    notifyDocumentContentReplaced();
  }

  /** Whether a leading part is on show, waiting for the whole. */
  get leading(): boolean {
    return this.current === 'lead';
  }

  /** Puts the whole rendered document in: at once when short, by slices when long. */
  setHtml(html: string, file: string | null, { scroller = null, returnTo = null, filled }: FillOptions = {}): FillResult {
    this.pause();
    if (this.html === html && this.current === 'ready') {
      // Its references, images and marks are still in place; only the followers need to know.
      notifyDocumentContentReplaced();
      return 'kept';
    }
    if (this.unfinished?.html === html) {
      this.unfinished.slices.resume();
      return 'resumed';
    }
    this.unfinished = null;
    this.failure = null;
    // Short content goes in at once; long content by slices.
    const atOnce = html.length < SLICED_FROM_LENGTH ? prepareContent(html, file) : null;
    const content = atOnce ?? contentToSlice(html, file);
    // The leading part shown stays where the whole begins with it, and the rest goes in after it.
    // Kept or not, it stays on screen through the frame that brings the whole's outline.
    const later = this.current === 'lead';
    const keep = later && takeOffShownLead(this.element, content);
    this.lead = null;
    if (atOnce) {
      if (keep) this.element.append(atOnce);
      else this.element.replaceChildren(atOnce);
      this.finish(html);
      return 'done';
    }
    this.forget();
    this.current = 'filling';
    const slices = insertInSlices(contentTarget(this.element, html), content, {
      keep,
      later,
      // A reloaded document goes in at once down to where the reader was, so the view never
      // shows its top on the way back there.
      coversFirstScreen: () => !scroller || scroller.scrollHeight >= (returnTo ?? 0) + scroller.clientHeight,
      done: () => {
        this.unfinished = null;
        this.finish(html);
        filled?.();
      },
      started: () => {
        if (scroller && typeof returnTo === 'number') scroller.scrollTop = returnTo;
      },
    });
    if (slices) {
      this.unfinished = { html, slices };
      return 'filling';
    }
    this.finish(html);
    return 'done';
  }

  /**
   * Shows the marks of the query in the rendered document `html`: put in place where they fall
   * (documentMarks.ts; those out of sight over later frames, slicedMarks.ts), or, where they
   * cannot go in place, by replacing the content with the marked whole. The current match is
   * coloured as the count will leave it, so that a key changes the marks once.
   */
  search(html: string, query: string, caseSensitive: boolean, currentMatch: number, options: SearchOptions): SearchResult {
    this.stopMarks();
    const settle = (count: number) => matchUpdates(count, count, currentMatch).currentMatch ?? currentMatch;
    this.marking = this.marks && showMarks(this.marks, query, caseSensitive, currentMatch, settle, { geometry: options.geometry });
    if (this.marking) return { count: this.marking.count, changed: this.marking.changed, replaced: false };
    this.marks = null;
    const counted = applySearchMarks(html, query, caseSensitive, currentMatch);
    const settled = settle(counted.count);
    const display = settled === currentMatch ? counted : applySearchMarks(html, query, caseSensitive, settled);
    const changed = display.html !== this.shownHTML;
    if (changed) {
      options.replacing?.();
      const sizes = this.skippedSizes();
      contentTarget(this.element, html).replaceChildren(...prepareContent(display.html, options.file).childNodes);
      this.contentInPlace(display.html, sizes);
      if (display.html === html) this.marks = new DocumentMarks(this.element, html);
    }
    return { count: display.count, changed, replaced: changed };
  }

  /** Scrolls the mark of match `number` into view, centred; nothing when no mark has it. */
  scrollToMatch(number: number): void {
    const mark = this.element.querySelector(`mark[data-search="${number}"]`);
    if (mark) jumpTo(mark, { behavior: 'smooth', block: 'center' });
  }

  /** Leaves the marks still to go in as they are. */
  stopMarks(): void {
    this.marking?.stop();
    this.marking = null;
  }

  /**
   * Shows that the document could not be rendered: the failure in its own words, and the text
   * below it as plain text, so that the reader can still read it.
   */
  setFailure(message: string, text: string): void {
    if (this.current === 'failed' && this.failure?.message === message && this.failure.text === text) return;
    this.pause();
    this.unfinished = null;
    this.lead = null;
    this.forget();
    const doc = this.element.ownerDocument;
    const box = doc.createElement('div');
    box.className = FAILURE_CLASS;
    box.setAttribute('role', 'alert');
    const said = doc.createElement('p');
    said.className = `${FAILURE_CLASS}-message`;
    said.textContent = message;
    const plain = doc.createElement('pre');
    plain.className = `${FAILURE_CLASS}-text`;
    plain.textContent = text;
    box.append(said, plain);
    this.element.replaceChildren(box);
    this.failure = { message, text };
    this.current = 'failed';
    notifyDocumentContentReplaced();
  }

  // The content is taken out before the host: a removed host stays whole while anything still
  // refers to it, which may be until the next full garbage collection; content no script refers
  // to is freed as it is taken out. An image whose load never ended (a remote one the page may not
  // fetch) keeps its whole removed tree alive through every collection: its load is given up first.
  dispose(): void {
    this.pause();
    this.stopMarks();
    cancelAnimationFrame(this.skipFrame);
    this.unfinished = null;
    this.lead = null;
    this.failure = null;
    this.forget();
    for (const source of this.root.querySelectorAll('img, picture > source')) {
      source.removeAttribute('srcset');
      source.removeAttribute('src');
    }
    this.root.replaceChildren();
    this.host.remove();
  }

  private finish(html: string): void {
    this.contentInPlace(html);
    this.html = html;
    this.marks = new DocumentMarks(this.element, html);
    this.current = 'ready';
  }

  /** New content goes in with every section laid out. */
  private stopSkipping(): void {
    cancelAnimationFrame(this.skipFrame);
    this.element.classList.remove(SKIPPING_CLASS);
  }

  // Once a frame has laid every section out, each remembers its size, and those out of sight may
  // skip their content from then on without anything moving.
  /** The heights of the sections while they skip what is out of sight; null while they do not. */
  private skippedSizes(): number[] | null {
    if (!this.element.classList.contains(SKIPPING_CLASS)) return null;
    return [...this.element.querySelectorAll(`:scope > .${SECTION_CLASS}`)].map((s) => s.getBoundingClientRect().height);
  }

  // The same document with other marks cuts into the same sections at about the same heights:
  // those go on skipping at the sizes the ones before had, and only what is seen is laid out.
  private skipWhenLaidOut(sizes: number[] | null = null): void {
    const sections = [...this.element.querySelectorAll<HTMLElement>(`:scope > .${SECTION_CLASS}`)];
    if (sizes && sizes.length === sections.length && sizes.length > 0) {
      sections.forEach((section, i) => (section.style.containIntrinsicSize = `auto ${sizes[i]}px`));
      return;
    }
    this.stopSkipping();
    if (sections.length === 0) return;
    this.skipFrame = requestAnimationFrame(() => {
      this.skipFrame = requestAnimationFrame(() => this.element.classList.add(SKIPPING_CLASS));
    });
  }

  private contentInPlace(html: string, sizes: number[] | null = null): void {
    this.skipWhenLaidOut(sizes);
    this.shownHTML = html;
    this.diagramsTheme = null;
    markFileReferences(this.element);
    notifyDocumentContentReplaced();
  }

  /** The element holds no finished content, before part of some goes in. */
  private forget(): void {
    this.stopSkipping();
    this.html = null;
    this.marks = null;
    this.shownHTML = '';
    this.diagramsTheme = null;
  }
}
