// Shared pieces of the web host's end-to-end suites: a build of the interface into a folder of its own, a small
// static server whose folder can be swapped (a new version published on the same origin) or taken down (offline),
// and Debian's Chromium driven by Playwright with a fresh profile.
import { createReadStream, existsSync, mkdtempSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { tmpdir } from 'node:os';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import type { BrowserContext } from 'playwright-core';
import { launchChromiumContext } from './chromium.ts';
import { build, type Plugin } from 'vite';

export const projectRoot = fileURLToPath(new URL('..', import.meta.url));

/**
 * Builds a test-only page around one entry module (a screen over fakes) into a new temporary folder, with an
 * `index.html` that loads it into `#racine`. The page is built for development, as Vitest compiles its JSX: a
 * production define beside the development JSX runtime leaves `jsxDEV` undefined and the page never starts.
 */
export async function buildTestPage(entry: URL, title: string, prefix: string, plugins: Plugin[] = []): Promise<string> {
  const out = mkdtempSync(join(tmpdir(), prefix));
  await build({
    configFile: false,
    logLevel: 'warn',
    publicDir: false,
    plugins,
    define: { __APP_VERSION__: JSON.stringify('0.0.0-essai'), 'process.env.NODE_ENV': JSON.stringify('development') },
    build: {
      outDir: out,
      emptyOutDir: true,
      target: 'es2022',
      minify: false,
      cssCodeSplit: false,
      lib: { entry: fileURLToPath(entry), formats: ['es'], fileName: () => 'harness.js', cssFileName: 'harness' },
      rollupOptions: { external: [] },
    },
  });
  writeFileSync(
    join(out, 'index.html'),
    `<!doctype html><html lang="fr"><head><meta charset="utf-8"><title>${title}</title>` +
      '<link rel="stylesheet" href="/harness.css"></head>' +
      '<body><div id="racine"></div><script type="module" src="/harness.js"></script></body></html>',
  );
  return out;
}

/** A test page served on its own origin to a Chromium with a fresh profile; `close` takes all of it down. */
export interface TestPageHost {
  readonly origin: string;
  readonly context: BrowserContext;
  close(): Promise<void>;
}

/** Builds a test page (see `buildTestPage`), serves it and opens a Chromium context with a fresh French profile. */
export async function openTestPage(
  entry: URL,
  title: string,
  prefix: string,
  options: { viewport: { width: number; height: number }; plugins?: Plugin[] },
): Promise<TestPageHost> {
  const out = await buildTestPage(entry, title, `${prefix}page-`, options.plugins);
  const host = await startStaticHost(out);
  const profile = mkdtempSync(join(tmpdir(), `${prefix}profile-`));
  const { context } = await launchChromiumContext({ profile, locale: 'fr-FR', viewport: options.viewport });
  return {
    origin: host.origin,
    context,
    async close() {
      await context.close().catch(() => undefined);
      await host.close();
      rmSync(out, { recursive: true, force: true });
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

/** Builds the interface into a new temporary folder; `label` is written into the page to tell builds apart. */
export async function buildWebHost(label: string): Promise<string> {
  const outDir = mkdtempSync(join(tmpdir(), `duredivoru-webhost-${label}-`));
  const marker: Plugin = {
    name: 'e2e-build-label',
    transformIndexHtml: (html) => html.replace('</head>', `<meta name="e2e-build" content="${label}"></head>`),
  };
  await build({
    configFile: join(projectRoot, 'vite.config.ts'),
    logLevel: 'warn',
    plugins: [marker],
    build: { outDir, emptyOutDir: true },
  });
  return outDir;
}

const MEDIA_TYPES: Record<string, string> = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
  '.md': 'text/markdown; charset=utf-8',
};

export interface StaticHost {
  readonly origin: string;
  /** The folder served; changing it publishes another version on the same origin. */
  root: string;
  /** While true every request fails, as when the machine is offline. */
  down: boolean;
  /** Paths requested since the last reset, to tell what the worker answered from its cache. */
  readonly requested: string[];
  close(): Promise<void>;
}

export async function startStaticHost(root: string): Promise<StaticHost> {
  const host = { root, down: false, requested: [] as string[] };
  const server: Server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url ?? '/', 'http://x').pathname);
    host.requested.push(path);
    if (host.down) {
      request.socket.destroy();
      return;
    }
    const file = normalize(join(host.root, path === '/' ? 'index.html' : path));
    if (!file.startsWith(resolve(host.root) + sep) || !existsSync(file) || !statSync(file).isFile()) {
      response.writeHead(404, { 'content-type': 'text/plain' }).end('introuvable');
      return;
    }
    response.writeHead(200, {
      'content-type': MEDIA_TYPES[extname(file)] ?? 'application/octet-stream',
      'cache-control': 'no-cache',
    });
    createReadStream(file).pipe(response);
  });
  await new Promise<void>((done) => server.listen(0, '127.0.0.1', done));
  const { port } = server.address() as AddressInfo;
  return Object.assign(host, {
    origin: `http://127.0.0.1:${port}`,
    close: () =>
      new Promise<void>((done) => {
        server.closeAllConnections();
        server.close(() => done());
      }),
  });
}

export interface Browser {
  readonly context: BrowserContext;
  close(): Promise<void>;
}

export async function launchChromium(): Promise<Browser> {
  // A French-speaking user, the product's first audience: the interface starts in French.
  const { context, profile } = await launchChromiumContext({ locale: 'fr-FR' });
  return {
    context,
    close: async () => {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}
