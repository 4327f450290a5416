// The acceptance journeys: what a clinician does with the program from its first start, each journey asserting what
// the user sees and what is stored. The same code runs in Chromium on the built web host (journeys.e2e.ts) and in
// the real desktop shell (journeys-shell.e2e.ts); what differs between the hosts is in app/journeys.ts.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { openEnvelopeText } from '../ui/storage/envelope.ts';
import { freshStorage } from '../ui/storage/test-support.ts';
import { poll, tabTo, type AppDriver } from './app/driver.ts';
import { backToHome, chooseRestoreFile, closeSettings, HOME, listedDossiers, openSettings, chooseLanguage } from './app/home.ts';
import { RAW_KEY, ScreenChecks, timed, type JourneyHost } from './app/journeys.ts';
import {
  addRelativeWithKeys,
  chooseWithArrows,
  fitViewWithKeys,
  focusedNodeId,
  readLinkWithKeys,
  openLinkSheetWithKeys,
  closeLinkSheetWithKeys,
  linkWithKeys,
  redoKeys,
  selectWithKeys,
  undoKeys,
} from './app/keyboard.ts';
import {
  closeDocument,
  exportImage,
  openAnalysis,
  openPrintPreview,
  openRecap,
  OUTPUTS,
  pngSize,
  previewContents,
  printFromPreview,
  recapTicks,
} from './app/panels.ts';
import { acceptTerms, confirmCodeNoted, firstStart, readRecoveryCode, TEXTS, unlock } from './app/root.ts';
import { HELP, inEnglish, openGuide, playTour, startTourFromGuide, tourBubble, tourSections } from './app/help.ts';
import { chooseAction, drawnNames, waitForWorkspace, WORKSPACE } from './app/workspace.ts';
import { clickSymbol } from './app/canvas.ts';
import { PERSON_SHEET, waitForSheet } from './app/sheets.ts';
import { filesHolding } from './storage-search.ts';

export const PASSPHRASE = 'Clinique-Tilleul-2026';

/** The family of the keyboard journey: names found nowhere else, so that a hit in the stored data can only be them. */
export const FAMILY = {
  patient: 'Orvanne',
  last: 'Quisteloup',
  father: 'Valdemor',
  mother: 'Ysolinde',
  brother: 'Anselmio',
  sister: 'Clothaire',
  partner: 'Barnabio',
  twinA: 'Firminel',
  twinB: 'Fulbertin',
  grandfather: 'Eustachio',
} as const;
export const NOTE = 'Consultation du mardi: Zorbequin parle du demenagement';
export const NOTE_TAIL = ' et la rupture avec Wendrapol';
export const DOSSIER = `${FAMILY.patient} ${FAMILY.last}`;
/** Every name and note text typed in the journeys, searched for in the stored data. */
export const TYPED_MARKERS = [...Object.values(FAMILY), 'Zorbequin', 'Wendrapol'];

/** What the canvas shows of a genogram: persons and links with their accessible names, and where persons stand. */
export interface DrawnState {
  persons: Record<string, string>;
  positions: Record<string, string>;
  links: Record<string, string>;
}

export async function drawnState(app: AppDriver): Promise<DrawnState> {
  return app.evaluate<DrawnState>(
    `const persons = {}, positions = {}, links = {};
     for (const node of document.querySelectorAll('.react-flow__node-genogram')) {
       persons[node.getAttribute('data-id')] = node.getAttribute('aria-label');
       positions[node.getAttribute('data-id')] = node.style.transform;
     }
     for (const edge of document.querySelectorAll('.react-flow__edge')) links[edge.getAttribute('data-id')] = edge.getAttribute('aria-label');
     return { persons, positions, links };`,
  );
}

/** The drawing settled: the same state twice in a row, a layout pass apart. */
async function settledState(app: AppDriver): Promise<DrawnState> {
  let last = '';
  return poll('drawing settled', async () => {
    const state = await drawnState(app);
    const text = JSON.stringify(state);
    const same = text === last;
    last = text;
    if (!same) await new Promise((r) => setTimeout(r, 250));
    return same ? state : null;
  }, 20_000);
}

