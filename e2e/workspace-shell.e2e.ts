// The workspace's core flow in the real desktop shell under Xvfb (WebKitWebDriver): a dossier created, relatives
// added and named on the canvas, undo and redo, the program closed and started again on the same data folder, the
// family found as left; then the data folder searched for the names (UTF-8 and UTF-16LE): none may be readable.
import { rmSync } from 'node:fs';
import { afterAll, describe, expect, it } from 'vitest';
import { firstStart, poll, shellBuilt, ShellDriver, unlock } from './app/index.ts';
import { backToHome, createDossier, HOME } from './app/home.ts';
import { addRelative, drawnNames, drawnPersonIds, redoWithKeys, selectPerson, undoWithKeys, waitForWorkspace, WORKSPACE } from './app/workspace.ts';
import { filesHolding } from './storage-search.ts';
import { ShellSession } from './webdriver.ts';

const PASSPHRASE = 'Clinique-Tilleul-2026';
const FIRST = 'Qworindel';
const LAST = 'Bransequoy';
const FATHER = 'Xeldorimar';
const MOTHER = 'Vauquelinne';

describe.skipIf(!shellBuilt())('patient workspace in the desktop shell', () => {
  let session: ShellSession | undefined;
  let dataDir = '';

  afterAll(async () => {
    await session?.close({ keepData: true }).catch(() => undefined);
    if (dataDir) rmSync(dataDir, { recursive: true, force: true });
  });

  it('edits a dossier, closes, reopens it as left, and leaves no name readable in the data folder', async () => {
    session = await ShellSession.start();
    dataDir = session.dataDir;
    await session.waitForPage();
    let app = new ShellDriver(session);
    // The start from the keyboard: terms ticked with Space, the passphrase typed, the form sent with Enter.
    await firstStart(app, PASSPHRASE, { withCode: false, keyboard: true });
    await createDossier(app, FIRST, LAST, '1979');
    await waitForWorkspace(app);
    await selectPerson(app, 'patient');
    await addRelative(app, 'Père', FATHER);
    await selectPerson(app, 'patient');
    await addRelative(app, 'Mère', MOTHER);
    expect(await drawnPersonIds(app)).toHaveLength(3);
    await undoWithKeys(app);
    await undoWithKeys(app);
    await poll('mother undone', async () => (await drawnPersonIds(app)).length === 2);
    await redoWithKeys(app);
    await redoWithKeys(app);
    await poll('mother back', async () => (await drawnNames(app)).some((name) => name.includes(MOTHER)));
    await app.screenshot('workspace-famille');
    await backToHome(app);

    // The program ends and starts again on the same data folder.
    await session.close({ keepData: true });
    session = await ShellSession.start(undefined, {}, dataDir);
    await session.waitForPage();
    app = new ShellDriver(session);
    await unlock(app, PASSPHRASE);
    await app.click('button', HOME.open(`${FIRST} ${LAST}`));
    await waitForWorkspace(app);
    await poll('family as left', async () => {
      const names = (await drawnNames(app)).join(' ');
      return names.includes(FATHER) && names.includes(MOTHER) && names.includes(FIRST);
    });
    expect(await app.isEnabled('button', WORKSPACE.undo)).toBe(false);
    await backToHome(app);
    await session.close({ keepData: true });
    session = undefined;

    for (const marker of [FIRST, LAST, FATHER, MOTHER]) expect(filesHolding(dataDir, marker)).toEqual([]);
  });
});
