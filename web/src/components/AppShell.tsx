// The page's root: lays out the window, runs the settings and rendering effects, and is the one
// place where documents come in (launch file, later launches, drops, keys) and where the file
// watcher is kept on the shown document.
import { useEffect, useRef, useState } from 'react';
import { Menu } from 'lucide-react';
import { useAppStore } from '../state';
import { useRecentFilesSync, saveHasPromptedDefault, settingsLoaded, useSettingsSync } from '../state/settingsSync';
import { nativeBridge } from '../native/nativeBridge';
import { listen, onFileDrop } from '../shell';
import type { Unlisten } from '../shell';
import { activeTabPath, createLoadFile } from '../app/loadFile';
import type { LoadFile } from '../app/loadFile';
import { createLaunchFiles } from '../app/launchFiles';
import type { LaunchFiles } from '../app/launchFiles';
import { createWatcher, followActiveTab } from '../app/watcher';
import type { Watcher } from '../app/watcher';
import { createFileReloader, openAssociatedFile, openDroppedFile } from '../app/nativeEvents';
import { createTabRefresh } from '../app/tabRefresh';
import type { NativeEventDeps } from '../app/nativeEvents';
import { handleShortcutKey } from '../app/shortcuts';
import { wheelZoom } from '../app/wheelZoom';
import { onDocumentContentReplaced, shownDocumentElement } from '../view/documentContent';
import { restoreReadingPlace, takeReadingPlace, type ReadingPlace } from '../app/readingPosition';
import { documentMenuPointFromKeyboard, isMenuKey, openDocumentMenu } from '../app/contextMenuKeys';
import { useDocumentRenderer } from '../markdown';
import { DefaultAppPrompt } from './DefaultAppPrompt';
import { DocumentView } from './DocumentView';
import { openWithDialog } from './openDialog';
import { SearchBar } from './SearchBar';
import { Sidebar } from './Sidebar';
import { TabBar } from './TabBar';
import { showToast } from './Toast';
import { Toolbar } from './Toolbar';
import { WelcomeScreen } from './WelcomeScreen';

interface Doors {
  watcher: Watcher;
  loadFile: LoadFile;
  launchFiles: LaunchFiles;
  events: NativeEventDeps;
  reloadChangedFile: (payload: unknown) => Promise<boolean>;
  refreshShownTab: (tabId: string) => Promise<void>;
}

function createDoors(): Doors {
  const state = useAppStore.getState;
  const watcher = createWatcher(nativeBridge);
  const loadFile = createLoadFile({ state, native: nativeBridge, watcher, showMessage: showToast });
  const launchFiles = createLaunchFiles(loadFile, nativeBridge);
  const events = { state, native: nativeBridge, loadFile, showMessage: showToast };
  const reloadChangedFile = createFileReloader(events);
  const refreshShownTab = createTabRefresh({ state, native: nativeBridge, reload: reloadChangedFile });
  return { watcher, loadFile, launchFiles, events, reloadChangedFile, refreshShownTab };
}

/** Holds the registrations as they arrive; after `undo` a late one is undone on arrival. */
function registrations() {
  const held: Unlisten[] = [];
  let live = true;
  return {
    keep(pending: Promise<Unlisten>) {
      pending.then(
        (unlisten) => (live ? held.push(unlisten) : unlisten()),
        () => undefined,
      );
    },
    undo() {
      live = false;
      held.splice(0).forEach((unlisten) => unlisten());
    },
  };
}

// While a dialog is shown, nothing behind it offers a menu.
const dialogShown = () => document.querySelector('[aria-modal="true"]') !== null;

function onMenuKey(event: KeyboardEvent) {
  if (!isMenuKey(event)) return;
  event.preventDefault();
  if (dialogShown()) return;
  const point = documentMenuPointFromKeyboard();
  if (point) openDocumentMenu(point);
}

/** A right click the document view did not take: around a short document it opens the menu too. */
function onContextMenu(event: MouseEvent) {
  if (event.defaultPrevented) return;
  event.preventDefault();
  const target = event.target instanceof Element ? event.target : null;
  if (dialogShown() || !target?.closest('.app-shell-scroll')) return;
  openDocumentMenu({ x: event.clientX, y: event.clientY });
}

function Divider() {
  return <div className="h-5 w-px shrink-0 bg-[var(--border-color)]" />;
}