/** The shared state of one host's run: the host, the ids of the keyboard family, what the journeys left. */
export interface Run {
  host: JourneyHost;
  ids: Record<keyof typeof FAMILY, string>;
  /** The drawing as the keyboard journey left it. */
  left: DrawnState | null;
  passphrase: string;
}

export function newRun(host: JourneyHost): Run {
  return { host, ids: {} as Run['ids'], left: null, passphrase: PASSPHRASE };
}

function expectClean(checks: ScreenChecks): void {
  expect(checks.accessibility, 'serious accessibility violations').toEqual([]);
  expect(checks.language, 'texts not in English').toEqual([]);
}

/** First start up to home, when the journey of the guide does not run (it needs the help screens). */
export async function startOnHome(run: Run): Promise<void> {
  const { app } = run.host;
  await firstStart(app, run.passphrase, { withCode: false });
  // The guide opens itself on the first visit of home: closing it marks it seen.
  if (await app.isVisible('dialog', /^Guide/)) {
    await app.press('Escape');
    await app.waitForGone('dialog', /^Guide/);
  }
}

/** The accessible name of the direct line between two persons of the family, in either order. */
function either(a: string, b: string): RegExp {
  return new RegExp(`(^| )(${a} ${FAMILY.last} (et|envers) ${b} ${FAMILY.last}|${b} ${FAMILY.last} (et|envers) ${a} ${FAMILY.last})`);
}

// --- 2. A new dossier from nothing, by keyboard alone ---------------------------------------------------------------

