// The home screen and the settings panel in Chromium on the built web host (real IndexedDB, real Web Crypto):
// create, find, duplicate, delete, restore, the settings' language, passphrase, recovery code and journal; axe on
// every screen and dialog; the same main flows with the keyboard alone; no patient name left in the profile.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { createPatientNode, createPersonNode } from '../ui/model/factories.ts';
import { buildDossierFile } from '../ui/storage/dossier-file.ts';
import { lockVault, sealExport, setUpVault } from '../ui/storage/index.ts';
import { freshStorage } from '../ui/storage/test-support.ts';
import {
  HOME,
  SETTINGS,
  answerDeletion,
  askToDelete,
  backToHome,
  changePassphrase,
  chooseLanguage,
  chooseRestoreFile,
  closeSettings,
  createDossier,
  duplicateDossier,
  listedDossiers,
  listedIds,
  openSettings,
  regenerateRecoveryCode,
  search,
  waitForDossierCount,
} from './app/home.ts';
import { firstStart, lockNow, readRecoveryCode, confirmCodeNoted, recoverWithCode, seriousViolations, startWebApp, TEXTS, unlock, webHostBuilt, type WebApp } from './app/index.ts';
import { poll, tabTo, type AppDriver } from './app/driver.ts';
import { filesHolding } from './storage-search.ts';

/** The text of the home screen's restore message. */
function restoreMessage(app: AppDriver): Promise<string> {
  return app.evaluate<string>(`return document.querySelector('.home-list [role="alert"]')?.textContent ?? '';`);
}

const PASSPHRASE = 'Clinique-Tilleul-2026';
const NEW_PASSPHRASE = 'Nouveau-Sapin-Bleu-77';

function dossierFile(firstName: string, lastName: string): string {
  return buildDossierFile(
    { id: 'patient-1700000000000-abcdef', firstName, lastName, birthDate: '1970' },
    { nodes: [createPatientNode(firstName, lastName, '1970'), createPersonNode('node-2', { firstName: 'Paul' })], edges: [], nextId: 3 },
  );
}

