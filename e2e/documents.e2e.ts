// Readings and outputs of a dossier in Chromium on the built web host, over the example family imported into a new
// dossier: the analysis highlight dims everyone outside its category, a folded branch leaves the canvas and the print,
// the preview in codes mode carries the notice and the codes with the same footer, its drawing is the SVG document of
// the displayed document (same paths), the PNG is twice the drawing's size, and the recap exports only the ticked
// events it lists. Axe on both panels, the preview and the recap; screenshots and the printed PDF under
// artifacts/screens/.
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { buildExampleFamily } from '../ui/analysis/example-family.ts';
import type { GenogramDocument, PersonNode } from '../ui/model/index.ts';
import { applyLayoutResult, layoutGenogram } from '../ui/layout/index.ts';
import { buildGenogramSvg } from '../ui/render/index.ts';
import { createDisplayDeriver } from '../ui/screens/workspace/displayed-document.ts';
import { buildDossierFile } from '../ui/storage/dossier-file.ts';
import { firstStart, poll, projectRoot, seriousViolations, startWebApp, tabTo, webHostBuilt, type WebApp } from './app/index.ts';
import { createDossier } from './app/home.ts';
import {
  closeDocument,
  dimmedPersons,
  exportImage,
  layersButtonText,
  openAnalysis,
  openLayers,
  openPrintPreview,
  openRecap,
  OUTPUTS,
  pngSize,
  previewContents,
  recapTicks,
  toggleAnalysisItem,
  toggleBranch,
} from './app/panels.ts';
import { chooseAction, drawnPersonIds, waitForWorkspace, WORKSPACE } from './app/workspace.ts';

const PASSPHRASE = 'Clinique-Tilleul-2026';
const example: GenogramDocument = buildExampleFamily();
const artifacts = join(projectRoot, 'artifacts', 'screens');

function idOf(firstName: string): string {
  const person = example.nodes.find(
    (n): n is PersonNode => n.type === 'genogram' && n.data.metadata.identity.firstName === firstName,
  );
  if (!person) throw new Error(firstName);
  return person.id;
}

