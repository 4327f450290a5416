// The help dialog, the guide and the welcome guide of home in Chromium, on a test page over in-memory services: what
// they show in French and English, axe on each, the keyboard alone through the guide, the example dossier opened
// once from the guide; screenshots under artifacts/screens/help/.
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import fr from '../ui/i18n/fr.json';
import en from '../ui/i18n/en.json';
import { seriousViolations } from './app/axe.ts';
import { projectRoot } from './app/driver.ts';
import { GUIDE } from './app/help.ts';
import { PlaywrightDriver } from './app/playwright-driver.ts';
import { licenceNoticesPlugin } from '../scripts/licence-notices.ts';
import { openTestPage, type TestPageHost } from './webhost-harness.ts';

const SHOTS = join(projectRoot, 'artifacts', 'screens', 'help');
const dictionaries = { fr, en } as const;
type Language = keyof typeof dictionaries;

let testPage: TestPageHost;
let page: Page;
let app: PlaywrightDriver;

interface HarnessEvents {
  opened: string[];
  tours: string[];
  guideOpened: number;
  closed: number;
}

async function show(view: 'aide' | 'guide' | 'accueil', language: Language, { firstVisit = false } = {}): Promise<void> {
  await page.goto(`${testPage.origin}/?vue=${view}&langue=${language}`);
  if (firstVisit) {
    await page.evaluate(() => localStorage.removeItem('vididezida-bienvenue-vue'));
    await page.reload();
  }
}

async function shoot(name: string): Promise<void> {
  await page.screenshot({ path: join(SHOTS, `${name}.png`) });
}

async function events(): Promise<HarnessEvents> {
  return page.evaluate(() => (window as unknown as { helpHarness: { events: HarnessEvents } }).helpHarness.events);
}

/** Texts of the page that are raw dictionary keys of the help families. */
async function rawKeys(): Promise<string[]> {
  const text = await page.evaluate(() => document.body.innerText);
  return text.match(/\b(aide|guide|visite|exemple|notation)\.[\w.]+/g) ?? [];
}

/** Whether the dialog's box lies wholly inside the window. */
async function dialogInWindow(name: string): Promise<boolean> {
  const box = await page.getByRole('dialog', { name }).boundingBox();
  const size = page.viewportSize()!;
  return !!box && box.x >= 0 && box.y >= 0 && box.x + box.width <= size.width && box.y + box.height <= size.height + 1;
}

beforeAll(async () => {
  mkdirSync(SHOTS, { recursive: true });
  // The home screen holds the settings, whose about box lists the open-source libraries the build gathers.
  const notices = licenceNoticesPlugin({ nodeModules: join(projectRoot, 'node_modules'), productVersion: '0.0.0-essai' });
  testPage = await openTestPage(new URL('./help-harness.tsx', import.meta.url), 'Aide', 'duredivoru-help-', {
    viewport: { width: 1280, height: 860 },
    plugins: [notices],
  });
  page = testPage.context.pages()[0] ?? (await testPage.context.newPage());
  page.on('pageerror', (error) => console.error('page:', error.message));
  app = new PlaywrightDriver(page);
}, 180_000);

afterAll(async () => {
  await testPage?.close();
});

describe.each(['fr', 'en'] as const)('help screens in %s', (language) => {
  const t = (key: string) => (dictionaries[language] as Record<string, string>)[key];

  it('help dialog: top of the window, every section and the whole legend, no raw key, nothing serious for axe', async () => {
    await show('aide', language);
    await app.waitFor('dialog', t('aide.titre'));
    const box = await page.getByRole('dialog', { name: t('aide.titre') }).boundingBox();
    expect(box!.y).toBeLessThan(40);
    expect(box!.width).toBeLessThanOrEqual(620);
    expect(await rawKeys()).toEqual([]);
    expect(await seriousViolations(page)).toEqual([]);
    await shoot(`aide-${language}`);
    await page.locator('.help-legend').scrollIntoViewIfNeeded();
    await shoot(`aide-legende-${language}`);
    // Every legend label stays within its grid cell: no label runs into the next sample.
    const overflowing = await page.evaluate(() =>
      [...document.querySelectorAll<HTMLElement>('.help-legend-item')].filter((item) => item.scrollWidth > item.clientWidth + 1).map((item) => item.dataset.legende),
    );
    expect(overflowing).toEqual([]);
  });

  it('guide: start page, a section page, within the window, no raw key, nothing serious for axe', async () => {
    await show('guide', language);
    await app.waitFor('dialog', t('guide.titre'));
    expect(await dialogInWindow(t('guide.titre'))).toBe(true);
    expect(await rawKeys()).toEqual([]);
    expect(await seriousViolations(page)).toEqual([]);
    await shoot(`guide-${language}`);

    await app.click('button', `${t('guide.base.titre')} — ${t('guide.base.description')}`);
    await app.click('button', t('guide.base.proches.titre'));
    await app.waitForText(t('guide.position').replace('{n}', '2').replace('{total}', '12'));
    expect(await rawKeys()).toEqual([]);
    expect(await seriousViolations(page)).toEqual([]);
    expect(await dialogInWindow(t('guide.titre'))).toBe(true);
    await shoot(`guide-section-${language}`);
  });

  it('home: the guide opens by itself at the first visit, over the list, with "Voir un exemple"', async () => {
    await show('accueil', language, { firstVisit: true });
    await app.waitFor('dialog', t('guide.titre'));
    await app.waitFor('button', t('guide.voirExemple'));
    expect(await dialogInWindow(t('guide.titre'))).toBe(true);
    expect(await seriousViolations(page)).toEqual([]);
    await shoot(`accueil-guide-${language}`);
    await app.click('button', t('guide.fermer'));
    await app.waitForGone('dialog', t('guide.titre'));
    await page.reload();
    await app.waitFor('button', t('accueil.decouvrir'));
    expect(await app.isVisible('dialog', t('guide.titre'))).toBe(false);
  });
});