export async function keyboardDossierJourney(run: Run): Promise<void> {
  const checks = new ScreenChecks(() => run.host);
  await timed('2 nouveau dossier au clavier', run.host.host, async () => {
    const { app } = run.host;
    const ids = run.ids;
    await tabTo(app, 'button', HOME.newDossier, 60);
    await app.press('Enter');
    await app.waitFor('textbox', HOME.firstName);
    await app.type(FAMILY.patient);
    await app.press('Tab');
    await app.type(FAMILY.last);
    await app.press('Tab');
    await app.type('1984');
    await checks.screen('2-accueil-formulaire');
    await app.press('Enter');
    await waitForWorkspace(app);
    ids.patient = 'patient';
    await checks.screen('2-dossier-vide');

    ids.father = await addRelativeWithKeys(app, ids.patient, 'Père', FAMILY.father);
    ids.mother = await addRelativeWithKeys(app, ids.patient, 'Mère', FAMILY.mother);
    ids.brother = await addRelativeWithKeys(app, ids.patient, 'Frère', FAMILY.brother);
    ids.sister = await addRelativeWithKeys(app, ids.patient, 'Sœur', FAMILY.sister);
    ids.partner = await addRelativeWithKeys(app, ids.patient, WORKSPACE.partner, FAMILY.partner);
    ids.twinA = await addRelativeWithKeys(app, ids.patient, WORKSPACE.child, FAMILY.twinA, new RegExp(FAMILY.partner));
    ids.twinB = await addRelativeWithKeys(app, ids.patient, WORKSPACE.child, FAMILY.twinB, new RegExp(FAMILY.partner));
    // A new generation above the view's top edge would be drawn out of sight, with its name field: the whole
    // family is brought into view first (with room above it) from the canvas controls.
    await fitViewWithKeys(app, 1);
    ids.grandfather = await addRelativeWithKeys(app, ids.father, 'Père', FAMILY.grandfather);
    await checks.screen('2-famille');

    // The grandfather died: his sheet, the deceased box ticked with Space, the date typed.
    await selectWithKeys(app, ids.grandfather);
    await tabTo(app, 'button', 'Fiche', 20);
    await app.press('Enter');
    await tabTo(app, 'checkbox', 'Décédé(e)', 60);
    await app.press('Space');
    await tabTo(app, 'textbox', 'Date de décès', 10);
    await app.type('2011');
    await checks.screen('2-fiche-deces');
    await app.press('Escape');

    // The twins: the transversal menu of the first twin's sheet, its lists chosen with the arrows.
    await selectWithKeys(app, ids.twinA);
    await tabTo(app, 'button', 'Fiche', 20);
    await app.press('Enter');
    await tabTo(app, 'button', /Ajouter ou relier une personne$/, 60);
    if ((await app.evaluate<string | null>(`return document.activeElement.getAttribute('aria-expanded');`)) === 'false') await app.press('Enter');
    await tabTo(app, 'button', '+ Relier à une personne du génogramme', 30);
    await app.press('Enter');
    await chooseWithArrows(app, `${FAMILY.twinB} ${FAMILY.last}`);
    await app.press('Tab');
    await chooseWithArrows(app, 'Jumeaux / jumelles (dizygotes)');
    await tabTo(app, 'button', 'Créer le lien', 10);
    await app.press('Enter');
    await app.waitForGone('button', 'Créer le lien');
    await app.press('Escape');
    // The menu's link comes out plain (its twin kind is dropped, a fault of the workspace): the line's sheet sets
    // the kind, with the arrows again. Nothing is typed when the link already has it.
    const twins = either(FAMILY.twinA, FAMILY.twinB);
    await openLinkSheetWithKeys(app, twins, [FAMILY.twinA, FAMILY.twinB]);
    await tabTo(app, 'combobox', 'Type de relation (structurel)', 30);
    await chooseWithArrows(app, 'Jumeaux / jumelles (dizygotes)');
    await closeLinkSheetWithKeys(app);

    // The divorce: the couple's line reached with Tab, its sheet's structural type chosen with the arrows.
    const couple = new RegExp(`^Lien de couple entre .*${FAMILY.partner}`);
    await openLinkSheetWithKeys(app, couple, [FAMILY.patient, FAMILY.partner]);
    await tabTo(app, 'combobox', 'Type de relation (structurel)', 30);
    await chooseWithArrows(app, 'Divorce');
    await tabTo(app, 'textbox', 'Divorce', 20);
    await app.type('2016');
    await checks.screen('2-fiche-lien-divorce');
    await closeLinkSheetWithKeys(app);

    // A conflictual link, and an abuse with its direction (the father its author).
    await linkWithKeys(app, ids.patient, 'Conflictuelle', null, ids.mother);
    await linkWithKeys(app, ids.father, 'Violence physique', 'Auteur', ids.brother);
    await app.press('Escape');
    const done = await settledState(app);
    await checks.screen('2-genogramme');

    const names = Object.values(done.persons).join(' | ');
    for (const name of Object.values(FAMILY)) expect(names).toContain(name);
    expect(done.persons[ids.grandfather]).toMatch(/décédé/);
    // The lines' names do not say their kind: each is read on its sheet, opened from the keyboard.
    expect(await readLinkWithKeys(app, either(FAMILY.patient, FAMILY.mother), [FAMILY.patient, FAMILY.mother])).toMatchObject({ 'Qualité de la relation': 'Conflictuelle' });
    expect(await readLinkWithKeys(app, either(FAMILY.father, FAMILY.brother), [FAMILY.father, FAMILY.brother])).toMatchObject({ 'Qualité de la relation': 'Violence physique' });
    expect(await readLinkWithKeys(app, twins, [FAMILY.twinA, FAMILY.twinB])).toMatchObject({ 'Type de relation (structurel)': 'Jumeaux / jumelles (dizygotes)' });
    expect(await readLinkWithKeys(app, couple, [FAMILY.patient, FAMILY.partner])).toMatchObject({ 'Type de relation (structurel)': 'Divorce' });

    // Undo across the steps (the abuse, the conflict, the divorce's date and type, the twins), then redo them all.
    await selectWithKeys(app, ids.patient);
    await app.press('Escape');
    expect(await focusedNodeId(app)).toBe(ids.patient);
    // The direct lines (conflict, abuse, twins) came last: undo until none is left, the divorce undone on the way.
    const directLines = (state: DrawnState) => Object.values(state.links).filter((name) => !/^(Lien de couple|Filiation)/.test(name));
    expect(directLines(done)).toHaveLength(3);
    let undone = 0;
    let state = done;
    while (undone < 30 && directLines(state).length > 0) {
      const was = JSON.stringify(state);
      await undoKeys(app);
      undone++;
      // A step of a sheet's field may change nothing drawn: the wait is short.
      state = await poll('undo drawn', async () => {
        const now = await drawnState(app);
        return JSON.stringify(now) !== was ? now : null;
      }, 2_000).catch(() => drawnState(app));
    }
    const before = await settledState(app);
    expect(directLines(before)).toEqual([]);
    expect(Object.values(before.links).join(' | ')).not.toContain('d 2016');
    expect(Object.keys(before.persons).sort()).toEqual(Object.keys(done.persons).sort());
    await redoKeys(app, undone);
    const after = await settledState(app);
    expect(after).toEqual(done);
    run.left = after;

    // What is stored: home lists the dossier, and opened again it draws the same family.
    await backToHome(app, { keyboard: true });
    expect(await listedDossiers(app)).toContain(DOSSIER);
    await tabTo(app, 'button', HOME.open(DOSSIER), 60);
    await app.press('Enter');
    await waitForWorkspace(app);
    const reopened = await settledState(app);
    expect(reopened.persons).toEqual(done.persons);
    expect(reopened.links).toEqual(done.links);
  });
  expectClean(checks);
}

