// @vitest-environment node
// The install patches the parser's packages where they are quadratic (patches/all.mjs, one script
// per package over patches/lib/patchPackage.mjs); the page build runs the check. These tests run
// the shared part on a package made up for them, and the check on this page's own install.
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { runNode } from './testing/runNode';

const web = join(dirname(fileURLToPath(import.meta.url)), '../..');
const helper = pathToFileURL(join(web, 'patches/lib/patchPackage.mjs')).href;

// Each case starts Node; on a busy machine that takes seconds.
describe('the parser patches', { timeout: 30_000 }, () => {
  let dir = '';
  beforeEach(() => {
    dir = mkdtempSync(join(tmpdir(), 'nerith-patches-'));
  });
  afterEach(() => rmSync(dir, { recursive: true, force: true }));

  function installed(under: string, version = '1.2.3') {
    const root = join(dir, under, 'slow-parser');
    mkdirSync(join(root, 'lib'), { recursive: true });
    writeFileSync(join(root, 'package.json'), JSON.stringify({ name: 'slow-parser', version }));
    writeFileSync(join(root, 'lib/index.js'), 'function walk(events) {\n  return events.slice()\n}\n');
    return join(root, 'lib/index.js');
  }

  function run(find: string, ...args: string[]) {
    const script = join(dir, 'patch.mjs');
    writeFileSync(
      script,
      `import { patchPackage } from ${JSON.stringify(helper)};\n` +
        `patchPackage({ name: 'slow-parser', version: '1.2.3', mark: 'walks once', script: 'patch.mjs',\n` +
        `  files: { 'lib/index.js': [{ find: ${find}, replace: '// walks once\\n  return events\\n' }] } });\n`,
    );
    return runNode(script, args, dir);
  }

  const FIND = String.raw`/  return events\.slice\(\)\n/`;

  it('patches every copy, nested ones included, after which the check passes', () => {
    const files = [installed('node_modules'), installed('node_modules/other/node_modules')];
    expect(run(FIND, '--check')).toMatchObject({ code: 1, stderr: expect.stringContaining(files[1]!) });
    expect(run(FIND)).toEqual({ code: 0, stderr: '' });
    for (const file of files) expect(readFileSync(file, 'utf8')).toBe('function walk(events) {\n// walks once\n  return events\n}\n');
    expect(run(FIND, '--check')).toEqual({ code: 0, stderr: '' });
  });

  it.each([
    ['another release', () => installed('node_modules', '1.2.4'), FIND, /is 1\.2\.4, the patch is for 1\.2\.3/],
    [
      'a file where the edit finds nothing',
      () => installed('node_modules'),
      String.raw`/return nothing/`,
      /expected 1 match\(es\) of \/return nothing\/, found 0/,
    ],
  ])('refuses %s and leaves the file as it was', (_, install, find, message) => {
    const file = install();
    const before = readFileSync(file, 'utf8');
    const result = run(find);
    expect(result.code).toBe(1);
    expect(result.stderr).toMatch(message);
    expect(readFileSync(file, 'utf8')).toBe(before);
  });

  it('passes the installed copies of this page', () => {
    expect(() => execFileSync(process.execPath, [join(web, 'patches/all.mjs'), '--check'], { cwd: web, stdio: 'pipe' })).not.toThrow();
  });
});
