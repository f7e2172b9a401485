// Applies a set of source edits to every installed copy of one exact release of a package, or with
// --check changes nothing and fails when a copy lacks them. Each edit names what it looks for as a
// regular expression that must match exactly once in its file; a release where it does not is
// refused, so that an upgrade is looked at instead of half patched.
import { existsSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

/** Every installed copy of the package, hoisted or nested under another package. */
export function copies(modules, name, found = []) {
  if (!existsSync(modules)) return found;
  for (const entry of readdirSync(modules, { withFileTypes: true })) {
    if (!entry.isDirectory() || entry.name.startsWith('.')) continue;
    const names = entry.name.startsWith('@') ? readdirSync(join(modules, entry.name)).map((n) => join(entry.name, n)) : [entry.name];
    for (const entryName of names) {
      if (entryName === name) found.push(join(modules, entryName));
      copies(join(modules, entryName, 'node_modules'), name, found);
    }
  }
  return found;
}

/**
 * @param {{ name: string, version: string, mark: string, script: string,
 *   files: Record<string, Array<{ find: RegExp, count?: number, replace: string | ((...groups: string[]) => string) }>> }} patch
 *   `mark` is a phrase that only the patched text holds; `script` the patch's own path, for messages.
 */
export function patchPackage(patch, argv = process.argv, cwd = process.cwd()) {
  const check = argv.includes('--check');
  const found = copies(join(cwd, 'node_modules'), patch.name);
  if (found.length === 0) {
    console.log(`${patch.name} is not installed; nothing to patch`);
    return;
  }
  const unpatched = [];
  for (const root of found) {
    const { version } = JSON.parse(readFileSync(join(root, 'package.json'), 'utf8'));
    if (version !== patch.version) {
      fail(`${root} is ${version}, the patch is for ${patch.version}: see ${patch.script}`);
    }
    for (const [file, edits] of Object.entries(patch.files)) {
      const path = join(root, file);
      let text = readFileSync(path, 'utf8');
      if (text.includes(patch.mark)) continue;
      if (check) {
        unpatched.push(path);
        continue;
      }
      for (const edit of edits) {
        const { find, replace } = edit;
        const global = new RegExp(find.source, find.flags.includes('g') ? find.flags : `${find.flags}g`);
        const matches = text.match(global) ?? [];
        const count = edit.count ?? 1;
        if (matches.length !== count) {
          fail(`${path}: expected ${count} match(es) of ${find}, found ${matches.length}: see ${patch.script}`);
        }
        text = text.replace(find, replace);
      }
      if (!text.includes(patch.mark)) fail(`${path}: the edits of ${patch.script} do not carry its mark`);
      writeFileSync(path, text);
      console.log(`patched ${path}`);
    }
  }
  if (unpatched.length > 0) {
    fail(
      `${patch.name} is not patched: ${unpatched.join(', ')}. The install skipped its scripts ` +
        `(--ignore-scripts or ignore-scripts in npm's configuration); run "node patches/all.mjs" ` +
        `in web/ (or "npm ci" with scripts) and build again.`,
    );
  }
}

function fail(message) {
  console.error(message);
  process.exit(1);
}
