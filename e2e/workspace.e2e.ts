// The patient workspace in Chromium on the built web host: a dossier opened, relatives added and named on the
// canvas, undo and redo, a reload and unlock that find everything as left, nothing of the family readable in the
// browser profile, export and import back, and the automatic backup written once after a burst of typing (an
// origin-private folder stands in for the folder picker). Axe on the empty and the filled workspace.
import { readFileSync } from 'node:fs';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  firstStart,
  poll,
  seriousViolations,
  tabTo,
  startWebApp,
  unlock,
  webHostBuilt,
  type WebApp,
} from './app/index.ts';
import { buildExampleFamily } from '../ui/analysis/example-family.ts';
import { buildDossierFile } from '../ui/storage/dossier-file.ts';
import { backToHome, chooseRestoreFile, createDossier, HOME, openSettings, closeSettings } from './app/home.ts';
import {
  addRelative,
  chooseAction,
  drawnNames,
  drawnPersonIds,
  drawnPositions,
  PRIVATE_FOLDER_PICKER,
  privateFolderFiles,
  redoWithKeys,
  selectPerson,
  undoWithKeys,
  waitForWorkspace,
  WORKSPACE,
} from './app/workspace.ts';
import { filesHolding } from './storage-search.ts';

const PASSPHRASE = 'Clinique-Tilleul-2026';
// Names no other text of the application holds, so a hit in the profile can only be patient data.
const FIRST = 'Qzorabelle';
const LAST = 'Vindecroix';
const FATHER = 'Quillamond';
const MOTHER = 'Zephyrine';

