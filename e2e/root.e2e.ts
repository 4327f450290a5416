// First screens a clinician meets, in Chromium on the built web host (real IndexedDB, real Web Crypto at 600,000
// iterations): terms, vault set-up, lock screen, recovery by code, auto-lock, several tabs; axe on every screen.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  acceptTerms,
  firstStart,
  lastUnlockMs,
  readRecoveryCode,
  recoverWithCode,
  seriousViolations,
  startWebApp,
  submitPassphrase,
  TEXTS,
  unlock,
  unlockRefused,
  webHostBuilt,
  confirmCodeNoted,
  type WebApp,
  lockNow,
} from './app/index.ts';
import { closeSettings, createDossier, HOME, openSettings } from './app/home.ts';
import { addRelative, drawnNames, selectPerson, waitForWorkspace, WORKSPACE } from './app/workspace.ts';

const PASSPHRASE = 'Clinique-Tilleul-2026';
const NEW_PASSPHRASE = 'Nouveau-Sapin-Bleu-77';

describe.skipIf(!webHostBuilt())('root and vault gates in Chromium', () => {
  let web: WebApp;
  let code: string | null = null;
  const unlockTimes: number[] = [];

  beforeAll(async () => {
    web = await startWebApp();
  });
  afterAll(async () => {
    if (unlockTimes.length) console.log(`Déverrouiller → accueil (Chromium), ms : ${unlockTimes.map((t) => t.toFixed(0)).join(', ')}`);
    await web?.close();
  });

  it('first start: terms (button only once ticked), set-up (weak passphrase keeps the button off), code noted, home', async () => {
    const { app, page } = web;
    await app.waitForScreen('cgv');
    await app.waitFor('dialog', TEXTS.termsTitle);
    expect(await seriousViolations(page)).toEqual([]);
    await app.screenshot('cgv');
    expect(await app.isEnabled('button', TEXTS.termsButton)).toBe(false);
    await app.click('button', 'Lire les conditions complètes');
    await app.waitFor('heading', 'Le coffre chiffré, et l’absence de récupération');
    await app.screenshot('cgv-completes');
    await app.click('button', 'Revenir');
    await acceptTerms(app);

    await app.waitForScreen('portail');
    expect(await seriousViolations(page)).toEqual([]);
    await app.fill(TEXTS.setupPassphrase, 'court7!');
    await app.fill(TEXTS.setupConfirm, 'court7!');
    await app.waitForText('Robustesse : Trop court');
    expect(await app.isEnabled('button', TEXTS.setupButton)).toBe(false);
    await app.fill(TEXTS.setupPassphrase, PASSPHRASE);
    await app.fill(TEXTS.setupConfirm, PASSPHRASE);
    await app.waitForText('Robustesse : Excellent');
    await app.screenshot('portail');
    await app.click('button', TEXTS.setupButton);
    code = await readRecoveryCode(app);
    expect(code).toMatch(/^[A-Z0-9]{4,}(-[A-Z0-9]{4,})+$/);
    // A stray Escape does not dismiss a code shown only once.
    await app.press('Escape');
    expect(await app.isVisible('dialog', TEXTS.codeTitle)).toBe(true);
    expect(await seriousViolations(page)).toEqual([]);
    await app.screenshot('code-secours');
    // On paper only the emergency sheet shows, with the code.
    await page.emulateMedia({ media: 'print' });
    expect(await page.locator('.kit-emergency-sheet').isVisible()).toBe(true);
    expect(await page.locator('.kit-emergency-sheet').innerText()).toContain(code!);
    expect(await page.locator('#root').isVisible()).toBe(false);
    await app.screenshot('fiche-secours-impression');
    await page.emulateMedia({ media: 'screen' });
    await confirmCodeNoted(app);
    await app.waitForScreen('accueil');
    expect(await page.title()).toBe('Ardoval Duredivoru');
  });

  it('after a reload the lock screen opens; a wrong passphrase is refused and empties the field', async () => {
    const { app, page } = web;
    await app.reload();
    await app.waitForScreen('verrou');
    expect(await seriousViolations(page)).toEqual([]);
    await app.screenshot('verrou');
    expect(await unlockRefused(app, 'pas-le-bon-mot')).toBe('');
    await app.screenshot('verrou-refus');
    await submitPassphrase(app, PASSPHRASE);
    await app.waitForScreen('accueil', { timeoutMs: 30_000 });
    const measured = await lastUnlockMs(app);
    expect(measured).not.toBeNull();
    unlockTimes.push(measured!);
  });

  it('"Mot de passe oublié ?" with the code sets a new passphrase; the old one no longer opens', async () => {
    const { app, page } = web;
    await app.reload();
    await app.waitForScreen('verrou');
    await app.click('button', TEXTS.forgot);
    await app.waitFor('heading', 'Récupération par code de secours');
    expect(await seriousViolations(page)).toEqual([]);
    await app.screenshot('verrou-recuperation');
    await app.click('button', 'Retour au mot de passe');
    await recoverWithCode(app, code!, NEW_PASSPHRASE);
    await app.reload();
    expect(await unlockRefused(app, PASSPHRASE)).toBe('');
    await unlock(app, NEW_PASSPHRASE);
  });

  it('the same first start with the keyboard alone, on a new machine', async () => {
    const fresh = await startWebApp();
    try {
      const { app } = fresh;
      const keyboardCode = await firstStart(app, PASSPHRASE, { keyboard: true });
      expect(keyboardCode).toBeTruthy();
      await app.reload();
      expect(await unlockRefused(app, 'mauvais-mot', { keyboard: true })).toBe('');
      await unlock(app, PASSPHRASE, { keyboard: true });
      await app.reload();
      await recoverWithCode(app, keyboardCode!, NEW_PASSPHRASE, { keyboard: true });
      const measured = await lastUnlockMs(app);
      if (measured !== null) unlockTimes.push(measured);
    } finally {
      await fresh.close();
    }
  });
});

