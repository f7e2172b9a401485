// The shown document: its HTML with the search marks, the pinned selection, the context menu,
// the status message, and the copy and undo keys. Links, file references, images and diagrams
// inside the document element are handled by their own modules, run again after every
// replacement of the content.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type MouseEvent } from 'react';
import { refreshDiagrams } from '../diagrams';
import { convertImageSources, handleDocumentClick, markFileReferences } from '../links';
import { useAppStore } from '../state';
import { notifyDocumentContentReplaced } from '../view/documentContent';
import { applySearchMarks, matchUpdates } from '../view/searchMarks';
import { captureSelection, chooseMenuText, hitsRects, isEditableTarget, type CapturedSelection } from '../view/selection';
import { ContextMenu, type ContextMenuActions, type ContextMenuState } from './ContextMenu';
import { copyText, refreshDocument, saveAsMarkdown, writeClipboardText } from './documentActions';
import { Toast, useToast } from './Toast';

export interface DocumentViewProps {
  loadFile: (path: string) => unknown;
}

/** The live selection's text for the copy command; null when it lies outside the document. */
function liveSelectionText(documentElement: Element): string | null {
  const selection = window.getSelection();
  if (!selection || selection.rangeCount === 0 || selection.isCollapsed) return '';
  if (!documentElement.contains(selection.getRangeAt(0).commonAncestorContainer)) return null;
  return selection.toString();
}

export function DocumentView({ loadFile }: DocumentViewProps) {
  const renderedHTML = useAppStore((s) => s.renderedHTML);
  const searchQuery = useAppStore((s) => s.searchQuery);
  const searchCaseSensitive = useAppStore((s) => s.searchCaseSensitive);
  const currentMatch = useAppStore((s) => s.currentMatch);
  const currentFile = useAppStore((s) => s.currentFile);
  const theme = useAppStore((s) => s.theme);

  const containerRef = useRef<HTMLDivElement>(null);
  const documentRef = useRef<HTMLDivElement>(null);
  const [pin, setPin] = useState<CapturedSelection | null>(null);
  const [menu, setMenu] = useState<ContextMenuState | null>(null);
  const [toastMessage, showToast] = useToast();
  const pinRef = useRef(pin);
  pinRef.current = pin;

  const { html: displayHTML, count: matchCount } = useMemo(
    () => applySearchMarks(renderedHTML, searchQuery, searchCaseSensitive, currentMatch),
    [renderedHTML, searchQuery, searchCaseSensitive, currentMatch],
  );

  // The content is replaced before anything paints, so the handlers below always meet it.
  useLayoutEffect(() => {
    const element = documentRef.current!;
    element.innerHTML = displayHTML;
    markFileReferences(element);
    notifyDocumentContentReplaced();
  }, [displayHTML]);

  useEffect(() => {
    void convertImageSources(documentRef.current!, currentFile);
  }, [displayHTML, currentFile]);

  useEffect(() => {
    const element = documentRef.current!;
    const onClick = (event: globalThis.MouseEvent) => void handleDocumentClick(event, { currentFile, loadFile, showToast });
    element.addEventListener('click', onClick);
    return () => element.removeEventListener('click', onClick);
  }, [displayHTML, currentFile, loadFile, showToast]);

  useEffect(() => {
    const run = refreshDiagrams(documentRef.current!, theme);
    return () => run.stop();
  }, [displayHTML, theme]);

  useEffect(() => {
    const store = useAppStore.getState();
    const updates = matchUpdates(matchCount, store.searchMatches, store.currentMatch);
    if (updates.searchMatches !== undefined) store.setSearchMatches(updates.searchMatches);
    if (updates.currentMatch !== undefined) store.setCurrentMatch(updates.currentMatch);
  }, [matchCount]);

  useEffect(() => {
    if (currentMatch < 1) return;
    const frame = requestAnimationFrame(() => {
      documentRef.current
        ?.querySelector(`mark[data-search="${currentMatch}"]`)
        ?.scrollIntoView({ behavior: 'smooth', block: 'center' });
    });
    return () => cancelAnimationFrame(frame);
  }, [currentMatch, displayHTML]);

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
      const live = liveSelectionText(documentRef.current!);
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
    const captured = captureSelection(documentRef.current, containerRef.current);
    if (captured.selectedText !== '' && captured.rects.length > 0) setPin(captured);
  };

  const onContextMenu = (event: MouseEvent) => {
    event.preventDefault();
    const { x, y } = pointInContainer(event);
    const hit = pin !== null && hitsRects(x, y, pin.rects);
    const choice = chooseMenuText(pin, hit, captureSelection(documentRef.current, containerRef.current));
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
      <div ref={documentRef} className="markdown-body" />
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