// --- Shared steps -----------------------------------------------------------------------------------------------

/** Home → the journeys' dossier open and drawn. */
async function openDossier(app: AppDriver): Promise<void> {
  await app.waitForScreen('accueil', { timeoutMs: 30_000 });
  await app.click('button', HOME.open(DOSSIER));
  await waitForWorkspace(app);
}

/** The patient's sheet opened from the halo with the keys, its notes section open, the focus in its notes. */
async function focusPatientNotes(app: AppDriver): Promise<void> {
  await selectWithKeys(app, 'patient');
  await tabTo(app, 'button', 'Fiche', 20);
  await app.press('Enter');
  await waitForSheet(app, PERSON_SHEET);
  await tabTo(app, 'button', /Notes cliniques$/, 60);
  if ((await app.evaluate<string | null>(`return document.activeElement.getAttribute('aria-expanded');`)) === 'false') await app.press('Enter');
  await tabTo(app, 'textbox', 'Notes cliniques', 10);
}

/** The notes of the patient's sheet, read with the sheet opened from the keyboard; Escape closes it again. */
async function patientNotes(app: AppDriver): Promise<string> {
  await focusPatientNotes(app);
  const notes = await app.valueOf('Notes cliniques');
  await app.press('Escape');
  await waitForSheet(app, PERSON_SHEET, false);
  return notes;
}

// --- 6. Auto-lock while a sheet is being typed into -------------------------------------------------------------

/**
 * The clinician types a note and walks away in the middle of it: the page's clock is moved past the auto-lock delay
 * (15 minutes by default) right after the last keystroke, and the inactivity check locks at its next round.
 */
export async function autoLockJourney(run: Run): Promise<void> {
  const checks = new ScreenChecks(() => run.host);
  await timed('6 verrouillage automatique pendant la saisie', run.host.host, async () => {
    const { app } = run.host;
    await focusPatientNotes(app);
    expect(await app.valueOf('Notes cliniques')).toBe('');
    await app.type(NOTE);
    await app.type(NOTE_TAIL);
    await checks.screen('6-fiche-saisie');
    await app.evaluate(
      `const real = Date.now.bind(Date);
       const shift = 16 * 60 * 1000;
       Date.now = () => real() + shift;`,
    );
    await app.waitForScreen('verrou', { timeoutMs: 40_000 });
    await checks.screen('6-verrou');
    await unlock(app, run.passphrase);
    await openDossier(app);
    expect(await patientNotes(app)).toBe(NOTE + NOTE_TAIL);
  });
  expectClean(checks);
}

// --- 3. Restart, lock screen, unlock: the dossier as left, nothing readable on disk --------------------------------

export async function restartJourney(run: Run): Promise<void> {
  const checks = new ScreenChecks(() => run.host);
  await timed('3 redémarrage et déverrouillage', run.host.host, async () => {
    const left = await settledState(run.host.app);
    await backToHome(run.host.app);
    let found: string[] = [];
    await run.host.restart((folder) => {
      found = TYPED_MARKERS.flatMap((marker) => filesHolding(folder, marker).map((path) => `${marker} in ${path.slice(folder.length)}`));
    });
    expect(found, 'names or notes readable in the stored data').toEqual([]);
    const { app } = run.host;
    await app.waitForScreen('verrou', { timeoutMs: 30_000 });
    await checks.screen('3-verrou');
    await unlock(app, run.passphrase);
    await checks.screen('3-accueil');
    await openDossier(app);
    const again = await settledState(app);
    expect(again).toEqual(left);
    expect(await patientNotes(app)).toBe(NOTE + NOTE_TAIL);
    await checks.screen('3-dossier');
  });
  expectClean(checks);
}

