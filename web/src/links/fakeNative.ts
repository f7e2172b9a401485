// Test stand-in for the native side: a fake `nerith` message handler behind the real invoke that
// answers path_exists from an in-memory set and the shell's path operations in the Windows or
// POSIX shape of the path. Every call but the path operations is written to `calls`, so that tests
// can assert the order of the probes.
export interface FakeNative {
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
  const segments = path
    .slice(root.length)
    .split(/[\\/]/)
    .filter((s) => s !== '');
  if (segments.length === 0) throw `no parent: ${path}`;
  return fold(root, sep, segments.slice(0, -1));
}

export function installFakeNative(existing: Iterable<string> = []): FakeNative {
  const present = new Set(existing);
  const calls: string[] = [];
  const answers: FakeNative['answers'] = {};
  const postMessage = async (message: string) => {
    const { cmd, args } = JSON.parse(message) as { cmd: string; args: Record<string, unknown> };
    switch (cmd) {
      case 'path|resolve':
        return (args.paths as string[]).reduce(fakeResolve);
      case 'path|dirname':
        return fakeParent(String(args.path));
      case 'path_exists':
        calls.push(`exists ${String(args.path)}`);
        return present.has(String(args.path));
      case 'find_path_by_name':
        calls.push(`find [${(args.roots as string[]).join(' | ')}] ${String(args.name)}`);
        break;
      case 'opener|open_url':
        calls.push(`open_url ${String(args.url)}`);
        break;
      default:
        calls.push(`${cmd} ${JSON.stringify(args)}`);
    }
    const answer = answers[cmd];
    return answer ? answer(args) : null;
  };
  const previous = window.webkit;
  window.webkit = { messageHandlers: { nerith: { postMessage } } };
  return {
    calls,
    answers,
    uninstall: () => {
      window.webkit = previous;
    },
  };
}
