// Events from the native side. Native code delivers each event by calling window.__nerithEmit in
// the page; the registry behind it is added to every page by the shell at document start, and the
// functions here register handlers in it after the native side has accepted the listener.
import { invoke } from './ipc';

// Which events a listener takes: those sent to any window, or only those of the page's own window.
export type ListenTarget = 'any' | 'window';

// What a handler receives: the event's name, the registration's id and the payload.
export interface ShellEvent<T> {
  event: string;
  id: number;
  payload: T;
}

// A handler for one event name.
export type EventHandler<T> = (event: ShellEvent<T>) => void;

// Undoes one registration; calling it again does nothing.
export type Unlisten = () => void;

// One phase of a drag of files over the window; `paths` is filled for enter and drop.
export interface FileDropPayload {
  type: 'enter' | 'over' | 'drop' | 'leave';
  paths: string[];
  position: { x: number; y: number };
}

interface EventRegistry {
  windowLabel: string;
  add(id: number, event: string, handler: (event: ShellEvent<unknown>) => void): void;
  remove(id: number): void;
}

declare global {
  interface Window {
    __nerithEvents?: EventRegistry;
    __nerithEmit?: (event: string, payload: unknown) => void;
  }
}

function registry(): EventRegistry {
  const r = window.__nerithEvents;
  if (!r) throw 'event bridge is not available';
  return r;
}

function nativeTarget(target: ListenTarget) {
  return target === 'any' ? { kind: 'Any' } : { kind: 'Window', label: registry().windowLabel };
}

// Registers `handler` for `event`; resolves to the function that removes the registration.
export async function listen<T>(event: string, handler: EventHandler<T>, target: ListenTarget = 'any'): Promise<Unlisten> {
  const r = registry();
  const id = await invoke<number>('event|listen', { event, target: nativeTarget(target) });
  r.add(id, event, handler as EventHandler<unknown>);
  let live = true;
  return () => {
    if (!live) return;
    live = false;
    r.remove(id);
    invoke('event|unlisten', { event, eventId: id }).catch(() => {});
  };
}

// Removes a registration made by `listen`.
export function unlisten(registration: Unlisten): void {
  registration();
}

// Registers `handler` for the file-drop events of the page's own window (all four phases).
export function onFileDrop(handler: (payload: FileDropPayload) => void): Promise<Unlisten> {
  return listen<FileDropPayload>('file-drop', (e) => handler(e.payload), 'window');
}

// Sends an event to every window's listeners.
export function emit(event: string, payload?: unknown): Promise<void> {
  return invoke<void>('event|emit', { event, payload: payload ?? null });
}
