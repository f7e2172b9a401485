import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import type { Plugin } from 'vite';
import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';

// Packages whose browser variant needs a document (entity decoding, the parsing of KaTeX's HTML)
// take the variant they publish for workers in the Markdown worker: a worker has no document and
// no DOMParser. That variant is the one Node loads, so the worker gives what the tests check.
const WORKER_VARIANTS = ['decode-named-character-reference', 'hast-util-from-html-isomorphic'];

function workerVariants(): Plugin {
  return {
    name: 'nerith-worker-variants',
    enforce: 'pre',
    async resolveId(source, importer, options) {
      if (!WORKER_VARIANTS.includes(source)) return null;
      const browser = await this.resolve(source, importer, { ...options, skipSelf: true });
      if (!browser) return null;
      let folder = dirname(browser.id);
      while (!browser.id.startsWith(join(folder, 'node_modules', source))) folder = dirname(folder);
      const root = join(folder, 'node_modules', source);
      const { exports } = JSON.parse(readFileSync(join(root, 'package.json'), 'utf8'));
      const entry = exports['.']?.worker ?? exports.worker;
      if (typeof entry !== 'string') throw new Error(`${source} publishes no worker variant`);
      return join(root, entry);
    },
  };
}

// The shipped parser must carry the install's patches (patches/all.mjs); an
// install that skipped its scripts would otherwise build a page whose parsing is quadratic.
function parserPatchCheck(): Plugin {
  return {
    name: 'parser-patch-check',
    apply: 'build',
    buildStart() {
      try {
        execFileSync(process.execPath, ['patches/all.mjs', '--check'], {
          cwd: fileURLToPath(new URL('.', import.meta.url)),
          stdio: 'pipe',
        });
      } catch (e) {
        const stderr = (e as { stderr?: Buffer }).stderr?.toString().trim();
        this.error(stderr || String(e));
      }
    },
  };
}

// The page's sheet and the documents' keep no @font-face rule: src/styles/fontFaces.ts adds those
// faces to the document's font set instead, from the math sheet's text, of which it needs only
// those rules. Runs on each sheet as compiled (its URLs those of the built fonts), before it is bundled.
const FONT_FACE = /@font-face\s*\{[^{}]*\}/g;
const PAGE_SHEET = /\/src\/styles\/(?:index|document-sheet)\.css(\?|$)/;
function fontFacesOutOfSheet(): Plugin {
  return {
    name: 'nerith-font-faces-out-of-sheet',
    transform(code, id) {
      if (PAGE_SHEET.test(id)) return { code: code.replace(FONT_FACE, ''), map: null };
      if (/\/katex\/dist\/katex\.min\.css\?inline$/.test(id)) return { code: (code.match(FONT_FACE) ?? []).join('\n'), map: null };
      return null;
    },
  };
}

// The reset gives every element's ::before and ::after its box model. A rule naming those of every
// element makes the engine resolve both for each element at every restyle, content or not: half
// the style time of a theme change on a long document. Outside the documents the reset stays as
// written; inside them it names the pseudo-elements that have content there (the callout glyphs,
// the math's and the chart's own), in a :where() so that it weighs no more than before.
const RESET_PSEUDOS = /\*,\s*::?after,\s*::?before((?:,\s*::backdrop)?\s*\{\s*box-sizing:\s*border-box)/g;
const PSEUDO_OWNERS = `:where(:not(.document-body *), .document-body :is(.callout-icon, .katex *, .vega-embed *))`;
function resetPseudosOutOfDocuments(): Plugin {
  return {
    name: 'nerith-reset-pseudos-out-of-documents',
    transform(code, id) {
      if (!PAGE_SHEET.test(id)) return null;
      // The page's tests take the sheets as empty text.
      if (process.env.VITEST && !code.includes('box-sizing')) return null;
      const found = code.match(RESET_PSEUDOS)?.length ?? 0;
      if (found !== 1) this.error(`expected the reset's one rule for every ::after and ::before, found ${found}`);
      return { code: code.replace(RESET_PSEUDOS, `*, ${PSEUDO_OWNERS}::after, ${PSEUDO_OWNERS}::before$1`), map: null };
    },
  };
}

// The built page is embedded into the executable; NERITH_DIST lets the native build choose where it lands.
export default defineConfig({
  plugins: [parserPatchCheck(), react(), tailwindcss(), fontFacesOutOfSheet(), resetPseudosOutOfDocuments()],
  base: '/',
  build: {
    outDir: process.env.NERITH_DIST ?? 'dist',
    emptyOutDir: true,
    target: 'es2022',
    // index.html must hold exactly its listed elements: no modulepreload links.
    modulePreload: false,
    assetsInlineLimit: 0,
    chunkSizeWarningLimit: 4096,
  },
  worker: {
    // A module worker, loaded from the page's own origin as its scripts are.
    format: 'es',
    plugins: () => [workerVariants()],
  },
  test: {
    environment: 'jsdom',
    globals: true,
    passWithNoTests: true,
    // The tests wait on conditions; this is only the deadline, sized for a busy two-core machine.
    testTimeout: 20_000,
    include: ['src/**/*.test.{ts,tsx}', 'test/**/*.test.{ts,tsx}'],
  },
});