// --- 5. Anonymised print preview and image; the events recap exported --------------------------------------------

export async function documentsJourney(run: Run): Promise<void> {
  const checks = new ScreenChecks(() => run.host);
  await timed('5 aperçu anonymisé, image et récapitulatif', run.host.host, async () => {
    const { app } = run.host;
    await chooseAction(app, 'Initiales');
    await openPrintPreview(app);
    const preview = await previewContents(app);
    expect(preview.notice).toBe(OUTPUTS.notice);
    expect(preview.heading).toMatch(/^Duredivoru — /);
    for (const name of TYPED_MARKERS) expect(`${preview.heading} ${preview.drawnText}`).not.toContain(name);
    expect(preview.persons).toHaveLength(Object.keys(FAMILY).length - 1);
    await checks.screen('5-apercu-initiales');
    await run.host.printPreview(() => printFromPreview(app), '5-impression');
    await closeDocument(app, OUTPUTS.preview);

    const image = await run.host.saveFile(() => exportImage(app), 'genogramme.png');
    const size = pngSize(image.bytes);
    expect(size.width).toBeGreaterThan(2 * 200);
    expect(size.height).toBeGreaterThan(2 * 200);
    if (image.suggestedName !== null) for (const name of TYPED_MARKERS) expect(image.suggestedName).not.toContain(name);
    await chooseAction(app, 'Noms affichés');

    await openRecap(app);
    await checks.screen('5-recapitulatif');
    const ticked = (await recapTicks(app)).filter((line) => line.startsWith('☑'));
    expect(ticked.length).toBeGreaterThanOrEqual(3);
    const saved = await run.host.saveFile(() => app.click('button', OUTPUTS.exportRecap), 'evenements.json');
    if (saved.suggestedName !== null) expect(saved.suggestedName).toMatch(/^evenements-\d{4}-\d{2}-\d{2}\.json$/);
    const exported = JSON.parse(saved.bytes.toString('utf8')) as { dossier: { titre: string }; evenements: { date: string; categorie: string }[] };
    expect(exported.dossier.titre).toBe(DOSSIER);
    expect(exported.evenements).toHaveLength(ticked.length);
    const facts = exported.evenements.map((e) => `${e.categorie} ${e.date}`);
    expect(facts).toEqual(expect.arrayContaining([expect.stringMatching(/^naissance .*1984/), expect.stringMatching(/^deces .*2011/), expect.stringMatching(/^divorce .*2016/)]));
    await closeDocument(app, OUTPUTS.recap);
  });
  expectClean(checks);
}

// --- 4. Export and restore on another machine; a damaged plain file ----------------------------------------------

/** The dossier inside an encrypted export, opened with its passphrase as another installation does. */
async function openExport(sealed: string, passphrase: string): Promise<string> {
  freshStorage();
  return openEnvelopeText(JSON.parse(sealed) as Record<string, unknown>, () => passphrase);
}