describe('help screens with the keyboard alone', () => {
  it('help → guide → a chapter card → reads on → starts a tour; Escape closes', async () => {
    await show('aide', 'fr');
    await app.waitFor('dialog', GUIDE.helpTitle);
    await page.keyboard.press('Escape');
    await app.waitForGone('dialog', GUIDE.helpTitle);
    // Opened by the page itself, it had no opener: the header button is the first Tab stop.
    await page.keyboard.press('Tab');
    expect((await app.focused()).name).toBe('Aide et légende');
    await page.keyboard.press('Enter');
    await app.waitFor('dialog', GUIDE.helpTitle);
    await page.keyboard.press('Escape');
    await app.waitForGone('dialog', GUIDE.helpTitle);
    expect((await app.focused()).name).toBe('Aide et légende');
    await page.keyboard.press('Enter');
    await app.waitFor('dialog', GUIDE.helpTitle);
    // Tab stays in the dialog and reaches the guide button.
    for (let i = 0; i < 6 && (await app.focused()).name !== GUIDE.title; i++) await page.keyboard.press('Tab');
    expect((await app.focused()).name).toBe(GUIDE.title);
    await page.keyboard.press('Enter');
    await app.waitFor('dialog', GUIDE.title);
    expect((await events()).guideOpened).toBe(1);

    for (let i = 0; i < 30 && !(await app.focused()).name.startsWith('Fonctions avancées — '); i++) await page.keyboard.press('Tab');
    await page.keyboard.press('Enter');
    await app.waitForText('Section 7 sur 12');
    // The card is gone; the focus is on the section's title, and the tour button is a Tab away.
    expect((await app.focused()).name).toBe('Anonymiser');
    await page.keyboard.press('Tab');
    expect((await app.focused()).name).toBe(GUIDE.tour);
    await page.keyboard.press('Tab');
    await page.keyboard.press('Tab');
    expect((await app.focused()).name).toBe(GUIDE.next);
    await page.keyboard.press('Enter');
    await app.waitForText('Section 8 sur 12');
    expect((await app.focused()).name).toBe(GUIDE.next);
    await page.keyboard.press('Shift+Tab');
    await page.keyboard.press('Shift+Tab');
    expect((await app.focused()).name).toBe(GUIDE.tour);
    await page.keyboard.press('Enter');
    expect((await events()).tours).toEqual(['avance.evenements']);
    await page.keyboard.press('Escape');
    await app.waitForGone('dialog', GUIDE.title);
  });

  it('home: "Voir un exemple" by keyboard opens the example dossier with the whole family', async () => {
    await show('accueil', 'fr', { firstVisit: true });
    await app.waitFor('dialog', GUIDE.title);
    for (let i = 0; i < 30 && (await app.focused()).name !== GUIDE.example; i++) await page.keyboard.press('Tab');
    expect((await app.focused()).name).toBe(GUIDE.example);
    await page.keyboard.press('Enter');
    await app.waitForGone('dialog', GUIDE.title);
    const seen = await events();
    expect(seen.opened).toHaveLength(1);
    const records = await page.evaluate(
      () => (window as unknown as { helpHarness: { records(): { id: string; exemple: boolean; persons: number }[] } }).helpHarness.records(),
    );
    const examples = records.filter((r) => r.exemple);
    expect(examples).toHaveLength(1);
    expect(examples[0].id).toBe(seen.opened[0]);
    expect(examples[0].persons).toBeGreaterThan(32);
  });

  it('a narrow window stacks the table of contents above the reading area, all inside the window', async () => {
    await page.setViewportSize({ width: 560, height: 720 });
    try {
      await show('guide', 'fr');
      await app.waitFor('dialog', GUIDE.title);
      expect(await dialogInWindow(GUIDE.title)).toBe(true);
      await shoot('guide-etroit-fr');
      await show('aide', 'fr');
      await app.waitFor('dialog', GUIDE.helpTitle);
      expect(await dialogInWindow(GUIDE.helpTitle)).toBe(true);
      await shoot('aide-etroit-fr');
    } finally {
      await page.setViewportSize({ width: 1280, height: 860 });
    }
  });
});
