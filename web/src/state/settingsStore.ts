import { loadStore } from '../shell';

// The one handle on the settings file. All reads and writes share it; an open that failed is
// remembered, so while the page lives every later use fails the same way instead of retrying.

/** What the settings code needs from the shell's settings store. */
export interface SettingsStore {
  /** The JSON value stored under `key`, or undefined when the key is not stored. */
  get(key: string): Promise<unknown>;
  /** Replaces the key's value in memory only. */
  set(key: string, value: unknown): Promise<void>;
  /** Writes the whole store to its file. */
  save(): Promise<void>;
}

export type SettingsStoreOpener = () => Promise<SettingsStore>;

export const SETTINGS_FILE = 'store.json';

// Every change is saved explicitly after its set, so the facility's own automatic saving stays off.
function openSettingsFile(): Promise<SettingsStore> {
  return loadStore(SETTINGS_FILE, { autoSave: false, defaults: {} });
}

let opener: SettingsStoreOpener = openSettingsFile;
let handle: Promise<SettingsStore> | null = null;

export function getSettingsStore(): Promise<SettingsStore> {
  handle ??= opener();
  return handle;
}

/** Replaces how the handle is opened (tests open an in-memory store); forgets any open handle. */
export function setSettingsStoreOpener(open: SettingsStoreOpener): void {
  opener = open;
  handle = null;
}