describe.skipIf(!webHostBuilt())('readings and outputs in Chromium', () => {
  let web: WebApp;

  beforeAll(async () => {
    web = await startWebApp();
    const { app, page } = web;
    await firstStart(app, PASSPHRASE, { withCode: false });
    await createDossier(app, 'Camille', 'Exemple', '1985-06-15');
    await waitForWorkspace(app);
    // The example family replaces the new dossier's lone patient (no question: nothing would be lost).
    const file = buildDossierFile({ id: 'exemple' }, example);
    await app.click('button', WORKSPACE.actions);
    await app.waitFor('menu', WORKSPACE.menu);
    const chooser = page.waitForEvent('filechooser');
    await app.click('menuitem', WORKSPACE.importDossier);
    await (await chooser).setFiles({ name: 'exemple.json', mimeType: 'application/json', buffer: Buffer.from(file, 'utf8') });
    await poll('example family drawn', async () => (await drawnPersonIds(app)).length === 32, 30_000);
  });
  afterAll(async () => {
    await web?.close();
  });
  // A journey that failed half-way leaves no dialog or print emulation behind for the next one.
  afterEach(async () => {
    await web.page.emulateMedia({ media: 'screen' });
    for (let i = 0; i < 3 && (await web.page.locator('.print-overlay').count()) > 0; i++) await web.page.keyboard.press('Escape');
  });

  it('isolates a category of the analysis: everyone outside it is dimmed on the canvas', async () => {
    const { app, page } = web;
    await openAnalysis(app);
    expect(await seriousViolations(page)).toEqual([]);
    await toggleAnalysisItem(app, 'Abus de substances');
    // The canvas draws only the persons in view: each of them is kept if and only if it has the condition.
    const members = new Set([idOf('Paul'), idOf('Jean'), idOf('Marc')]);
    const marks = await poll('category isolated', async () => {
      const found = await dimmedPersons(app);
      const right = found.kept.every((id) => members.has(id)) && found.dimmed.every((id) => !members.has(id));
      return right && found.kept.length > 0 ? found : null;
    }).catch(async (error: Error) => {
      throw new Error(`${error.message}: ${JSON.stringify(await dimmedPersons(app))}`);
    });
    expect(marks.dimmed).toContain('patient');
    expect(await app.isVisible('button', /^Abus de substances \d+$/)).toBe(true);
    expect(await page.getByRole('button', { name: /^Abus de substances \d+$/ }).getAttribute('aria-pressed')).toBe('true');
    expect(await page.getByText('Abus de substances sur 2 générations').isVisible()).toBe(true);
    await page.screenshot({ path: join(artifacts, 'analyse-dossier-chromium.png') });
    await app.click('button', OUTPUTS.closeAnalysis);
    await poll('nothing dimmed once the panel is closed', async () => (await dimmedPersons(app)).dimmed.length === 0);
  });

  it('folds a branch: the header counts it, the canvas and the print preview leave it out', async () => {
    const { app, page } = web;
    await openLayers(app);
    expect(await seriousViolations(page)).toEqual([]);
    await toggleBranch(app, 'Alex Exemple');
    await poll('header count', async () => (await layersButtonText(app)) === 'Calques · 1');
    const drawn = await drawnPersonIds(app);
    for (const name of ['Robert', 'Chantal']) expect(drawn).not.toContain(idOf(name));
    expect(drawn).toContain(idOf('Alex'));
    await page.screenshot({ path: join(artifacts, 'calques-dossier-chromium.png') });
    await app.click('button', OUTPUTS.closeLayers);

    await openPrintPreview(app);
    const preview = await previewContents(app);
    expect(preview.persons).toContain(idOf('Alex'));
    for (const name of ['Robert', 'Chantal']) expect(preview.persons).not.toContain(idOf(name));
    expect(preview.heading).toBe('Duredivoru — Camille Exemple');
    expect(preview.notice).toBeNull();
    expect(preview.footer).toBe('Document généré localement — aucune donnée transmise. 30 personnes.');
    await closeDocument(app, OUTPUTS.preview, { keyboard: true });
  });

  it('prints in codes mode: the notice and the codes, the same footer, and the drawing of the displayed document', async () => {
    const { app, page } = web;
    await chooseAction(app, 'Codes');
    await openPrintPreview(app);
    const preview = await previewContents(app);
    expect(preview.heading).toBe('Duredivoru — P1');
    expect(preview.notice).toBe(OUTPUTS.notice);
    expect(preview.drawnText).toContain('P1');
    for (const name of ['Camille', 'Exemple', 'Zoé', 'Yann']) expect(preview.drawnText).not.toContain(name);
    expect(preview.footer).toBe('Document généré localement — aucune donnée transmise. 30 personnes.');
    expect(await page.title()).not.toMatch(/Camille|Exemple/);

    // The same displayed document rebuilt here, laid out as the workspace lays an imported family out, gives the
    // same drawing: first the persons stand where the preview draws them, then every path is the same.
    const placedDocument = applyLayoutResult(example, layoutGenogram(example.nodes, example.edges, example.ordreDisposition));
    const previewPlaces = await page.evaluate(() =>
      Object.fromEntries([...document.querySelectorAll('.print-canvas [data-node]')].map((g) => [g.getAttribute('data-node'), g.getAttribute('transform')])),
    );
    for (const [id, transform] of Object.entries(previewPlaces)) {
      const node = placedDocument.nodes.find((n) => n.id === id)!;
      const [x, y] = /translate\(([-\d.e]+) ([-\d.e]+)\)/.exec(String(transform))!.slice(1).map(Number);
      expect(x, id).toBeCloseTo(node.position.x, 2);
      expect(y, id).toBeCloseTo(node.position.y, 2);
    }
    const { printable } = createDisplayDeriver()({
      document: placedDocument,
      anonymisation: 'codes',
      sizes: new Map(),
      selectedPersonId: null,
      selectedLinkId: null,
      selectedHousehold: null,
      renamingPersonId: null,
      eventsShown: true,
      analysisOpen: false,
      activeCategory: null,
      folded: new Set([idOf('Alex')]),
    });
    const expected = buildGenogramSvg(printable.nodes, printable.edges, { evenements: true })!;
    const expectedPaths = [...expected.markup.matchAll(/<path d="([^"]*)"/g)].map((m) => m[1]);
    expect(preview.paths.length).toBeGreaterThan(20);
    expect(preview.paths).toEqual(expectedPaths);
    // Household frames take the boxes the canvas measured (a unit or so taller than the symbols' estimate here).
    expect(preview.width).toBe(expected.width);
    expect(Math.abs(preview.height - expected.height)).toBeLessThanOrEqual(2);

    expect(await seriousViolations(page)).toEqual([]);
    await page.screenshot({ path: join(artifacts, 'apercu-dossier-codes-chromium.png') });
    await page.emulateMedia({ media: 'print' });
    writeFileSync(join(artifacts, 'apercu-dossier-codes-chromium.pdf'), await page.pdf({ preferCSSPageSize: true, printBackground: true }));
    await page.emulateMedia({ media: 'screen' });
    // The toolbar was hidden while printing and the focus fell to the page: Escape still closes the preview.
    await closeDocument(app, OUTPUTS.preview, { keyboard: true });
  });

  it('downloads the PNG at twice the drawing’s size, legend included, named after the patient', async () => {
    const { app, page } = web;
    await chooseAction(app, 'Noms affichés');
    await openPrintPreview(app);
    const preview = await previewContents(app);
    await closeDocument(app, OUTPUTS.preview);

    const download = page.waitForEvent('download');
    await exportImage(app);
    const file = await download;
    expect(file.suggestedFilename()).toMatch(/^vididezida-Camille-Exemple-\d{4}-\d{2}-\d{2}\.png$/);
    const size = pngSize(readFileSync((await file.path())!));
    // The image is the document with its legend under the drawing: 26 for the title, 30 per row, 20 between.
    const columns = Math.max(1, Math.floor((preview.width - 48) / 250));
    const legend = 26 + Math.ceil(preview.legend.length / columns) * 30;
    expect(size).toEqual({ width: 2 * preview.width, height: 2 * (preview.height + legend + 20) });
  });

  it('exports only the ticked events the recap lists', async () => {
    const { app, page } = web;
    await openRecap(app);
    expect(await seriousViolations(page)).toEqual([]);
    await app.click('button', 'Afficher les événements de nature « Naissance »');
    const listed = await recapTicks(app);
    expect(listed.length).toBeGreaterThan(10);
    expect(listed.every((line) => line.endsWith('— Naissance'))).toBe(true);
    // Untick the first listed birth: the export leaves it out.
    await page.locator('.recap-list input[type=checkbox]').first().uncheck();
    const ticked = (await recapTicks(app)).filter((line) => line.startsWith('☑'));
    await page.screenshot({ path: join(artifacts, 'recap-dossier-chromium.png') });

    const download = page.waitForEvent('download');
    await app.click('button', OUTPUTS.exportRecap);
    const file = await download;
    expect(file.suggestedFilename()).toMatch(/^evenements-\d{4}-\d{2}-\d{2}\.json$/);
    const exported = JSON.parse(readFileSync((await file.path())!, 'utf8'));
    expect(exported.dossier).toEqual({ titre: 'Camille Exemple', anonymise: false });
    expect(exported.evenements).toHaveLength(ticked.length);
    expect(exported.evenements.every((e: { categorie: string }) => e.categorie === 'naissance')).toBe(true);
    const first = listed[0].replace(/^☑ /, '');
    const dates = exported.evenements.map((e: { date: string; personnes: { nom: string }[] }) => `${e.date} — ${e.personnes.map((p) => p.nom).join(', ')} — Naissance`);
    expect(dates).not.toContain(first);
    await closeDocument(app, OUTPUTS.recap, { keyboard: true });
  });

  it('keyboard only: folds from the layers panel, opens the preview and the recap, and Escape gives the focus back to the menu', async () => {
    const { app } = web;
    await openLayers(app, { keyboard: true });
    // The panel takes the focus on its first row; the folding marker is part of what the driver reads.
    await tabTo(app, 'button', /^(?:[▸▾] )?Alex Exemple \d+ personnes?$/, 10);
    // Folded by the journey before this one: Space unfolds it (or folds it when this journey runs alone).
    const before = await layersButtonText(app);
    await app.press('Space');
    await poll('branch toggled', async () => (await layersButtonText(app)) === (before === 'Calques' ? 'Calques · 1' : 'Calques'));
    // The close button sits in the panel's header, before the rows.
    for (let i = 0; i < 10 && (await app.focused()).name !== OUTPUTS.closeLayers; i++) await app.press('Shift+Tab');
    await app.press('Enter');
    await poll('layers panel closed, focus on its toggle', async () => /^Calques( · \d+)?$/.test((await app.focused()).name));

    await openPrintPreview(app, { keyboard: true });
    expect((await app.focused()).name).toBe(OUTPUTS.printButton);
    await closeDocument(app, OUTPUTS.preview, { keyboard: true });
    expect((await app.focused()).name).toMatch(/^Plus d'actions/);

    await openRecap(app, { keyboard: true });
    expect((await app.focused()).name).toBe(OUTPUTS.close);
    await closeDocument(app, OUTPUTS.recap, { keyboard: true });
    expect((await app.focused()).name).toMatch(/^Plus d'actions/);
  });
});
