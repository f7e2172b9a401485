// Test stand-in for the native side: a fake `nerith` message handler behind the real invoke, and
// path operations of the Windows or POSIX shape over an in-memory set of existing paths. Every
// call is written to `calls` so that tests can assert the order of the probes.
import { defaultLinkPlatform, type LinkPlatform } from './platform';

export interface FakeNative {
  platform: LinkPlatform;
  calls: string[];
  /** Answers of commands other than path_exists, by command name. */
  answers: Record<string, (args: Record<string, unknown>) => unknown>;
  uninstall(): void;
}

function shape(path: string): { sep: string; root: string } {
  const drive = /^[a-zA-Z]:[\\/]/.exec(path);
  return drive ? { sep: '\\', root: `${path.slice(0, 2)}\\` } : { sep: '/', root: '/' };
}

function fold(root: string, sep: string, segments: string[]): string {
  const out: string[] = [];
  for (const s of segments) {
    if (s === '' || s === '.') continue;
    if (s === '..') out.pop();
    else out.push(s);
  }
  return root + out.join(sep);
}

export function fakeResolve(folder: string, target: string): string {
  const absolute = /^[a-zA-Z]:[\\/]/.test(target) || target.startsWith('/') || target.startsWith('\\');
  const base = absolute && !target.startsWith('\\') ? target : `${folder}/${target}`;
  const { sep, root } = shape(base);
  return fold(root, sep, base.slice(root.length).split(/[\\/]/));
}

export function fakeParent(path: string): string {
  const { sep, root } = shape(path);
  const segments = path.slice(root.length).split(/[\\/]/).filter((s) => s !== '');
  if (segments.length === 0) throw `no parent: ${path}`;
  return fold(root, sep, segments.slice(0, -1));
}

export function installFakeNative(existing: Iterable<string> = []): FakeNative {
  const present = new Set(existing);
  const calls: string[] = [];
  const answers: FakeNative['answers'] = {};
  const record = (line: string) => calls.push(line);
  const postMessage = async (message: string) => {
    const { cmd, args } = JSON.parse(message) as { cmd: string; args: Record<string, unknown> };
    if (cmd === 'path_exists') {
      record(`exists ${String(args.path)}`);
      return present.has(String(args.path));
    }
    if (cmd === 'find_path_by_name') {
      record(`find [${(args.roots as string[]).join(' | ')}] ${String(args.name)}`);
    } else {
      record(`${cmd} ${JSON.stringify(args)}`);
    }
    const answer = answers[cmd];
    return answer ? answer(args) : null;
  };
  const previous = window.webkit;
  window.webkit = { messageHandlers: { nerith: { postMessage } } };
  const platform: LinkPlatform = {
    ...defaultLinkPlatform,
    resolvePath: async (folder, target) => fakeResolve(folder, target),
    parentPath: async (path) => fakeParent(path),
    localFileUrl: (path) => `asset://localhost/${encodeURIComponent(path)}`,
    openUrl: async (url) => {
      record(`open_url ${url}`);
      const answer = answers.open_url;
      return answer ? answer({ url }) : null;
    },
  };
  return {
    platform,
    calls,
    answers,
    uninstall: () => {
      window.webkit = previous;
    },
  };
}
