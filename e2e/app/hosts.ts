// Starting the application in each host for a journey: the built web host (dist/) served on loopback with a fresh
// Chromium profile, or the built desktop shell under Xvfb with a data folder of its own. Neither builds anything:
// `make test` builds dist/ and the shell before the end-to-end suites run.
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import type { BrowserContext, Page } from 'playwright-core';
import { launchChromiumContext } from '../chromium.ts';
import { startStaticHost, type StaticHost } from '../webhost-harness.ts';
import { ShellSession, shellBinary } from '../webdriver.ts';
import { projectRoot, type AppDriver } from './driver.ts';
import { PlaywrightDriver } from './playwright-driver.ts';
import { ShellDriver } from './shell-driver.ts';
import { rmSync } from 'node:fs';

export const distDir = join(projectRoot, 'dist');

export interface WebApp {
  readonly app: PlaywrightDriver;
  readonly page: Page;
  readonly context: BrowserContext;
  readonly server: StaticHost;
  /** The Chromium profile folder (removed by `close`), for the tests that search it for patient data. */
  readonly profile: string;
  /** Opens another tab of the same profile on the application. */
  newTab(): Promise<PlaywrightDriver>;
  close(): Promise<void>;
}

export interface ShellApp {
  readonly app: ShellDriver;
  readonly session: ShellSession;
  close(): Promise<void>;
}

export function webHostBuilt(): boolean {
  return existsSync(join(distDir, 'index.html'));
}

export function shellBuilt(): boolean {
  return existsSync(shellBinary);
}

export interface WebAppOptions {
  viewport?: { width: number; height: number };
  /** Runs in the page before any script of the application (e.g. Playwright's clock is installed by the caller). */
  beforeOpen?: (context: BrowserContext, page: Page) => Promise<unknown>;
}

/** Serves dist/ and opens it in Chromium with an empty profile (a new machine). */
export async function startWebApp(options: WebAppOptions = {}): Promise<WebApp> {
  if (!webHostBuilt()) throw new Error('dist/ is missing: build the interface first (npx vite build)');
  const server = await startStaticHost(distDir);
  const { context, profile } = await launchChromiumContext({ locale: 'fr-FR', viewport: options.viewport ?? { width: 1280, height: 860 } });
  const page = context.pages()[0] ?? (await context.newPage());
  await options.beforeOpen?.(context, page);
  await page.goto(`${server.origin}/`, { waitUntil: 'load' });
  return {
    app: new PlaywrightDriver(page),
    page,
    context,
    server,
    profile,
    async newTab() {
      const tab = await context.newPage();
      await tab.goto(`${server.origin}/`, { waitUntil: 'load' });
      return new PlaywrightDriver(tab);
    },
    async close() {
      await context.close().catch(() => undefined);
      await server.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

/** Starts the built shell under Xvfb through WebKitWebDriver, with its own new data folder. */
export async function startShellApp(): Promise<ShellApp> {
  if (!shellBuilt()) throw new Error(`${shellBinary} is missing: build the shell first`);
  const session = await ShellSession.start();
  await session.waitForPage();
  return {
    app: new ShellDriver(session),
    session,
    close: () => session.close(),
  };
}

export type { AppDriver };
