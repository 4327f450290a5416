// The person sheet, its relation menus, the link sheet and the household panel in Chromium, over the real workspace
// controller (history, relationship builder, couple fields mirrored) on a test page: every sheet filled, relatives
// and links added, couple dates written on the line, a household renamed and dissolved, each undone; once with the
// mouse, once with the keyboard alone; axe on every sheet and menu; screenshots under artifacts/screens/.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { seriousViolations } from './app/axe.ts';
import { PlaywrightDriver } from './app/playwright-driver.ts';
import {
  HOUSEHOLD_PANEL,
  LINK_SHEET,
  PERSON_SHEET,
  addRelativeFromSheet,
  addTimelineEvent,
  dissolveHousehold,
  fillPersonSheet,
  linkFromSheet,
  openSection,
  renameHousehold,
  selectOption,
  setCoupleDates,
} from './app/sheets.ts';
import { openTestPage, type TestPageHost } from './webhost-harness.ts';
import type { Page } from 'playwright-core';

interface StoredPerson {
  id: string;
  data: { metadata: { household: string; clinicalNotes: string; timeline: { date: string; description: string; type: string }[]; identity: Record<string, unknown> } };
}
interface StoredLink {
  id: string;
  source: string;
  target: string;
  data: Record<string, unknown>;
}

let testPage: TestPageHost;
let page: Page;
let app: PlaywrightDriver;

async function documentNow(): Promise<{ nodes: StoredPerson[]; edges: StoredLink[] }> {
  return page.evaluate(() => (window as unknown as { sheetsHarness: { document(): never } }).sheetsHarness.document());
}

async function person(id: string): Promise<StoredPerson> {
  return (await documentNow()).nodes.find((n) => n.id === id)!;
}

async function expectAccessible(): Promise<void> {
  expect(await seriousViolations(page)).toEqual([]);
}

async function undo(times = 1): Promise<void> {
  for (let i = 0; i < times; i++) await app.click('button', 'Annuler la dernière action');
}

beforeAll(async () => {
  testPage = await openTestPage(new URL('./sheets-harness.tsx', import.meta.url), 'Fiches', 'duredivoru-sheets-', {
    viewport: { width: 1280, height: 900 },
  });
  page = testPage.context.pages()[0] ?? (await testPage.context.newPage());
  page.on('pageerror', (error) => console.error('page:', error.message));
  await page.goto(`${testPage.origin}/`);
  await page.waitForSelector('body[data-ready="oui"]', { state: 'attached' });
  app = new PlaywrightDriver(page);
  await app.waitFor('button', 'Symbole de Alice Martin');
}, 180_000);

afterAll(async () => {
  await testPage?.close();
});

