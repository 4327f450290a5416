// Verbs of the readings and outputs of a dossier, for journeys in both hosts: the analysis and layers panels, the
// print preview, the PNG image and the events recap. Each starts in the open workspace and ends when what it opened
// is drawn (or closed).
import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import { poll, screenshotPath, tabTo, type AppDriver, type Role } from './driver.ts';
import type { KeyboardOption } from './root.ts';
import { WORKSPACE } from './workspace.ts';

export const OUTPUTS = {
  analysisPanel: 'Analyse familiale',
  layersPanel: 'Calques',
  closeAnalysis: "Fermer le panneau d'analyse",
  closeLayers: 'Fermer le panneau des calques',
  unfoldAll: 'Tout déplier',
  print: 'Imprimer / PDF',
  preview: 'Aperçu avant impression',
  printButton: 'Imprimer / Enregistrer en PDF',
  close: 'Fermer',
  image: 'Exporter en image',
  recapEntry: 'Événements du dossier',
  recap: 'Événements du dossier',
  exportRecap: /^Exporter \d+ événements?$/,
  notice: 'Document anonymisé — noms remplacés. Structure familiale et dates conservées.',
} as const;

// The panels are complementary landmarks, a role the shared driver does not list.
const COMPLEMENTARY = 'complementary' as Role;

/** Header toggle → the analysis panel drawn. */
export async function openAnalysis(app: AppDriver, { keyboard = false }: KeyboardOption = {}): Promise<void> {
  if (keyboard) {
    await tabTo(app, 'button', WORKSPACE.analysis, 80);
    await app.press('Enter');
  } else await app.click('button', WORKSPACE.analysis);
  await app.waitFor(COMPLEMENTARY, OUTPUTS.analysisPanel);
}

/** Presses the toggle of a counter or finding by its label ("Abus de substances"…). */
export async function toggleAnalysisItem(app: AppDriver, label: string): Promise<void> {
  await app.click('button', new RegExp(`^${label.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')} \\d+$`));
}

/** Person ids drawn dimmed (`data-estompe="1"`) and not, on the canvas. */
export async function dimmedPersons(app: AppDriver): Promise<{ dimmed: string[]; kept: string[] }> {
  return app.evaluate<{ dimmed: string[]; kept: string[] }>(
    `const dimmed = [], kept = [];
     for (const node of document.querySelectorAll('.react-flow__node-genogram')) {
       const id = node.getAttribute('data-id');
       (node.querySelector('[data-estompe="1"]') || node.getAttribute('data-estompe') === '1' ? dimmed : kept).push(id);
     }
     return { dimmed, kept };`,
  );
}

/** Header toggle → the layers panel drawn. */
export async function openLayers(app: AppDriver, { keyboard = false }: KeyboardOption = {}): Promise<void> {
  if (keyboard) {
    // The header comes before the drawing, whose every drawn symbol is a stop: from the header's own buttons the
    // toggle is a few stops back; from anywhere else, forward past the drawing.
    await tabTo(app, 'button', /^Calques( · \d+)?$/, 6, 'Shift+Tab').catch(() => tabTo(app, 'button', /^Calques( · \d+)?$/, 200));
    await app.press('Enter');
  } else await app.click('button', /^Calques( · \d+)?$/);
  await app.waitFor(COMPLEMENTARY, OUTPUTS.layersPanel);
}

/** Folds (or unfolds) the branch of the person named, from its row in the layers panel. */
export async function toggleBranch(app: AppDriver, attachName: string): Promise<void> {
  await app.click('button', new RegExp(`^${attachName} \\d+ personnes?$`));
}

/** The header's layers button as it reads ("Calques", "Calques · 1"…). */
export async function layersButtonText(app: AppDriver): Promise<string> {
  return app.evaluate<string>(`return document.querySelector('[data-visite="bouton-calques"]')?.textContent ?? '';`);
}

/**
 * An entry of the action menu with the keyboard alone: Tab to the menu button (its name ends with its arrow), Enter,
 * the arrows down to the entry, Enter.
 */
