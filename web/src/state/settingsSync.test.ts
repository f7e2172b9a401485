import { act, render, renderHook, waitFor } from '@testing-library/react';
import { createElement, useEffect } from 'react';
import type { SettingsStore } from './settingsStore';

type Json = unknown;

/**
 * An in-memory settings store that records every call in order and can hold back the answer to
 * one chosen call, to see what the page does while it waits.
 */
class FakeSettingsStore implements SettingsStore {
  calls: string[] = [];
  memory: Record<string, Json>;
  file: Record<string, Json>;
  inFlight = 0;
  maxInFlight = 0;
  failOn = new Set<string>();
  private gates = new Map<string, Promise<void>>();

  constructor(file: Record<string, Json> = {}) {
    this.file = structuredClone(file);
    this.memory = structuredClone(file);
  }

  /** Holds back the answer to the call named `call` until the returned function is called. */
  hold(call: string): () => void {
    let release!: () => void;
    this.gates.set(call, new Promise<void>((r) => (release = r)));
    return release;
  }

  private async answer<T>(call: string, result: () => T): Promise<T> {
    this.calls.push(call);
    this.inFlight += 1;
    this.maxInFlight = Math.max(this.maxInFlight, this.inFlight);
    try {
      await (this.gates.get(call) ?? Promise.resolve());
      await new Promise((r) => setTimeout(r, 0));
      if (this.failOn.has(call)) throw `${call} failed`;
      return result();
    } finally {
      this.inFlight -= 1;
    }
  }

  get(key: string) {
    return this.answer(`get ${key}`, () => (key in this.memory ? structuredClone(this.memory[key]) : undefined));
  }
  set(key: string, value: Json) {
    return this.answer(`set ${key} ${JSON.stringify(value)}`, () => {
      this.memory[key] = structuredClone(value);
    });
  }
  save() {
    return this.answer('save', () => {
      this.file = structuredClone(this.memory);
    });
  }
}

const READS = ['get theme', 'get fontSize', 'get recentFiles', 'get hasPromptedDefault'];

/** A fresh page: new store, new settings module, the given opener; the shell's hooks mounted. */
async function startPage(open?: () => Promise<SettingsStore>) {
  vi.resetModules();
  const settingsStore = await import('./settingsStore');
  const sync = await import('./settingsSync');
  const { useAppStore } = await import('./appStore');
  const opener = open && vi.fn(open);
  if (opener) settingsStore.setSettingsStoreOpener(opener);
  const view = renderHook(() => {
    sync.useSettingsSync();
    sync.useRecentFilesSync();
  });
  return { ...sync, useAppStore, opener, view };
}

/** Waits until every queued write has been answered. */
async function settled(fake: FakeSettingsStore) {
  await waitFor(() => expect(fake.inFlight).toBe(0));
  await act(() => new Promise((r) => setTimeout(r, 5)));
  await waitFor(() => expect(fake.inFlight).toBe(0));
}

const wrapped = (value: Json) => ({ value });
const files = (n: number) => Array.from({ length: n }, (_, i) => `/docs/f${i}.md`);
const root = () => document.documentElement;

beforeEach(() => {
  root().removeAttribute('data-theme');
  root().style.removeProperty('--base-font-size');
});

afterEach(() => vi.restoreAllMocks());