export async function exchangeJourney(run: Run): Promise<void> {
  const checks = new ScreenChecks(() => run.host);
  await timed('4 export, restauration ailleurs, fichier abîmé', run.host.host, async () => {
    const { app } = run.host;
    const left = await settledState(app);
    const exported = await run.host.saveFile(() => chooseAction(app, WORKSPACE.exportDossier), 'dossier.json');
    const sealed = exported.bytes.toString('utf8');
    expect(JSON.parse(sealed)).toMatchObject({ app: 'vididezida', vault: 2 });
    for (const name of TYPED_MARKERS) expect(sealed).not.toContain(name);

    const other = await run.host.another();
    const elsewhere: Run = { ...run, host: other, passphrase: 'Autre-Cabinet-Erable-31' };
    const otherChecks = new ScreenChecks(() => other);
    try {
      await startOnHome(elsewhere);
      await chooseRestoreFile(other.app, 'dossier.json', sealed);
      await other.app.waitFor('dialog', 'Fichier chiffré');
      await otherChecks.screen('4-mot-de-passe-fichier');
      await other.app.fill('Mot de passe', run.passphrase);
      await other.app.click('button', 'Déchiffrer');
      await other.app.waitFor('button', HOME.open(DOSSIER), { timeoutMs: 30_000 });
      await otherChecks.screen('4-restaure');
      await openDossier(other.app);
      const restored = await settledState(other.app);
      expect(restored.persons).toEqual(left.persons);
      expect(restored.links).toEqual(left.links);
      expect(await patientNotes(other.app)).toBe(NOTE + NOTE_TAIL);
      await backToHome(other.app);

      // The same dossier as a plain file (what an installation without a vault writes), one byte changed.
      const plain = await openExport(sealed, run.passphrase);
      expect(plain).toContain(FAMILY.brother);
      expect(JSON.parse(plain)).toHaveProperty('checksum');
      const at = plain.indexOf(FAMILY.brother);
      const damaged = `${plain.slice(0, at)}X${plain.slice(at + 1)}`;
      await chooseRestoreFile(other.app, 'dossier-clair.json', damaged);
      await other.app.waitFor('alertdialog', /somme de contrôle/);
      await otherChecks.screen('4-somme-fausse');
      await other.app.click('button', HOME.cancel);
      await other.app.waitForGone('alertdialog', /somme de contrôle/);
      expect(await listedDossiers(other.app)).toEqual([DOSSIER]);
    } finally {
      await other.close();
    }
    expect(otherChecks.accessibility, 'serious accessibility violations on the other machine').toEqual([]);
  });
  expectClean(checks);
}

// --- 1. First start, the guide, the example family -----------------------------------------------------------------

export async function firstStartJourney(run: Run): Promise<void> {
  const checks = new ScreenChecks(() => run.host);
  await timed('1 premier démarrage, guide et exemple', run.host.host, async () => {
    const { app } = run.host;
    await app.waitForScreen('cgv', { timeoutMs: 30_000 });
    await checks.screen('1-conditions');
    await acceptTerms(app);
    await app.waitFor('dialog', TEXTS.setupTitle);
    await checks.screen('1-portail');
    await app.fill(TEXTS.setupPassphrase, run.passphrase);
    await app.fill(TEXTS.setupConfirm, run.passphrase);
    await app.click('button', TEXTS.setupButton);
    await readRecoveryCode(app);
    await checks.screen('1-code-secours');
    await confirmCodeNoted(app);
    await app.waitForScreen('accueil');

    // Home opens the guide by itself at the first visit.
    await app.waitFor('dialog', HELP.guide);
    await checks.screen('1-guide');
    await app.click('button', HELP.example);
    await waitForWorkspace(app);
    // The persons are drawn where the layout puts them (first drawn all on one spot, before it lands).
    await poll('the example family laid out', async () => new Set(Object.values((await drawnState(app)).positions)).size >= 20, 30_000);
    await checks.screen('1-exemple');
    const names = (await drawnNames(app)).join(' | ');
    for (const name of ['Camille', 'Théo', 'Zoé', 'Jean', 'Marie']) expect(names).toContain(name);
    // Stored: the welcome is marked as seen.
    expect(await app.evaluate<string | null>(`return localStorage.getItem('vididezida-bienvenue-vue');`)).toBe('1');

    // The readings the guide speaks of: substance abuse over two generations, Théo and Zoé's consanguineous union.
    await openAnalysis(app);
    await app.waitForText('Abus de substances sur 2 générations');
    await checks.screen('1-analyse');
    await app.click('button', OUTPUTS.closeAnalysis);
    await openLinkSheetWithKeys(app, /^Lien de couple entre (Théo Exemple et Zoé Exemple|Zoé Exemple et Théo Exemple)/, ['Théo', 'Zoé']);
    await app.waitForText(/cousins germains/);
    await checks.screen('1-theo-zoe');
    await closeLinkSheetWithKeys(app);
    await backToHome(app);
    expect(await listedDossiers(app)).toEqual(['Camille Exemple']);
  });
  expectClean(checks);
}

// --- 7. Every guided tour to its end, by mouse and by keyboard ------------------------------------------------------

