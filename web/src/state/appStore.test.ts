import { appStoreDefaults, tabNameFromPath, useAppStore, type AppState } from './appStore';

const store = () => useAppStore.getState();

beforeEach(() => {
  useAppStore.setState(appStoreDefaults());
});

/** The mirror must always agree with the active tab (or be empty without one). */
function expectMirrorConsistent(s: AppState) {
  const active = s.tabs.find((t) => t.id === s.activeTabId);
  expect({ currentFile: s.currentFile, rawMarkdown: s.rawMarkdown, renderedHTML: s.renderedHTML, headings: s.headings }).toEqual(
    active
      ? { currentFile: active.path, rawMarkdown: active.rawMarkdown, renderedHTML: active.renderedHTML, headings: active.headings }
      : { currentFile: null, rawMarkdown: '', renderedHTML: '', headings: [] },
  );
}

function openABC() {
  const a = store().addTab('/d/a.md', 'A');
  const b = store().addTab('/d/b.md', 'B');
  const c = store().addTab('/d/c.md', 'C');
  return { a, b, c };
}

describe('AppStore', () => {
  it('starts from the defaults', () => {
    const {
      tabs,
      activeTabId,
      currentFile,
      rawMarkdown,
      renderedHTML,
      headings,
      recentFiles,
      theme,
      fontSize,
      sidebarVisible,
      searchVisible,
      searchQuery,
      searchMatches,
      currentMatch,
      searchCaseSensitive,
      showSetDefault,
    } = store();
    expect({
      tabs,
      activeTabId,
      currentFile,
      rawMarkdown,
      renderedHTML,
      headings,
      recentFiles,
      theme,
      fontSize,
      sidebarVisible,
      searchVisible,
      searchQuery,
      searchMatches,
      currentMatch,
      searchCaseSensitive,
      showSetDefault,
    }).toEqual({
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
    });
  });

  it.each([
    { path: 'C:\\notes\\', name: 'untitled' },
    { path: 'C:\\notes\\a.md', name: 'a.md' },
    { path: '/home/u/b.markdown', name: 'b.markdown' },
    { path: 'C:\\mixed/dir\\c.md', name: 'c.md' },
    { path: 'plain.md', name: 'plain.md' },
    { path: '', name: 'untitled' },
  ])('names a tab for $path: $name', ({ path, name }) => {
    expect(tabNameFromPath(path)).toBe(name);
  });

  it('gives new tabs fresh ids, appends them and mirrors the newest', async () => {
    vi.resetModules();
    const fresh = (await import('./appStore')).useAppStore;
    const first = fresh.getState().addTab('/x.md', '# X');
    const second = fresh.getState().addTab('/x.md', '# X');
    expect([first, second]).toEqual(['tab-1', 'tab-2']);
    const s = fresh.getState();
    expect(s.tabs.map((t) => t.id)).toEqual(['tab-1', 'tab-2']);
    expect(s.tabs[1]).toEqual({ id: 'tab-2', path: '/x.md', name: 'x.md', rawMarkdown: '# X', renderedHTML: '', headings: [] });
    expect(s.activeTabId).toBe('tab-2');
    expectMirrorConsistent(s);
  });

  it('never reuses an id after tabs are closed', () => {
    const { a, b, c } = openABC();
    [a, b, c].forEach((id) => store().closeTab(id));
    const d = store().addTab('/d/d.md', 'D');
    expect([a, b, c]).not.toContain(d);
  });

  it.each([
    { label: 'active middle B activates C', active: 'b', close: 'b', expected: 'c' },
    { label: 'active last C activates the new last B', active: 'c', close: 'c', expected: 'b' },
    { label: 'active first A activates B', active: 'a', close: 'a', expected: 'b' },
    { label: 'inactive B leaves A active', active: 'a', close: 'b', expected: 'a' },
    { label: 'inactive A leaves C active', active: 'c', close: 'a', expected: 'c' },
  ] as const)('closeTab: $label', ({ active, close, expected }) => {
    const ids = openABC();
    store().setActiveTab(ids[active]);
    store().closeTab(ids[close]);
    expect(store().activeTabId).toBe(ids[expected]);
    expect(store().tabs.map((t) => t.id)).not.toContain(ids[close]);
    expectMirrorConsistent(store());
  });

  it('closes B, then C, then A and ends with no active tab and the empty mirror', () => {
    const { a, b, c } = openABC();
    store().setActiveTab(b);
    store().closeTab(b);
    expect(store().activeTabId).toBe(c);
    store().closeTab(c);
    expect(store().activeTabId).toBe(a);
    store().closeTab(a);
    expect(store().activeTabId).toBeNull();
    expect(store().tabs).toEqual([]);
    expectMirrorConsistent(store());
  });

  it('ignores closeTab of an unknown id without notifying anyone', () => {
    openABC();
    const before = store();
    const listener = vi.fn();
    const unsubscribe = useAppStore.subscribe(listener);
    store().closeTab('tab-999');
    unsubscribe();
    expect(listener).not.toHaveBeenCalled();
    expect(store()).toBe(before);
  });

  it('removes and mirrors in one update, so no subscriber sees a stale mirror', () => {
    const { b } = openABC();
    store().setActiveTab(b);
    const seen: AppState[] = [];
    const unsubscribe = useAppStore.subscribe((s) => seen.push(s));
    store().closeTab(b);
    store().updateActiveTab({ rawMarkdown: 'changed' });
    unsubscribe();
    expect(seen).toHaveLength(2);
    seen.forEach(expectMirrorConsistent);
  });

  it('setActiveTab with an unknown id shows the empty mirror', () => {
    openABC();
    store().setActiveTab('nope');
    expect(store().activeTabId).toBe('nope');
    expectMirrorConsistent(store());
  });

  it('updateActiveTab merges into the active tab only and copies the mirror fields', () => {
    const { a, b } = openABC();
    store().setActiveTab(b);
    const headings = [{ level: 1, text: 'B', id: 'b' }];
    store().updateActiveTab({ renderedHTML: '<h1 id="b">B</h1>', headings });
    const s = store();
    expect(s.tabs.find((t) => t.id === b)).toMatchObject({ rawMarkdown: 'B', renderedHTML: '<h1 id="b">B</h1>', headings });
    expect(s.tabs.find((t) => t.id === a)).toMatchObject({ renderedHTML: '', headings: [] });
    expectMirrorConsistent(s);
  });

  it('updateTab writes a tab in the background without touching the mirror, and the active one with it', () => {
    const { a, b } = openABC();
    store().setActiveTab(b);
    const mirror = store().renderedHTML;
    store().updateTab(a, { renderedHTML: '<p>A</p>', headings: [] });
    expect(store().tabs.find((t) => t.id === a)?.renderedHTML).toBe('<p>A</p>');
    expect(store().renderedHTML).toBe(mirror);
    store().updateTab(b, { renderedHTML: '<p>B</p>' });
    expect(store().renderedHTML).toBe('<p>B</p>');
    expectMirrorConsistent(store());
    const before = store();
    store().updateTab('gone', { rawMarkdown: 'x' });
    expect(store()).toBe(before);
  });

  it('updateActiveTab with no active tab changes nothing', () => {
    openABC();
    store().setActiveTab('gone');
    const before = store();
    store().updateActiveTab({ rawMarkdown: 'x' });
    expect(store()).toBe(before);
  });

  it.each([
    { label: 'into an empty list', before: [], path: '/a', after: ['/a'] },
    { label: 'moves the third entry to the front', before: ['/1', '/2', '/a', '/4'], path: '/a', after: ['/a', '/1', '/2', '/4'] },
    { label: 'drops every duplicate', before: ['/a', '/b', '/a'], path: '/a', after: ['/a', '/b'] },
    { label: 'keeps case-different paths apart', before: ['C:\\a.md'], path: 'c:\\A.md', after: ['c:\\A.md', 'C:\\a.md'] },
    {
      label: 'drops the oldest of ten',
      before: Array.from({ length: 10 }, (_, i) => `/f${i}`),
      path: '/new',
      after: ['/new', ...Array.from({ length: 9 }, (_, i) => `/f${i}`)],
    },
    {
      label: 'cuts a longer restored list to ten',
      before: Array.from({ length: 12 }, (_, i) => `/f${i}`),
      path: '/new',
      after: ['/new', ...Array.from({ length: 9 }, (_, i) => `/f${i}`)],
    },
  ])('addRecentFile $label', ({ before, path, after }) => {
    store().setRecentFiles(before);
    store().addRecentFile(path);
    expect(store().recentFiles).toEqual(after);
  });

  it('setRecentFiles keeps the list as given', () => {
    const list = ['/a', '/a', ...Array.from({ length: 12 }, (_, i) => `/f${i}`)];
    store().setRecentFiles(list);
    expect(store().recentFiles).toEqual(list);
  });

  it.each([
    ['setTheme', 'theme', 'sage'],
    ['setFontSize', 'fontSize', 40],
    ['setSidebarVisible', 'sidebarVisible', false],
    ['setSearchVisible', 'searchVisible', true],
    ['setSearchQuery', 'searchQuery', 'needle'],
    ['setSearchMatches', 'searchMatches', 7],
    ['setCurrentMatch', 'currentMatch', 3],
    ['setSearchCaseSensitive', 'searchCaseSensitive', true],
    ['setShowSetDefault', 'showSetDefault', true],
  ] as const)('%s replaces %s only', (action, field, value) => {
    const before = store();
    (store()[action] as (v: unknown) => void)(value);
    const after = store();
    expect(after[field]).toBe(value);
    expect({ ...after, [field]: before[field] }).toEqual(before);
  });
});
