// Verbs of the home screen and the settings panel, for journeys in both hosts. Each verb starts on the home screen
// and ends there (or on the screen it names), with the outcome visible.
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { poll, tabTo, type AppDriver } from './driver.ts';
import type { KeyboardOption } from './root.ts';
import type { PlaywrightDriver } from './playwright-driver.ts';
import type { ShellDriver } from './shell-driver.ts';

export const HOME = {
  newDossier: '+ Nouveau dossier',
  firstName: 'Prénom',
  lastName: 'Nom',
  birthDate: 'Date de naissance',
  create: 'Créer le dossier',
  listTitle: /^Dossiers( · \d+)?$/,
  search: 'Rechercher un dossier',
  restore: 'Restaurer une sauvegarde…',
  settings: 'Réglages',
  closeSettings: 'Fermer les réglages',
  duplicateTitle: 'Dupliquer vers un nouveau dossier',
  duplicateCreate: 'Créer la copie',
  confirm: 'Confirmer',
  cancel: 'Annuler',
  backToList: /Dossiers$/,
  open: (name: string) => `Ouvrir le dossier de ${name}`,
  duplicate: (name: string) => `Dupliquer le dossier de ${name}`,
  remove: (name: string) => `Supprimer le dossier de ${name}`,
} as const;

export const SETTINGS = {
  language: 'Choisir la langue',
  changePassphrase: 'Changer le mot de passe…',
  current: 'Mot de passe actuel',
  next: 'Nouveau mot de passe (8 caractères minimum)',
  confirmation: 'Confirmer le mot de passe',
  changeButton: 'Changer le mot de passe',
  regenerate: 'Régénérer…',
  generateButton: 'Générer le code',
  journalTitle: "Journal d'erreurs",
  clearJournal: 'Effacer',
  updatesTitle: 'Mises à jour',
  checkUpdates: 'Vérifier maintenant',
  install: 'Télécharger et installer',
} as const;

/** The names of the dossier cards, in the order shown ("Ouvrir le dossier de …" without its start). */
export async function listedDossiers(app: AppDriver): Promise<string[]> {
  return app.evaluate<string[]>(
    `return [...document.querySelectorAll('.home-card-open')].map((b) => b.getAttribute('aria-label').replace(/^Ouvrir le dossier de /, ''));`,
  );
}

/** The record ids of the cards, in the order shown. */
export async function listedIds(app: AppDriver): Promise<string[]> {
  return app.evaluate<string[]>(`return [...document.querySelectorAll('[data-dossier]')].map((card) => card.getAttribute('data-dossier'));`);
}

/** Waits until the list shows exactly this many cards. */
export async function waitForDossierCount(app: AppDriver, count: number): Promise<void> {
  await poll(`${count} dossiers listed`, async () => (await listedIds(app)).length === count, 30_000);
}

/**
 * Home → new dossier → its workspace. Every field is reached with Tab and the form sent with Enter when `keyboard`.
 */
export async function createDossier(app: AppDriver, firstName: string, lastName: string, birthDate = '', { keyboard = false }: KeyboardOption = {}): Promise<void> {
  await app.waitForScreen('accueil');
  if (keyboard) {
    await tabTo(app, 'button', HOME.newDossier);
    await app.press('Enter');
    // The first name takes the focus when the form opens.
    await app.waitFor('textbox', HOME.firstName);
    await app.type(firstName);
    await app.press('Tab');
    await app.type(lastName);
    await app.press('Tab');
    if (birthDate) await app.type(birthDate);
    await app.press('Enter');
  } else {
    await app.click('button', HOME.newDossier);
    await app.fill(HOME.firstName, firstName);
    await app.fill(HOME.lastName, lastName);
    if (birthDate) await app.fill(HOME.birthDate, birthDate);
    await app.click('button', HOME.create);
  }
  await app.waitForScreen('dossier', { timeoutMs: 30_000 });
}

/** Workspace → home, through its "Dossiers" button. */
export async function backToHome(app: AppDriver, { keyboard = false }: KeyboardOption = {}): Promise<void> {
  if (keyboard) {
    await tabTo(app, 'button', HOME.backToList, 80);
    await app.press('Enter');
  } else {
    await app.click('button', HOME.backToList);
  }
  await app.waitForScreen('accueil');
  await app.waitFor('heading', HOME.listTitle);
}

export async function search(app: AppDriver, text: string): Promise<void> {
  await app.fill(HOME.search, text);
}

/** Duplicates a dossier under a new first name; ends when the copy is listed. */
export async function duplicateDossier(app: AppDriver, name: string, newFirstName: string, { keyboard = false }: KeyboardOption = {}): Promise<void> {
  const before = (await listedIds(app)).length;
  if (keyboard) {
    await tabTo(app, 'button', HOME.duplicate(name), 80);
    await app.press('Enter');
    await app.waitFor('dialog', HOME.duplicateTitle);
    // The first name has the focus: replace it.
    await app.press('Control+a');
    await app.type(newFirstName);
    await app.press('Enter');
  } else {
    await app.click('button', HOME.duplicate(name));
    await app.waitFor('dialog', HOME.duplicateTitle);
    await app.fill(HOME.firstName, newFirstName);
    await app.click('button', HOME.duplicateCreate);
  }
  await app.waitForGone('dialog', HOME.duplicateTitle);
  await waitForDossierCount(app, before + 1);
}

