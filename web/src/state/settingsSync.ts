// Restores four settings from the settings file at start-up, applies theme and font size to the
// page and writes every change back. Nothing is written before the start-up load has finished, so
// a value shown during start-up can never overwrite a stored one before it was read; after that,
// writes go out one at a time in the order they were asked for, so the file ends up holding what
// the page shows last. A write that would store what the file already holds is not sent, nor is
// one overtaken by a newer write of its key: every save rewrites the whole file, and a start that
// only shows the stored settings must leave it untouched, so a crash during start-up cannot lose
// them.
import { useEffect, useLayoutEffect } from 'react';
import { appStoreDefaults, useAppStore, type AppState } from './appStore';
import { isAvailableTheme } from './themes';
import { getSettingsStore, type SettingsStore } from './settingsStore';
import { storedFlag, storedFontSize, storedRecentFiles, storedTheme } from './storedValues';

let markLoaded!: () => void;

/** Settles once the start-up load has finished, whether it succeeded or not; never fails. */
export const settingsLoaded: Promise<void> = new Promise<void>((resolve) => {
  markLoaded = resolve;
});

let writes: Promise<void> = settingsLoaded;

/** Per key, the JSON text of the setting as the file holds it (as loaded, or as last written). */
const stored = new Map<string, string>();
/** Per key, the number of its newest requested write. */
const newestWrite = new Map<string, number>();
let writeCount = 0;

/** Queues `key` = {"value": value}, then a save; failures are dropped on purpose. */
function writeSetting(key: string, value: unknown): Promise<void> {
  const mine = ++writeCount;
  newestWrite.set(key, mine);
  const text = JSON.stringify(value);
  writes = writes.then(async () => {
    if (newestWrite.get(key) !== mine || stored.get(key) === text) return;
    try {
      const store = await getSettingsStore();
      await store.set(key, { value });
      await store.save();
      stored.set(key, text);
    } catch {
      // The page keeps showing the value; there is nothing useful to tell the reader.
    }
  });
  return writes;
}

function unwrap(stored: unknown): unknown {
  return typeof stored === 'object' && stored !== null ? (stored as { value?: unknown }).value : undefined;
}

const readKeys = new Set<string>();

/** Reads one setting: whether the key is stored at all, and its unwrapped value. */
async function readSetting(store: SettingsStore, key: string): Promise<{ present: boolean; value: unknown }> {
  const raw = await store.get(key);
  readKeys.add(key);
  return { present: raw !== undefined, value: unwrap(raw) };
}

// The settings a write compares with what the file holds, and their state fields.
const SHOWN_SETTINGS: [key: string, field: keyof AppState][] = [
  ['theme', 'theme'],
  ['fontSize', 'fontSize'],
  ['recentFiles', 'recentFiles'],
];

/**
 * The start-up value of a setting, or undefined when the file holds none that passes its check
 * (the setting then keeps the value it has). A value that fails counts as stored in the form of
 * the default, so the file keeps it until the reader changes the setting (also during the load);
 * the recent list counts as stored in its cleaned form for the same reason.
 */
async function loadSetting<T>(
  store: SettingsStore,
  key: string,
  check: (value: unknown) => T | undefined,
  fallback: T,
): Promise<T | undefined> {
  const { present, value } = await readSetting(store, key);
  if (!present) return undefined;
  const taken = check(value);
  stored.set(key, JSON.stringify(taken ?? fallback));
  return taken;
}

async function loadSettings(): Promise<void> {
  const app = useAppStore.getState();
  const defaults = appStoreDefaults();
  try {
    const store = await getSettingsStore();
    const theme = await loadSetting(store, 'theme', storedTheme, defaults.theme);
    if (theme !== undefined) app.setTheme(isAvailableTheme(theme) ? theme : 'dark');
    const fontSize = await loadSetting(store, 'fontSize', storedFontSize, defaults.fontSize);
    if (fontSize !== undefined) app.setFontSize(fontSize);
    const recentFiles = await loadSetting(store, 'recentFiles', storedRecentFiles, defaults.recentFiles);
    if (recentFiles !== undefined) app.setRecentFiles(recentFiles);
    if (!(await loadSetting(store, 'hasPromptedDefault', storedFlag, false))) app.setShowSetDefault(true);
  } catch (error) {
    console.error('Failed to load store', error);
    // What the file holds for a setting that could not be read is unknown: the value shown
    // stands for it, so that only a change the reader makes is written over it.
    const state = useAppStore.getState();
    for (const [key, field] of SHOWN_SETTINGS) if (!readKeys.has(key)) stored.set(key, JSON.stringify(state[field]));
  }
  markLoaded();
}

let loadStarted = false;

/**
 * Start-up load plus the theme and font-size effects. A hook: the app shell calls it first thing.
 * The load runs once per page even when the shell mounts twice.
 */
export function useSettingsSync(): void {
  const theme = useAppStore((s) => s.theme);
  const fontSize = useAppStore((s) => s.fontSize);

  useEffect(() => {
    if (loadStarted) return;
    loadStarted = true;
    void loadSettings();
  }, []);

  // Applied before the views' effects run: the document view's redraw of its diagrams then
  // changes the page's style sheets and its theme in one restyle of the page, not two.
  useLayoutEffect(() => {
    if (isAvailableTheme(theme)) document.documentElement.setAttribute('data-theme', theme);
  }, [theme]);

  useEffect(() => {
    if (!isAvailableTheme(theme)) {
      // The change re-runs this effect with an available theme, which applies and writes it.
      useAppStore.getState().setTheme('dark');
      return;
    }
    void writeSetting('theme', theme);
  }, [theme]);

  useEffect(() => {
    document.documentElement.style.setProperty('--base-font-size', `${fontSize}px`);
    void writeSetting('fontSize', fontSize);
  }, [fontSize]);
}

/** The recent-files effect; a hook the app shell calls right after `useSettingsSync`. */
export function useRecentFilesSync(): void {
  const recentFiles = useAppStore((s) => s.recentFiles);
  useEffect(() => {
    // An empty list is never written, so start-up's empty default cannot erase the stored list.
    if (recentFiles.length > 0) void writeSetting('recentFiles', recentFiles);
  }, [recentFiles]);
}

/** Remembers that the default-app prompt asked to stay hidden. No code writes false. */
export function saveHasPromptedDefault(): Promise<void> {
  return writeSetting('hasPromptedDefault', true);
}
