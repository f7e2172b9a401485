// The settings store facility: one JSON file of keys and values in the per-user data folder.
import { invoke } from './ipc';

// How a store file is opened; the page opens "store.json" with autoSave false and no defaults.
export interface StoreOptions {
  autoSave?: boolean;
  defaults?: Record<string, unknown>;
}

// A handle on one loaded store file. Changes stay in memory until `save`.
export class Store {
  constructor(readonly rid: number) {}

  // The value stored under `key`, or undefined when the key is not stored.
  async get<T>(key: string): Promise<T | undefined> {
    const [value, exists] = await invoke<[T, boolean]>('store|get', { rid: this.rid, key });
    return exists ? value : undefined;
  }

  // Replaces the value of `key` in memory.
  set(key: string, value: unknown): Promise<void> {
    return invoke<void>('store|set', { rid: this.rid, key, value });
  }

  // Writes the whole store to its file, creating the folder and file when missing.
  save(): Promise<void> {
    return invoke<void>('store|save', { rid: this.rid });
  }
}

// Opens the store file `path` (relative to the per-user data folder); a missing file gives an
// empty store. A damaged one was set aside by the native side, which says where in its notice.
export async function loadStore(path: string, options: StoreOptions = {}): Promise<Store> {
  const loaded = await invoke<number | { rid: number; notice: string }>('store|load', {
    path,
    options: { autoSave: options.autoSave ?? false, defaults: options.defaults ?? {} },
  });
  if (typeof loaded === 'number') return new Store(loaded);
  console.error(loaded.notice);
  return new Store(loaded.rid);
}
