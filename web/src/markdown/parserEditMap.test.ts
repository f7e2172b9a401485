// @vitest-environment node
// The install patches the parser's EditMap (patches/micromark-util-edit-map.mjs): consume must
// leave the events before the first edit where they are. Copying them on every call made the
// parse of large documents quadratic. The page build runs the script's check, so an install that
// skipped the patch cannot build a page.
import { execFileSync } from 'node:child_process';
import { cpSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { runNode } from './testing/runNode';

const web = join(dirname(fileURLToPath(import.meta.url)), '../..');
const script = join(web, 'patches/micromark-util-edit-map.mjs');

// The copy the parser itself imports. Its exports name two entries: the default one is what the
// page's bundle holds, the development one is what Vitest loads.
const parserRequire = createRequire(createRequire(join(web, 'package.json')).resolve('micromark'));
let packageDir = dirname(parserRequire.resolve('micromark-util-edit-map'));
while (!existsSync(join(packageDir, 'package.json'))) packageDir = dirname(packageDir);
const { exports: entries } = JSON.parse(readFileSync(join(packageDir, 'package.json'), 'utf8')) as {
  exports: { default: string; development: string };
};

interface EditMapLike {
  add(start: number, remove: number, add: unknown[]): void;
  consume(events: unknown[]): void;
}

it.each([
  ["the bundle's", entries.default],
  ['the development', entries.development],
])('EditMap#consume of %s entry applies the edits and leaves the prefix in place', async (_, file) => {
  const { EditMap } = (await import(pathToFileURL(join(packageDir, file)).href)) as { EditMap: new () => EditMapLike };
  const events: unknown[] = Array.from({ length: 1000 }, (_, i) => i);
  let prefixWrites = 0;
  const tracked = new Proxy(events, {
    set(target, key, value) {
      if (typeof key === 'string' && /^\d+$/.test(key) && Number(key) < 990) prefixWrites += 1;
      return Reflect.set(target, key, value);
    },
  });
  const map = new EditMap();
  map.add(995, 2, ['a']);
  map.add(990, 0, ['b']);
  map.consume(tracked);
  const range = (from: number, to: number) => Array.from({ length: to - from }, (_, i) => from + i);
  expect(events).toEqual([...range(0, 990), 'b', ...range(990, 995), 'a', ...range(997, 1000)]);
  expect(prefixWrites).toBe(0);
});

// Each case starts Node on a copied package; on a busy machine that takes seconds.
describe('the patch script', { timeout: 30_000 }, () => {
  let dir = '';
  beforeEach(() => {
    dir = mkdtempSync(join(tmpdir(), 'nerith-patch-'));
  });
  afterEach(() => rmSync(dir, { recursive: true, force: true }));

  /** An installed copy as an install that skipped its scripts leaves it: the prefix copied again. */
  function unpatchedCopy(under: string) {
    const copy = join(dir, under, 'micromark-util-edit-map');
    cpSync(packageDir, copy, { recursive: true });
    for (const file of ['index.js', 'dev/index.js']) {
      const path = join(copy, file);
      const text = readFileSync(path, 'utf8');
      const restored = text.replace(
        /\n([ \t]*)\/\/ The prefix before the first edit is already in place\.\n/,
        (_, indent: string) => `\n${indent}vecs.push(events.slice());\n${indent}events.length = 0;\n`,
      );
      expect(restored).not.toBe(text);
      writeFileSync(path, restored);
    }
    return copy;
  }

  const run = (...args: string[]) => runNode(script, args, dir);

  it('in check mode fails on an unpatched copy, nested ones included, and names each file', () => {
    const nested = unpatchedCopy('node_modules/micromark/node_modules');
    const result = run('--check');
    expect(result.code).toBe(1);
    expect(result.stderr).toContain('The parser is not patched');
    expect(result.stderr).toContain(join(nested, 'index.js'));
    expect(result.stderr).toContain(join(nested, 'dev/index.js'));
    expect(readFileSync(join(nested, 'index.js'), 'utf8')).toContain('vecs.push(events.slice());');
  });

  it('patches what it finds, after which the check passes', () => {
    const copy = unpatchedCopy('node_modules');
    expect(run()).toEqual({ code: 0, stderr: '' });
    expect(readFileSync(join(copy, 'index.js'), 'utf8')).not.toContain('vecs.push(events.slice());');
    expect(run('--check')).toEqual({ code: 0, stderr: '' });
  });

  it('passes the installed copies of this page', () => {
    expect(() => execFileSync(process.execPath, [script, '--check'], { cwd: web, stdio: 'pipe' })).not.toThrow();
  });
});