export async function toursJourney(run: Run): Promise<void> {
  const checks = new ScreenChecks(() => run.host);
  await timed('7 visites guidées', run.host.host, async () => {
    const { app } = run.host;
    for (const keyboard of [false, true]) {
      for (const { id, title } of tourSections()) {
        await openGuide(app, { keyboard });
        await startTourFromGuide(app, title, { keyboard });
        const bubbles = await playTour(app, id, { keyboard }).catch(async (error: Error) => {
          await checks.screen(`7-echec-${id}-${keyboard ? 'clavier' : 'souris'}`).catch(() => undefined);
          throw new Error(`${id} (${keyboard ? 'keyboard' : 'mouse'}): ${error.message}`);
        });
        expect(bubbles.every((b) => b.text.trim() !== '' && !RAW_KEY.test(b.text.trim()))).toBe(true);
        if (!keyboard && id === 'base.fiche') await checks.screen('7-visite-fiche');
        await leaveTourScreen(app, id);
      }
    }
    // Repeated tours leave one example dossier.
    if (!(await app.evaluate<boolean>(`return !!document.querySelector('[data-ecran="accueil"]');`))) await backToHome(app);
    expect((await listedDossiers(app)).filter((name) => name === 'Camille Exemple')).toHaveLength(1);
  });
  expectClean(checks);
}

/** What a finished tour leaves open that would stand in the way of the next one. */
async function leaveTourScreen(app: AppDriver, id: string): Promise<void> {
  if (await app.isVisible('dialog', OUTPUTS.preview)) await closeDocument(app, OUTPUTS.preview);
  if (await app.isVisible('heading', HOME.settings)) await closeSettings(app);
  if (await app.isVisible('textbox', WORKSPACE.nameField)) await app.press('Escape');
  if (id === 'base.dossier' && (await app.isVisible('textbox', HOME.firstName))) await app.press('Escape');
}

// --- 8. English throughout ------------------------------------------------------------------------------------------

export async function englishJourney(run: Run): Promise<void> {
  const checks = new ScreenChecks(() => run.host, true, [...Object.values(FAMILY), 'Camille', 'Exemple', 'd 2016']);
  await timed('8 en anglais', run.host.host, async () => {
    const { app } = run.host;
    if (!(await app.evaluate<boolean>(`return !!document.querySelector('[data-ecran="accueil"]');`))) await backToHome(app);
    await openSettings(app);
    await chooseLanguage(app, 'English');
    await app.waitFor('heading', inEnglish('Réglages'));
    await checks.screen('8-settings');
    await app.click('button', inEnglish('Fermer les réglages'));
    await app.waitFor('button', inEnglish('+ Nouveau dossier'));
    await checks.screen('8-home');

    await app.click('button', inEnglish('Ouvrir le dossier de {nom}', { nom: DOSSIER }));
    await app.waitForScreen('dossier', { timeoutMs: 30_000 });
    await poll('persons drawn', () => app.evaluate<boolean>(`return document.querySelectorAll('.react-flow__node-genogram').length > 0;`), 30_000);
    await checks.screen('8-workspace');
    await clickSymbol(app, 'patient');
    await app.waitFor('toolbar', inEnglish('Actions sur la personne'));
    await checks.screen('8-halo');
    await app.click('button', inEnglish('Fiche'));
    await waitForSheet(app, inEnglish('Fiche du membre'));
    await checks.screen('8-person-sheet');
    await app.press('Escape');
    await waitForSheet(app, inEnglish('Fiche du membre'), false);
    const union = await app.evaluate<string>(`return document.querySelector('.react-flow__node-union')?.getAttribute('data-id') ?? '';`);
    await clickSymbol(app, union);
    await waitForSheet(app, inEnglish('Fiche de la relation'));
    await checks.screen('8-link-sheet');
    await app.click('button', inEnglish('Fermer la fiche (Échap)'));
    await waitForSheet(app, inEnglish('Fiche de la relation'), false);

    await app.click('button', inEnglish('Analyse'));
    await app.waitFor('complementary' as never, inEnglish('Analyse familiale'));
    await checks.screen('8-analysis');
    await app.click('button', inEnglish("Fermer le panneau d'analyse"));
    await app.click('button', new RegExp(`^${inEnglish('Calques')}`));
    await checks.screen('8-layers');
    await app.click('button', inEnglish('Fermer le panneau des calques'));

    await app.click('button', new RegExp(`^${inEnglish("Plus d'actions")}`));
    await app.waitFor('menu', inEnglish('Actions du génogramme'));
    await checks.screen('8-action-menu');
    await app.click('menuitem', inEnglish('Imprimer / PDF'));
    await app.waitFor('dialog', inEnglish('Aperçu avant impression'));
    await checks.screen('8-print-preview');
    await app.press('Escape');
    await app.waitForGone('dialog', inEnglish('Aperçu avant impression'));
    await app.click('button', new RegExp(`^${inEnglish("Plus d'actions")}`));
    await app.click('menuitem', inEnglish('Événements du dossier'));
    await app.waitFor('dialog', inEnglish('Événements du dossier'));
    await checks.screen('8-events-recap');
    await app.press('Escape');
    await app.waitForGone('dialog', inEnglish('Événements du dossier'));

    await app.click('button', inEnglish('Aide et légende'));
    await app.waitFor('dialog', inEnglish('Aide & repères'));
    await checks.screen('8-help');
    await app.click('button', inEnglish('Guide d’utilisation'));
    await app.waitFor('dialog', inEnglish('Guide d’utilisation'));
    await checks.screen('8-guide');
    // A tour's first step, in English.
    await app.click('button', inEnglish(tourSections()[2].title));
    await app.click('button', inEnglish('Un exemple, pas à pas'));
    await poll('tour bubble', async () => (await tourBubble(app)) !== null, 20_000);
    await checks.screen('8-tour');
    await app.press('Escape');
    await poll('tour ended', async () => (await tourBubble(app)) === null);

    await app.click('button', new RegExp(`${inEnglish('Dossiers')}$`));
    await app.waitForScreen('accueil');
    await app.click('button', inEnglish('Verrouiller'));
    await app.waitForScreen('verrou');
    await checks.screen('8-lock');
    await app.fill(inEnglish('Mot de passe'), run.passphrase);
    await app.click('button', inEnglish('Déverrouiller'));
    await app.waitForScreen('accueil', { timeoutMs: 30_000 });
    await app.waitFor('button', inEnglish('+ Nouveau dossier'));
  });
  expectClean(checks);
}

