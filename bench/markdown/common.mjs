// Shared by the Markdown benchmark and the output dump: loads the page's processor through Vite's
// module runner (the page is TypeScript; its dependencies load natively from web/node_modules) and
// builds large documents from Markdown that nobody here wrote.
import { readdirSync, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

export const WEB = fileURLToPath(new URL('../../web/', import.meta.url));
export const requireFromWeb = createRequire(join(WEB, 'package.json'));

// One runner for the whole process, left open: the page's modules import some of their libraries
// only when a text needs them (KaTeX), and a closed runner loads nothing more.
let runner = null;

async function pageRunner() {
  const vite = await import(pathToFileURL(requireFromWeb.resolve('vite')).href);
  const config = await vite.resolveConfig(
    {
      root: WEB,
      configFile: false,
      logLevel: 'error',
      envDir: false,
      environments: {
        inline: {
          consumer: 'server',
          dev: { moduleRunnerTransform: true },
          resolve: { external: true, mainFields: [], conditions: ['node'] },
        },
      },
    },
    'serve',
  );
  const environment = vite.createRunnableDevEnvironment('inline', config, {
    runnerOptions: { hmr: { logger: false } },
    hot: false,
  });
  await environment.init();
  return environment.runner;
}

export async function loadPageModule(path) {
  runner ??= pageRunner();
  return (await runner).import(join(WEB, path));
}

function readmes(dir, found = []) {
  for (const entry of readdirSync(dir, { withFileTypes: true })) {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) readmes(path, found);
    else if (entry.isFile() && /^readme\.md$/i.test(entry.name)) found.push(path);
  }
  return found;
}

/** Every README.md under web/node_modules, by path, then the CommonMark spec text. */
export function corpusPieces() {
  const spec = join(dirname(requireFromWeb.resolve('commonmark-spec')), 'spec.txt');
  return [...readmes(join(WEB, 'node_modules')).sort(), spec].map((p) => readFileSync(p, 'utf8'));
}

/** About `bytes` of the pieces in order, starting over when they run out, cut at a line end. */
export function documentOfSize(pieces, bytes) {
  let text = '';
  let size = 0;
  for (let i = 0; size < bytes; i = (i + 1) % pieces.length) {
    text += `${pieces[i]}\n\n`;
    size += Buffer.byteLength(pieces[i]) + 2;
  }
  const cut = text.lastIndexOf('\n', bytes);
  return text.slice(0, cut > 0 ? cut + 1 : bytes);
}

/** The launch benchmark's document of 10,000 headings with 50 different titles. */
export function headingDocument() {
  let text = '';
  for (let i = 0; i < 10000; i += 1) text += `## Heading ${i % 50}\n\ntext ${i}\n`;
  return text;
}
