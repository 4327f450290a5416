// The web host in Chromium: the worker registers and pre-caches the interface, the site opens offline at any
// address, a newer version waits for the old pages and then takes over with a reload, and the manifest is complete.
import { readFileSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { buildWebHost, launchChromium, startStaticHost, type Browser, type StaticHost } from './webhost-harness.ts';

let firstBuild: string;
let secondBuild: string;
let host: StaticHost;
let browser: Browser;
let page: Page;

const buildLabel = (target: Page) =>
  target.evaluate(() => document.querySelector('meta[name="e2e-build"]')?.getAttribute('content') ?? null);

/** The interface is up: the root element holds what the script drew. */
const interfaceShown = (target: Page) => target.waitForFunction(() => document.getElementById('root')!.childElementCount > 0);

beforeAll(async () => {
  firstBuild = await buildWebHost('1');
  secondBuild = await buildWebHost('2');
  host = await startStaticHost(firstBuild);
  browser = await launchChromium();
  page = await browser.context.newPage();
}, 240_000);

afterAll(async () => {
  await browser?.close();
  await host?.close();
  for (const dir of [firstBuild, secondBuild]) if (dir) rmSync(dir, { recursive: true, force: true });
});

describe('web host', () => {
  it('builds a page without inline scripts, with its icons, titles and manifest link', async () => {
    const html = readFileSync(join(firstBuild, 'index.html'), 'utf8');
    expect(html).toMatch(/<html lang="fr">/);
    for (const script of html.matchAll(/<script\b([^>]*)>([\s\S]*?)<\/script>/g)) {
      expect(script[1]).toMatch(/\bsrc="/);
      expect(script[2].trim()).toBe('');
    }

    await page.goto(`${host.origin}/`);
    await interfaceShown(page);
    const head = await page.evaluate(() => ({
      lang: document.documentElement.getAttribute('lang'),
      charset: document.characterSet,
      title: document.title,
      viewport: document.querySelector('meta[name="viewport"]')?.getAttribute('content'),
      colorScheme: document.querySelector('meta[name="color-scheme"]')?.getAttribute('content'),
      theme: document.querySelector('meta[name="theme-color"]')?.getAttribute('content'),
      icon: document.querySelector('link[rel="icon"]')?.getAttribute('href'),
      iconType: document.querySelector('link[rel="icon"]')?.getAttribute('type'),
      touchIcon: document.querySelector('link[rel="apple-touch-icon"]')?.getAttribute('href'),
      manifest: document.querySelector('link[rel="manifest"]')?.getAttribute('href'),
      shortTitle: document.querySelector('meta[name="apple-mobile-web-app-title"]')?.getAttribute('content'),
      roots: document.querySelectorAll('#root').length,
    }));
    expect(head).toEqual({
      lang: 'fr',
      charset: 'UTF-8',
      title: 'Ardoval Duredivoru',
      viewport: 'width=device-width, initial-scale=1.0, viewport-fit=cover',
      colorScheme: 'light',
      theme: '#5b8db8',
      icon: '/favicon.svg',
      iconType: 'image/svg+xml',
      touchIcon: '/apple-touch-icon.png',
      manifest: '/manifest.webmanifest',
      shortTitle: 'Duredivoru',
      roots: 1,
    });
  });

  it('serves the manifest with exactly its members, and icons of the stated sizes', async () => {
    const manifest = await page.evaluate(async () => (await fetch('/manifest.webmanifest')).json());
    expect(manifest).toEqual({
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
    });
    const sizes = await page.evaluate(async (names) => {
      const read = async (name: string) => {
        const bitmap = await createImageBitmap(await (await fetch(`/${name}`)).blob());
        return `${bitmap.width}x${bitmap.height}`;
      };
      return Promise.all(names.map(read));
    }, ['pwa-192.png', 'pwa-512.png', 'pwa-maskable-512.png', 'apple-touch-icon.png']);
    expect(sizes).toEqual(['192x192', '512x512', '512x512', '180x180']);
  });

  it('registers the worker at /sw.js for the whole site; it activates with the interface pre-cached', async () => {
    const registration = await page.evaluate(async () => {
      const ready = await navigator.serviceWorker.ready;
      const active = ready.active!;
      if (active.state !== 'activated') {
        await new Promise<void>((done) => active.addEventListener('statechange', () => active.state === 'activated' && done()));
      }
      const cached: string[] = [];
      for (const name of await caches.keys()) {
        for (const request of await (await caches.open(name)).keys()) cached.push(new URL(request.url).pathname);
      }
      return { scope: ready.scope, script: active.scriptURL, state: active.state, cached };
    });
    expect(registration.scope).toBe(`${host.origin}/`);
    expect(registration.script).toBe(`${host.origin}/sw.js`);
    expect(registration.state).toBe('activated');
    expect(registration.cached).toEqual(
      expect.arrayContaining([
        '/index.html',
        '/manifest.webmanifest',
        '/favicon.svg',
        '/icons.svg',
        '/apple-touch-icon.png',
        '/pwa-192.png',
        '/pwa-512.png',
        '/pwa-maskable-512.png',
      ]),
    );
    expect(registration.cached.some((path) => /^\/assets\/index-[\w-]+\.js$/.test(path))).toBe(true);
    expect(registration.cached.some((path) => /^\/assets\/index-[\w-]+\.css$/.test(path))).toBe(true);
    expect(registration.cached.filter((path) => /^\/(licences\.md|sw\.js|workbox-[\w-]+\.js)$/.test(path))).toEqual([]);
  });

  it('opens offline at any address of the site, from the cache', async () => {
    await page.reload();
    await interfaceShown(page);
    expect(await page.evaluate(() => navigator.serviceWorker.controller !== null)).toBe(true);

    host.down = true;
    await browser.context.setOffline(true);
    try {
      for (const address of ['/', '/dossiers/42?vue=canevas', '/une/adresse/inconnue']) {
        await page.goto(`${host.origin}${address}`);
        await interfaceShown(page);
        expect(await buildLabel(page)).toBe('1');
      }
      await page.reload();
      await interfaceShown(page);
      expect(await page.title()).toBe('Ardoval Duredivoru');
    } finally {
      await browser.context.setOffline(false);
      host.down = false;
    }
  });

  it('lets a newer version wait while an old page is open, then take over and reload the page', async () => {
    await page.goto(`${host.origin}/`);
    await interfaceShown(page);
    host.root = secondBuild;

    // The browser finds the new worker; it installs in the background and waits.
    await page.evaluate(async () => {
      const registration = (await navigator.serviceWorker.getRegistration())!;
      await registration.update();
    });
    await expect
      .poll(() => page.evaluate(async () => (await navigator.serviceWorker.getRegistration())?.waiting?.state ?? null), {
        timeout: 30_000,
      })
      .toBe('installed');
    expect(await buildLabel(page)).toBe('1');

    // Reloading the only open page does not let it go: the page still runs the old version.
    await page.reload();
    await interfaceShown(page);
    expect(await buildLabel(page)).toBe('1');
    expect(await page.evaluate(async () => (await navigator.serviceWorker.getRegistration())?.waiting !== null)).toBe(true);

    // Told to skip waiting, the new worker takes over and the page reloads by itself into the new version.
    await page.evaluate(() => {
      (window as unknown as { avantMiseAJour: boolean }).avantMiseAJour = true;
    });
    await page.evaluate(async () => {
      const registration = (await navigator.serviceWorker.getRegistration())!;
      registration.waiting!.postMessage({ type: 'SKIP_WAITING' });
    });
    await page.waitForFunction(() => document.querySelector('meta[name="e2e-build"]')?.getAttribute('content') === '2', undefined, {
      timeout: 30_000,
    });
    await interfaceShown(page);
    expect(await page.evaluate(() => 'avantMiseAJour' in window)).toBe(false);
    expect(
      await page.evaluate(async () => {
        const registration = (await navigator.serviceWorker.getRegistration())!;
        return { waiting: registration.waiting, controlled: navigator.serviceWorker.controller !== null };
      }),
    ).toEqual({ waiting: null, controlled: true });
  });

  it('offers the new version offline once it has taken over', async () => {
    host.down = true;
    await browser.context.setOffline(true);
    try {
      await page.goto(`${host.origin}/autre/adresse`);
      await interfaceShown(page);
      expect(await buildLabel(page)).toBe('2');
    } finally {
      await browser.context.setOffline(false);
      host.down = false;
    }
  });
});

describe('the same interface inside the desktop shell', () => {
  it('removes every worker registration of the origin at boot', async () => {
    expect(await page.evaluate(async () => (await navigator.serviceWorker.getRegistrations()).length)).toBe(1);
    const shellPage = await browser.context.newPage();
    // The shell's bridge, present before the page's script runs, as the shell injects it.
    await shellPage.addInitScript(() => {
      (window as unknown as { webkit: unknown }).webkit = {
        messageHandlers: { vididezida: { postMessage: async () => null } },
      };
    });
    await shellPage.goto(`${host.origin}/`);
    await interfaceShown(shellPage);
    await expect
      .poll(() => shellPage.evaluate(async () => (await navigator.serviceWorker.getRegistrations()).length), { timeout: 30_000 })
      .toBe(0);
    await shellPage.close();
  });
});
