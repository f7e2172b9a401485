// Test support: the page scripts the native shell injects (read from their C++ source, so the tests
// run the very text the web view gets) and a fake native side behind window.webkit.
import fs from 'node:fs';
import nodePath from 'node:path';
import { fileURLToPath } from 'node:url';
import { vi } from 'vitest';

const here = nodePath.dirname(fileURLToPath(import.meta.url));
const source = fs.readFileSync(nodePath.resolve(here, '../../../src/shell/page_scripts.cpp'), 'utf8');

// The injected scripts by their C++ constant's name (kEventRegistryScript, kShellOpenScript, ...).
export const pageScripts: Record<string, string> = Object.fromEntries(
  [...source.matchAll(/constexpr std::string_view (\w+) = R"js\(([\s\S]*?)\)js";/g)].map((m) => [
    m[1],
    m[2].replace('__WINDOW_LABEL__', JSON.stringify('main')),
  ]),
);

export function runPageScript(name: string): void {
  const text = pageScripts[name];
  if (!text) throw new Error(`no page script ${name}`);
  new Function(text)();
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
      throw new Error(String(e));
    }
  });
  window.webkit = { messageHandlers: { nerith: { postMessage } } };
  return { calls, postMessage };
}
