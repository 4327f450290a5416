// Outputs in the real desktop shell under Xvfb: the print preview opens, its print button opens the system's print
// dialog through the shell, which can be cancelled with the application still answering; the PNG image goes through
// the native save dialog and lands where the user chose, at twice the drawing's size.
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { firstStart, poll, shellBuilt, startShellApp, type ShellApp } from './app/index.ts';
import { createDossier } from './app/home.ts';
import {
  closeDocument,
  captureScreen,
  exportImage,
  type NativeDisplay,
  nativeKeys,
  nativeType,
  openPrintPreview,
  OUTPUTS,
  pngSize,
  previewContents,
  printFromPreview,
  shellDisplay,
  waitForNativeWindow,
  waitForNativeWindowGone,
} from './app/panels.ts';
import { waitForWorkspace } from './app/workspace.ts';

const PASSPHRASE = 'Clinique-Tilleul-2026';

describe.skipIf(!shellBuilt())('outputs in the desktop shell', () => {
  let shell: ShellApp;
  let display: NativeDisplay;
  const saved = mkdtempSync(join(tmpdir(), 'duredivoru-png-'));

  beforeAll(async () => {
    shell = await startShellApp();
    await firstStart(shell.app, PASSPHRASE, { withCode: false });
    await createDossier(shell.app, 'Camille', 'Exemple', '1985-06-15');
    await waitForWorkspace(shell.app);
    display = shellDisplay(shell.session.dataDir);
  });
  afterAll(async () => {
    await shell?.close();
    rmSync(saved, { recursive: true, force: true });
  });

  it('opens the print preview and the system print dialog, which can be cancelled with the application still answering', async () => {
    const { app } = shell;
    await openPrintPreview(app);
    const preview = await previewContents(app);
    expect(preview.heading).toBe('Duredivoru — Camille Exemple');
    expect(preview.footer).toBe('Document généré localement — aucune donnée transmise. 1 personne.');
    await app.screenshot('apercu-dossier');

    await printFromPreview(app);
    const dialog = await waitForNativeWindow(display, '^(Print|Imprimer)$');
    captureScreen(display, 'impression-dialogue-shell');
    nativeKeys(display, dialog, 'Escape');
    await waitForNativeWindowGone(display, '^(Print|Imprimer)$');

    // The page still answers: the preview closes, and the workspace is there behind it.
    expect(await app.evaluate<number>('return 6 * 7;')).toBe(42);
    await closeDocument(app, OUTPUTS.preview);
    await waitForWorkspace(app);
  });

  it('saves the PNG where the native save dialog says, at twice the drawing’s size', async () => {
    const { app } = shell;
    await openPrintPreview(app);
    const preview = await previewContents(app);
    await closeDocument(app, OUTPUTS.preview);

    await exportImage(app);
    const chooser = await waitForNativeWindow(display, '^Enregistrer le fichier$');
    captureScreen(display, 'image-enregistrer-shell');
    const target = join(saved, 'genogramme.png');
    // The name field has the focus, holding the suggested name: replace it with a full path.
    nativeKeys(display, chooser, 'ctrl+a');
    nativeType(display, chooser, target);
    nativeKeys(display, chooser, 'Return');
    await waitForNativeWindowGone(display, '^Enregistrer le fichier$');
    await poll('image written', async () => existsSync(target) && readFileSync(target).length > 100);
    const size = pngSize(readFileSync(target));
    const columns = Math.max(1, Math.floor((preview.width - 48) / 250));
    const legend = 26 + Math.ceil(preview.legend.length / columns) * 30;
    expect(size).toEqual({ width: 2 * preview.width, height: 2 * (preview.height + legend + 20) });
    expect(await app.evaluate<number>('return 6 * 7;')).toBe(42);
  });
});