describe('sheets in Chromium', () => {
  it('fills a person sheet completely, field by field, and undoes it', async () => {
    await app.click('button', 'Symbole de Paul Martin');
    await app.waitFor('complementary', PERSON_SHEET);
    await expectAccessible();
    await app.screenshot('fiche-membre');

    await fillPersonSheet(app, { firstName: 'Paul-Henri', lastName: 'Martin-Roy', birthDate: '12/05/1978', deathDate: 'vers 2019', manualAge: '' });
    await selectOption(app, 'Historique de genre (si cliniquement pertinent)', 'Assigné homme à la naissance');
    await openSection(app, 'Conditions cliniques');
    await app.setChecked('En rétablissement', true);
    await app.setChecked('Abus de substances', true);
    await fillPersonSheet(app, { household: 'Chez Paul', notes: 'Suivi depuis 2015.\nSevrage en 2018.' });
    await addTimelineEvent(app, 1, '2018', 'Sevrage');
    await selectOption(app, 'Type d’événement 1', 'S — Santé, hospitalisation');
    await app.waitFor('textbox', 'Âge (calculé)');
    expect(await app.valueOf('Âge (calculé)')).toBe('~41');

    const paul = await person('node-8');
    expect(paul.data.metadata.identity).toMatchObject({
      firstName: 'Paul-Henri',
      lastName: 'Martin-Roy',
      birthDate: '12/05/1978',
      isDeceased: true,
      deathDate: 'vers 2019',
      genderHistory: 'assigne-homme',
      clinical: ['addiction', 'recovery'],
    });
    expect(paul.data.metadata.household).toBe('Chez Paul');
    expect(paul.data.metadata.timeline).toEqual([{ date: '2018', description: 'Sevrage', type: 'sante' }]);
    await expectAccessible();
    await app.screenshot('fiche-membre-remplie');

    // The unreadable date is kept as typed, with its warning under the field.
    await app.fill('Date de naissance', 'mai 1978');
    await app.waitForText('Format non reconnu — exemples : 1980, vers 1980, avant 1982, 12/05/1980.');
    expect((await person('node-8')).data.metadata.identity.birthDate).toBe('mai 1978');
    await undo();
    expect((await person('node-8')).data.metadata.identity.birthDate).toBe('12/05/1978');

    await app.click('button', 'Fermer la fiche (Échap)');
    await app.waitForGone('complementary', PERSON_SHEET);
    expect((await app.focused()).name).toBe('Symbole de Paul-Henri Martin-Roy');
  });

  it('adds a brother from the relation menu and links two persons from the transversal menu, each undone', async () => {
    await app.click('button', 'Symbole de Alice Martin');
    await app.waitFor('complementary', PERSON_SHEET);
    await openSection(app, 'Ajouter ou relier une personne');
    // Two parents: father and mother are unavailable, with their reason.
    const father = page.getByRole('button', { name: 'Père', exact: true });
    expect(await father.getAttribute('aria-disabled')).toBe('true');
    expect(await father.evaluate((b) => document.getElementById(b.getAttribute('aria-describedby')!)?.textContent)).toBe(
      'Cette personne a déjà deux parents renseignés.',
    );
    await expectAccessible();
    await app.screenshot('fiche-menu-relation');

    await app.click('button', 'Frère');
    await app.waitFor('heading', 'Nouveau membre — Frère');
    await expectAccessible();
    await app.screenshot('fiche-nouveau-membre');
    await app.fill('Prénom du nouveau membre', 'Louis');
    await app.click('button', 'Créer');
    await app.waitFor('button', 'Symbole de Louis Martin');
    expect((await app.focused()).name).toBe('Frère');

    await linkFromSheet(app, 'Louis Martin', 'Lien affectif', 'Fusionnelle');
    await app.waitFor('button', 'Relation fusionnelle entre Alice Martin et Louis Martin');
    const fused = (await documentNow()).edges.find((l) => l.data.emotionalType === 'fusionnelle');
    expect(fused).toBeTruthy();
    expect((await app.focused()).name).toBe('+ Relier à une personne du génogramme');

    await app.click('button', '+ Relier à une personne du génogramme');
    await selectOption(app, 'Personne à relier', 'Jean Martin');
    await selectOption(app, 'Nature du lien', 'Est le parent de cette personne');
    await app.waitForText('Impossible : cela ferait descendre une personne d’elle-même.');
    expect(await app.isEnabled('button', 'Rattacher')).toBe(false);
    await expectAccessible();
    await app.screenshot('fiche-menu-transversal');
    await app.click('button', 'Annuler');

    await undo();
    await app.waitForGone('button', 'Relation fusionnelle entre Alice Martin et Louis Martin');
    await undo();
    await app.waitForGone('button', 'Symbole de Louis Martin');
    await app.click('button', 'Fermer la fiche (Échap)');
    await app.waitForGone('complementary', PERSON_SHEET);
  });

  it('edits a couple on one partner link, sees «m 1985 — d 1996» on the line, and undoes each date', async () => {
    await app.click('button', 'Lien de couple entre Jean Martin et Marie Durand');
    await app.waitFor('complementary', LINK_SHEET);
    await app.waitForText('Jean Martin — Marie Durand');
    await setCoupleDates(app, { union: '1985', divorce: '1996' });
    await app.waitForText('Sur le trait : « m 1985 — d 1996 »');
    await app.waitForText('m 1985 — d 1996');
    const partners = (await documentNow()).edges.filter((l) => l.target === 'union-3');
    expect(partners.map((l) => [l.data.dateUnion, l.data.dateDivorce])).toEqual([
      ['1985', '1996'],
      ['1985', '1996'],
    ]);
    await selectOption(app, 'Type de relation (structurel)', 'Divorce');
    await selectOption(app, 'Qualité de la relation', 'Proche');
    await app.waitForText(/se dessine exactement comme/);
    await app.waitFor('button', 'Créer ce lien affectif « Proche »');
    await expectAccessible();
    await app.screenshot('fiche-lien-couple');

    await undo(2);
    await undo();
    await app.waitForText('Sur le trait : « m 1985 »');
    await undo();
    await app.waitForText(/^L’année suffit/);
    expect((await documentNow()).edges.filter((l) => l.target === 'union-3').every((l) => !l.data.dateUnion)).toBe(true);

    await app.click('button', 'Filiation : Alice Martin, enfant de Jean Martin et Marie Durand');
    await app.waitForText('Jean Martin & Marie Durand → Alice Martin');
    await selectOption(app, 'Nature de la filiation', 'Adoption');
    await expectAccessible();
    await app.screenshot('fiche-lien-filiation');
    await undo();
    await app.click('button', 'Fermer la fiche (Échap)');
    await app.waitForGone('complementary', LINK_SHEET);
  });

  it('renames and dissolves a household, each one undoable step', async () => {
    await app.click('button', 'Foyer « Foyer parental »');
    await app.waitFor('complementary', HOUSEHOLD_PANEL);
    await app.waitForText('2 personnes sous le même toit.');
    await expectAccessible();
    await app.screenshot('panneau-foyer');
    await renameHousehold(app, 'Foyer des parents');
    await app.waitFor('button', 'Foyer « Foyer des parents »');
    await dissolveHousehold(app);
    await app.waitForGone('complementary', HOUSEHOLD_PANEL);
    await app.waitForGone('button', 'Foyer « Foyer des parents »');
    await undo();
    await app.waitFor('button', 'Foyer « Foyer des parents »');
    await undo();
    await app.waitFor('button', 'Foyer « Foyer parental »');
  });

  it('the keyboard alone: open, type, add a relative, close', async () => {
    await page.getByRole('button', { name: 'Symbole de Marie Durand' }).focus();
    await app.press('Enter');
    await app.waitFor('complementary', PERSON_SHEET);
    await page.getByRole('textbox', { name: 'Prénom', exact: true }).focus();
    await app.press('Control+A');
    await app.type('Jeanne');
    await app.press('Tab');
    expect((await app.focused()).name).toBe('Nom');
    await app.press('Shift+Tab');
    await app.press('Shift+Tab');
    // Back to the section holding the relation menus.
    let guard = 0;
    while (!(await app.focused()).name.endsWith('Ajouter ou relier une personne') && guard++ < 10) await app.press('Shift+Tab');
    await app.press('Enter');
    await app.press('Tab');
    expect((await app.focused()).name).toBe('Père');
    // Marie has no parents: the half-siblings are unavailable, and ignore the keyboard too.
    while ((await app.focused()).name !== 'Demi-frère' && guard++ < 20) await app.press('Tab');
    await app.press('Enter');
    expect(await app.isVisible('heading', /^Nouveau membre/)).toBe(false);
    while ((await app.focused()).name !== 'Enfant' && guard++ < 20) await app.press('Tab');
    await app.press('Enter');
    await app.waitFor('group', 'Avec qui ?');
    await app.press('Enter');
    expect((await app.focused()).name).toBe('Prénom du nouveau membre');
    await app.type('Emma');
    await app.press('Enter');
    await app.waitFor('button', 'Symbole de Emma Durand');
    expect((await app.focused()).name).toBe('Enfant');
    await app.press('Escape');
    await app.waitForGone('complementary', PERSON_SHEET);
    expect((await app.focused()).name).toBe('Symbole de Jeanne Durand');
    await undo();
    await undo();
    await app.waitFor('button', 'Symbole de Marie Durand');
  });
});
