// The shown document: its HTML with the search marks, the pinned selection, the context menu,
// the status message, and the copy and undo keys. Links, file references, images and diagrams
// inside the document element are handled by their own modules, run again after every
// replacement of the content and each time another tab's document is shown.
import { useCallback, useEffect, useLayoutEffect, useRef, useState, type MouseEvent } from 'react';
import { refreshDiagrams } from '../diagrams';
import { applyConvertedSources, convertImageSources, handleDocumentClick, markFileReferences } from '../links';
import { useLeadingPart } from '../markdown/leadingParts';
import { useAppStore } from '../state';
import { notifyDocumentContentReplaced, parseDocumentContent } from '../view/documentContent';
import { KeptDocuments, type KeptDocument } from '../view/keptDocuments';
import { takeOffShownLead, trimTrailingBlank } from '../view/leadingContent';
import { DocumentMarks, type MarksApplied } from '../view/documentMarks';
import { useDocumentAfterMathFonts } from '../view/mathFonts';
import { parseInPage, removePageDirectives } from '../view/pageDirectives';
import { applySearchMarks, matchUpdates } from '../view/searchMarks';
import { insertInSlices, SLICED_FROM_LENGTH, type PendingNodes } from '../view/slicedInsertion';
import { canStream, streamContent } from '../view/streamedContent';
import { scrollerGeometry, showMarks, type MarksInProgress } from '../view/slicedMarks';
import { captureSelection, chooseMenuText, hitsRects, isEditableTarget, type CapturedSelection } from '../view/selection';
import { ContextMenu, type ContextMenuActions, type ContextMenuState } from './ContextMenu';
import { copyText, refreshDocument, saveAsMarkdown, writeClipboardText } from './documentActions';
import { Toast, useToast } from './Toast';

export interface DocumentViewProps {
  loadFile: (path: string) => unknown;
}

/** Readies parsed content to go in: images already converted keep their addresses. */
function prepareParsed(content: DocumentFragment, currentFile: string | null): void {
  removePageDirectives(content);
  applyConvertedSources(content, currentFile);
}

/** The content `html` gives, ready to go in. */
function prepareContent(html: string, currentFile: string | null): DocumentFragment {
  const fragment = parseDocumentContent(html) ?? parseInPage(html);
  prepareParsed(fragment, currentFile);
  return fragment;
}

/** The content of a long `html`, to go in by slices: parsed as they are taken where that parses the same. */
function contentToSlice(html: string, currentFile: string | null): DocumentFragment | PendingNodes {
  if (!canStream(html)) return prepareContent(html, currentFile);
  return streamContent(html, (batch) => prepareParsed(batch, currentFile));
}

/** What follows the content of `html` once all of it is in the element. */
function contentInPlace(kept: KeptDocument, html: string): void {
  kept.shownHTML = html;
  kept.diagramsTheme = null;
  markFileReferences(kept.element);
  notifyDocumentContentReplaced();
}

/** Fills a tab's document element with `html`. */
function replaceContent(kept: KeptDocument, html: string, currentFile: string | null): void {
  kept.element.replaceChildren(prepareContent(html, currentFile));
  contentInPlace(kept, html);
}

/** Marks a tab's document element as holding no finished content, before part of some goes in. */
function forgetContent(kept: KeptDocument): void {
  kept.html = null;
  kept.marks = null;
  kept.shownHTML = '';
  kept.diagramsTheme = null;
}

/** Fills a tab's document element with a leading part of its document, alone, to be followed by the whole. */
function showLeading(kept: KeptDocument, html: string, currentFile: string | null): void {
  const fragment = prepareContent(html, currentFile);
  trimTrailingBlank(fragment);
  kept.element.replaceChildren(fragment);
  forgetContent(kept);
  kept.unfinished = null;
  kept.leading = html;
  notifyDocumentContentReplaced();
}

/** The live selection's text for the copy command; null when it lies outside the document. */
function liveSelectionText(documentElement: Element): string | null {
  const selection = window.getSelection();
  if (!selection || selection.rangeCount === 0 || selection.isCollapsed) return '';
  if (!documentElement.contains(selection.getRangeAt(0).commonAncestorContainer)) return null;
  return selection.toString();
}

