// The page's one state store. The active tab is mirrored into top-level fields so that views can
// subscribe to what they show; every action that touches the active tab rewrites the mirror in the
// same update, so no subscriber ever sees the two disagree.
import { create } from 'zustand';
import type { ThemeId } from './themes';
import type { FileStamp } from '../native/nativeBridge';

export interface HeadingEntry {
  level: number;
  text: string;
  id: string;
}

export interface DocumentTab {
  id: string;
  path: string;
  name: string;
  rawMarkdown: string;
  renderedHTML: string;
  headings: HeadingEntry[];
  /**
   * Which file the tab shows (its real path) and how it was when its text was read; absent when
   * the native side could not say.
   */
  stamp?: FileStamp;
}

/** The fields of the active tab that `updateActiveTab` may change. */
export type ActiveTabChanges = Partial<Pick<DocumentTab, 'rawMarkdown' | 'renderedHTML' | 'headings' | 'stamp'>>;

export interface AppState {
  tabs: DocumentTab[];
  activeTabId: string | null;
  currentFile: string | null;
  rawMarkdown: string;
  renderedHTML: string;
  headings: HeadingEntry[];
  recentFiles: string[];
  theme: ThemeId;
  fontSize: number;
  sidebarVisible: boolean;
  searchVisible: boolean;
  searchQuery: string;
  searchMatches: number;
  currentMatch: number;
  searchCaseSensitive: boolean;
  showSetDefault: boolean;
}

export interface AppActions {
  addTab(path: string, markdown: string, stamp?: FileStamp): string;
  closeTab(id: string): void;
  setActiveTab(id: string): void;
  updateActiveTab(changes: ActiveTabChanges): void;
  updateTab(id: string, changes: ActiveTabChanges): void;
  addRecentFile(path: string): void;
  setRecentFiles(list: string[]): void;
  setTheme(id: ThemeId): void;
  setFontSize(size: number): void;
  setSidebarVisible(visible: boolean): void;
  setSearchVisible(visible: boolean): void;
  setSearchQuery(query: string): void;
  setSearchMatches(count: number): void;
  setCurrentMatch(index: number): void;
  setSearchCaseSensitive(caseSensitive: boolean): void;
  setShowSetDefault(show: boolean): void;
}

export type AppStore = AppState & AppActions;

export const RECENT_FILES_LIMIT = 10;

/** The store's data at page start; tests reset the store with it. */
export function appStoreDefaults(): AppState {
  return {
    tabs: [],
    activeTabId: null,
    currentFile: null,
    rawMarkdown: '',
    renderedHTML: '',
    headings: [],
    recentFiles: [],
    theme: 'dark',
    fontSize: 16,
    sidebarVisible: true,
    searchVisible: false,
    searchQuery: '',
    searchMatches: 0,
    currentMatch: 0,
    searchCaseSensitive: false,
    showSetDefault: false,
  };
}

type Mirror = Pick<AppState, 'currentFile' | 'rawMarkdown' | 'renderedHTML' | 'headings'>;

function mirrorOf(tab: DocumentTab | undefined): Mirror {
  return tab
    ? { currentFile: tab.path, rawMarkdown: tab.rawMarkdown, renderedHTML: tab.renderedHTML, headings: tab.headings }
    : { currentFile: null, rawMarkdown: '', renderedHTML: '', headings: [] };
}

/** The last piece of a path split at either separator; "untitled" when the path ends in one. */
export function tabNameFromPath(path: string): string {
  return path.split(/[/\\]/).pop() || 'untitled';
}

// Never reset, so an id is never reused while the page lives (views key on it).
let tabCounter = 0;

export const useAppStore = create<AppStore>()((set, get) => ({
  ...appStoreDefaults(),

  addTab(path, markdown, stamp) {
    tabCounter += 1;
    const tab: DocumentTab = {
      id: `tab-${tabCounter}`,
      path,
      name: tabNameFromPath(path),
      rawMarkdown: markdown,
      renderedHTML: '',
      headings: [],
      ...(stamp ? { stamp } : {}),
    };
    set((s) => ({ tabs: [...s.tabs, tab], activeTabId: tab.id, ...mirrorOf(tab) }));
    return tab.id;
  },

  closeTab(id) {
    const { tabs, activeTabId } = get();
    const at = tabs.findIndex((t) => t.id === id);
    if (at < 0) return;
    const rest = tabs.filter((_, i) => i !== at);
    let nextActive = activeTabId;
    if (id === activeTabId) {
      nextActive = rest.length === 0 ? null : rest[Math.min(at, rest.length - 1)].id;
    }
    set({ tabs: rest, activeTabId: nextActive, ...mirrorOf(rest.find((t) => t.id === nextActive)) });
  },

  setActiveTab(id) {
    set((s) => ({ activeTabId: id, ...mirrorOf(s.tabs.find((t) => t.id === id)) }));
  },

  updateActiveTab(changes) {
    const { activeTabId, updateTab } = get();
    if (activeTabId !== null) updateTab(activeTabId, changes);
  },

  // The mirror changes only when the tab is the active one.
  updateTab(id, changes) {
    const { tabs, activeTabId } = get();
    const at = tabs.findIndex((t) => t.id === id);
    if (at < 0) return;
    const updated = { ...tabs[at], ...changes };
    const mirror: Partial<Mirror> = {};
    if (id === activeTabId) {
      if ('rawMarkdown' in changes) mirror.rawMarkdown = updated.rawMarkdown;
      if ('renderedHTML' in changes) mirror.renderedHTML = updated.renderedHTML;
      if ('headings' in changes) mirror.headings = updated.headings;
    }
    set({ tabs: tabs.map((t, i) => (i === at ? updated : t)), ...mirror });
  },

  addRecentFile(path) {
    set((s) => ({ recentFiles: [path, ...s.recentFiles.filter((p) => p !== path)].slice(0, RECENT_FILES_LIMIT) }));
  },

  setRecentFiles: (recentFiles) => set({ recentFiles }),
  setTheme: (theme) => set({ theme }),
  setFontSize: (fontSize) => set({ fontSize }),
  setSidebarVisible: (sidebarVisible) => set({ sidebarVisible }),
  setSearchVisible: (searchVisible) => set({ searchVisible }),
  setSearchQuery: (searchQuery) => set({ searchQuery }),
  setSearchMatches: (searchMatches) => set({ searchMatches }),
  setCurrentMatch: (currentMatch) => set({ currentMatch }),
  setSearchCaseSensitive: (searchCaseSensitive) => set({ searchCaseSensitive }),
  setShowSetDefault: (showSetDefault) => set({ showSetDefault }),
}));