async function chooseActionByKeyboard(app: AppDriver, entry: string): Promise<void> {
  await tabTo(app, 'button', /^Plus d'actions/, 80);
  await app.press('Enter');
  await app.waitFor('menu', WORKSPACE.menu);
  for (let i = 0; i < 20 && (await app.focused()).name !== entry; i++) await app.press('ArrowDown');
  await app.press('Enter');
  await app.waitForGone('menu', WORKSPACE.menu);
}

async function chooseOutput(app: AppDriver, entry: string, { keyboard = false }: KeyboardOption): Promise<void> {
  if (keyboard) {
    await chooseActionByKeyboard(app, entry);
    return;
  }
  // Matched by its start: the shell's driver reads the button's arrow into its name.
  await app.click('button', /^Plus d'actions/);
  await app.waitFor('menu', WORKSPACE.menu);
  await app.click('menuitem', entry);
  await app.waitForGone('menu', WORKSPACE.menu);
}

/** Action menu → the print preview drawn. */
export async function openPrintPreview(app: AppDriver, options: KeyboardOption = {}): Promise<void> {
  await chooseOutput(app, OUTPUTS.print, options);
  await app.waitFor('dialog', OUTPUTS.preview);
  await poll('drawing in the preview', () =>
    app.evaluate<boolean>(`return !!document.querySelector('.print-canvas > svg, .print-empty');`),
  );
}

export interface PreviewContents {
  heading: string;
  date: string;
  notice: string | null;
  footer: string;
  /** `data-node` of every person group of the drawing. */
  persons: string[];
  /** Texts drawn under the symbols (names, dates). */
  drawnText: string;
  /** `d` of every path of the drawing, in order. */
  paths: string[];
  width: number;
  height: number;
  legend: string[];
}

export async function previewContents(app: AppDriver): Promise<PreviewContents> {
  return app.evaluate<PreviewContents>(
    `const sheet = document.querySelector('.print-sheet');
     const svg = sheet.querySelector('.print-canvas > svg');
     return {
       heading: sheet.querySelector('.print-heading').textContent,
       date: sheet.querySelector('.print-date').textContent,
       notice: sheet.querySelector('.print-notice')?.textContent ?? null,
       footer: sheet.querySelector('.print-foot').textContent,
       persons: svg ? [...svg.querySelectorAll('[data-node]')].map((g) => g.getAttribute('data-node')) : [],
       drawnText: svg ? svg.textContent : '',
       paths: svg ? [...svg.querySelectorAll('path')].map((p) => p.getAttribute('d')) : [],
       width: svg ? Number(svg.getAttribute('width')) : 0,
       height: svg ? Number(svg.getAttribute('height')) : 0,
       legend: [...sheet.querySelectorAll('.print-legend-item > span')].map((s) => s.textContent),
     };`,
  );
}

/** Presses "Imprimer / Enregistrer en PDF" (the system's print dialog opens over the window). */
export async function printFromPreview(app: AppDriver, { keyboard = false }: KeyboardOption = {}): Promise<void> {
  if (keyboard) {
    await tabTo(app, 'button', OUTPUTS.printButton);
    await app.press('Enter');
  } else await app.click('button', OUTPUTS.printButton);
}

/** Closes the preview or the recap with its "Fermer" button (or Escape) and waits for it to go. */
export async function closeDocument(app: AppDriver, dialog: string, { keyboard = false }: KeyboardOption = {}): Promise<void> {
  if (keyboard) await app.press('Escape');
  else await app.click('button', OUTPUTS.close);
  await app.waitForGone('dialog', dialog);
}

/** Action menu → "Exporter en image" (a download in a browser, the native save dialog in the shell). */
export async function exportImage(app: AppDriver, options: KeyboardOption = {}): Promise<void> {
  await chooseOutput(app, OUTPUTS.image, options);
}

/** Action menu → the events recap drawn. */
export async function openRecap(app: AppDriver, options: KeyboardOption = {}): Promise<void> {
  await chooseOutput(app, OUTPUTS.recapEntry, options);
  await app.waitFor('dialog', OUTPUTS.recap);
}

/** The recap's tick boxes as «☑ name» lines, in the order listed. */
export async function recapTicks(app: AppDriver): Promise<string[]> {
  return app.evaluate<string[]>(
    `return [...document.querySelectorAll('.recap-list input[type=checkbox]')].map((box) => (box.checked ? '☑ ' : '☐ ') + box.getAttribute('aria-label'));`,
  );
}

/** Width and height written in a PNG's header. */
export function pngSize(bytes: Buffer): { width: number; height: number } {
  const signature = '89504e470d0a1a0a';
  if (bytes.subarray(0, 8).toString('hex') !== signature) throw new Error('not a PNG file');
  return { width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20) };
}

// Native windows of the desktop shell (the system's print dialog, the file chooser), driven with xdotool on the
// shell's X display, since WebDriver reaches only the page.

/** The X display (and its authority file) of the shell started with `--data-dir=<dataDir>`. */
export interface NativeDisplay {
  readonly DISPLAY: string;
  readonly XAUTHORITY: string;
}

export function shellDisplay(dataDir: string): NativeDisplay {
  for (const pid of readdirSync('/proc').filter((entry) => /^\d+$/.test(entry))) {
    try {
      const args = readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0');
      if (!args.includes(`--data-dir=${dataDir}`)) continue;
      const variables = new Map(
        readFileSync(`/proc/${pid}/environ`, 'utf8')
          .split('\0')
          .map((variable) => [variable.slice(0, variable.indexOf('=')), variable.slice(variable.indexOf('=') + 1)] as const),
      );
      const display = variables.get('DISPLAY');
      if (display) return { DISPLAY: display, XAUTHORITY: variables.get('XAUTHORITY') ?? '' };
    } catch {
      // A process that ended meanwhile, or one of another user.
    }
  }
  throw new Error(`no shell process runs with the data folder ${dataDir}`);
}

export function xdotool(display: NativeDisplay, args: readonly string[]): string {
  try {
    return execFileSync('xdotool', args, { env: { ...process.env, ...display }, encoding: 'utf8', timeout: 10_000 }).trim();
  } catch (error) {
    // `search` exits with 1 when nothing matches.
    const status = (error as { status?: number }).status;
    if (args[0] === 'search' && status === 1) return '';
    throw error;
  }
}

/** Waits for a visible native window whose title matches (an xdotool regular expression); its window id. */
export async function waitForNativeWindow(display: NativeDisplay, title: string, timeoutMs = 30_000): Promise<string> {
  return poll(`native window "${title}"`, async () => xdotool(display, ['search', '--onlyvisible', '--name', title]).split('\n')[0] || null, timeoutMs);
}

export async function waitForNativeWindowGone(display: NativeDisplay, title: string, timeoutMs = 15_000): Promise<void> {
  await poll(`native window "${title}" to close`, async () => xdotool(display, ['search', '--onlyvisible', '--name', title]) === '', timeoutMs);
}

/** Keys sent to a native window, as xdotool names them ("Escape", "ctrl+a", "Return"). */
// Xvfb runs no window manager: the window is given the input focus directly, and the keys go through XTEST to it
// (events sent to a window by name are marked synthetic, and GTK ignores those).
export function nativeKeys(display: NativeDisplay, window: string, ...keys: string[]): void {
  xdotool(display, ['windowfocus', '--sync', window]);
  xdotool(display, ['key', '--clearmodifiers', ...keys]);
}

/** Text typed into the focused field of a native window. */
export function nativeType(display: NativeDisplay, window: string, text: string): void {
  xdotool(display, ['windowfocus', '--sync', window]);
  xdotool(display, ['type', '--clearmodifiers', '--delay', '20', text]);
}

/** A picture of the whole X screen (native dialogs included) under artifacts/screens/, when ImageMagick can take one. */
export function captureScreen(display: NativeDisplay, name: string): void {
  try {
    execFileSync('convert', ['x:root', screenshotPath(name, 'shell')], { env: { ...process.env, ...display }, timeout: 15_000, stdio: 'ignore' });
  } catch {
    // No ImageMagick with X support here: the journey goes on without the picture.
  }
}
