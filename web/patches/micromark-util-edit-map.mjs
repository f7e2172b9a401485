// Run after every install (package.json "postinstall"); with --check, run by the page's build, it
// changes nothing and fails when a copy is not patched (an install with --ignore-scripts, or
// ignore-scripts in npm's configuration, skips the postinstall). micromark-util-edit-map 1.0.0's
// EditMap#consume copies the whole event list before the first edit and pushes it back, on every
// call. micromark 4.0.3 calls it for each lazy line and each flow closed inside a list or quotation,
// so the parse of a real document grows with the square of its size (1 MB: 7.7 s, 5 MB: minutes).
// Those events are already in place after the list is cut back to the first edit, so the patch
// drops the copy: the resulting list is the same, element for element.
//
// The patch is bound to the exact release. When an upgrade brings another version, this script
// fails the install on purpose: check whether the new release still copies the prefix (then move
// the patch to it) or fixed it (then remove this script and the "postinstall" entry), and run
// bench/markdown/bench.mjs and bench/markdown/dump-outputs.mjs before and after.
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { copies } from './lib/patchPackage.mjs';

const PACKAGE = 'micromark-util-edit-map';
const VERSION = '1.0.0';
const MARK = 'prefix before the first edit is already in place';
const COPY = /\n([ \t]*)vecs\.push\(events\.slice\(\)\);?\n[ \t]*events\.length = 0;?\n/g;

const check = process.argv.includes('--check');
const found = copies(join(process.cwd(), 'node_modules'), PACKAGE);
if (found.length === 0) console.log(`${PACKAGE} is not installed; nothing to patch`);

const unpatched = [];
for (const root of found) {
  const { version } = JSON.parse(readFileSync(join(root, 'package.json'), 'utf8'));
  if (version !== VERSION) {
    console.error(`${root} is ${version}, the patch is for ${VERSION}: see ${import.meta.url}`);
    process.exit(1);
  }
  for (const file of ['index.js', 'dev/index.js']) {
    const path = join(root, file);
    const text = readFileSync(path, 'utf8');
    if (text.includes(MARK)) continue;
    if (check) {
      unpatched.push(path);
      continue;
    }
    const matches = text.match(COPY) ?? [];
    if (matches.length !== 1) {
      console.error(`${path}: expected one copy of the event prefix in consume, found ${matches.length}`);
      process.exit(1);
    }
    writeFileSync(
      path,
      text.replace(COPY, (_, indent) => `\n${indent}// The ${MARK}.\n`),
    );
    console.log(`patched ${path}`);
  }
}
if (unpatched.length > 0) {
  console.error(
    `The parser is not patched: ${unpatched.join(', ')} still copies the event list in ` +
      `EditMap#consume, which makes parsing quadratic. The install skipped its scripts ` +
      `(--ignore-scripts or ignore-scripts in npm's configuration); run ` +
      `"node patches/micromark-util-edit-map.mjs" in web/ (or "npm ci" with scripts) and build again.`,
  );
  process.exit(1);
}
