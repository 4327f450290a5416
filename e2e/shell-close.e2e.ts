// Closing the desktop window right after typing: the interface holds a save back until the typing pauses, so the
// shell asks it to write what waits before the window goes. The window is closed the way a window manager closes it
// (WM_DELETE_WINDOW, sent by the close_window test tool, since Xvfb runs no window manager); the program is started
// again on the same data folder and the name typed last must be there, in the list and in the sheet.
import { execFileSync } from 'node:child_process';
import { existsSync, rmSync } from 'node:fs';
import { resolve } from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { firstStart, poll, shellBuilt, ShellDriver, unlock } from './app/index.ts';
import { haloAction } from './app/canvas.ts';
import { createDossier, HOME } from './app/home.ts';
import { shellDisplay, xdotool } from './app/panels.ts';
import { PERSON_SHEET, waitForSheet } from './app/sheets.ts';
import { selectPerson, waitForWorkspace } from './app/workspace.ts';
import { shellBinary, ShellSession } from './webdriver.ts';

const PASSPHRASE = 'Clinique-Tilleul-2026';
const NEW_NAME = 'Maëlwenn-Quimperlé';
const closeTool = resolve(shellBinary, '..', 'close_window');

describe.skipIf(!shellBuilt() || !existsSync(closeTool))('closing the desktop window', () => {
  let session: ShellSession | undefined;
  let dataDir = '';

  afterAll(async () => {
    await session?.close({ keepData: true }).catch(() => undefined);
    if (dataDir) rmSync(dataDir, { recursive: true, force: true });
  });

  it('keeps what was typed just before the window was closed', async () => {
    session = await ShellSession.start();
    dataDir = session.dataDir;
    await session.waitForPage();
    let app = new ShellDriver(session);
    await firstStart(app, PASSPHRASE, { withCode: false });
    await createDossier(app, 'Maël', 'Kerlouan', '1984');
    await waitForWorkspace(app);
    await selectPerson(app, 'patient');
    await haloAction(app, 'Fiche');
    await waitForSheet(app, PERSON_SHEET);
    await app.fill('Prénom', NEW_NAME);

    // At once: the name's save is still waiting for the typing to pause.
    const display = shellDisplay(dataDir);
    const window = xdotool(display, ['search', '--onlyvisible', '--name', '^Duredivoru$']).split('\n')[0];
    expect(window).toMatch(/^\d+$/);
    execFileSync(closeTool, [window], { env: { ...process.env, ...display }, timeout: 10_000 });
    await poll('window closed', async () => xdotool(display, ['search', '--onlyvisible', '--name', '^Duredivoru$']) === '', 15_000);
    await session.close({ keepData: true });

    session = await ShellSession.start(undefined, {}, dataDir);
    await session.waitForPage();
    app = new ShellDriver(session);
    await unlock(app, PASSPHRASE);
    await app.click('button', HOME.open(`${NEW_NAME} Kerlouan`));
    await waitForWorkspace(app);
    await selectPerson(app, 'patient');
    await haloAction(app, 'Fiche');
    await waitForSheet(app, PERSON_SHEET);
    expect(await app.valueOf('Prénom')).toBe(NEW_NAME);
  });
});