describe.skipIf(!webHostBuilt())('locking in Chromium', () => {
  it('auto-lock after a delay shortened in the settings, on the page clock, applies at once', async () => {
    const web = await startWebApp({ beforeOpen: (_context, page) => page.clock.install() });
    try {
      const { app, page } = web;
      await firstStart(app, PASSPHRASE);
      await openSettings(app);
      await app.selectOption('Délai de verrouillage automatique', '5');
      await closeSettings(app);
      await page.clock.fastForward('04:30');
      await app.waitForScreen('accueil');
      expect(await app.isVisible('dialog', TEXTS.lockTitle)).toBe(false);
      // Locked at the first 15-second check after five minutes without activity.
      await page.clock.fastForward('00:50');
      await app.waitForScreen('verrou');
      await unlock(app, PASSPHRASE);
    } finally {
      await web.close();
    }
  });

  it('a lock in one tab locks the other, and the edit made there just before is saved', async () => {
    const web = await startWebApp();
    try {
      const { app } = web;
      await firstStart(app, PASSPHRASE);
      await createDossier(app, 'Ada', 'Martin');
      await waitForWorkspace(app);
      const other = await web.newTab();
      await unlock(other, PASSPHRASE);

      await selectPerson(app, 'patient');
      const before = (await drawnNames(app)).length;
      await app.click('button', WORKSPACE.child);
      await app.waitFor('textbox', WORKSPACE.nameField);
      await app.type('Zoé');
      await app.press('Enter');
      // Locked from the other tab at once, while the edit is being saved.
      await lockNow(other);
      await app.waitForScreen('verrou');
      await app.screenshot('verrou-autre-onglet');
      expect(before).toBeGreaterThan(0);

      await unlock(app, PASSPHRASE);
      await app.click('button', HOME.open('Ada Martin'));
      await waitForWorkspace(app);
      expect((await drawnNames(app)).some((name) => name.includes('Zoé'))).toBe(true);
    } finally {
      await web.close();
    }
  });

  it('a database that refuses to open shows the failed check with its reason, not "Chargement…" for ever', async () => {
    const web = await startWebApp({
      beforeOpen: (context) =>
        context.addInitScript(() => {
          indexedDB.open = () => {
            throw new DOMException('accès au stockage refusé', 'UnknownError');
          };
        }),
    });
    try {
      const { app, page } = web;
      await acceptTerms(app);
      await app.waitForScreen('coffre-erreur');
      await app.waitForText(/accès au stockage refusé/);
      expect(await app.isVisible('button', 'Réessayer')).toBe(true);
      expect(await seriousViolations(page)).toEqual([]);
      await app.screenshot('coffre-erreur');
    } finally {
      await web.close();
    }
  });
});