/** Asks to delete a dossier and returns the question, leaving it open. */
export async function askToDelete(app: AppDriver, name: string, { keyboard = false }: KeyboardOption = {}): Promise<string> {
  if (keyboard) {
    await tabTo(app, 'button', HOME.remove(name), 80);
    await app.press('Enter');
  } else {
    await app.click('button', HOME.remove(name));
  }
  await app.waitFor('alertdialog', /Supprimer définitivement/);
  return app.textOf('alertdialog', /Supprimer définitivement/);
}

/** Answers the open deletion question; ends when the list shows the outcome. */
export async function answerDeletion(app: AppDriver, confirm: boolean, { keyboard = false }: KeyboardOption = {}): Promise<void> {
  const before = (await listedIds(app)).length;
  if (keyboard) {
    // "Annuler" has the focus first.
    if (confirm) await tabTo(app, 'button', HOME.confirm);
    await app.press('Enter');
  } else {
    await app.click('button', confirm ? HOME.confirm : HOME.cancel);
  }
  await app.waitForGone('alertdialog', /Supprimer définitivement/);
  if (confirm) await waitForDossierCount(app, before - 1);
}

let restoreFolder: string | null = null;

/** A folder for the files offered to the file input, removed when the test process ends. */
function restoreFilePath(name: string): string {
  if (!restoreFolder) {
    const folder = mkdtempSync(join(tmpdir(), 'vdz-restauration-'));
    restoreFolder = folder;
    process.on('exit', () => rmSync(folder, { recursive: true, force: true }));
  }
  return join(restoreFolder, `${Date.now()}-${name}`);
}

/**
 * Offers a file to "Restaurer une sauvegarde…" as if the user had chosen it in the file dialog. The file is written
 * to disk and handed over by path in both hosts, as a real choice is: the page gets a file backed by the disk, and no
 * test code runs in the page to build it (which would weigh on the interface thread being measured).
 */
export async function chooseRestoreFile(app: AppDriver, name: string, content: string | Buffer): Promise<void> {
  const path = restoreFilePath(name);
  writeFileSync(path, content);
  if (app.host === 'chromium') {
    await (app as PlaywrightDriver).page.setInputFiles('input[type="file"]', path);
    return;
  }
  const session = (app as ShellDriver).session;
  const found = (await session.request('POST', '/element', { using: 'css selector', value: 'input[type="file"]' })) as Record<string, string>;
  const id = Object.values(found)[0];
  await session.request('POST', `/element/${id}/value`, { text: path });
}

/** Home → settings panel. */
export async function openSettings(app: AppDriver, { keyboard = false }: KeyboardOption = {}): Promise<void> {
  if (keyboard) {
    await tabTo(app, 'button', HOME.settings);
    await app.press('Enter');
  } else {
    await app.click('button', HOME.settings);
  }
  await app.waitFor('heading', HOME.settings);
}

export async function closeSettings(app: AppDriver): Promise<void> {
  await app.click('button', HOME.closeSettings);
  await app.waitFor('heading', HOME.listTitle);
}

/** Chooses the interface language by its display name ("English", "Français"). */
export async function chooseLanguage(app: AppDriver, displayName: string, ariaLabel: string = SETTINGS.language): Promise<void> {
  await app.evaluate(
    `const select = [...document.querySelectorAll('select')].find((s) => s.getAttribute('aria-label') === arguments[0]);
     const option = [...select.options].find((o) => o.textContent === arguments[1]);
     select.focus();
     const setter = Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value').set;
     setter.call(select, option.value);
     select.dispatchEvent(new Event('change', { bubbles: true }));`,
    ariaLabel,
    displayName,
  );
}

/** Settings → change the passphrase; ends when the form has closed. */
export async function changePassphrase(app: AppDriver, current: string, next: string): Promise<void> {
  await app.click('button', SETTINGS.changePassphrase);
  await app.fill(SETTINGS.current, current);
  await app.fill(SETTINGS.next, next);
  await app.fill(SETTINGS.confirmation, next);
  await app.click('button', SETTINGS.changeButton);
  await app.waitFor('button', SETTINGS.changePassphrase, { timeoutMs: 60_000 });
}

/** Settings → a new recovery code; returns it with the sheet still open. */
export async function regenerateRecoveryCode(app: AppDriver, passphrase: string): Promise<void> {
  await app.click('button', SETTINGS.regenerate);
  await app.fill(SETTINGS.current, passphrase);
  await app.click('button', SETTINGS.generateButton);
}