describe('settings start-up load', () => {
  it.each([
    {
      label: 'no settings file',
      stored: {},
      state: { theme: 'dark', fontSize: 16, recentFiles: [], showSetDefault: true },
    },
    {
      label: 'stored light and 18 survive',
      stored: { theme: wrapped('light'), fontSize: wrapped(18), hasPromptedDefault: wrapped(true) },
      state: { theme: 'light', fontSize: 18, recentFiles: [], showSetDefault: false },
    },
    { label: 'stored sage falls back to dark', stored: { theme: wrapped('sage') }, state: { theme: 'dark' } },
    { label: 'stored graphite falls back to dark', stored: { theme: wrapped('graphite') }, state: { theme: 'dark' } },
    { label: 'an unknown theme is ignored', stored: { theme: wrapped('solarized') }, state: { theme: 'dark' }, kept: ['theme'] },
    { label: 'a theme that is not text is ignored', stored: { theme: wrapped(42) }, state: { theme: 'dark' }, kept: ['theme'] },
    { label: 'a theme not wrapped in value is ignored', stored: { theme: 'light' }, state: { theme: 'dark' }, kept: ['theme'] },
    { label: 'font size 18 is taken', stored: { fontSize: wrapped(18) }, state: { fontSize: 18 } },
    { label: 'font size 12 and 28 are the range', stored: { fontSize: wrapped(28) }, state: { fontSize: 28 } },
    { label: 'font size 40 is out of range', stored: { fontSize: wrapped(40) }, state: { fontSize: 16 }, kept: ['fontSize'] },
    { label: 'font size -1e308 is out of range', stored: { fontSize: wrapped(-1e308) }, state: { fontSize: 16 }, kept: ['fontSize'] },
    { label: 'font size 1e9 is out of range', stored: { fontSize: wrapped(1e9) }, state: { fontSize: 16 }, kept: ['fontSize'] },
    { label: 'font size as text "18" is ignored', stored: { fontSize: wrapped('18') }, state: { fontSize: 16 }, kept: ['fontSize'] },
    {
      label: 'of 12 recent files the first ten are taken',
      stored: { recentFiles: wrapped(files(12)) },
      state: { recentFiles: files(10) },
      kept: ['recentFiles'],
    },
    {
      label: 'recent entries that are not absolute paths are left out, the rest made normal and distinct',
      stored: {
        recentFiles: wrapped([1, null, { a: 1 }, '/d/a.md', 'notes.md', '../b.md', '/d/./x/../b.md', '/d//a.md', 'C:\\w\\..\\c.md']),
      },
      state: { recentFiles: ['/d/a.md', '/d/b.md', 'C:\\c.md'] },
      kept: ['recentFiles'],
    },
    {
      label: 'recent files that are not a list are ignored',
      stored: { recentFiles: wrapped('/a.md') },
      state: { recentFiles: [] },
      kept: ['recentFiles'],
    },
    { label: 'hasPromptedDefault true hides the prompt', stored: { hasPromptedDefault: wrapped(true) }, state: { showSetDefault: false } },
    { label: 'hasPromptedDefault false shows the prompt', stored: { hasPromptedDefault: wrapped(false) }, state: { showSetDefault: true } },
    { label: 'hasPromptedDefault 0 shows the prompt', stored: { hasPromptedDefault: wrapped(0) }, state: { showSetDefault: true } },
    { label: 'hasPromptedDefault "" shows the prompt', stored: { hasPromptedDefault: wrapped('') }, state: { showSetDefault: true } },
    { label: 'hasPromptedDefault null shows the prompt', stored: { hasPromptedDefault: wrapped(null) }, state: { showSetDefault: true } },
    { label: 'hasPromptedDefault without value shows the prompt', stored: { hasPromptedDefault: {} }, state: { showSetDefault: true } },
    { label: 'hasPromptedDefault "yes" shows the prompt', stored: { hasPromptedDefault: wrapped('yes') }, state: { showSetDefault: true } },
  ])('$label', async ({ stored, state, kept = [] }: { stored: Record<string, Json>; state: object; kept?: string[] }) => {
    const fake = new FakeSettingsStore(stored);
    const page = await startPage(async () => fake);
    await act(() => page.settingsLoaded);
    await settled(fake);
    expect(page.useAppStore.getState()).toMatchObject(state);

    // Reads come first, one at a time, before any write.
    expect(fake.calls.slice(0, 4)).toEqual(READS);
    expect(fake.maxInFlight).toBe(1);

    // What is shown is what the file holds afterwards, theme and font size always, except that a
    // stored value that failed its check stays in the file until the reader changes the setting.
    const shown = page.useAppStore.getState();
    for (const key of kept) expect(fake.file[key]).toEqual(stored[key]);
    if (!kept.includes('theme')) expect(fake.file.theme).toEqual(wrapped(shown.theme));
    if (!kept.includes('fontSize')) expect(fake.file.fontSize).toEqual(wrapped(shown.fontSize));
    expect(root().getAttribute('data-theme')).toBe(shown.theme);
    expect(root().style.getPropertyValue('--base-font-size')).toBe(`${shown.fontSize}px`);
  });

  it('writes theme and font size after the load of an empty file, and no empty recent list', async () => {
    const fake = new FakeSettingsStore();
    await startPage(async () => fake);
    await settled(fake);
    expect(fake.calls).toEqual([...READS, 'set theme {"value":"dark"}', 'save', 'set fontSize {"value":16}', 'save']);
    expect(fake.file).toEqual({ theme: wrapped('dark'), fontSize: wrapped(16) });
  });

  it('leaves failing values in the file until the reader changes each setting', async () => {
    const damaged = {
      theme: wrapped('solarized'),
      fontSize: wrapped(1e9),
      recentFiles: wrapped([null, 'rel.md', '/d/a.md']),
      hasPromptedDefault: wrapped('yes'),
    };
    const fake = new FakeSettingsStore(damaged);
    const page = await startPage(async () => fake);
    await act(() => page.settingsLoaded);
    await settled(fake);
    expect(fake.calls).toEqual(READS);
    expect(fake.file).toEqual(damaged);

    act(() => page.useAppStore.getState().setFontSize(18));
    await settled(fake);
    expect(fake.file).toEqual({ ...damaged, fontSize: wrapped(18) });
    act(() => page.useAppStore.getState().addRecentFile('/d/b.md'));
    await settled(fake);
    expect(fake.file.recentFiles).toEqual(wrapped(['/d/b.md', '/d/a.md']));
  });

  it('takes ten entries of a huge stored recent list without writing it back', async () => {
    const huge = Array.from({ length: 200_000 }, (_, i) => (i % 2 ? `/d/f${i}.md` : i));
    const fake = new FakeSettingsStore({ recentFiles: wrapped(huge), hasPromptedDefault: wrapped(true) });
    const page = await startPage(async () => fake);
    await act(() => page.settingsLoaded);
    await settled(fake);
    expect(page.useAppStore.getState().recentFiles).toEqual(huge.filter((e) => typeof e === 'string').slice(0, 10));
    expect(fake.calls.filter((c) => c.startsWith('set recentFiles'))).toEqual([]);
  });

  it('writes nothing when the start shows only what the file holds', async () => {
    const fake = new FakeSettingsStore({
      theme: wrapped('light'),
      fontSize: wrapped(18),
      recentFiles: wrapped(files(3)),
      hasPromptedDefault: wrapped(true),
    });
    const page = await startPage(async () => fake);
    await act(() => page.settingsLoaded);
    await settled(fake);
    expect(page.useAppStore.getState()).toMatchObject({ theme: 'light', fontSize: 18, recentFiles: files(3) });
    expect(fake.calls).toEqual(READS);
  });

  it('holds back writes requested during the load and sends only changed values, in request order', async () => {
    const fake = new FakeSettingsStore({ theme: wrapped('light'), recentFiles: wrapped(files(12)) });
    const releaseRead = fake.hold('get fontSize');
    const page = await startPage(async () => fake);
    await waitFor(() => expect(fake.calls).toContain('get fontSize'));

    const state = page.useAppStore.getState();
    act(() => state.setFontSize(20));
    void page.saveHasPromptedDefault();
    await act(() => new Promise((r) => setTimeout(r, 10)));
    expect(fake.calls).toEqual(['get theme', 'get fontSize']);

    releaseRead();
    await act(() => page.settingsLoaded);
    act(() => page.useAppStore.getState().addRecentFile('/new.md'));
    await settled(fake);

    // The first render's dark and 16 were overtaken by the loaded light and the reader's 20;
    // light and the twelve recent files are what the file holds already.
    const writes = fake.calls.filter((c) => c.startsWith('set '));
    expect(writes).toEqual([
      'set fontSize {"value":20}',
      'set hasPromptedDefault {"value":true}',
      `set recentFiles ${JSON.stringify(wrapped(['/new.md', ...files(9)]))}`,
    ]);
    expect(fake.calls.slice(0, 4)).toEqual(READS);
    expect(fake.maxInFlight).toBe(1);
    expect(fake.file).toEqual({
      theme: wrapped('light'),
      fontSize: wrapped(20),
      hasPromptedDefault: wrapped(true),
      recentFiles: wrapped(['/new.md', ...files(9)]),
    });
  });

  it("sends each key's latest value once, and nothing for a value changed back", async () => {
    const fake = new FakeSettingsStore({ theme: wrapped('dark'), fontSize: wrapped(16), hasPromptedDefault: wrapped(true) });
    const page = await startPage(async () => fake);
    await act(() => page.settingsLoaded);
    await settled(fake);
    const releaseSave = fake.hold('save');
    const app = () => page.useAppStore.getState();
    act(() => app().setTheme('light'));
    await waitFor(() => expect(fake.calls).toContain('save'));
    for (const size of [18, 20, 22]) act(() => app().setFontSize(size));
    act(() => app().setTheme('dark'));
    act(() => app().setTheme('light'));
    releaseSave();
    await settled(fake);
    expect(fake.calls.slice(READS.length).filter((c) => c.startsWith('set '))).toEqual([
      'set theme {"value":"light"}',
      'set fontSize {"value":22}',
    ]);
    expect(fake.file).toEqual({ theme: wrapped('light'), fontSize: wrapped(22), hasPromptedDefault: wrapped(true) });
  });

  it('does not write the shown defaults over settings a failed read left unknown', async () => {
    const fake = new FakeSettingsStore({ theme: wrapped('light'), fontSize: wrapped(20), hasPromptedDefault: wrapped(true) });
    fake.failOn.add('get theme');
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const page = await startPage(async () => fake);
    await act(() => page.settingsLoaded);
    await settled(fake);
    expect(fake.calls).toEqual(['get theme']);
    act(() => page.useAppStore.getState().setFontSize(24));
    await settled(fake);
    expect(fake.file).toEqual({ theme: wrapped('light'), fontSize: wrapped(24), hasPromptedDefault: wrapped(true) });
  });

  it('keeps defaults and hides the prompt when a read fails, and reports it once', async () => {
    const fake = new FakeSettingsStore({ theme: wrapped('light'), fontSize: wrapped(20), recentFiles: wrapped(['/a.md']) });
    fake.failOn.add('get fontSize');
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    const page = await startPage(async () => fake);
    await act(() => page.settingsLoaded);
    await settled(fake);
    expect(page.useAppStore.getState()).toMatchObject({ theme: 'light', fontSize: 16, recentFiles: [], showSetDefault: false });
    expect(fake.calls.slice(0, 2)).toEqual(['get theme', 'get fontSize']);
    expect(fake.calls).not.toContain('get recentFiles');
    expect(errors).toHaveBeenCalledTimes(1);
    expect(errors).toHaveBeenCalledWith('Failed to load store', 'get fontSize failed');
    errors.mockRestore();
  });

  it('does not retry a failed open: the load reports it and every write is dropped', async () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    const page = await startPage(() => Promise.reject('cannot open'));
    await act(() => page.settingsLoaded);
    act(() => page.useAppStore.getState().setFontSize(22));
    await expect(page.saveHasPromptedDefault()).resolves.toBeUndefined();
    expect(page.opener).toHaveBeenCalledTimes(1);
    expect(errors).toHaveBeenCalledTimes(1);
    expect(errors).toHaveBeenCalledWith('Failed to load store', 'cannot open');
    expect(page.useAppStore.getState()).toMatchObject({ theme: 'dark', fontSize: 22, showSetDefault: false });
    errors.mockRestore();
  });

  it('ignores a failed write silently and goes on with the next', async () => {
    const fake = new FakeSettingsStore({ hasPromptedDefault: wrapped(true) });
    fake.failOn.add('set theme {"value":"dark"}');
    const errors = vi.spyOn(console, 'error');
    await startPage(async () => fake);
    await settled(fake);
    expect(fake.calls.slice(4)).toEqual(['set theme {"value":"dark"}', 'set fontSize {"value":16}', 'save']);
    expect(fake.file).toEqual({ hasPromptedDefault: wrapped(true), fontSize: wrapped(16) });
    expect(errors).not.toHaveBeenCalled();
    errors.mockRestore();
  });
});

