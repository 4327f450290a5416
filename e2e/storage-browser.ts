// Builds the storage harness page into a temporary folder, serves it on the loopback interface and opens it in
// Debian's Chromium with a fresh profile. Shared by the storage end-to-end suites.
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer, type Server } from 'node:http';
import { tmpdir } from 'node:os';
import { extname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import type { BrowserContext, Page } from 'playwright-core';
import { launchChromiumContext } from './chromium.ts';
import { build } from 'vite';

export interface HarnessSite {
  url: string;
  close(): Promise<void>;
}

/** Bundles the harness with its own small build configuration (not the application's) and serves it. */
export async function serveHarness(): Promise<HarnessSite> {
  const out = mkdtempSync(join(tmpdir(), 'duredivoru-storage-page-'));
  await build({
    configFile: false,
    logLevel: 'warn',
    publicDir: false,
    build: {
      outDir: out,
      emptyOutDir: true,
      target: 'es2022',
      minify: false,
      lib: { entry: fileURLToPath(new URL('./storage-harness.ts', import.meta.url)), formats: ['es'], fileName: () => 'harness.js' },
    },
  });
  writeFileSync(
    join(out, 'index.html'),
    '<!doctype html><html lang="fr"><head><meta charset="utf-8"><title>stockage</title></head>' +
      '<body><script type="module" src="/harness.js"></script></body></html>',
  );
  const types: Record<string, string> = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8' };
  const server: Server = createServer((request, response) => {
    const name = request.url === '/' ? 'index.html' : (request.url ?? '').replace(/^\/+/, '');
    if (!/^[\w.-]+$/.test(name)) {
      response.writeHead(404).end();
      return;
    }
    try {
      const body = readFileSync(join(out, name));
      response.writeHead(200, { 'content-type': types[extname(name)] ?? 'application/octet-stream', 'cache-control': 'no-store' });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const address = server.address();
  const port = typeof address === 'object' && address ? address.port : 0;
  return {
    url: `http://127.0.0.1:${port}/`,
    close: async () => {
      await new Promise<void>((resolve) => server.close(() => resolve()));
      rmSync(out, { recursive: true, force: true });
    },
  };
}

export interface BrowserSession {
  profile: string;
  context: BrowserContext;
  page: Page;
  /** Calls one storage function in the page and returns its (serialisable) result. */
  call<T = unknown>(name: string, ...args: unknown[]): Promise<T>;
  close(): Promise<void>;
}

/** Opens the harness in Chromium with a new, empty profile folder (or the given one, to reopen it). */
export async function openSession(site: HarnessSite, profile = mkdtempSync(join(tmpdir(), 'duredivoru-profile-'))): Promise<BrowserSession> {
  const { context } = await launchChromiumContext({ profile });
  const page = context.pages()[0] ?? (await context.newPage());
  await page.goto(site.url);
  await page.waitForSelector('body[data-ready="oui"]', { state: 'attached' });
  return {
    profile,
    context,
    page,
    call: <T>(name: string, ...args: unknown[]) =>
      page.evaluate(
        ([fn, params]) => {
          const api = (window as unknown as { storageHarness: Record<string, (...a: unknown[]) => unknown> }).storageHarness;
          return api[fn as string](...(params as unknown[]));
        },
        [name, args] as const,
      ) as Promise<T>,
    close: () => context.close(),
  };
}
