// The first screens in the real desktop shell under Xvfb, through WebKitWebDriver: terms, vault set-up, code noted,
// home; after a restart the lock screen opens the vault. The terms' online link goes to the desktop's default
// program (captured here by a stand-in handler), and a file: address is refused.
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  acceptTerms,
  confirmCodeNoted,
  lastUnlockMs,
  poll,
  readRecoveryCode,
  ShellDriver,
  shellBuilt,
  submitPassphrase,
  TEXTS,
  unlock,
  unlockRefused,
} from './app/index.ts';
import { ShellSession } from './webdriver.ts';

const PASSPHRASE = 'Clinique-Tilleul-2026';

/** A desktop whose default program for https: and mailto: writes the address it is given into a file. */
function captureDesktop(): { env: NodeJS.ProcessEnv; opened: string; folder: string } {
  const folder = mkdtempSync(join(tmpdir(), 'vdz-e2e-xdg-'));
  const opened = join(folder, 'ouverts.txt');
  const script = join(folder, 'capture.sh');
  writeFileSync(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${opened}'\n`);
  chmodSync(script, 0o755);
  mkdirSync(join(folder, 'data', 'applications'), { recursive: true });
  writeFileSync(
    join(folder, 'data', 'applications', 'vdz-capture.desktop'),
    `[Desktop Entry]\nType=Application\nName=Capture\nExec=${script} %u\nMimeType=x-scheme-handler/https;x-scheme-handler/mailto;\nNoDisplay=true\n`,
  );
  mkdirSync(join(folder, 'config'), { recursive: true });
  writeFileSync(
    join(folder, 'config', 'mimeapps.list'),
    '[Default Applications]\nx-scheme-handler/https=vdz-capture.desktop\nx-scheme-handler/mailto=vdz-capture.desktop\n',
  );
  return { env: { XDG_DATA_HOME: join(folder, 'data'), XDG_CONFIG_HOME: join(folder, 'config') }, opened, folder };
}

describe.skipIf(!shellBuilt())('root and vault gates in the desktop shell', () => {
  let session: ShellSession;
  let app: ShellDriver;
  let desktop: ReturnType<typeof captureDesktop>;
  const unlockTimes: number[] = [];

  beforeAll(async () => {
    desktop = captureDesktop();
    session = await ShellSession.start(undefined, desktop.env);
    await session.waitForPage();
    app = new ShellDriver(session);
  });
  afterAll(async () => {
    if (unlockTimes.length) console.log(`Déverrouiller → accueil (shell), ms : ${unlockTimes.map((t) => t.toFixed(0)).join(', ')}`);
    await session?.close();
    if (desktop) rmSync(desktop.folder, { recursive: true, force: true });
  });

  it('first start: terms, the online terms opened by the desktop, set-up, code noted, home', async () => {
    await app.waitForScreen('cgv', { timeoutMs: 30_000 });
    await app.waitFor('dialog', TEXTS.termsTitle);
    await app.screenshot('cgv');
    expect(await app.isEnabled('button', TEXTS.termsButton)).toBe(false);

    await app.click('link', 'Conditions en ligne');
    const opened = await poll('the desktop handler', async () => existsSync(desktop.opened) && readFileSync(desktop.opened, 'utf8'), 15_000);
    expect(opened.trim()).toBe('https://ardoval.example/conditions');
    // The view stayed on the interface.
    expect(await session.url()).toBe('vididezida://app/index.html');
    const refused = await session.invoke('ouvrir_lien_externe', { url: 'file:///etc/passwd' });
    expect(refused.ok).toBe(false);
    expect(readFileSync(desktop.opened, 'utf8').trim().split('\n')).toEqual(['https://ardoval.example/conditions']);

    await acceptTerms(app);
    await app.waitForScreen('portail');
    await app.fill(TEXTS.setupPassphrase, PASSPHRASE);
    await app.fill(TEXTS.setupConfirm, PASSPHRASE);
    await app.waitForText('Robustesse : Excellent');
    await app.screenshot('portail');
    await app.click('button', TEXTS.setupButton);
    const code = await readRecoveryCode(app);
    expect(code).toMatch(/^[A-Z0-9]{4,}(-[A-Z0-9]{4,})+$/);
    await app.press('Escape');
    expect(await app.isVisible('dialog', TEXTS.codeTitle)).toBe(true);
    await app.screenshot('code-secours');
    await confirmCodeNoted(app);
    await app.waitForScreen('accueil');
    await app.screenshot('accueil');
  });

  it('after a restart of the page the lock screen opens the vault; a wrong passphrase is refused', async () => {
    await app.reload();
    await app.waitForScreen('verrou', { timeoutMs: 30_000 });
    await app.screenshot('verrou');
    expect(await unlockRefused(app, 'pas-le-bon-mot')).toBe('');
    await submitPassphrase(app, PASSPHRASE);
    await app.waitForScreen('accueil', { timeoutMs: 30_000 });
    const measured = await lastUnlockMs(app);
    expect(measured).not.toBeNull();
    unlockTimes.push(measured!);
  });

  it('unlocks with the keyboard alone', async () => {
    await app.reload();
    await unlock(app, PASSPHRASE, { keyboard: true });
    const measured = await lastUnlockMs(app);
    if (measured !== null) unlockTimes.push(measured);
  });
});
