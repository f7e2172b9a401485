// Keeps the native file watcher on the active tab's path. Loads and tab changes each send an
// unwatch and then a watch, and they overlap freely. Every watcher call goes through one queue
// and is sent only once the one before it has been answered, so the native side can never carry
// out two of them at once or out of order: the last call sent is the last one carried out, and
// the sequence of calls follows the sequence of activations, ending with the active tab's watch.
import type { NativeBridge } from '../native/nativeBridge';

export type WatcherCalls = Pick<NativeBridge, 'watchFile' | 'unwatchFile'>;

export interface Watcher {
  unwatch(): Promise<unknown>;
  watch(path: string): Promise<unknown>;
}

export function createWatcher(native: WatcherCalls): Watcher {
  let tail: Promise<unknown> = Promise.resolve();

  function enqueue(call: () => Promise<unknown>): Promise<unknown> {
    const result = tail.then(call);
    tail = result.catch(() => undefined);
    return result;
  }

  return {
    unwatch: () => enqueue(() => native.unwatchFile()),
    watch: (path) => enqueue(() => native.watchFile(path)),
  };
}

/** The active-tab effect: unwatch, then watch the active tab's path; failures are not reported. */
export async function followActiveTab(path: string | null, watcher: Watcher): Promise<void> {
  // With no tab active the watcher stays as it was: closing the last tab leaves its file watched.
  if (path === null) return;
  await watcher.unwatch().catch(() => undefined);
  await watcher.watch(path).catch(() => undefined);
}