// --- The suite, the same for both hosts ------------------------------------------------------------------------------

/**
 * Declares the journeys for one host, in the order they build on each other: the first start and the example, the
 * keyboard family, the auto-lock during typing, the restart, the documents, the exchange with another machine, the
 * tours and English. One program runs them all (a second one stands for the other machine).
 */
export function describeJourneys(title: string, available: boolean, start: () => Promise<JourneyHost>): void {
  describe.skipIf(!available)(title, () => {
    let run: Run;
    let started = 0;
    beforeAll(async () => {
      started = Date.now();
      run = newRun(await start());
    });
    afterAll(async () => {
      if (run) console.log(`Parcours d’acceptation (${run.host.host}) : ${((Date.now() - started) / 1000).toFixed(1)} s en tout`);
      await run?.host.close();
    });

    /** A failed journey leaves its screen behind for the report. */
    const step = (journey: (run: Run) => Promise<void>) => async () => {
      await journey(run).catch(async (error) => {
        await run.host.app.screenshot(`parcours-echec-${journey.name}`).catch(() => undefined);
        throw error;
      });
    };

    it('1. first start: terms, vault, the guide by itself, the example family and the readings it shows', step(firstStartJourney));
    it('2. builds a family from nothing with the keyboard alone, undoes and redoes across the steps', step(keyboardDossierJourney));
    it('6. locks by itself while a note is being typed; the last keystrokes are there after unlocking', step(autoLockJourney));
    it('3. after a restart and unlock, finds the dossier as left; no name or note readable in the stored data', step(restartJourney));
    it('5. prints and exports the image anonymised, and exports the events recap', step(documentsJourney));
    it('4. exports encrypted, restores on a new machine with the passphrase; a damaged plain file is questioned', step(exchangeJourney));
    it('7. plays every guided tour to its end, by mouse and with the keyboard', step(toursJourney));
    it('8. shows every screen in English once English is chosen', step(englishJourney));
  });
}