export function AppShell() {
  useSettingsSync();
  useRecentFilesSync();
  useDocumentRenderer();

  const [{ watcher, loadFile, launchFiles, events, reloadChangedFile, refreshShownTab }] = useState(createDoors);
  const wheelAccumulator = useRef(0);
  const scroller = useRef<HTMLDivElement>(null);
  const askedForLaunchFile = useRef(false);

  const activeTabId = useAppStore((s) => s.activeTabId);
  const sidebarVisible = useAppStore((s) => s.sidebarVisible);
  const searchVisible = useAppStore((s) => s.searchVisible);
  const fontSize = useAppStore((s) => s.fontSize);
  const showSetDefault = useAppStore((s) => s.showSetDefault);
  const setSidebarVisible = useAppStore((s) => s.setSidebarVisible);
  const setShowSetDefault = useAppStore((s) => s.setShowSetDefault);

  useEffect(() => {
    const regs = registrations();
    regs.keep(listen<unknown>('file-changed', (e) => void reloadChangedFile(e.payload)));
    regs.keep(listen<unknown>('file-association-open', (e) => openAssociatedFile(e.payload, { ...events, loadFile: launchFiles.open })));
    regs.keep(onFileDrop((drop) => openDroppedFile(drop, events)));
    return regs.undo;
  }, [events, launchFiles, reloadChangedFile]);

  useEffect(() => {
    // Asked after the stored recent files are back, so the launch file heads that list; every
    // file kept by then (later launches while the page started) opens after it.
    if (askedForLaunchFile.current) return;
    askedForLaunchFile.current = true;
    void settingsLoaded.then(() => launchFiles.openKept());
  }, [launchFiles]);

  useEffect(() => {
    void followActiveTab(activeTabPath(useAppStore.getState()), watcher);
  }, [activeTabId, watcher]);

  // Only the shown file is watched: a tab shown again reads its file once more when it changed
  // meanwhile. A tab shown for the first time was read a moment ago.
  const shownBefore = useRef(new Set<string>());
  useEffect(() => {
    if (activeTabId === null) return;
    if (!shownBefore.current.has(activeTabId)) {
      shownBefore.current.add(activeTabId);
      return;
    }
    void refreshShownTab(activeTabId);
  }, [activeTabId, refreshShownTab]);

  // A change of the text size keeps the reader's place: taken as the change is made, before the
  // page lays out at the new size, and put back once the size applies.
  const readingPlace = useRef<ReadingPlace | null>(null);
  useEffect(
    () =>
      useAppStore.subscribe((s, prev) => {
        if (s.fontSize !== prev.fontSize && scroller.current && readingPlace.current === null) {
          readingPlace.current = takeReadingPlace(scroller.current, shownDocumentElement());
        }
      }),
    [],
  );
  useEffect(() => {
    if (scroller.current) restoreReadingPlace(scroller.current, readingPlace.current);
    readingPlace.current = null;
  }, [fontSize]);

  // A shown document takes the keys (End, PageDown, ...) whenever nothing else holds them, also
  // when the element that held them went with the text a reload replaced.
  useEffect(() => {
    const takeKeys = () => {
      const active = document.activeElement;
      if (active === null || active === document.body) scroller.current?.focus({ preventScroll: true });
    };
    if (activeTabId !== null) takeKeys();
    return onDocumentContentReplaced(takeKeys);
  }, [activeTabId]);

  useEffect(() => {
    const onWheel = (e: WheelEvent) => {
      if (!e.ctrlKey && !e.metaKey) return;
      e.preventDefault();
      const s = useAppStore.getState();
      const zoom = wheelZoom(wheelAccumulator.current, e.deltaY, s.fontSize);
      wheelAccumulator.current = zoom.accumulator;
      if (zoom.fontSize !== null) s.setFontSize(zoom.fontSize);
    };
    const onKeyDown = (e: KeyboardEvent) => {
      handleShortcutKey(e, {
        state: useAppStore.getState,
        openFile: () => void openWithDialog(loadFile),
        print: () => window.print(),
      });
    };
    window.addEventListener('wheel', onWheel, { passive: false });
    window.addEventListener('keydown', onKeyDown);
    window.addEventListener('keydown', onMenuKey);
    window.addEventListener('contextmenu', onContextMenu);
    return () => {
      window.removeEventListener('wheel', onWheel);
      window.removeEventListener('keydown', onKeyDown);
      window.removeEventListener('keydown', onMenuKey);
      window.removeEventListener('contextmenu', onContextMenu);
    };
  }, [loadFile]);

  const closePrompt = (stayHidden: boolean) => {
    setShowSetDefault(false);
    if (stayHidden) void saveHasPromptedDefault();
  };

  return (
    <div className="app-shell flex h-screen flex-col overflow-hidden bg-[var(--bg-color)] text-[var(--text-color)]">
      <div className="no-print flex h-10 shrink-0 items-center border-b border-[var(--border-color)] bg-[var(--tab-bar-bg)]">
        <button
          type="button"
          className="shrink-0 p-2 hover:bg-[var(--tab-hover)]"
          title="Toggle Sidebar (Ctrl+B)"
          onClick={() => setSidebarVisible(!useAppStore.getState().sidebarVisible)}
        >
          <Menu size={16} />
        </button>
        <Divider />
        <TabBar />
        <Divider />
        <Toolbar loadFile={loadFile} />
      </div>
      <div className="app-shell-body flex min-h-0 flex-1">
        {sidebarVisible && <Sidebar />}
        <main className="relative flex min-w-0 flex-1 flex-col">
          {searchVisible && <SearchBar />}
          {/* Focusable (not by Tab) so that a click into the document gives it the keyboard, and
              it keeps it when the document inside is replaced by a reload. */}
          <div ref={scroller} tabIndex={-1} className="app-shell-scroll w-full flex-1 overflow-y-auto outline-none">
            {activeTabId !== null ? <DocumentView loadFile={loadFile} /> : <WelcomeScreen loadFile={loadFile} />}
          </div>
        </main>
      </div>
      {showSetDefault && <DefaultAppPrompt onClose={closePrompt} />}
    </div>
  );
}
