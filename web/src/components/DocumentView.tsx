// The shown document: its HTML with the search marks, the pinned selection, the context menu,
// the status message, and the copy and undo keys. Each tab's document stands in a pane of its own
// (view/documentPane.ts), which owns what goes into it; this component says which pane is shown,
// with what, and runs the passes that follow new content: links, file references, images and
// diagrams inside the document element, each run again after every replacement of the content.
import { useCallback, useEffect, useLayoutEffect, useRef, useState, type MouseEvent } from 'react';
import { refreshDiagrams } from '../diagrams';
import { convertImageSources, handleDocumentClick } from '../links';
import { useLeadingPart } from '../markdown/leadingParts';
import { useRenderFailure } from '../markdown/renderFailures';
import { useAppStore } from '../state';
import type { DocumentPane } from '../view/documentPane';
import { DocumentPanes } from '../view/documentPanes';
import { useDocumentAfterMathFonts } from '../view/mathFonts';
import { matchUpdates } from '../view/searchMarks';
import { scrollerGeometry } from '../view/slicedMarks';
import { captureSelection, chooseMenuText, hitsRects, isEditableTarget, selectedRange, type CapturedSelection } from '../view/selection';
import { ContextMenu, type ContextMenuActions, type ContextMenuState } from './ContextMenu';
import { copyText, refreshDocument, saveAsMarkdown, writeClipboardText } from './documentActions';
import { Toast, useToast } from './Toast';

export interface DocumentViewProps {
  loadFile: (path: string) => unknown;
}

/** The live selection's text for the copy command; null when it lies outside the document. */
function liveSelectionText(documentElement: Element): string | null {
  const selection = window.getSelection();
  const range = selection && selectedRange(selection, documentElement);
  if (!range) return '';
  if (!documentElement.contains(range.commonAncestorContainer)) return null;
  return selection!.toString();
}

