// The home screen and the settings in the real desktop shell: a dossier created survives a restart of the program,
// a plain build says updates come by e-mail, and an image-file build checks and installs through the settings
// against the loopback HTTPS server of the update test build.
import { spawnSync } from 'node:child_process';
import { chmodSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer, type Server } from 'node:https';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { backToHome, createDossier, HOME, listedDossiers, openSettings, SETTINGS } from './app/home.ts';
import { poll } from './app/driver.ts';
import { firstStart, shellBuilt, unlock } from './app/index.ts';
import { ShellDriver } from './app/shell-driver.ts';
import { ShellSession, shellBinary } from './webdriver.ts';

const PASSPHRASE = 'Clinique-Tilleul-2026';

describe.skipIf(!shellBuilt())('home and settings in the desktop shell', () => {
  let session: ShellSession | null = null;
  let dataDir = '';

  afterAll(async () => {
    await session?.close();
  });

  it('shows the home screen, and a dossier created there is still listed after a restart', async () => {
    session = await ShellSession.start(shellBinary);
    dataDir = session.dataDir;
    await session.waitForPage();
    let app = new ShellDriver(session);
    await firstStart(app, PASSPHRASE);
    await app.waitForText(/Aucun dossier pour l’instant/);
    await app.screenshot('accueil-vide');
    await createDossier(app, 'Rose', 'Lenoir', '1970');
    await backToHome(app);
    expect(await listedDossiers(app)).toEqual(['Rose Lenoir']);
    await app.screenshot('accueil-dossiers');

    await session.close({ keepData: true });
    session = await ShellSession.start(shellBinary, {}, dataDir);
    await session.waitForPage();
    app = new ShellDriver(session);
    await unlock(app, PASSPHRASE);
    await app.waitFor('button', HOME.open('Rose Lenoir'));
    expect(await listedDossiers(app)).toEqual(['Rose Lenoir']);
  });

  it('says in a plain build that new versions come by e-mail, with no check button', async () => {
    const app = new ShellDriver(session!);
    await openSettings(app);
    await app.waitFor('heading', SETTINGS.updatesTitle);
    await app.waitForText(/Les nouvelles versions sont annoncées par courriel/);
    expect(await app.isVisible('button', SETTINGS.checkUpdates)).toBe(false);
    await app.screenshot('reglages');

    // The licence texts come from the shell's own assets, in a dialog: the view stays on the interface.
    await app.click('button', 'Voir les textes des licences');
    await app.waitFor('dialog', 'Textes des licences');
    await app.waitForText(/Bibliothèques libres de Duredivoru/);
    await app.screenshot('reglages-licences');
    await app.click('button', 'Fermer');
    expect(await session!.url()).not.toContain('licences');
  });
});

const updateSettings = resolve('build/shell/update-test/settings.json');

describe.skipIf(!existsSync(updateSettings))('the update section of an image-file build, against the loopback test server', () => {
  const settings = existsSync(updateSettings) ? (JSON.parse(readFileSync(updateSettings, 'utf8')) as { port: number; binary: string; dir: string }) : null!;
  let server: Server;
  let manifest: unknown = undefined;
  let packageBytes: Buffer | undefined;
  let work: string;
  let image: string;
  let session: ShellSession | null = null;
  const oldImage = Buffer.from('#!/bin/sh\necho vididezida 0.14.1\n');
  const nextImage = Buffer.from('#!/bin/sh\necho vididezida 0.15.0 (réglages)\n');

  /** Signs a package with the test key; the trusted comment names the release's version and file. */
  function sign(bytes: Buffer, version: string): string {
    const file = join(work, 'paquet.bin');
    writeFileSync(file, bytes);
    const comment = `timestamp:1765000000\tfile:Vididezida.AppImage\tversion:${version}`;
    const run = spawnSync('minisign', ['-S', '-s', join(settings.dir, 'minisign.key'), '-m', file, '-t', comment], {
      stdio: ['ignore', 'ignore', 'pipe'],
    });
    if (run.status !== 0) throw new Error(`minisign: ${run.stderr}`);
    return readFileSync(`${file}.minisig`, 'utf8');
  }

  function release(version: string, signature: string) {
    const url = `https://127.0.0.1:${settings.port}/paquets/Vididezida.AppImage`;
    return { version, date: '2026-12-01T10:00:00Z', notes: 'Corrections', platforms: { 'linux-x86_64': { appimage: { url, signature } } } };
  }

  beforeAll(async () => {
    work = mkdtempSync(join(tmpdir(), 'vdz-reglages-maj-'));
    image = join(work, 'Vididezida.AppImage');
    writeFileSync(image, oldImage);
    chmodSync(image, 0o750);
    server = createServer({ key: readFileSync(join(settings.dir, 'key.pem')), cert: readFileSync(join(settings.dir, 'cert.pem')) }, (req, res) => {
      if (req.url === '/vididezida/latest.json' && manifest !== undefined) {
        res.setHeader('content-type', 'application/json');
        return res.end(JSON.stringify(manifest));
      }
      if (req.url === '/paquets/Vididezida.AppImage' && packageBytes) {
        res.setHeader('content-type', 'application/octet-stream');
        return res.end(packageBytes);
      }
      res.statusCode = 404;
      res.end();
    });
    await new Promise<void>((ok) => server.listen(settings.port, '127.0.0.1', ok));
  });
  afterAll(async () => {
    await session?.close();
    await new Promise<void>((ok) => server.close(() => ok()));
    rmSync(work, { recursive: true, force: true });
  });

  it('says there is nothing newer, then offers, installs and reports a newer signed release', async () => {
    session = await ShellSession.start(settings.binary, { APPIMAGE: image });
    await session.waitForPage();
    const app = new ShellDriver(session);
    await firstStart(app, PASSPHRASE);
    await openSettings(app);
    await app.waitFor('button', SETTINGS.checkUpdates);
    expect(await app.isVisible('button', SETTINGS.install)).toBe(false);

    manifest = release('0.14.1', sign(oldImage, '0.14.1'));
    await app.click('button', SETTINGS.checkUpdates);
    await app.waitForText('Vous avez la dernière version.', { timeoutMs: 30_000 });
    expect(await app.isVisible('button', SETTINGS.install)).toBe(false);

    packageBytes = nextImage;
    manifest = release('0.15.0', sign(nextImage, '0.15.0'));
    await app.click('button', SETTINGS.checkUpdates);
    await app.waitFor('button', SETTINGS.install, { timeoutMs: 30_000 });
    await app.waitForText('Version 0.15.0 disponible.');
    await app.screenshot('reglages-maj-disponible');
    await app.click('button', SETTINGS.install);
    const status = () => app.evaluate<string>(`return document.querySelector('.settings-update-status')?.textContent ?? '';`);
    await poll('the end of the installation', async () => !/Téléchargement et installation/.test(await status()), 60_000);
    expect(await status()).toMatch(/^Mise à jour 0\.15\.0 installée/);
    await app.screenshot('reglages-maj-installee');
    expect(readFileSync(image)).toEqual(nextImage);
  });
});