export function DocumentView({ loadFile }: DocumentViewProps) {
  const afterFonts = useDocumentAfterMathFonts(
    useAppStore((s) => s.renderedHTML),
    useAppStore((s) => s.currentFile),
    ({ html, file }) => documents.current?.holds(file, html) ?? false,
  );
  const renderedHTML = afterFonts.html;
  const currentFile = afterFonts.file;
  // While a long document is processed for the first time, its leading part (leadingParts.ts).
  const leadingPart = useLeadingPart(useAppStore((s) => s.activeTabId));
  const leadingHTML = leadingPart !== null && leadingPart.path === currentFile ? leadingPart.html : null;
  const searchQuery = useAppStore((s) => s.searchQuery);
  const searchCaseSensitive = useAppStore((s) => s.searchCaseSensitive);
  const currentMatch = useAppStore((s) => s.currentMatch);
  const theme = useAppStore((s) => s.theme);

  const openFiles = useAppStore((s) => s.tabs.map((tab) => tab.path).join('\u0000'));

  const containerRef = useRef<HTMLDivElement>(null);
  // Each open file keeps its document element (keptDocuments.ts); `shown` is the one on screen.
  const documents = useRef<KeptDocuments | null>(null);
  const shown = useRef<KeptDocument | null>(null);
  const shownElement = () => shown.current?.element ?? null;
  // Set when a kept document was shown again as it was, so that the jump to the current match
  // is made as after new content.
  const reshown = useRef(false);
  const [pin, setPin] = useState<CapturedSelection | null>(null);
  const [menu, setMenu] = useState<ContextMenuState | null>(null);
  const [toastMessage, showToast] = useToast();
  const pinRef = useRef(pin);
  pinRef.current = pin;

  // The marks go into the content where they fall (documentMarks.ts): the content is replaced only
  // when the rendered HTML changes, or, where marks cannot be put in place, by the marked HTML as
  // a whole; `replacements` counts the latter, so that the handlers below follow every replacement.
  // The drawn diagrams and charts are then not drawn again on each key, as nothing in them changed.
  const lastCount = useRef<number | null>(null);
  const lastCurrent = useRef(0);
  const scrollFrame = useRef(0);
  // Many changed marks go in over several frames (slicedMarks.ts); the next change takes over from
  // what they have reached.
  const marksInProgress = useRef<MarksInProgress | null>(null);
  const [replacements, setReplacements] = useState(0);
  const shownFile = useRef<string | null | undefined>(undefined);
  // The scroll position to return to after the next diagram pass, taken before the content was
  // replaced: null after a change of file (nothing to return to), undefined when not replaced.
  const keptScroll = useRef<number | null | undefined>(undefined);
  const scrollPosition = () => containerRef.current!.parentElement?.scrollTop ?? 0;
  // A long document goes in over several frames (slicedInsertion.ts). Until its last slice is in,
  // the passes that follow new content (references, marks, images, diagrams, the scroll position)
  // wait, so that they run once, on all of it; `fills` counts the fills that ended so that they run then.
  const [fills, setFills] = useState(0);
  const fillingShown = () => shown.current != null && (shown.current.unfinished !== null || shown.current.leading !== null);
  const pauseFilling = () => shown.current?.unfinished?.slices.pause();

  useLayoutEffect(
    () => () => {
      pauseFilling();
      documents.current?.clear();
      documents.current = null;
    },
    [],
  );

  // After the shown file changes too: the file of a closed tab can still be on screen while the
  // next tab's document waits for its fonts.
  useEffect(() => {
    documents.current?.keepOnly(new Set(openFiles.split('\u0000')));
  }, [openFiles, currentFile]);

  // The content is replaced before anything paints, so the handlers below always meet it.
  useLayoutEffect(() => {
    documents.current ??= new KeptDocuments(containerRef.current!);
    // A newer text or another tab: the fill still going in waits; its document, holding a leading
    // part, goes on from there when it is shown again with the same text.
    pauseFilling();
    const kept = documents.current.show(currentFile);
    shown.current = kept;
    keptScroll.current = currentFile === shownFile.current ? scrollPosition() : null;
    shownFile.current = currentFile;
    if (renderedHTML === '' && (leadingHTML ?? kept.leading) !== null) {
      // A leading part stays until the whole comes (or, with math, until its fonts are in).
      if (leadingHTML !== null && leadingHTML !== kept.leading) showLeading(kept, leadingHTML, currentFile);
      return;
    }
    if (kept.html === renderedHTML) {
      // Its references, images and marks are still in place; only the followers need to know.
      reshown.current = true;
      notifyDocumentContentReplaced();
      return;
    }
    if (kept.unfinished?.html === renderedHTML) {
      kept.unfinished.slices.resume();
      return;
    }
    kept.unfinished = null;
    const html = renderedHTML;
    const filled = () => {
      kept.html = html;
      kept.marks = new DocumentMarks(kept.element, html);
    };
    // Short content goes in at once; long content by slices.
    const atOnce = html.length < SLICED_FROM_LENGTH ? prepareContent(html, currentFile) : null;
    const content = atOnce ?? contentToSlice(html, currentFile);
    // The leading part shown stays where the whole begins with it, and the rest goes in after it.
    // Kept or not, it stays on screen through the frame that brings the whole's outline.
    const later = kept.leading !== null;
    const keep = later && takeOffShownLead(kept.element, content);
    kept.leading = null;
    if (atOnce) {
      if (keep) kept.element.append(atOnce);
      else kept.element.replaceChildren(atOnce);
      contentInPlace(kept, html);
      filled();
      return;
    }
    forgetContent(kept);
    const scroller = containerRef.current!.parentElement;
    const returnTo = keptScroll.current;
    const slices = insertInSlices(kept.element, content, {
      keep,
      later,
      // A reloaded document goes in at once down to where the reader was, so the view never
      // shows its top on the way back there.
      coversFirstScreen: () => !scroller || scroller.scrollHeight >= (returnTo ?? 0) + scroller.clientHeight,
      done: () => {
        kept.unfinished = null;
        contentInPlace(kept, html);
        filled();
        // The position to keep through the diagram pass is the one the reader has now.
        if (keptScroll.current !== null) keptScroll.current = undefined;
        setFills((n) => n + 1);
      },
      started: () => {
        if (scroller && typeof returnTo === 'number') scroller.scrollTop = returnTo;
      },
    });
    if (slices) {
      kept.unfinished = { html, slices };
      return;
    }
    contentInPlace(kept, html);
    filled();
  }, [renderedHTML, currentFile, leadingHTML]);

  // A theme change redraws the diagrams (below): the position to return to is taken before the
  // page takes the theme (the app shell applies it after this), while reading it costs nothing.
  useLayoutEffect(() => {
    if (!fillingShown() && keptScroll.current === undefined) keptScroll.current = scrollPosition();
  }, [theme]);

  useLayoutEffect(() => {
    marksInProgress.current?.stop();
    marksInProgress.current = null;
    if (fillingShown()) return;
    const kept = shown.current!;
    const element = kept.element;
    const wasReshown = reshown.current;
    reshown.current = false;
    // Coloured as the count will leave the current match, so that a key changes the marks once.
    const settle = (count: number) => matchUpdates(count, count, currentMatch).currentMatch ?? currentMatch;
    const scroller = containerRef.current!.parentElement;
    const geometry = scroller && scrollerGeometry(scroller);
    marksInProgress.current =
      kept.marks && showMarks(kept.marks, searchQuery, searchCaseSensitive, currentMatch, settle, { geometry });
    let applied: MarksApplied | null = marksInProgress.current;
    if (applied === null) {
      kept.marks = null;
      const counted = applySearchMarks(renderedHTML, searchQuery, searchCaseSensitive, currentMatch);
      const settled = settle(counted.count);
      const display =
        settled === currentMatch ? counted : applySearchMarks(renderedHTML, searchQuery, searchCaseSensitive, settled);
      const changed = display.html !== kept.shownHTML;
      if (changed) {
        if (keptScroll.current === undefined) keptScroll.current = scrollPosition();
        replaceContent(kept, display.html, currentFile);
        if (display.html === renderedHTML) kept.marks = new DocumentMarks(element, renderedHTML);
        setReplacements((n) => n + 1);
      }
      applied = { count: display.count, changed };
    }
    const { count, changed } = applied;
    if (lastCount.current !== count) {
      lastCount.current = count;
      const store = useAppStore.getState();
      const updates = matchUpdates(count, store.searchMatches, store.currentMatch);
      if (updates.searchMatches !== undefined) store.setSearchMatches(updates.searchMatches);
      if (updates.currentMatch !== undefined) store.setCurrentMatch(updates.currentMatch);
    }
    if ((changed || wasReshown || currentMatch !== lastCurrent.current) && currentMatch >= 1) {
      cancelAnimationFrame(scrollFrame.current);
      scrollFrame.current = requestAnimationFrame(() => {
        shownElement()
          ?.querySelector(`mark[data-search="${currentMatch}"]`)
          ?.scrollIntoView({ behavior: 'smooth', block: 'center' });
      });
    }
    lastCurrent.current = currentMatch;
  }, [renderedHTML, currentFile, searchQuery, searchCaseSensitive, currentMatch, fills]);

  useEffect(
    () => () => {
      cancelAnimationFrame(scrollFrame.current);
      marksInProgress.current?.stop();
    },
    [],
  );

  useEffect(() => {
    if (fillingShown()) return;
    void convertImageSources(shownElement()!, currentFile);
  }, [renderedHTML, replacements, currentFile, fills]);

  useEffect(() => {
    const element = shownElement()!;
    const onClick = (event: globalThis.MouseEvent) => void handleDocumentClick(event, { currentFile, loadFile, showToast });
    element.addEventListener('click', onClick);
    return () => element.removeEventListener('click', onClick);
  }, [renderedHTML, replacements, currentFile, loadFile, showToast]);

  // A reload or a theme change turns drawn diagrams back into short code blocks until they are
  // drawn again, and the scroll area clamps its position meanwhile: the reader is put back where
  // they were once the first pass has drawn them, unless they have scrolled since. A tab shown
  // again in the theme its diagrams were drawn in only finishes drawing what was left pending.
  useEffect(() => {
    if (fillingShown()) return;
    const scroller = containerRef.current!.parentElement;
    const keep = keptScroll.current === undefined ? scrollPosition() : keptScroll.current;
    keptScroll.current = undefined;
    const kept = shown.current!;
    const run = refreshDiagrams(kept.element, theme, { redraw: kept.diagramsTheme !== theme });
    kept.diagramsTheme = theme;
    const clamped = scrollPosition();
    let live = true;
    void run.firstPass.then(() => {
      if (live && scroller && keep !== null && keep !== clamped && scroller.scrollTop === clamped) scroller.scrollTop = keep;
    });
    return () => {
      live = false;
      run.stop();
    };
  }, [renderedHTML, currentFile, replacements, theme, fills]);

  useEffect(() => {
    setPin(null);
    setMenu(null);
  }, [renderedHTML, currentFile]);

  useEffect(() => {
    if (!menu) return;
    const close = () => setMenu(null);
    window.addEventListener('scroll', close, true);
    return () => window.removeEventListener('scroll', close, true);
  }, [menu]);

  useEffect(() => {
    const onCopy = (event: ClipboardEvent) => {
      if (isEditableTarget(event.target)) return;
      const live = liveSelectionText(shownElement()!);
      if (live === null) return;
      const text = live || pinRef.current?.selectedText || '';
      if (text === '') return;
      event.preventDefault();
      if (event.clipboardData) {
        event.clipboardData.setData('text/plain', text);
      } else {
        writeClipboardText(text).catch(() => showToast('Could not copy selection'));
      }
    };
    const onKeyDown = (event: KeyboardEvent) => {
      if (!(event.ctrlKey || event.metaKey) || event.shiftKey || event.key.toLowerCase() !== 'z') return;
      if (isEditableTarget(event.target)) return;
      event.preventDefault();
      showToast('Nothing to undo');
    };
    document.addEventListener('copy', onCopy);
    window.addEventListener('keydown', onKeyDown);
    return () => {
      document.removeEventListener('copy', onCopy);
      window.removeEventListener('keydown', onKeyDown);
    };
  }, [showToast]);

  const pointInContainer = (event: MouseEvent) => {
    const origin = containerRef.current!.getBoundingClientRect();
    return { x: event.clientX - origin.left, y: event.clientY - origin.top };
  };

  const onMouseDown = (event: MouseEvent) => {
    if (event.button !== 0) return;
    setMenu(null);
    const { x, y } = pointInContainer(event);
    if (pin && !hitsRects(x, y, pin.rects)) setPin(null);
  };

  const onMouseUp = (event: MouseEvent) => {
    if (event.button !== 0) return;
    const captured = captureSelection(shownElement(), containerRef.current);
    if (captured.selectedText !== '' && captured.rects.length > 0) setPin(captured);
  };

  const onContextMenu = (event: MouseEvent) => {
    event.preventDefault();
    const { x, y } = pointInContainer(event);
    const hit = pin !== null && hitsRects(x, y, pin.rects);
    const choice = chooseMenuText(pin, hit, captureSelection(shownElement(), containerRef.current));
    setPin(choice.pin);
    setMenu({ x: event.clientX, y: event.clientY, selectedText: choice.menuText });
  };

  const closeMenu = useCallback(() => setMenu(null), []);
  const actions: ContextMenuActions = {
    copy: (text) => void copyText(text, showToast),
    refresh: () => void refreshDocument(showToast),
    save: () => void saveAsMarkdown(showToast),
    print: () => window.print(),
  };

  return (
    <div
      ref={containerRef}
      className="relative w-full max-w-none px-6 pt-8 pb-32 sm:px-8 lg:px-10"
      onMouseDown={onMouseDown}
      onMouseUp={onMouseUp}
      onContextMenu={onContextMenu}
    >
      {pin?.rects.map((rect, i) => (
        <div
          key={i}
          aria-hidden="true"
          className="pinned-selection pointer-events-none absolute z-40 rounded bg-[var(--link-color)]/25"
          style={{ left: rect.left, top: rect.top, width: rect.width, height: rect.height }}
        />
      ))}
      {menu && <ContextMenu menu={menu} actions={actions} onClose={closeMenu} />}
      {toastMessage !== null && <Toast message={toastMessage} />}
    </div>
  );
}