export function DocumentView({ loadFile }: DocumentViewProps) {
  const afterFonts = useDocumentAfterMathFonts(
    useAppStore((s) => s.renderedHTML),
    useAppStore((s) => s.currentFile),
    useAppStore((s) => s.activeTabId),
    ({ html, tabId }) => (tabId !== null && panes.current?.get(tabId)?.holds(html)) ?? false,
  );
  const renderedHTML = afterFonts.html;
  const currentFile = afterFonts.file;
  const tabId = afterFonts.tabId;
  // While a long document is processed for the first time, its leading part (leadingParts.ts).
  const leadingPart = useLeadingPart(tabId);
  const leadingHTML = leadingPart !== null && leadingPart.path === currentFile ? leadingPart.html : null;
  // A render that failed shows its failure and the text in place of the document.
  const failure = useRenderFailure(tabId);
  const rawMarkdown = useAppStore((s) => s.rawMarkdown);
  const failed = failure !== null && failure.text === rawMarkdown ? failure : null;
  const searchQuery = useAppStore((s) => s.searchQuery);
  const searchCaseSensitive = useAppStore((s) => s.searchCaseSensitive);
  const currentMatch = useAppStore((s) => s.currentMatch);
  const theme = useAppStore((s) => s.theme);

  const openTabs = useAppStore((s) => s.tabs.map((tab) => tab.id).join('\u0000'));

  const containerRef = useRef<HTMLDivElement>(null);
  // Each open tab has its pane (documentPanes.ts); `shown` is the one on screen.
  const panes = useRef<DocumentPanes | null>(null);
  const shown = useRef<DocumentPane | null>(null);
  const shownElement = () => shown.current?.element ?? null;
  // Set when a pane was shown again as it was, so that the jump to the current match
  // is made as after new content.
  const reshown = useRef(false);
  const [pin, setPin] = useState<CapturedSelection | null>(null);
  const [menu, setMenu] = useState<ContextMenuState | null>(null);
  const [toastMessage, showToast] = useToast();
  const pinRef = useRef(pin);
  useLayoutEffect(() => {
    pinRef.current = pin;
  });

  // The marks go into the content where they fall (documentMarks.ts): the content is replaced only
  // when the rendered HTML changes, or, where marks cannot be put in place, by the marked HTML as
  // a whole; `replacements` counts the latter, so that the handlers below follow every replacement.
  // The drawn diagrams and charts are then not drawn again on each key, as nothing in them changed.
  const lastCount = useRef<number | null>(null);
  const lastCurrent = useRef(0);
  const scrollFrame = useRef(0);
  const [replacements, setReplacements] = useState(0);
  const shownFile = useRef<string | null | undefined>(undefined);
  // The scroll position to return to after the next diagram pass, taken before the content was
  // replaced: null after a change of file (nothing to return to), undefined when not replaced.
  const keptScroll = useRef<number | null | undefined>(undefined);
  const scrollPosition = () => containerRef.current!.parentElement?.scrollTop ?? 0;
  // A long document goes in over several frames (documentPane.ts). Until its last slice is in,
  // the passes that follow new content (references, marks, images, diagrams, the scroll position)
  // wait, so that they run once, on all of it; `fills` counts the fills that ended so that they run then.
  const [fills, setFills] = useState(0);
  // The passes wait too while the pane shows a failure: there is no document to follow.
  const waiting = () => shown.current === null || shown.current.filling || shown.current.state === 'failed';

  useLayoutEffect(
    () => () => {
      panes.current?.clear();
      panes.current = null;
    },
    [],
  );

  // After the shown tab changes too: a closed tab can still be on screen while the next tab's
  // document waits for its fonts.
  useEffect(() => {
    panes.current?.keepOnly(new Set(openTabs.split('\u0000')));
  }, [openTabs, tabId]);

  // The content is replaced before anything paints, so the handlers below always meet it.
  useLayoutEffect(() => {
    panes.current ??= new DocumentPanes(containerRef.current!);
    // Without tabs the view shows one pane of its own.
    const pane = panes.current.show(tabId ?? '');
    pane.setTheme(theme);
    shown.current = pane;
    keptScroll.current = currentFile === shownFile.current ? scrollPosition() : null;
    shownFile.current = currentFile;
    if (failed) {
      pane.setFailure(failed.message, failed.text);
      return;
    }
    if (renderedHTML === '' && (leadingHTML !== null || pane.leading)) {
      // A leading part stays until the whole comes (or, with math, until its fonts are in).
      if (leadingHTML !== null) pane.setLead(leadingHTML, currentFile);
      return;
    }
    const scroller = containerRef.current!.parentElement;
    const result = pane.setHtml(renderedHTML, currentFile, {
      scroller,
      returnTo: keptScroll.current,
      filled: () => {
        // The position to keep through the diagram pass is the one the reader has now.
        if (keptScroll.current !== null) keptScroll.current = undefined;
        setFills((n) => n + 1);
      },
    });
    if (result === 'kept') reshown.current = true;
    // A pane shown takes the theme of that moment; later changes reach it through the effect below.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [renderedHTML, currentFile, tabId, leadingHTML, failed]);

  useLayoutEffect(() => {
    shown.current?.setTheme(theme);
  }, [theme]);

  // A theme change redraws the diagrams (below): the position to return to is taken before the
  // page takes the theme (the app shell applies it after this), while reading it costs nothing.
  useLayoutEffect(() => {
    if (!waiting() && keptScroll.current === undefined) keptScroll.current = scrollPosition();
  }, [theme]);

  useLayoutEffect(() => {
    shown.current?.stopMarks();
    if (waiting()) return;
    const pane = shown.current!;
    const wasReshown = reshown.current;
    reshown.current = false;
    const scroller = containerRef.current!.parentElement;
    const applied = pane.search(renderedHTML, searchQuery, searchCaseSensitive, currentMatch, {
      geometry: scroller && scrollerGeometry(scroller),
      file: currentFile,
      replacing: () => {
        if (keptScroll.current === undefined) keptScroll.current = scrollPosition();
      },
    });
    if (applied.replaced) setReplacements((n) => n + 1);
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
      scrollFrame.current = requestAnimationFrame(() => shown.current?.scrollToMatch(currentMatch));
    }
    lastCurrent.current = currentMatch;
  }, [renderedHTML, currentFile, tabId, failed, searchQuery, searchCaseSensitive, currentMatch, fills]);

  useEffect(
    () => () => {
      cancelAnimationFrame(scrollFrame.current);
      shown.current?.stopMarks();
    },
    [],
  );

  useEffect(() => {
    if (waiting()) return;
    void convertImageSources(shownElement()!, currentFile);
  }, [renderedHTML, replacements, currentFile, tabId, failed, fills]);

  useEffect(() => {
    const element = shownElement()!;
    const onClick = (event: globalThis.MouseEvent) => void handleDocumentClick(event, { currentFile, loadFile, showToast });
    element.addEventListener('click', onClick);
    return () => element.removeEventListener('click', onClick);
  }, [renderedHTML, replacements, currentFile, tabId, loadFile, showToast]);

  // A reload or a theme change turns drawn diagrams back into short code blocks until they are
  // drawn again, and the scroll area clamps its position meanwhile: the reader is put back where
  // they were once the first pass has drawn them, unless they have scrolled since. A tab shown
  // again in the theme its diagrams were drawn in only finishes drawing what was left pending.
  useEffect(() => {
    if (waiting()) return;
    const scroller = containerRef.current!.parentElement;
    const keep = keptScroll.current === undefined ? scrollPosition() : keptScroll.current;
    keptScroll.current = undefined;
    const pane = shown.current!;
    const run = refreshDiagrams(pane.element, theme, { redraw: pane.diagramsTheme !== theme });
    pane.diagramsTheme = theme;
    const clamped = scrollPosition();
    let live = true;
    void run.firstPass.then(() => {
      if (live && scroller && keep !== null && keep !== clamped && scroller.scrollTop === clamped) scroller.scrollTop = keep;
    });
    return () => {
      live = false;
      run.stop();
    };
  }, [renderedHTML, currentFile, tabId, failed, replacements, theme, fills]);

  // The pinned selection and the menu belong to the document they were made on.
  useEffect(() => {
    // eslint-disable-next-line react-hooks/set-state-in-effect
    setPin(null);
    setMenu(null);
  }, [renderedHTML, currentFile, tabId]);

  useEffect(() => {
    if (!menu) return;
    const close = () => setMenu(null);
    // A scroll inside a document (a wide code block) stays in the document's tree.
    const root = shown.current?.root;
    window.addEventListener('scroll', close, true);
    root?.addEventListener('scroll', close, true);
    return () => {
      window.removeEventListener('scroll', close, true);
      root?.removeEventListener('scroll', close, true);
    };
  }, [menu]);

  useEffect(() => {
    // An event from inside a document's tree names its host as the target; the path names the element.
    const targetOf = (event: Event) => event.composedPath()[0] ?? event.target;
    const onCopy = (event: ClipboardEvent) => {
      if (isEditableTarget(targetOf(event))) return;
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
      if (isEditableTarget(targetOf(event))) return;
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
