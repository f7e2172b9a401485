import { execFileSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { defineConfig, type Plugin } from 'vitest/config';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';

// The shipped parser must carry the install's patch (patches/micromark-util-edit-map.mjs); an
// install that skipped its scripts would otherwise build a page whose parsing is quadratic.
function parserPatchCheck(): Plugin {
  return {
    name: 'parser-patch-check',
    apply: 'build',
    buildStart() {
      try {
        execFileSync(process.execPath, ['patches/micromark-util-edit-map.mjs', '--check'], { cwd: fileURLToPath(new URL('.', import.meta.url)), stdio: 'pipe' });
      } catch (e) {
        const stderr = (e as { stderr?: Buffer }).stderr?.toString().trim();
        this.error(stderr || String(e));
      }
    },
  };
}

// The built page is embedded into the executable; NERITH_DIST lets the native build choose where it lands.
export default defineConfig({
  plugins: [parserPatchCheck(), react(), tailwindcss()],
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
  test: {
    environment: 'jsdom',
    globals: true,
    passWithNoTests: true,
    include: ['src/**/*.test.{ts,tsx}', 'test/**/*.test.{ts,tsx}'],
  },
});
