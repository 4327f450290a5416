import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vite';
import { VitePWA } from 'vite-plugin-pwa';
import { licenceNoticesPlugin } from './scripts/licence-notices.ts';
import { workerTextsPlugin } from './scripts/worker-texts.ts';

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
  plugins: [
    licenceNoticesPlugin({ nodeModules: `${root}node_modules`, productVersion: version }),
    // The web host's offline machinery. The page imports the registration module itself (only on http/https), so
    // nothing is injected into the page: the shell's content security policy forbids inline scripts.
    VitePWA({
      injectRegister: false,
      // The registration module then reloads a page that sees a new worker activate (an update, or a worker
      // installed by another page). The worker itself still waits: see skipWaiting below.
      registerType: 'autoUpdate',
      filename: 'sw.js',
      scope: '/',
      manifestFilename: 'manifest.webmanifest',
      manifest: {
        name: 'Duredivoru',
        short_name: 'Duredivoru',
        description: "Duredivoru clinique local — aucune donnée ne quitte l'appareil.",
        start_url: '/',
        display: 'standalone',
        background_color: '#ffffff',
        theme_color: '#5b8db8',
        lang: 'fr',
        scope: '/',
        icons: [
          { src: 'pwa-192.png', sizes: '192x192', type: 'image/png' },
          { src: 'pwa-512.png', sizes: '512x512', type: 'image/png' },
          { src: 'pwa-maskable-512.png', sizes: '512x512', type: 'image/png', purpose: 'maskable' },
        ],
      },
      // With the manifest's icons, pre-cached with a content revision.
      includeAssets: ['favicon.svg', 'icons.svg', 'apple-touch-icon.png'],
      workbox: {
        // index.html (with a revision) and the hashed scripts and style sheets (without: their names change with
        // their content). The worker, its runtime and the licence notices are left out.
        globPatterns: ['**/*.{js,css,html}'],
        globIgnores: ['**/node_modules/**', 'sw.js', 'workbox-*.js'],
        // A new version installs in the background and waits until no page of the old one is open, or until a
        // page sends {type: 'SKIP_WAITING'}.
        skipWaiting: false,
        clientsClaim: false,
        cleanupOutdatedCaches: true,
        // Single-page interface: every navigation, whatever its address, gets the cached page.
        navigateFallback: 'index.html',
        navigateFallbackDenylist: [],
        inlineWorkboxRuntime: false,
        sourcemap: false,
      },
    }),
  ],
  // Workers show no text: each carries only the dictionary entries its own modules name.
  worker: {
    plugins: () => [workerTextsPlugin(`${root}ui/i18n`)],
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
