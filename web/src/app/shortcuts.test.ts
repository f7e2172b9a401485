import { appStoreDefaults, useAppStore } from '../state';
import type { AppState } from '../state';
import { cycledTabId, handleShortcutKey } from './shortcuts';

const state = useAppStore.getState;

interface Key {
  key: string;
  code?: string;
  ctrl?: boolean;
  meta?: boolean;
  shift?: boolean;
}

function press({ key, code = '', ctrl = false, meta = false, shift = false }: Key) {
  const event = { key, code, ctrlKey: ctrl, metaKey: meta, shiftKey: shift, preventDefault: vi.fn() };
  const ctx = { state, openFile: vi.fn(), print: vi.fn() };
  const handled = handleShortcutKey(event, ctx);
  return { handled, prevented: event.preventDefault.mock.calls.length > 0, ...ctx };
}

function withTabs(count: number, activeAt: number | null) {
  for (let i = 0; i < count; i++) state().addTab(`/d/${i}.md`, '');
  const ids = state().tabs.map((t) => t.id);
  if (activeAt === null) useAppStore.setState({ activeTabId: null });
  else state().setActiveTab(ids[activeAt]);
  return ids;
}

beforeEach(() => useAppStore.setState(appStoreDefaults()));

describe('keyboard shortcuts', () => {
  it.each<[string, Partial<AppState>, Key, boolean, Partial<AppState>]>([
    ['Ctrl+F shows the search bar', {}, { key: 'f', ctrl: true }, true, { searchVisible: true }],
    ['Meta+F works like Ctrl+F', {}, { key: 'f', meta: true }, true, { searchVisible: true }],
    ['Ctrl+B hides the sidebar', {}, { key: 'b', ctrl: true }, true, { sidebarVisible: false }],
    ['Ctrl+Shift+T with light gives dark', { theme: 'light' }, { key: 'T', ctrl: true, shift: true }, true, { theme: 'dark' }],
    ['Ctrl+Shift+T under Caps Lock', { theme: 'dark' }, { key: 't', ctrl: true, shift: true }, true, { theme: 'light' }],
    ['Ctrl+T alone does nothing', { theme: 'dark' }, { key: 't', ctrl: true }, false, { theme: 'dark' }],
    ['Ctrl+= grows by 2', { fontSize: 16 }, { key: '=', ctrl: true }, true, { fontSize: 18 }],
    ['Ctrl++ grows by 2', { fontSize: 16 }, { key: '+', ctrl: true, shift: true }, true, { fontSize: 18 }],
    ['Ctrl+= at 28 stays, still prevented', { fontSize: 28 }, { key: '=', ctrl: true }, true, { fontSize: 28 }],
    ['Ctrl+- at 13 gives 12', { fontSize: 13 }, { key: '-', ctrl: true }, true, { fontSize: 12 }],
    ['Ctrl+- at 12 stays, still prevented', { fontSize: 12 }, { key: '-', ctrl: true }, true, { fontSize: 12 }],
    ['stored 40 and Ctrl+= gives 28', { fontSize: 40 }, { key: '=', ctrl: true }, true, { fontSize: 28 }],
    ['stored 40 and Ctrl+- gives 38', { fontSize: 40 }, { key: '-', ctrl: true }, true, { fontSize: 38 }],
    ['Ctrl+0 resets to 16', { fontSize: 40 }, { key: '0', ctrl: true }, true, { fontSize: 16 }],
    ['Ctrl+W with no tab still prevents', {}, { key: 'w', ctrl: true }, true, { tabs: [] }],
    ['Caps Lock: Ctrl+W is left alone', {}, { key: 'W', ctrl: true }, false, {}],
    ['Caps Lock: Ctrl+F is left alone', {}, { key: 'F', ctrl: true }, false, { searchVisible: false }],
    ['Caps Lock: Ctrl+B is left alone', {}, { key: 'B', ctrl: true }, false, { sidebarVisible: true }],
    ['a key without Ctrl is ignored', {}, { key: 'f' }, false, { searchVisible: false }],
    ['Escape with the search bar hidden does nothing', {}, { key: 'Escape' }, false, {}],
    ['an unlisted Ctrl key is left alone', {}, { key: 'k', ctrl: true }, false, {}],
  ])('%s', (_label, before, key, prevented, after) => {
    useAppStore.setState(before);
    const result = press(key);
    expect(result.prevented).toBe(prevented);
    expect(result.handled).toBe(prevented);
    expect(state()).toMatchObject(after);
  });

  it.each<[string, Key, boolean]>([
    ['Ctrl+O opens the dialog', { key: 'o', ctrl: true }, true],
    ['Ctrl+Shift+O is not handled', { key: 'O', ctrl: true, shift: true }, false],
    ['Caps Lock + Shift + O is not handled', { key: 'o', ctrl: true, shift: true }, false],
    ['Caps Lock: Ctrl+O is not handled', { key: 'O', ctrl: true }, false],
  ])('%s', (_label, key, opens) => {
    const result = press(key);
    expect(result.openFile).toHaveBeenCalledTimes(opens ? 1 : 0);
    expect(result.prevented).toBe(opens);
  });

  it.each<[string, Key, boolean]>([
    ['Ctrl+P prints', { key: 'p', ctrl: true }, true],
    ['Caps Lock: Ctrl+P is left to the web view', { key: 'P', ctrl: true }, false],
  ])('%s', (_label, key, prints) => {
    const result = press(key);
    expect(result.print).toHaveBeenCalledTimes(prints ? 1 : 0);
    expect(result.prevented).toBe(prints);
  });

  it('Ctrl+W closes the active tab', () => {
    const ids = withTabs(3, 1);
    expect(press({ key: 'w', ctrl: true }).prevented).toBe(true);
    expect(state().tabs.map((t) => t.id)).toEqual([ids[0], ids[2]]);
    expect(state().activeTabId).toBe(ids[2]);
  });

  // WebKitGTK gives Shift+Tab the key "Unidentified" with the code "Tab".
  const TAB = { key: 'Tab', code: 'Tab' };
  const SHIFT_TAB = { key: 'Unidentified', code: 'Tab' };
  it.each<[string, number, number | null, Key, number | null]>([
    ['next from the middle', 3, 1, TAB, 2],
    ['next wraps to the first', 3, 2, TAB, 0],
    ['previous wraps to the last', 3, 0, { ...SHIFT_TAB, shift: true }, 2],
    ['previous from the middle', 3, 1, { ...SHIFT_TAB, shift: true }, 0],
    ['previous with a browser that names the key Tab', 3, 1, { ...TAB, shift: true }, 0],
    ['one tab stays', 1, 0, TAB, 0],
    ['no active tab stays none', 2, null, TAB, null],
  ])('Ctrl+Tab: %s, always prevented', (_label, count, activeAt, key, expectedAt) => {
    const ids = withTabs(count, activeAt);
    expect(press({ ...key, ctrl: true }).prevented).toBe(true);
    expect(state().activeTabId).toBe(expectedAt === null ? null : ids[expectedAt]);
  });

  it('leaves an unidentified key of another code alone', () => {
    withTabs(3, 1);
    expect(press({ key: 'Unidentified', code: 'KeyQ', ctrl: true, shift: true }).handled).toBe(false);
  });

  it('Escape hides the shown search bar and clears the search, leaving the default', () => {
    useAppStore.setState({ searchVisible: true, searchQuery: 'x', searchMatches: 4, currentMatch: 2 });
    const result = press({ key: 'Escape' });
    expect(result.prevented).toBe(false);
    expect(state()).toMatchObject({ searchVisible: false, searchQuery: '', searchMatches: 0, currentMatch: 0 });
  });

  it('cycledTabId ignores an active id that names no tab', () => {
    expect(cycledTabId(['a', 'b'], 'gone', false)).toBeNull();
  });
});
