// The panes of the open tabs, by tab id, side by side in the view's container. Parsing, styling
// and laying out a long document again costs seconds, so a tab that is not shown keeps its pane
// laid out; only the most recently shown few do, so that memory does not grow with every tab.
// A tab whose pane was let go keeps its HTML in the store and is laid out again when shown,
// without processing its text again.
import { setShownDocument } from './documentContent';
import { DocumentPane } from './documentPane';

/** How many panes stay laid out, the shown one among them. */
export const LAID_OUT_PANES = 3;

export class DocumentPanes {
  private readonly byTab = new Map<string, DocumentPane>();
  private shown: DocumentPane | null = null;

  constructor(
    private readonly container: Element,
    private readonly laidOut = LAID_OUT_PANES,
  ) {}

  /** Shows the pane of `tabId`, made empty on first use; the one shown before is kept out of sight. */
  show(tabId: string): DocumentPane {
    let pane = this.byTab.get(tabId);
    if (!pane) {
      pane = new DocumentPane(this.container);
      this.byTab.set(tabId, pane);
    } else {
      // Map order is the order of showing: the most recent last.
      this.byTab.delete(tabId);
      this.byTab.set(tabId, pane);
    }
    if (pane !== this.shown) {
      this.shown?.hide();
      pane.show();
      this.shown = pane;
    }
    setShownDocument(pane.element);
    this.letGoBeyond(this.laidOut);
    return pane;
  }

  /** The pane of `tabId`, if it is laid out. */
  get(tabId: string): DocumentPane | undefined {
    return this.byTab.get(tabId);
  }

  /** Frees the panes of the tabs not in `open`, except the shown one. */
  keepOnly(open: ReadonlySet<string>): void {
    for (const [tabId, pane] of this.byTab) {
      if (open.has(tabId) || pane === this.shown) continue;
      pane.dispose();
      this.byTab.delete(tabId);
    }
  }

  /** Frees every pane. */
  clear(): void {
    for (const pane of this.byTab.values()) pane.dispose();
    this.byTab.clear();
    this.shown = null;
    setShownDocument(null);
  }

  /** Every pane, the least recently shown first. */
  get panes(): DocumentPane[] {
    return [...this.byTab.values()];
  }

  private letGoBeyond(count: number): void {
    for (const [tabId, pane] of this.byTab) {
      if (this.byTab.size <= count) return;
      if (pane === this.shown) continue;
      pane.dispose();
      this.byTab.delete(tabId);
    }
  }
}
