// The sheets inside the real application, in Chromium on the built web host and in the desktop shell: a dossier
// created, parents added from the person sheet's relation menu, the sheet filled, a couple's dates typed on its
// link sheet and read on the drawn line, a household framed, renamed and dissolved, each undone.
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { firstStart, poll, seriousViolations, shellBuilt, ShellDriver, startWebApp, webHostBuilt, type AppDriver, type WebApp } from './app/index.ts';
import { createDossier } from './app/home.ts';
import { clickSymbol, haloAction } from './app/canvas.ts';
import { drawnNames, selectPerson, waitForWorkspace, WORKSPACE } from './app/workspace.ts';
import {
  HOUSEHOLD_PANEL,
  LINK_SHEET,
  PERSON_SHEET,
  addRelativeFromSheet,
  dissolveHousehold,
  drawnLinkTexts,
  fillPersonSheet,
  renameHousehold,
  setCoupleDates,
  waitForSheet,
} from './app/sheets.ts';
import { projectRoot } from './app/driver.ts';
import { ShellSession } from './webdriver.ts';

const PASSPHRASE = 'Clinique-Tilleul-2026';

// The screenshots of the sheets in the application, in a folder of their own.
const SHOTS = 'sheets/';
mkdirSync(join(projectRoot, 'artifacts', 'screens', SHOTS), { recursive: true });

async function unionId(app: AppDriver): Promise<string> {
  return poll('union drawn', () => app.evaluate<string | null>(`return document.querySelector('.react-flow__node-union')?.getAttribute('data-id') ?? null;`));
}

async function undoButton(app: AppDriver): Promise<void> {
  await app.click('button', WORKSPACE.undo);
}

/** The journey, the same in both hosts; `check` runs the accessibility check where the host allows it. */
async function sheetsJourney(app: AppDriver, check: () => Promise<void>): Promise<void> {
  await firstStart(app, PASSPHRASE, { withCode: false });
  await createDossier(app, 'Alice', 'Martin', '1980');
  await waitForWorkspace(app);

  await selectPerson(app, 'patient');
  await haloAction(app, 'Fiche');
  await waitForSheet(app, PERSON_SHEET);
  await addRelativeFromSheet(app, 'Père', 'Jean');
  await poll('father drawn', async () => (await drawnNames(app)).some((name) => name.includes('Jean')));
  expect((await app.focused()).name).toBe('Père');
  await addRelativeFromSheet(app, 'Mère', 'Marie');
  await poll('mother drawn', async () => (await drawnNames(app)).some((name) => name.includes('Marie')));
  await fillPersonSheet(app, { birthDate: '12/05/1980', household: 'Foyer parental', notes: 'Première consultation.' });
  await check();
  await waitForSheet(app, PERSON_SHEET);
  await app.screenshot(`${SHOTS}fiche-membre-dossier`);

  // The couple: a click on its union point opens the link sheet of the partner link.
  await clickSymbol(app, await unionId(app));
  await waitForSheet(app, LINK_SHEET);
  await setCoupleDates(app, { union: '1985', divorce: '1996' });
  await app.waitForText('Sur le trait : « m 1985 — d 1996 »');
  await poll('dates on the line', async () => {
    const texts = await drawnLinkTexts(app);
    return texts.includes('m 1985') && texts.includes('d 1996');
  });
  await check();
  await waitForSheet(app, LINK_SHEET);
  await app.screenshot(`${SHOTS}fiche-lien-dossier`);
  await undoButton(app);
  await poll('divorce undone', async () => !(await drawnLinkTexts(app)).includes('d 1996'));
  await undoButton(app);
  await poll('marriage undone', async () => !(await drawnLinkTexts(app)).includes('m 1985'));

  // The household of the patient, managed from its frame.
  await app.click('button', /^Foyer parental — /);
  await waitForSheet(app, HOUSEHOLD_PANEL);
  await app.waitForText('1 personne sous le même toit.');
  await check();
  await waitForSheet(app, HOUSEHOLD_PANEL);
  await app.screenshot(`${SHOTS}panneau-foyer-dossier`);
  await renameHousehold(app, 'Chez Alice');
  await app.waitFor('button', /^Chez Alice — /);
  await dissolveHousehold(app);
  await waitForSheet(app, HOUSEHOLD_PANEL, false);
  await poll('frame gone', async () => !(await app.isVisible('button', /^Chez Alice — /)));
  await undoButton(app);
  await app.waitFor('button', /^Chez Alice — /);
  // The name typed in the panel was one step.
  await undoButton(app);
  await app.waitFor('button', /^Foyer parental — /);
}

describe.skipIf(!webHostBuilt())('sheets in the application, Chromium', () => {
  let web: WebApp;
  beforeAll(async () => {
    web = await startWebApp();
  });
  afterAll(async () => {
    await web?.close();
  });

  it('adds relatives from the sheet, edits a couple and a household, each undone; accessible', async () => {
    await sheetsJourney(web.app, async () => {
      expect(await seriousViolations(web.page)).toEqual([]);
    });
  });
});

describe.skipIf(!shellBuilt())('sheets in the application, desktop shell', () => {
  let session: ShellSession | undefined;
  afterAll(async () => {
    await session?.close().catch(() => undefined);
  });

  it('the same journey in the real shell', async () => {
    session = await ShellSession.start();
    await session.waitForPage();
    const app = new ShellDriver(session);
    try {
      await sheetsJourney(app, async () => undefined);
    } catch (error) {
      await app.screenshot(`${SHOTS}fiches-echec`).catch(() => undefined);
      throw error;
    }
  });
});