describe('theme and font-size effects', () => {
  it('apply each change to the root element and write it', async () => {
    const fake = new FakeSettingsStore({ hasPromptedDefault: wrapped(true) });
    const page = await startPage(async () => fake);
    await act(() => page.settingsLoaded);
    act(() => {
      page.useAppStore.getState().setTheme('light');
      page.useAppStore.getState().setFontSize(15.5);
    });
    await settled(fake);
    expect(root().getAttribute('data-theme')).toBe('light');
    expect(root().style.getPropertyValue('--base-font-size')).toBe('15.5px');
    expect(fake.file).toMatchObject({ theme: wrapped('light'), fontSize: wrapped(15.5) });
  });

  it('put a new theme on the root before the effects of the views inside the shell run', async () => {
    vi.resetModules();
    const sync = await import('./settingsSync');
    const { useAppStore } = await import('./appStore');
    const seenByView: (string | null)[] = [];
    // A view's effects run before those of the shell around it: the theme must already be on the
    // root when a view's effect redraws for it, so that the page restyles once.
    function View() {
      const theme = useAppStore((s) => s.theme);
      useEffect(() => void seenByView.push(`${theme}:${root().getAttribute('data-theme')}`), [theme]);
      return null;
    }
    function Shell() {
      sync.useSettingsSync();
      return createElement(View);
    }
    render(createElement(Shell));
    act(() => useAppStore.getState().setTheme('light'));
    expect(seenByView).toEqual(['dark:dark', 'light:light']);
  });

  it('turn a theme that is not available into dark without applying it', async () => {
    const fake = new FakeSettingsStore({ hasPromptedDefault: wrapped(true) });
    const page = await startPage(async () => fake);
    await act(() => page.settingsLoaded);
    act(() => page.useAppStore.getState().setTheme('light'));
    await settled(fake);
    const applied: (string | null)[] = [];
    const observer = new MutationObserver(() => applied.push(root().getAttribute('data-theme')));
    observer.observe(root(), { attributes: true, attributeFilter: ['data-theme'] });
    act(() => page.useAppStore.getState().setTheme('rose'));
    await settled(fake);
    observer.disconnect();
    expect(page.useAppStore.getState().theme).toBe('dark');
    expect(applied).toEqual(['dark']);
    expect(fake.calls).not.toContain('set theme {"value":"rose"}');
    expect(fake.file.theme).toEqual(wrapped('dark'));
  });

  it('runs the start-up load once when the shell mounts twice', async () => {
    const fake = new FakeSettingsStore();
    const page = await startPage(async () => fake);
    page.view.unmount();
    renderHook(() => page.useSettingsSync());
    await act(() => page.settingsLoaded);
    await settled(fake);
    expect(fake.calls.filter((c) => c === 'get theme')).toHaveLength(1);
  });
});

