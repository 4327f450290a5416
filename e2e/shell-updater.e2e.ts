// The update self-test of the real shell, end to end: a test build whose endpoint is a loopback HTTPS server with
// a certificate trusted by that build only, and whose release key is a test key made when the build was set up.
import { spawn, spawnSync } from 'node:child_process';
import { chmodSync, existsSync, lstatSync, mkdtempSync, readFileSync, rmSync, statSync, symlinkSync, writeFileSync } from 'node:fs';
import { createServer, type Server } from 'node:https';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { killGroup, ShellSession } from './webdriver.ts';

const settingsFile = resolve('build/shell/update-test/settings.json');

interface Settings {
  port: number;
  binary: string;
  httpBinary: string;
  dir: string;
}

interface Served {
  manifest?: unknown;
  /** A manifest sent as this exact text (for sizes a JSON value cannot easily reach). */
  manifestText?: string;
  packageBytes?: Buffer;
  /** Where the package address redirects to, instead of serving it. */
  packageRedirect?: string;
}

describe.skipIf(!existsSync(settingsFile))('update self-test', () => {
  const settings = existsSync(settingsFile) ? (JSON.parse(readFileSync(settingsFile, 'utf8')) as Settings) : null!;
  let server: Server;
  let served: Served = {};
  let requests: string[] = [];
  let connections = 0;
  let work: string;
  let image: string;
  const oldImage = Buffer.from('#!/bin/sh\necho vididezida 0.14.1\n');
  const base = () => `https://127.0.0.1:${settings.port}`;

  beforeAll(async () => {
    server = createServer(
      { key: readFileSync(join(settings.dir, 'key.pem')), cert: readFileSync(join(settings.dir, 'cert.pem')) },
      (req, res) => {
        requests.push(`${req.method} ${req.url} ${req.headers.accept ?? ''}`);
        if (req.url === '/vididezida/latest.json' && (served.manifest !== undefined || served.manifestText !== undefined)) {
          res.setHeader('content-type', 'application/json');
          return res.end(served.manifestText ?? JSON.stringify(served.manifest));
        }
        if (req.url === '/paquets/Vididezida.AppImage' && served.packageRedirect) {
          res.statusCode = 302;
          res.setHeader('location', served.packageRedirect);
          return res.end();
        }
        if (req.url === '/paquets/Vididezida.AppImage' && served.packageBytes) {
          res.setHeader('content-type', 'application/octet-stream');
          return res.end(served.packageBytes);
        }
        res.statusCode = 404;
        res.end();
      },
    );
    server.on('connection', () => connections++);
    await new Promise<void>((ok) => server.listen(settings.port, '127.0.0.1', ok));
  });
  afterAll(() => new Promise<void>((ok) => server.close(() => ok())));

  beforeEach(() => {
    served = {};
    requests = [];
    connections = 0;
    work = mkdtempSync(join(tmpdir(), 'vdz-maj-'));
    image = join(work, 'Vididezida.AppImage');
    writeFileSync(image, oldImage);
    chmodSync(image, 0o750);
  });
  // The shell's web processes may still be writing their cache for a moment after it exits: retry the removal.
  afterEach(() => rmSync(work, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 }));

  /** The trusted comment of a release: its version and file, as the README's signing command writes it. */
  const releaseComment = (version = '0.15.0', file = 'Vididezida.AppImage') => `timestamp:1765000000\tfile:${file}\tversion:${version}`;

  /** Signs bytes with the test key; the .minisig text. */
  function sign(bytes: Buffer, comment = releaseComment()): string {
    const file = join(work, 'paquet.bin');
    writeFileSync(file, bytes);
    const r = spawnSync('minisign', ['-S', '-s', join(settings.dir, 'minisign.key'), '-m', file, '-t', comment], {
      stdio: ['ignore', 'ignore', 'pipe'],
    });
    if (r.status !== 0) throw new Error(`minisign: ${r.stderr}`);
    return readFileSync(`${file}.minisig`, 'utf8');
  }

  function manifest(version: string, signature: string, url = `${base()}/paquets/Vididezida.AppImage`) {
    return {
      version,
      date: '2026-12-01T10:00:00Z',
      notes: 'Corrections',
      platforms: { 'linux-x86_64': { appimage: { url, signature } } },
    };
  }

  /** Runs the shell with the self-test on; its exit status. */
  function runSelfTest(report: string, binary = settings.binary): Promise<number | null> {
    return new Promise((done, fail) => {
      const child = spawn('xvfb-run', ['-a', binary, `--data-dir=${join(work, 'data')}`], {
        detached: true,
        stdio: 'ignore',
        env: { ...process.env, VIDIDEZIDA_TEST_MAJ: report, APPIMAGE: image },
      });
      const timer = setTimeout(() => {
        void killGroup(child);
        fail(new Error('the self-test did not end the program'));
      }, 60_000);
      child.on('exit', (code) => {
        clearTimeout(timer);
        done(code);
      });
    });
  }

  const reportOf = (path: string) => readFileSync(path, 'utf8');

  it('reports "aucune" when the manifest announces the running version', async () => {
    served.manifest = manifest('0.14.1', sign(Buffer.from('x')));
    const report = join(work, 'rapport.txt');
    expect(await runSelfTest(report)).toBe(0);
    expect(reportOf(report)).toBe('aucune\n');
    expect(requests).toEqual(['GET /vididezida/latest.json application/json']);
    expect(readFileSync(image)).toEqual(oldImage);
  });

  it('installs a newer, well signed release in place of the image file', async () => {
    const next = Buffer.from('#!/bin/sh\necho vididezida 0.15.0\n');
    served.packageBytes = next;
    served.manifest = manifest('0.15.0', sign(next));
    const report = join(work, 'rapport.txt');
    expect(await runSelfTest(report)).toBe(0);
    expect(reportOf(report)).toBe('installee 0.15.0\n');
    expect(readFileSync(image)).toEqual(next);
    expect(statSync(image).mode & 0o777).toBe(0o750);
    expect(requests).toContain('GET /paquets/Vididezida.AppImage application/octet-stream');
  });

  it.each([
    ['a tampered package', (good: Buffer) => ({ bytes: Buffer.concat([good, Buffer.from('!')]), sig: sign(good) })],
    ['a tampered trusted comment', (good: Buffer) => ({
      bytes: good,
      sig: sign(good).replace('version:0.15.0', 'version:9.9.9'),
    })],
  ])('refuses %s and leaves the image byte for byte', async (_what, make) => {
    const { bytes, sig } = make(Buffer.from('#!/bin/sh\necho piege\n'));
    served.packageBytes = bytes;
    served.manifest = manifest('0.15.0', sig);
    const report = join(work, 'rapport.json');
    expect(await runSelfTest(report)).toBe(1);
    expect(reportOf(report)).toMatch(/^erreur vérification de la signature : .+\n$/);
    expect(readFileSync(image)).toEqual(oldImage);
    expect(statSync(image).mode & 0o777).toBe(0o750);
  });

  it.each([
    ['an older package under a newer manifest (a rollback)', releaseComment('0.13.0'), 'paquet signé pour la version 0.13.0, le manifeste annonce la version 0.15.0'],
    ['a package signed for another file', releaseComment('0.15.0', 'Vididezida-autre.AppImage'), 'paquet signé pour le fichier'],
    ['a signature whose comment names no version', 'Vididezida 0.15.0', 'le commentaire de confiance ne nomme pas la version'],
  ])('refuses %s, well signed though it is, and leaves the image', async (_what, comment, reason) => {
    const old = Buffer.from('#!/bin/sh\necho vididezida 0.13.0\n');
    served.packageBytes = old;
    served.manifest = manifest('0.15.0', sign(old, comment));
    const report = join(work, 'rapport.txt');
    expect(await runSelfTest(report)).toBe(1);
    expect(reportOf(report)).toMatch(/^erreur vérification de la signature : signature : /);
    expect(reportOf(report)).toContain(reason);
    expect(reportOf(report)).not.toMatch(/installee/);
    expect(readFileSync(image)).toEqual(oldImage);
  });

  it('refuses a manifest over 1 MiB', async () => {
    const big = manifest('0.15.0', sign(Buffer.from('x')));
    served.manifestText = JSON.stringify({ ...big, notes: 'n'.repeat(1 << 20) });
    const report = join(work, 'rapport.txt');
    expect(await runSelfTest(report)).toBe(1);
    expect(reportOf(report)).toMatch(/^erreur téléchargement refusé : plus de 1048576 octets pour /);
  });

  it('refuses a redirect of the package to another host, without going there', async () => {
    served.packageRedirect = `https://localhost:${settings.port}/paquets/ailleurs.AppImage`;
    served.manifest = manifest('0.15.0', sign(Buffer.from('x')));
    const report = join(work, 'rapport.txt');
    expect(await runSelfTest(report)).toBe(1);
    expect(reportOf(report)).toBe(`erreur redirection refusée hors de 127.0.0.1 : ${served.packageRedirect}\n`);
    expect(requests.filter((r) => r.includes('ailleurs'))).toEqual([]);
    expect(readFileSync(image)).toEqual(oldImage);
  });

  it('replaces the image a linked APPIMAGE points to, keeping the link', async () => {
    const real = join(work, 'Vididezida-0.14.1.AppImage');
    rmSync(image);
    writeFileSync(real, oldImage);
    chmodSync(real, 0o750);
    symlinkSync(real, image);
    const next = Buffer.from('#!/bin/sh\necho vididezida 0.15.0\n');
    served.packageBytes = next;
    served.manifest = manifest('0.15.0', sign(next));
    const report = join(work, 'rapport.txt');
    expect(await runSelfTest(report)).toBe(0);
    expect(reportOf(report)).toBe('installee 0.15.0\n');
    expect(lstatSync(image).isSymbolicLink()).toBe(true);
    expect(readFileSync(real)).toEqual(next);
    expect(statSync(real).mode & 0o777).toBe(0o750);
  });

  it('refuses a package address that is not HTTPS', async () => {
    served.manifest = manifest('0.15.0', sign(Buffer.from('x')), `http://127.0.0.1:${settings.port}/paquets/x`);
    const report = join(work, 'rapport.txt');
    expect(await runSelfTest(report)).toBe(1);
    expect(reportOf(report)).toBe(`erreur adresse de paquet refusée (HTTPS exigé) : http://127.0.0.1:${settings.port}/paquets/x\n`);
    expect(readFileSync(image)).toEqual(oldImage);
  });

  it('refuses an http:// endpoint without contacting it', async () => {
    served.manifest = manifest('0.15.0', sign(Buffer.from('x')));
    const report = join(work, 'rapport.txt');
    expect(await runSelfTest(report, settings.httpBinary)).toBe(1);
    expect(reportOf(report)).toBe(
      `erreur adresse refusée (HTTPS exigé) : http://127.0.0.1:${settings.port}/vididezida/latest.json\n`,
    );
    expect(connections).toBe(0);
  });

  it('ends with status 2 and creates nothing for a report path ending in .log', async () => {
    served.manifest = manifest('0.15.0', sign(Buffer.from('x')));
    const report = join(work, 'rapport.log');
    expect(await runSelfTest(report)).toBe(2);
    expect(existsSync(report)).toBe(false);
    expect(connections).toBe(0);
  });

  it('makes no network request when the self-test is not asked for', async () => {
    served.manifest = manifest('0.15.0', sign(Buffer.from('x')));
    const env: NodeJS.ProcessEnv = { ...process.env, APPIMAGE: image, VIDIDEZIDA_TRACE_DEMARRAGE: '1' };
    delete env.VIDIDEZIDA_TEST_MAJ;
    const child = spawn('xvfb-run', ['-a', settings.binary, `--data-dir=${join(work, 'data')}`], {
      detached: true,
      stdio: ['ignore', 'ignore', 'pipe'],
      env,
    });
    let stderr = '';
    await new Promise<void>((loaded, fail) => {
      const timer = setTimeout(() => fail(new Error(`the page did not load: ${stderr}`)), 60_000);
      child.stderr!.on('data', (chunk: Buffer) => {
        stderr += chunk.toString();
        if (stderr.includes('page chargée')) {
          clearTimeout(timer);
          loaded();
        }
      });
    });
    // Give any start-up request time to arrive before looking.
    await new Promise((r) => setTimeout(r, 1500));
    await killGroup(child);
    expect(connections).toBe(0);
    expect(requests).toEqual([]);
  });

  it('offers, downloads, verifies and installs through the bridge operations the settings use', async () => {
    const next = Buffer.from('#!/bin/sh\necho vididezida 0.15.0 (pont)\n');
    served.packageBytes = next;
    served.manifest = manifest('0.15.0', sign(next));
    const shell = await ShellSession.start(settings.binary, { APPIMAGE: image });
    try {
      await shell.waitForPage();
      const offered = await shell.invoke('updater.check');
      expect(offered).toMatchObject({
        ok: true,
        value: { version: '0.15.0', currentVersion: '0.14.1', date: '2026-12-01T10:00:00Z', body: 'Corrections' },
      });
      const rid = (offered as { value: { rid: number } }).value.rid;
      expect(await shell.invoke('updater.install', { rid })).toEqual({ ok: false, error: 'mise à jour non téléchargée' });
      expect(await shell.invoke('updater.download_and_install', { rid })).toEqual({ ok: true, value: null });
      expect(readFileSync(image)).toEqual(next);
      expect(await shell.invoke('resources.close', { rid })).toEqual({ ok: true, value: null });
      expect(await shell.invoke('updater.download', { rid })).toEqual({ ok: false, error: 'mise à jour inconnue' });

      // A package whose signature fails is refused through the bridge too, and nothing is installed.
      writeFileSync(image, oldImage);
      served.packageBytes = Buffer.concat([next, Buffer.from('!')]);
      const again = (await shell.invoke('updater.check')) as { value: { rid: number } };
      const refused = await shell.invoke('updater.download_and_install', { rid: again.value.rid });
      expect(refused).toMatchObject({ ok: false, error: expect.stringMatching(/^vérification de la signature : /) });
      expect(readFileSync(image)).toEqual(oldImage);
    } finally {
      await shell.close();
    }
  });
});
