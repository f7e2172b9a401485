// Runs every install-time patch of the parser's packages (package.json "postinstall"); with --check,
// run by the page's build, each only verifies that its package is patched. What each mends, and how
// to look at it again on an upgrade, is in bench/markdown/README.md.
import { execFileSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';

const PATCHES = [
  'micromark-util-edit-map.mjs',
  'micromark-core-commonmark.mjs',
  'micromark.mjs',
  'micromark-util-subtokenize.mjs',
  'micromark-extension-gfm-footnote.mjs',
  'mdast-util-from-markdown.mjs',
  'mdast-util-to-hast.mjs',
];

for (const script of PATCHES) {
  try {
    execFileSync(process.execPath, [fileURLToPath(new URL(script, import.meta.url)), ...process.argv.slice(2)], {
      stdio: 'inherit',
    });
  } catch {
    process.exit(1);
  }
}