describe.skipIf(!webHostBuilt())('patient workspace in Chromium', () => {
  let web: WebApp;

  beforeAll(async () => {
    web = await startWebApp({
      beforeOpen: async (context) => {
        await context.addInitScript(PRIVATE_FOLDER_PICKER);
      },
    });
    await firstStart(web.app, PASSPHRASE, { withCode: false });
  });
  afterAll(async () => {
    await web?.close();
  });

  it('opens a new dossier on its index patient, accessible', async () => {
    const { app, page } = web;
    await createDossier(app, FIRST, LAST, '1984');
    await waitForWorkspace(app);
    expect(await drawnPersonIds(app)).toEqual(['patient']);
    expect(await app.textOf('heading', new RegExp(FIRST))).toMatch(new RegExp(`^${FIRST} ${LAST} · ~?\\d+ ans$`));
    expect(await page.title()).not.toContain(FIRST);
    await app.screenshot('workspace-vide');
    expect(await seriousViolations(page)).toEqual([]);
  });

  it('adds and names relatives from the halo, lays them out, undoes and redoes', async () => {
    const { app, page } = web;
    await selectPerson(app, 'patient');
    await addRelative(app, 'Père', FATHER);
    await selectPerson(app, 'patient');
    await addRelative(app, 'Mère', MOTHER);
    const ids = await drawnPersonIds(app);
    expect(ids).toHaveLength(3);
    // Laid out: the parents stand above the patient, apart from each other, not at the patient's place.
    await poll('parents laid out', async () => {
      const positions = await drawnPositions(app);
      return new Set(Object.values(positions)).size === 3;
    });

    // Undo the mother's name, then the mother; redo both.
    await undoWithKeys(app);
    await poll('name undone', async () => !(await drawnNames(app)).some((n) => n.includes(MOTHER)));
    await undoWithKeys(app);
    await poll('mother undone', async () => (await drawnPersonIds(app)).length === 2);
    await redoWithKeys(app);
    await redoWithKeys(app);
    await poll('mother back with her name', async () => (await drawnNames(app)).some((n) => n.includes(MOTHER)));
    expect(await app.isEnabled('button', WORKSPACE.redo)).toBe(false);

    await app.screenshot('workspace-famille');
    const filled = await seriousViolations(page);
    await app.click('button', WORKSPACE.actions);
    await app.waitFor('menu', WORKSPACE.menu);
    await app.screenshot('workspace-menu');
    const menu = await seriousViolations(page);
    await app.press('Escape');
    await app.waitForGone('menu', WORKSPACE.menu);
    expect(filled).toEqual([]);
    expect(menu).toEqual([]);
  });

  it('finds everything as left after a reload and unlock, and keeps no name readable in the profile', async () => {
    const { app } = web;
    await backToHome(app);
    await app.reload();
    await unlock(app, PASSPHRASE);
    await app.click('button', HOME.open(`${FIRST} ${LAST}`));
    await waitForWorkspace(app);
    await poll('family drawn', async () => {
      const names = (await drawnNames(app)).join(' ');
      return names.includes(FATHER) && names.includes(MOTHER) && names.includes(FIRST);
    });
    // Let the browser put what it keeps on disk.
    await backToHome(app);
    await web.page.waitForTimeout(1500);
    for (const marker of [FIRST, LAST, FATHER, MOTHER]) expect(filesHolding(web.profile, marker)).toEqual([]);
  });

  it('exports the dossier and imports it back over a changed genogram', async () => {
    const { app, page } = web;
    await app.click('button', HOME.open(`${FIRST} ${LAST}`));
    await waitForWorkspace(app);
    const download = page.waitForEvent('download');
    await chooseAction(app, WORKSPACE.exportDossier);
    const file = await download;
    const path = await file.path();
    expect(file.suggestedFilename()).toMatch(/^vididezida-\d{4}-\d{2}-\d{2}\.json$/);
    const text = readFileSync(path!, 'utf8');
    // Sealed under the vault: no name in the file.
    expect(text).not.toContain(FATHER);

    // Change the genogram, then import the export back: the mother's name returns.
    await selectPerson(app, 'patient');
    await addRelative(app, 'Frère', 'Xavintor');
    await app.click('button', WORKSPACE.actions);
    await app.waitFor('menu', WORKSPACE.menu);
    const chooser = page.waitForEvent('filechooser');
    await app.click('menuitem', WORKSPACE.importDossier);
    await (await chooser).setFiles({ name: 'export.json', mimeType: 'application/json', buffer: Buffer.from(text, 'utf8') });
    // The vault opens its own exports with the key it holds; a file from elsewhere asks for its password.
    const replace = /L’import remplacera le génogramme ouvert \(4 personnes\)/;
    await poll('import question', async () => (await app.isVisible('alertdialog', replace)) || (await app.isVisible('dialog', replace)) || (await app.isVisible('dialog', /Fichier chiffré/)));
    if (await app.isVisible('dialog', /Fichier chiffré/)) {
      await app.fill('Mot de passe', PASSPHRASE);
      await app.click('button', 'Déchiffrer');
      await poll('import question', async () => (await app.isVisible('alertdialog', replace)) || (await app.isVisible('dialog', replace)));
    }
    await app.click('button', 'Confirmer');
    await poll('imported family drawn', async () => {
      const names = (await drawnNames(app)).join(' ');
      return names.includes(MOTHER) && !names.includes('Xavintor');
    });
    // The import is one step: undo brings the brother back.
    await undoWithKeys(app);
    await poll('brother back', async () => (await drawnNames(app)).some((n) => n.includes('Xavintor')));
    await redoWithKeys(app);
  });

  it('writes one backup file about two seconds after a burst of typing', async () => {
    const { app, page } = web;
    await backToHome(app);
    await openSettings(app);
    await app.click('button', 'Choisir un dossier de sauvegarde…');
    await app.waitForText(/Sauvegarde active dans/);
    await closeSettings(app);
    await app.click('button', HOME.open(`${FIRST} ${LAST}`));
    await waitForWorkspace(app);
    await app.waitForText('Sauvegarde active');
    const before = await privateFolderFiles(app);
    expect(before).toEqual([]);
    // A burst of typing in the sheet's first name field.
    await selectPerson(app, 'patient');
    await app.click('button', 'Fiche');
    await app.waitFor('textbox', 'Prénom');
    const typed = Date.now();
    await page.getByRole('textbox', { name: 'Prénom', exact: true }).first().click();
    await app.press('End');
    await app.type('ette');
    await page.waitForTimeout(1000);
    expect(await privateFolderFiles(app)).toEqual([]);
    const files = await poll('backup written', async () => {
      const found = await privateFolderFiles(app);
      return found.length > 0 ? found : null;
    });
    const elapsed = Date.now() - typed;
    expect(files).toHaveLength(1);
    expect(elapsed).toBeGreaterThanOrEqual(2000);
    expect(files[0].name).not.toMatch(new RegExp(`${FIRST}|${LAST}`, 'i'));
    expect(files[0].text).not.toContain(FIRST);
    await page.waitForTimeout(2500);
    expect(await privateFolderFiles(app)).toHaveLength(1);
    await app.screenshot('workspace-sauvegarde-active');
  });

  it('works from the keyboard alone: a relative added from the halo, undone, Escape layer by layer', async () => {
    const { app } = web;
    await backToHome(app, { keyboard: true });
    await createDossier(app, 'Kwestrelle', 'Clavier', '', { keyboard: true });
    await waitForWorkspace(app);
    await selectPerson(app, 'patient', { keyboard: true });
    // Selected from the keyboard: the halo's first button has the focus.
    await poll('halo focused', async () => (await app.focused()).tag === 'button');
    await addRelative(app, 'Père', 'Kormiran', { keyboard: true });
    await undoWithKeys(app);
    await poll('name undone', async () => !(await drawnNames(app)).some((n) => n.includes('Kormiran')));
    await undoWithKeys(app);
    await poll('father undone', async () => (await drawnPersonIds(app)).length === 1);
    await selectPerson(app, 'patient', { keyboard: true });
    await tabTo(app, 'button', 'Fiche');
    await app.press('Enter');
    await app.waitFor('textbox', 'Prénom');
    await app.press('Escape');
    await app.waitForGone('textbox', 'Prénom');
    expect(await app.isVisible('toolbar', 'Actions sur la personne')).toBe(true);
    await app.press('Escape');
    await poll('selection cleared', async () => !(await app.isVisible('toolbar', 'Actions sur la personne')));
  });

  it('draws the example family accessibly, with its analysis and layers panels', async () => {
    const { app, page } = web;
    await backToHome(app);
    const family = buildExampleFamily();
    const before = (await page.locator('.home-card-open').count()) as number;
    await chooseRestoreFile(app, 'exemple.json', buildDossierFile({ id: 'exemple-e2e' }, family));
    await poll('example restored', async () => (await page.locator('.home-card-open').count()) === before + 1, 30_000);
    const patient = family.nodes.find((n) => n.type === 'genogram' && n.data.metadata.isPatient);
    const name = patient && patient.type === 'genogram' ? `${patient.data.metadata.identity.firstName} ${patient.data.metadata.identity.lastName}`.trim() : '';
    await app.click('button', HOME.open(name));
    await waitForWorkspace(app);
    await app.screenshot('workspace-exemple');
    const drawn = await seriousViolations(page);
    await app.click('button', WORKSPACE.analysis);
    await app.screenshot('workspace-exemple-analyse');
    const analysis = await seriousViolations(page);
    await app.click('button', WORKSPACE.layers);
    await app.screenshot('workspace-exemple-calques');
    await chooseAction(app, 'Codes');
    await app.screenshot('workspace-exemple-codes');
    expect((await drawnNames(app)).join(' ')).not.toContain(name);
    expect(drawn).toEqual([]);
    expect(analysis).toEqual([]);
  });
});
