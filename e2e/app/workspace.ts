// Verbs of the patient workspace, for journeys in both hosts. Persons are reached through the canvas as a clinician
// reaches them: a click on the symbol (or Enter on it when `keyboard`), the halo's buttons, the name field that
// opens on a new relative.
import { poll, tabTo, type AppDriver } from './driver.ts';
import type { KeyboardOption } from './root.ts';

export const WORKSPACE = {
  region: /schéma interactif$/,
  undo: 'Annuler la dernière action',
  redo: "Rétablir l'action annulée",
  parents: 'Parents / fratrie',
  partner: 'Conjoint·e',
  child: 'Enfant',
  nameField: 'Prénom de la personne',
  actions: "Plus d'actions",
  menu: 'Actions du génogramme',
  exportDossier: 'Exporter une sauvegarde',
  importDossier: 'Importer un dossier',
  relayout: 'Réorganiser le schéma',
  layers: 'Calques',
  analysis: 'Analyse',
  search: 'Rechercher une personne du génogramme',
  loading: 'Chargement du génogramme…',
} as const;

/** Waits for the workspace of the open record, laid out and drawn. */
export async function waitForWorkspace(app: AppDriver): Promise<void> {
  await app.waitForScreen('dossier', { timeoutMs: 30_000 });
  await app.waitFor('region', WORKSPACE.region, { timeoutMs: 30_000 });
  await poll('persons drawn', () => app.evaluate<boolean>(`return document.querySelectorAll('.react-flow__node-genogram').length > 0;`), 30_000);
}

/** The first names drawn on the canvas, in document order. */
export async function drawnNames(app: AppDriver): Promise<string[]> {
  return app.evaluate<string[]>(
    `return [...document.querySelectorAll('.react-flow__node-genogram')].map((node) => (node.getAttribute('aria-label') || node.textContent || '').trim());`,
  );
}

/** Node ids of the persons drawn, in document order. */
export async function drawnPersonIds(app: AppDriver): Promise<string[]> {
  return app.evaluate<string[]>(`return [...document.querySelectorAll('.react-flow__node-genogram')].map((node) => node.getAttribute('data-id'));`);
}

/** Positions of the persons drawn (the canvas's transform of each node), by id. */
export async function drawnPositions(app: AppDriver): Promise<Record<string, string>> {
  return app.evaluate<Record<string, string>>(
    `const out = {}; for (const node of document.querySelectorAll('.react-flow__node-genogram')) out[node.getAttribute('data-id')] = node.style.transform; return out;`,
  );
}

/** Selects a person: a click on its symbol, or the focus moved onto it and Enter. */
export async function selectPerson(app: AppDriver, id: string, { keyboard = false }: KeyboardOption = {}): Promise<void> {
  const found = await app.evaluate<boolean>(
    `const node = [...document.querySelectorAll('.react-flow__node')].find((n) => n.getAttribute('data-id') === arguments[0]);
     if (!node) return false;
     if (arguments[1]) { node.focus(); } else { node.dispatchEvent(new MouseEvent('click', { bubbles: true })); }
     return true;`,
    id,
    keyboard,
  );
  if (!found) throw new Error(`no person ${id} on the canvas`);
  if (keyboard) await app.press('Enter');
  await app.waitFor('toolbar', 'Actions sur la personne');
}

/**
 * Adds a relative of the selected person from its halo ("Père", "Mère", "Frère"…, or the partner and child buttons)
 * and types its first name into the field that opens on the canvas; ends when the name is drawn.
 */
export async function addRelative(app: AppDriver, entry: string, firstName: string, { keyboard = false }: KeyboardOption = {}): Promise<void> {
  const before = (await drawnPersonIds(app)).length;
  if (entry === WORKSPACE.partner || entry === WORKSPACE.child) {
    if (keyboard) {
      await tabTo(app, 'button', entry);
      await app.press('Enter');
    } else await app.click('button', entry);
  } else {
    if (keyboard) {
      await tabTo(app, 'button', WORKSPACE.parents);
      await app.press('Enter');
      await tabTo(app, 'button', entry);
      await app.press('Enter');
    } else {
      await app.click('button', WORKSPACE.parents);
      await app.click('button', entry);
    }
  }
  await poll('new person drawn', async () => (await drawnPersonIds(app)).length === before + 1, 15_000);
  await app.waitFor('textbox', WORKSPACE.nameField);
  await poll('name field focused', async () => (await app.focused()).name === WORKSPACE.nameField);
  await app.type(firstName);
  await app.press('Enter');
  await app.waitForGone('textbox', WORKSPACE.nameField);
  await poll(`${firstName} drawn`, async () => (await drawnNames(app)).some((name) => name.includes(firstName)), 15_000);
}

/** Ctrl+Z with the focus outside any field (the body), as a clinician does after clicking the empty canvas. */
export async function undoWithKeys(app: AppDriver): Promise<void> {
  await app.evaluate(`if (document.activeElement instanceof HTMLElement) document.activeElement.blur();`);
  await app.press('Control+z');
}

export async function redoWithKeys(app: AppDriver): Promise<void> {
  await app.evaluate(`if (document.activeElement instanceof HTMLElement) document.activeElement.blur();`);
  await app.press('Control+Shift+z');
}

/** Chooses an entry of the action menu. */
export async function chooseAction(app: AppDriver, entry: string | RegExp, { keyboard = false }: KeyboardOption = {}): Promise<void> {
  if (keyboard) {
    // Matched by its start: the page's own reading of the name holds the button's arrow.
    await tabTo(app, 'button', new RegExp(`^${WORKSPACE.actions}`), 80);
    await app.press('Enter');
    await app.waitFor('menu', WORKSPACE.menu);
    for (let i = 0; i < 20; i++) {
      const focused = await app.focused();
      if (typeof entry === 'string' ? focused.name === entry : entry.test(focused.name)) break;
      await app.press('ArrowDown');
    }
    await app.press('Enter');
  } else {
    await app.click('button', new RegExp(`^${WORKSPACE.actions}`));
    await app.waitFor('menu', WORKSPACE.menu);
    const role: 'menuitem' | 'menuitemradio' = typeof entry === 'string' && ['Noms affichés', 'Initiales', 'Codes'].includes(entry) ? 'menuitemradio' : 'menuitem';
    await app.click(role, entry);
  }
  await app.waitForGone('menu', WORKSPACE.menu);
}

/** The files of the origin-private folder the journeys hand to the app in place of the folder picker. */
export async function privateFolderFiles(app: AppDriver): Promise<{ name: string; text: string }[]> {
  return app.evaluate<{ name: string; text: string }[]>(
    `const root = await navigator.storage.getDirectory();
     const out = [];
     for await (const [name, handle] of root.entries()) {
       if (handle.kind === 'file') out.push({ name, text: await (await handle.getFile()).text() });
     }
     return out;`,
  );
}

/** Script run before the page: the folder picker answers with the origin-private folder (no native dialog). */
export const PRIVATE_FOLDER_PICKER = `
  window.showDirectoryPicker = async () => navigator.storage.getDirectory();
`;

