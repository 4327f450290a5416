// Verbs of the application root and the vault gates, for journeys in both hosts. Each verb starts from the screen
// it names and ends when the next screen is shown.
import { tabTo, type AppDriver } from './driver.ts';
import { closeWelcomeGuide } from './help.ts';

export const TEXTS = {
  termsTitle: 'Avant de commencer',
  termsBox: 'J’ai lu et j’accepte les conditions d’utilisation.',
  termsButton: 'Accepter et ouvrir le logiciel',
  setupTitle: 'Protégez vos dossiers',
  setupPassphrase: 'Mot de passe (8 caractères minimum)',
  setupConfirm: 'Confirmer le mot de passe',
  setupCodeBox: 'Créer un code de secours',
  setupButton: 'Activer le chiffrement',
  codeTitle: /Votre code de secours/,
  codeNoted: 'J’ai noté ce code',
  lockTitle: 'Dossiers verrouillés',
  lockField: 'Mot de passe',
  unlockButton: 'Déverrouiller',
  wrongPassphrase: 'Mot de passe incorrect.',
  forgot: 'Mot de passe oublié ?',
  recoveryCode: 'Code de secours (XXXXX-XXXXX-…)',
  recoveryNew: 'Nouveau mot de passe (8 caractères minimum)',
  recoveryConfirm: 'Confirmer le nouveau mot de passe',
  recoveryButton: 'Réinitialiser et déverrouiller',
  lockNow: 'Verrouiller',
} as const;

export interface KeyboardOption {
  /** Reach every control with Tab and use it with Space or Enter only. */
  keyboard?: boolean;
}

/** Terms screen → the next gate. */
export async function acceptTerms(app: AppDriver, { keyboard = false }: KeyboardOption = {}): Promise<void> {
  await app.waitFor('dialog', TEXTS.termsTitle);
  if (keyboard) {
    await tabTo(app, 'checkbox', TEXTS.termsBox);
    await app.press('Space');
    await tabTo(app, 'button', TEXTS.termsButton);
    await app.press('Enter');
  } else {
    await app.setChecked(TEXTS.termsBox, true);
    await app.click('button', TEXTS.termsButton);
  }
  await app.waitForGone('dialog', TEXTS.termsTitle);
}

export interface SetUpOptions extends KeyboardOption {
  withCode?: boolean;
}

/**
 * Set-up portal → home. Returns the recovery code read from the sheet (null without one), after confirming
 * "J’ai noté ce code".
 */
export async function setUpVault(app: AppDriver, passphrase: string, { withCode = true, keyboard = false }: SetUpOptions = {}): Promise<string | null> {
  await app.waitFor('dialog', TEXTS.setupTitle);
  if (keyboard) {
    await tabTo(app, 'password', TEXTS.setupPassphrase);
    await app.type(passphrase);
    await tabTo(app, 'password', TEXTS.setupConfirm);
    await app.type(passphrase);
    if (!withCode) {
      await tabTo(app, 'checkbox', TEXTS.setupCodeBox);
      await app.press('Space');
    }
    await tabTo(app, 'button', TEXTS.setupButton);
    await app.press('Enter');
  } else {
    await app.fill(TEXTS.setupPassphrase, passphrase);
    await app.fill(TEXTS.setupConfirm, passphrase);
    if (!withCode) await app.setChecked(TEXTS.setupCodeBox, false);
    await app.click('button', TEXTS.setupButton);
  }
  if (!withCode) {
    await app.waitForScreen('accueil', { timeoutMs: 60_000 });
    return null;
  }
  const code = await readRecoveryCode(app);
  await confirmCodeNoted(app, { keyboard });
  return code;
}

/** The code shown on the open recovery sheet. */
export async function readRecoveryCode(app: AppDriver): Promise<string> {
  await app.waitFor('dialog', TEXTS.codeTitle, { timeoutMs: 60_000 });
  const label = await app.evaluate<string>(
    `const group = document.querySelector('.kit-recovery-code'); return group ? group.getAttribute('aria-label') : '';`,
  );
  const code = label.replace(/^[^:]*:\s*/, '').trim();
  if (!code) throw new Error('no recovery code on the sheet');
  return code;
}