describe.skipIf(!webHostBuilt())('home and settings in Chromium', () => {
  let web: WebApp;
  let code: string | null;

  beforeAll(async () => {
    web = await startWebApp();
    code = await firstStart(web.app, PASSPHRASE);
  }, 120_000);
  afterAll(async () => {
    await web?.close();
  });

  it('shows the empty home: no serious accessibility violation', async () => {
    const { app, page } = web;
    await app.waitForText(/Aucun dossier pour l’instant/);
    expect(await seriousViolations(page)).toEqual([]);
    await app.screenshot('accueil-vide');
  });

  it('creates two dossiers, finds one, duplicates one, and deletes with the dossier named; focus lands on the list', async () => {
    const { app, page } = web;
    await createDossier(app, 'Élodie', 'Durand', '12/05/1980');
    await backToHome(app);
    await createDossier(app, 'Marc', 'Petit', 'vers 1975');
    await backToHome(app);
    expect(await listedDossiers(app)).toEqual(['Marc Petit', 'Élodie Durand']);
    expect(await seriousViolations(page)).toEqual([]);
    await app.screenshot('accueil-dossiers');

    await search(app, 'elod');
    expect(await listedDossiers(app)).toEqual(['Élodie Durand']);
    await search(app, '');

    await app.click('button', HOME.duplicate('Marc Petit'));
    await app.waitFor('dialog', HOME.duplicateTitle);
    expect(await seriousViolations(page)).toEqual([]);
    await app.screenshot('accueil-dupliquer');
    await app.click('button', HOME.cancel);
    await duplicateDossier(app, 'Marc Petit', 'Lucie');
    expect(await listedDossiers(app)).toContain('Lucie Petit');

    const question = await askToDelete(app, 'Lucie Petit');
    expect(question).toContain('Supprimer définitivement le dossier de Lucie Petit\u00a0?');
    expect(await seriousViolations(page)).toEqual([]);
    await app.screenshot('accueil-supprimer');
    await answerDeletion(app, true);
    expect(await listedDossiers(app)).toEqual(['Marc Petit', 'Élodie Durand']);
    expect(await app.focused()).toMatchObject({ role: 'heading', name: 'Dossiers · 2' });
  });

  it('restores the same file twice as two new dossiers; a tampered file asks, and Annuler leaves the list as it was', async () => {
    const { app, page } = web;
    const before = await listedIds(app);
    const file = dossierFile('Rose', 'Lenoir');
    await chooseRestoreFile(app, 'rose.json', file);
    await waitForDossierCount(app, before.length + 1);
    await chooseRestoreFile(app, 'rose.json', file);
    await waitForDossierCount(app, before.length + 2);
    const after = await listedIds(app);
    const added = after.filter((id) => !before.includes(id));
    expect(added).toHaveLength(2);
    expect(new Set(added).size).toBe(2);
    expect((await listedDossiers(app)).filter((name) => name === 'Rose Lenoir')).toHaveLength(2);

    await chooseRestoreFile(app, 'abimee.json', file.replace('"Paul"', '"Pierre"'));
    await app.waitFor('alertdialog', /somme de contrôle/);
    expect(await seriousViolations(page)).toEqual([]);
    await app.screenshot('accueil-somme-fausse');
    await app.click('button', HOME.cancel);
    await app.waitForGone('alertdialog', /somme de contrôle/);
    expect(await listedIds(app)).toEqual(after);
  });

  it('asks the password of a file sealed by another vault, and restores it with the right one', async () => {
    const { app, page } = web;
    // Another installation: a vault of its own (in memory here), which seals the export under its passphrase.
    freshStorage();
    await setUpVault('Autre-Cabinet-Passe-1', false);
    const sealed = await sealExport(dossierFile('Iris', 'Chiffrée'));
    lockVault();
    expect(sealed).not.toContain('Iris');
    await chooseRestoreFile(app, 'chiffree.json', sealed);
    await app.waitFor('dialog', 'Fichier chiffré');
    expect(await seriousViolations(page)).toEqual([]);
    await app.screenshot('accueil-mot-de-passe');
    await app.fill('Mot de passe', 'Autre-Cabinet-Passe-1');
    await app.click('button', 'Déchiffrer');
    await app.waitFor('button', HOME.open('Iris Chiffrée'), { timeoutMs: 30_000 });
  });

  it('refuses a hostile 8 MiB file while the page keeps answering (longest main-thread task logged)', async () => {
    const { app, page } = web;
    const before = await listedIds(app);
    // Just under the limit: millions of tiny values, the costliest kind of file to parse.
    const limit = 8 * 1024 * 1024;
    const head = '{"nodes":[],"edges":[],"x":[';
    const body = '0,'.repeat(Math.floor((limit - head.length - 2) / 2) - 1);
    const hostile = `${head}${body}0]}`;
    expect(Buffer.byteLength(hostile)).toBeLessThanOrEqual(limit);

    await page.evaluate(() => {
      const w = window as unknown as { __longest: number; __frames: number };
      w.__longest = 0;
      w.__frames = 0;
      new PerformanceObserver((list) => {
        for (const entry of list.getEntries()) w.__longest = Math.max(w.__longest, entry.duration);
      }).observe({ type: 'longtask', buffered: false });
      const tick = () => {
        w.__frames++;
        requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
    });
    const started = Date.now();
    await chooseRestoreFile(app, 'hostile.json', hostile);
    await app.waitForText(/^Restauration impossible/, { timeoutMs: 60_000 });
    const elapsed = Date.now() - started;
    const { longest, frames } = await page.evaluate(() => {
      const w = window as unknown as { __longest: number; __frames: number };
      return { longest: w.__longest, frames: w.__frames };
    });
    console.log(`Fichier hostile de 8 Mio refusé en ${elapsed} ms ; plus longue tâche du fil principal : ${longest.toFixed(0)} ms ; ${frames} images dessinées pendant ce temps`);
    // The bounded scan stops at the first limit the file breaks (here the length of one list).
    expect(await restoreMessage(app)).toMatch(/^Restauration impossible : .*50 000/);
    expect(await listedIds(app)).toEqual(before);
    expect(longest).toBeLessThan(500);
  });

  it('refuses a file over 8 MiB by its size', async () => {
    const { app } = web;
    await chooseRestoreFile(app, 'enorme.json', Buffer.alloc(9 * 1024 * 1024, 0x20));
    await app.waitForText('Import impossible : fichier trop volumineux (9 Mo). Taille maximale : 8 Mo.');
  });

  it('settings: every section without a serious violation; a journal entry shows and "Effacer" removes it', async () => {
    const { app, page } = web;
    await app.evaluate(`setTimeout(() => { throw new Error('erreur provoquée par le test'); }, 0); await new Promise((r) => setTimeout(r, 50));`);
    await openSettings(app);
    await app.waitFor('region', SETTINGS.journalTitle);
    expect(await app.textOf('region', SETTINGS.journalTitle)).toMatch(/Une erreur technique|\d+ erreurs techniques/);
    expect(await seriousViolations(page)).toEqual([]);
    await app.screenshot('reglages');
    await page.evaluate(() => window.scrollTo(0, document.body.scrollHeight));
    await app.screenshot('reglages-bas');
    await app.click('button', SETTINGS.clearJournal);
    await app.waitForGone('region', SETTINGS.journalTitle);

    await app.click('button', 'Voir les textes des licences');
    await app.waitFor('dialog', 'Textes des licences');
    await app.waitForText(/MIT/);
    expect(await seriousViolations(page)).toEqual([]);
    await app.screenshot('reglages-licences');
    await app.click('button', 'Fermer');
    await app.waitForGone('dialog', 'Textes des licences');
    expect(page.url()).not.toContain('licences.md');

    await app.click('button', SETTINGS.changePassphrase);
    expect(await seriousViolations(page)).toEqual([]);
    await app.screenshot('reglages-mot-de-passe');
    await app.click('button', 'Annuler');
    await closeSettings(app);
  });

  it('switches to English, and the choice survives a reload', async () => {
    const { app } = web;
    await openSettings(app);
    await chooseLanguage(app, 'English');
    await app.waitFor('heading', 'Settings');
    await app.waitFor('button', '+ New dossier');
    await app.screenshot('reglages-anglais');
    await app.reload();
    await app.waitForScreen('verrou');
    await app.fill('Password', PASSPHRASE);
    await app.click('button', 'Unlock');
    await app.waitForScreen('accueil', { timeoutMs: 30_000 });
    await app.waitFor('button', '+ New dossier');
    await app.click('button', 'Settings');
    await chooseLanguage(app, 'Français', 'Choose the language');
    await app.waitFor('heading', 'Réglages');
    await closeSettings(app);
  });

  it('changes the passphrase after checking the current one; the new one unlocks', async () => {
    const { app } = web;
    await openSettings(app);
    await app.click('button', SETTINGS.changePassphrase);
    await app.fill(SETTINGS.current, 'pas-le-bon-mot');
    await app.fill(SETTINGS.next, NEW_PASSPHRASE);
    await app.fill(SETTINGS.confirmation, NEW_PASSPHRASE);
    await app.click('button', SETTINGS.changeButton);
    await app.waitForText('Mot de passe actuel incorrect.', { timeoutMs: 60_000 });
    await app.click('button', 'Annuler');
    await changePassphrase(app, PASSPHRASE, NEW_PASSPHRASE);
    await closeSettings(app);
    await app.reload();
    await unlock(app, NEW_PASSPHRASE);
  });

  it('a regenerated recovery code replaces the old one: the old code no longer opens the lock screen', async () => {
    const { app, page } = web;
    expect(code).toBeTruthy();
    await openSettings(app);
    await regenerateRecoveryCode(app, NEW_PASSPHRASE);
    const fresh = await readRecoveryCode(app);
    expect(fresh).not.toBe(code);
    expect(await seriousViolations(page)).toEqual([]);
    await confirmCodeNoted(app);
    await closeSettings(app);
    await lockNow(app);
    await app.click('button', TEXTS.forgot);
    await app.fill(TEXTS.recoveryCode, code!);
    await app.fill(TEXTS.recoveryNew, 'Encore-Un-Autre-Mot-9');
    await app.fill(TEXTS.recoveryConfirm, 'Encore-Un-Autre-Mot-9');
    await app.click('button', TEXTS.recoveryButton);
    await app.waitForText('Ce code de secours n’ouvre pas le coffre. Vérifiez-le et réessayez.', { timeoutMs: 60_000 });
    expect(await app.isVisible('button', HOME.newDossier)).toBe(false);
    await app.click('button', 'Retour au mot de passe');
    await recoverWithCode(app, fresh, 'Encore-Un-Autre-Mot-9');
    // The new code has not been tested yet: home offers the test again.
    await app.waitFor('region', 'Tester le code de secours');
  });
});

describe.skipIf(!webHostBuilt())('home with the keyboard alone, and no patient name in the profile', () => {
  let web: WebApp;
  const marker = { first: 'Zéphyrinette', last: 'Quenouillard', copy: 'Barnabéline' };

  beforeAll(async () => {
    web = await startWebApp();
  }, 120_000);
  afterAll(async () => {
    await web?.close();
  });

  it('creates, duplicates, finds and deletes dossiers and opens the settings with the keyboard only', async () => {
    const { app } = web;
    await firstStart(app, PASSPHRASE, { keyboard: true });
    await createDossier(app, marker.first, marker.last, '03/04/1990', { keyboard: true });
    await backToHome(app, { keyboard: true });
    await createDossier(app, 'Anne', 'Martin', '', { keyboard: true });
    await backToHome(app, { keyboard: true });
    await duplicateDossier(app, `${marker.first} ${marker.last}`, marker.copy, { keyboard: true });
    expect(await listedDossiers(app)).toContain(`${marker.copy} ${marker.last}`);

    await tabTo(app, 'searchbox', HOME.search, 60);
    await app.type('anne');
    expect(await listedDossiers(app)).toEqual(['Anne Martin']);
    // Tab from the search reaches the card, and Enter opens it.
    await tabTo(app, 'button', HOME.open('Anne Martin'));
    await app.press('Enter');
    await app.waitForScreen('dossier');
    await backToHome(app, { keyboard: true });

    await askToDelete(app, 'Anne Martin', { keyboard: true });
    await answerDeletion(app, true, { keyboard: true });
    expect(await app.focused()).toMatchObject({ role: 'heading' });
    expect(await listedDossiers(app)).not.toContain('Anne Martin');

    await openSettings(app, { keyboard: true });
    await tabTo(app, 'combobox', SETTINGS.language);
    await tabTo(app, 'button', SETTINGS.changePassphrase);
    await app.press('Enter');
    // The form's first field takes the focus.
    await poll('the current-password field focused', async () => (await app.focused()).name === SETTINGS.current);
    await tabTo(app, 'button', 'Annuler');
    await app.press('Enter');
    await tabTo(app, 'button', HOME.closeSettings, 80);
    await app.press('Enter');
    await app.waitFor('heading', HOME.listTitle);
    expect(await app.focused()).toMatchObject({ role: 'button', name: HOME.settings });
  });

  it('leaves no name typed in the creation or copy forms anywhere in the browser profile', async () => {
    const profile = web.profile;
    await web.context.close();
    const hits = [marker.first, marker.last, marker.copy].flatMap((name) => filesHolding(profile, name).map((path) => path.slice(profile.length)));
    expect(hits).toEqual([]);
  });
});
