// Test stand-in for the native side: a `nerith` message handler behind the real invoke that
// records every call and answers from a table. An answer that throws rejects the call with what
// it threw, as the native side rejects with its error text.
import { cleanup } from '@testing-library/react';
import { afterEach, beforeEach } from 'vitest';
import { appStoreDefaults, useAppStore } from '../../state';

export interface RecordedCall {
  cmd: string;
  args: Record<string, unknown>;
}

export type Answer = (args: Record<string, unknown>) => unknown;

export interface FakeInvoke {
  calls: RecordedCall[];
  answers: Record<string, Answer>;
  uninstall(): void;
}

export function installFakeInvoke(answers: Record<string, Answer> = {}): FakeInvoke {
  const calls: RecordedCall[] = [];
  const table = { ...answers };
  const postMessage = async (message: string) => {
    const { cmd, args } = JSON.parse(message) as RecordedCall;
    calls.push({ cmd, args });
    const answer = table[cmd];
    return answer ? answer(args) : null;
  };
  const previous = window.webkit;
  window.webkit = { messageHandlers: { nerith: { postMessage } } };
  return { calls, answers: table, uninstall: () => void (window.webkit = previous) };
}

/** A fresh store holding one open document with the given HTML. */
export function openDocument(path: string, html: string, markdown = '# doc'): string {
  useAppStore.setState(appStoreDefaults());
  const store = useAppStore.getState();
  const id = store.addTab(path, markdown);
  store.updateActiveTab({ renderedHTML: html });
  return id;
}

export interface Deferred<T> {
  promise: Promise<T>;
  resolve(value: T): void;
  reject(reason: unknown): void;
}

export function deferred<T>(): Deferred<T> {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

/**
 * For a test file: a fresh store and a fresh fake native side before each test, and the rendered
 * components and the fake removed after it. Returns the current test's fake.
 */
export function freshPageEachTest(): () => FakeInvoke {
  let native: FakeInvoke;
  beforeEach(() => {
    useAppStore.setState(appStoreDefaults());
    native = installFakeInvoke();
  });
  afterEach(() => {
    cleanup();
    native.uninstall();
  });
  return () => native;
}
