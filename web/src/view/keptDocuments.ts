// One document element per open tab, side by side in the view's container. Parsing, styling and
// laying out a long document again costs seconds, so a tab that is not shown keeps its element,
// laid out, in a holder of no height; showing it again only lays out that holder. The holder is
// what changes: changing the height of the document element itself would lay out every block in
// it again.
//
// The style rules name DOCUMENT_CLASS, which every tab's element carries; SHOWN_CLASS marks the
// shown one for everything that looks for "the document". No rule names SHOWN_CLASS, so moving it
// from one element to another restyles nothing inside them.
import type { DocumentMarks } from './documentMarks';
import { setShownDocument } from './documentContent';
import type { SlicesToCome } from './slicedInsertion';

export const DOCUMENT_CLASS = 'document-body';
export const SHOWN_CLASS = 'markdown-body';
export const HOLDER_CLASS = 'document-holder';
export const KEPT_CLASS = 'kept-document';

export interface KeptDocument {
  readonly element: HTMLDivElement;
  /** The rendered HTML the element was filled from, before any search marks; null while empty. */
  html: string | null;
  /** What the element was last filled with: the rendered HTML or, for marks, the marked whole. */
  shownHTML: string;
  /** The marks put in place in the element; null where the content is replaced instead. */
  marks: DocumentMarks | null;
  /** The theme its diagrams were last drawn in; null when they have not been drawn since it was filled. */
  diagramsTheme: string | null;
  /** The HTML whose slices are still going in (or paused, while another tab is shown), and those slices. */
  unfinished: { html: string; slices: SlicesToCome } | null;
  /**
   * The leading part of a document being processed that the element shows, alone; the whole goes
   * in after the part when it begins with what the part put in.
   */
  leading: string | null;
}

export class KeptDocuments {
  private readonly byFile = new Map<string | null, KeptDocument>();
  private shown: KeptDocument | null = null;

  constructor(private readonly container: Element) {}

  /** Shows the element of `file`, made empty on first use; the one shown before is kept out of sight. */
  show(file: string | null): KeptDocument {
    let kept = this.byFile.get(file);
    if (!kept) {
      const holder = this.container.ownerDocument.createElement('div');
      holder.className = `${HOLDER_CLASS} ${KEPT_CLASS}`;
      const element = this.container.ownerDocument.createElement('div');
      element.className = DOCUMENT_CLASS;
      holder.append(element);
      // Before everything the container's own component puts in it (pins, menus, messages).
      this.container.prepend(holder);
      kept = { element, html: null, shownHTML: '', marks: null, diagramsTheme: null, unfinished: null, leading: null };
      this.byFile.set(file, kept);
    }
    if (kept !== this.shown) {
      if (this.shown) hide(this.shown.element);
      reveal(kept.element);
      this.shown = kept;
    }
    setShownDocument(kept.element);
    return kept;
  }

  /** Whether the element of `file` holds `html`, or a leading part of it with the rest to come. */
  holds(file: string | null, html: string): boolean {
    const kept = this.byFile.get(file);
    return kept !== undefined && (kept.html === html || kept.unfinished?.html === html);
  }

  /** Frees the elements of the files not in `open`, except the shown one. */
  keepOnly(open: ReadonlySet<string | null>): void {
    for (const [file, kept] of this.byFile) {
      if (open.has(file) || kept === this.shown) continue;
      kept.element.parentElement?.remove();
      this.byFile.delete(file);
    }
  }

  /** Frees every element. */
  clear(): void {
    for (const kept of this.byFile.values()) kept.element.parentElement?.remove();
    this.byFile.clear();
    this.shown = null;
    setShownDocument(null);
  }
}

// A hidden document's holder keeps the width it was laid out at, so that resizing the window or
// the sidebar lays out the shown document only; one shown at another width is laid out then.
function hide(element: HTMLElement): void {
  const holder = element.parentElement!;
  holder.style.width = `${holder.offsetWidth}px`;
  holder.classList.add(KEPT_CLASS);
  holder.setAttribute('aria-hidden', 'true');
  element.classList.remove(SHOWN_CLASS);
}

function reveal(element: HTMLElement): void {
  const holder = element.parentElement!;
  holder.removeAttribute('style');
  holder.classList.remove(KEPT_CLASS);
  holder.removeAttribute('aria-hidden');
  element.classList.add(SHOWN_CLASS);
}
