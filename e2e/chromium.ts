// Debian's Chromium driven by Playwright: one place for its path and flags. The network flags matter here: this
// machine has no outside network, and without them Chromium keeps trying to reach its own services.
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium, type BrowserContext } from 'playwright-core';

export const CHROMIUM_PATH = process.env.CHROMIUM_PATH ?? '/usr/bin/chromium';

export const CHROMIUM_ARGS = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

export interface ChromiumOptions {
  /** Profile folder; a new empty one when absent. */
  profile?: string;
  locale?: string;
  viewport?: { width: number; height: number };
}

/** Starts Chromium with a persistent profile and returns its context with the profile folder. */
export async function launchChromiumContext(
  options: ChromiumOptions = {},
): Promise<{ context: BrowserContext; profile: string }> {
  const profile = options.profile ?? mkdtempSync(join(tmpdir(), 'duredivoru-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM_PATH,
    headless: true,
    args: CHROMIUM_ARGS,
    ...(options.locale ? { locale: options.locale } : {}),
    ...(options.viewport ? { viewport: options.viewport } : {}),
  });
  return { context, profile };
}
