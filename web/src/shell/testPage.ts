// Test support: the page scripts the native shell injects (the very files the build embeds) and a
// fake native side behind window.webkit.
import { vi } from 'vitest';
import dialog from './page-scripts/dialog.js?raw';
import eventRegistry from './page-scripts/event-registry.js?raw';
import shellOpen from './page-scripts/shell-open.js?raw';
import urlOpener from './page-scripts/url-opener.js?raw';

// As the shell does for the window "main": the label's quoted placeholder becomes its JSON text.
const pageScripts = {
  eventRegistry: eventRegistry.replace("'__WINDOW_LABEL__'", JSON.stringify('main')),
  shellOpen,
  urlOpener,
  dialog,
};

export function runPageScript(name: keyof typeof pageScripts): void {
  new Function(pageScripts[name])();
}

export interface Call {
  cmd: string;
  args: Record<string, unknown>;
}

// Answers each posted call with `answer`'s value; a thrown string becomes the rejection, wrapped
// in an Error as WebKit does.
export function fakeNative(answer: (call: Call) => unknown = () => null) {
  const calls: Call[] = [];
  const postMessage = vi.fn(async (text: string) => {
    const call = JSON.parse(text) as Call;
    calls.push(call);
    try {
      return await answer(call);
    } catch (e) {
      throw new Error(String(e), { cause: e });
    }
  });
  window.webkit = { messageHandlers: { nerith: { postMessage } } };
  return { calls, postMessage };
}