export async function confirmCodeNoted(app: AppDriver, { keyboard = false }: KeyboardOption = {}): Promise<void> {
  if (keyboard) {
    await tabTo(app, 'button', TEXTS.codeNoted);
    await app.press('Enter');
  } else {
    await app.click('button', TEXTS.codeNoted);
  }
  await app.waitForGone('dialog', TEXTS.codeTitle);
}

/** Lock screen → home (or whatever follows). Resolves once the lock screen is gone. */
export async function unlock(app: AppDriver, passphrase: string, { keyboard = false }: KeyboardOption = {}): Promise<void> {
  await submitPassphrase(app, passphrase, { keyboard });
  await app.waitForScreen('accueil', { timeoutMs: 30_000 });
}

/** Types the passphrase on the lock screen and asks to unlock, without waiting for the outcome. */
export async function submitPassphrase(app: AppDriver, passphrase: string, { keyboard = false }: KeyboardOption = {}): Promise<void> {
  await app.waitForScreen('verrou');
  await app.waitFor('dialog', TEXTS.lockTitle);
  if (keyboard) {
    // The field has the focus when the lock screen opens.
    const focused = await app.focused();
    if (focused.name !== TEXTS.lockField) await tabTo(app, 'password', TEXTS.lockField);
    await app.type(passphrase);
    await app.press('Enter');
  } else {
    await app.fill(TEXTS.lockField, passphrase);
    await app.click('button', TEXTS.unlockButton);
  }
}

/** A wrong passphrase: waits for the refusal and returns what the field holds afterwards. */
export async function unlockRefused(app: AppDriver, passphrase: string, options: KeyboardOption = {}): Promise<string> {
  await submitPassphrase(app, passphrase, options);
  await app.waitForText(TEXTS.wrongPassphrase, { timeoutMs: 30_000 });
  return app.valueOf(TEXTS.lockField);
}

/** Lock screen → recovery mode → home with a new passphrase. */
export async function recoverWithCode(app: AppDriver, code: string, newPassphrase: string, { keyboard = false }: KeyboardOption = {}): Promise<void> {
  await app.waitForScreen('verrou');
  if (keyboard) {
    await tabTo(app, 'button', TEXTS.forgot);
    await app.press('Enter');
    await app.waitFor('heading', 'Récupération par code de secours');
    // The code field takes the focus.
    await app.type(code);
    await tabTo(app, 'password', TEXTS.recoveryNew);
    await app.type(newPassphrase);
    await tabTo(app, 'password', TEXTS.recoveryConfirm);
    await app.type(newPassphrase);
    await app.press('Enter');
  } else {
    await app.click('button', TEXTS.forgot);
    await app.fill(TEXTS.recoveryCode, code);
    await app.fill(TEXTS.recoveryNew, newPassphrase);
    await app.fill(TEXTS.recoveryConfirm, newPassphrase);
    await app.click('button', TEXTS.recoveryButton);
  }
  await app.waitForScreen('accueil', { timeoutMs: 60_000 });
}

/** Home → lock screen, through the home screen's "Verrouiller". */
export async function lockNow(app: AppDriver): Promise<void> {
  await app.click('button', TEXTS.lockNow);
  await app.waitForScreen('verrou');
}

export interface FirstStartOptions extends SetUpOptions {
  /** Leave open the guide that home shows at its first visit (closed by default, as a returning user has it). */
  keepGuide?: boolean;
}

/** First start on a new machine: terms, set-up, code noted; ends on home. Returns the recovery code. */
export async function firstStart(app: AppDriver, passphrase: string, options: FirstStartOptions = {}): Promise<string | null> {
  await acceptTerms(app, options);
  const code = await setUpVault(app, passphrase, options);
  await app.waitForScreen('accueil');
  if (!options.keepGuide) await closeWelcomeGuide(app, options);
  return code;
}

/** Milliseconds from the unlock request to the first drawing of the open application, as the page measured it. */
export async function lastUnlockMs(app: AppDriver): Promise<number | null> {
  return app.evaluate<number | null>(
    `const entries = performance.getEntriesByName('vididezida:deverrouillage'); return entries.length ? entries[entries.length - 1].duration : null;`,
  );
}