describe('settings store wire', () => {
  afterEach(() => {
    delete window.webkit;
  });

  it('opens store.json through the shell and stores wrapped values', async () => {
    const posted: { cmd: string; args: Record<string, unknown> }[] = [];
    const file: Record<string, Json> = { fontSize: wrapped(18) };
    window.webkit = {
      messageHandlers: {
        nerith: {
          async postMessage(text: string) {
            const call = JSON.parse(text) as { cmd: string; args: { key?: string; value?: Json } };
            posted.push(call);
            switch (call.cmd) {
              case 'store|load':
                return 7;
              case 'store|get':
                return call.args.key! in file ? [file[call.args.key!], true] : [null, false];
              case 'store|set':
                file[call.args.key!] = call.args.value;
                return null;
              default:
                return null;
            }
          },
        },
      },
    };
    const page = await startPage();
    await act(() => page.settingsLoaded);
    await waitFor(() => expect(posted.filter((c) => c.cmd === 'store|save')).toHaveLength(1));
    // One more round through the write queue: a stray write would show up before this one.
    await page.saveHasPromptedDefault();
    expect(posted[0]).toEqual({ cmd: 'store|load', args: { path: 'store.json', options: { autoSave: false, defaults: {} } } });
    expect(posted.slice(1).map((c) => `${c.cmd} ${JSON.stringify(c.args)}`)).toEqual([
      'store|get {"rid":7,"key":"theme"}',
      'store|get {"rid":7,"key":"fontSize"}',
      'store|get {"rid":7,"key":"recentFiles"}',
      'store|get {"rid":7,"key":"hasPromptedDefault"}',
      'store|set {"rid":7,"key":"theme","value":{"value":"dark"}}',
      'store|save {"rid":7}',
      'store|set {"rid":7,"key":"hasPromptedDefault","value":{"value":true}}',
      'store|save {"rid":7}',
    ]);
  });
});
