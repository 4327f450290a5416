import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vite';

const root = fileURLToPath(new URL('.', import.meta.url));
const version = readFileSync(new URL('./VERSION', import.meta.url), 'utf8').trim();

// The page and the static files live in assets/; the code in ui/. The build goes to dist/,
// which the desktop shell compiles into its executable and the web host serves.
export default defineConfig({
  root: `${root}assets`,
  publicDir: `${root}assets/public`,
  base: '/',
  define: {
    __APP_VERSION__: JSON.stringify(version),
  },
  build: {
    outDir: `${root}dist`,
    emptyOutDir: true,
    target: 'es2022',
    // No inline scripts or module preload polyfill: the shell's content security policy forbids them.
    modulePreload: { polyfill: false },
    assetsInlineLimit: 0,
  },
  server: { fs: { allow: [root] } },
  preview: { host: '127.0.0.1', port: 4173, strictPort: true },
});
