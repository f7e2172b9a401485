// A stand-in for the native side in page tests: it answers the page's posted calls from a table
// of handlers, records every call in order, and delivers events through the same registry the
// shell installs in a real page.
import type { ShellEvent } from '../../shell';

export interface NativeCall {
  cmd: string;
  args: Record<string, unknown>;
}

/** Answers one command; a thrown value (or rejection) reaches the page as that error text. */
export type NativeHandler = (args: Record<string, unknown>) => unknown;

export interface Deferred<T> {
  promise: Promise<T>;
  resolve(value: T): void;
  reject(error: unknown): void;
}

export function deferred<T = unknown>(): Deferred<T> {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

export interface FakeNative {
  calls: NativeCall[];
  handlers: Record<string, NativeHandler>;
  /** The command names received so far, in order, without facility calls for events. */
  commands(): string[];
  /** Delivers an event to every page listener registered for its name. */
  emit(event: string, payload: unknown): void;
  /** How many page listeners are registered for `event`. */
  listenerCount(event: string): number;
  uninstall(): void;
}

export function installFakeNative(handlers: Record<string, NativeHandler> = {}): FakeNative {
  const calls: NativeCall[] = [];
  const listeners = new Map<number, { event: string; handler: (e: ShellEvent<unknown>) => void }>();
  let nextListenerId = 1;
  const table: Record<string, NativeHandler> = {
    'event|listen': () => nextListenerId++,
    'event|unlisten': () => null,
    ...handlers,
  };

  window.webkit = {
    messageHandlers: {
      nerith: {
        async postMessage(text: string) {
          const { cmd, args } = JSON.parse(text) as NativeCall;
          calls.push({ cmd, args });
          const handler = table[cmd];
          try {
            if (!handler) throw `${cmd} is not faked`;
            return await handler(args);
          } catch (error) {
            // WebKit hands a rejection to the page as an Error carrying the text.
            throw new Error(String(error), { cause: error });
          }
        },
      },
    },
  };
  window.__nerithEvents = {
    windowLabel: 'main',
    add: (id, event, handler) => void listeners.set(id, { event, handler }),
    remove: (id) => void listeners.delete(id),
  };

  return {
    calls,
    handlers: table,
    commands: () => calls.map((c) => c.cmd).filter((c) => !c.startsWith('event|')),
    emit(event, payload) {
      for (const [id, l] of [...listeners]) if (l.event === event) l.handler({ event, id, payload });
    },
    listenerCount: (event) => [...listeners.values()].filter((l) => l.event === event).length,
    uninstall() {
      delete window.webkit;
      delete window.__nerithEvents;
    },
  };
}

/**
 * A native file watcher as the page sees it: each request takes `answerDelay` and the last one
 * carried out wins. 'arrival order' carries requests out one after another as they arrive; 'any
 * order' lets requests in flight overtake each other, as calls on a pool of workers may.
 */
export function fakeWatcher(
  native: FakeNative,
  answerDelay: () => Promise<void> = () => Promise.resolve(),
  order: 'arrival order' | 'any order' = 'arrival order',
) {
  const state = { watched: null as string | null };
  let tail = Promise.resolve();
  const carryOut = (apply: () => void) => {
    const done = (order === 'arrival order' ? tail : Promise.resolve()).then(answerDelay).then(apply);
    tail = done;
    return done.then(() => null);
  };
  native.handlers.watch_file = (args) => carryOut(() => (state.watched = args.path as string));
  native.handlers.unwatch_file = () => carryOut(() => (state.watched = null));
  return state;
}
