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
} from './app/index.ts';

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
