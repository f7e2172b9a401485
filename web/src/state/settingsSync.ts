// Restores four settings from the settings file at start-up, applies theme and font size to the
// page and writes every change back. Nothing is written before the start-up load has finished, so
// a value shown during start-up can never overwrite a stored one before it was read; after that,
// writes go out one at a time in the order they were asked for, so the file ends up holding what
// the page shows last.
import { useEffect } from 'react';
import { useAppStore } from './appStore';
import { isAvailableTheme, isKnownTheme } from './themes';
import { getSettingsStore } from './settingsStore';

let markLoaded!: () => void;

/** Settles once the start-up load has finished, whether it succeeded or not; never fails. */
export const settingsLoaded: Promise<void> = new Promise<void>((resolve) => {
  markLoaded = resolve;
});

let writes: Promise<void> = settingsLoaded;

/** Queues `key` = {"value": value}, then a save; failures are dropped on purpose. */
function writeSetting(key: string, value: unknown): Promise<void> {
  writes = writes.then(async () => {
    try {
      const store = await getSettingsStore();
      await store.set(key, { value });
      await store.save();
    } catch {
      // The page keeps showing the value; there is nothing useful to tell the reader.
    }
  });
  return writes;
}

function unwrap(stored: unknown): unknown {
  return typeof stored === 'object' && stored !== null ? (stored as { value?: unknown }).value : undefined;
}

async function loadSettings(): Promise<void> {
  const app = useAppStore.getState();
  try {
    const store = await getSettingsStore();
    const theme = unwrap(await store.get('theme'));
    if (typeof theme === 'string' && isKnownTheme(theme)) app.setTheme(isAvailableTheme(theme) ? theme : 'dark');
    const fontSize = unwrap(await store.get('fontSize'));
    if (typeof fontSize === 'number') app.setFontSize(fontSize);
    const recentFiles = unwrap(await store.get('recentFiles'));
    if (Array.isArray(recentFiles)) app.setRecentFiles(recentFiles as string[]);
    if (!unwrap(await store.get('hasPromptedDefault'))) app.setShowSetDefault(true);
  } catch (error) {
    console.error('Failed to load store', error);
  }
  markLoaded();
}

let loadStarted = false;

/**
 * Start-up load plus the theme and font-size effects. A hook: the app shell calls it first thing.
 * The load runs once per page even when the shell mounts twice.
 */
export function settingsSync(): void {
  const theme = useAppStore((s) => s.theme);
  const fontSize = useAppStore((s) => s.fontSize);

  useEffect(() => {
    if (loadStarted) return;
    loadStarted = true;
    void loadSettings();
  }, []);

  useEffect(() => {
    if (!isAvailableTheme(theme)) {
      // The change re-runs this effect with an available theme, which applies and writes it.
      useAppStore.getState().setTheme('dark');
      return;
    }
    document.documentElement.setAttribute('data-theme', theme);
    void writeSetting('theme', theme);
  }, [theme]);

  useEffect(() => {
    document.documentElement.style.setProperty('--base-font-size', `${fontSize}px`);
    void writeSetting('fontSize', fontSize);
  }, [fontSize]);
}

/** The recent-files effect; a hook the app shell calls right after `settingsSync`. */
export function recentFilesSync(): void {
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
