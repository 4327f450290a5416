// The real desktop shell under Xvfb, driven through WebKitWebDriver: the page from the embedded assets, the
// bridge, the permission table, and the content security policy keeping the page off the network.
import { createServer, type Server } from 'node:http';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { spawn } from 'node:child_process';
import { freePort, killGroup, ShellSession, shellBinary } from './webdriver.ts';

const policy =
  "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; " +
  "font-src 'self' data:; connect-src 'self'";

describe.skipIf(!existsSync(shellBinary))('desktop shell', () => {
  let shell: ShellSession;
  let files: string;

  beforeAll(async () => {
    shell = await ShellSession.start();
    await shell.waitForPage();
    files = mkdtempSync(join(tmpdir(), 'vdz-e2e-files-'));
  });
  afterAll(async () => {
    await shell?.close();
    if (files) rmSync(files, { recursive: true, force: true });
  });

  it('loads the page from the embedded assets, with the policy on every response', async () => {
    expect(await shell.url()).toBe('vididezida://app/index.html');
    const page = await shell.executeAsyncScript<{
      title: string;
      root: boolean;
      resources: string[];
      loaded: number[];
      policy: string | null;
      missing: number;
    }>(`const done = arguments[0];
        (async () => {
          const own = await fetch('/index.html');
          const missing = await fetch('/absent.js');
          done({ title: document.title, root: !!document.getElementById('root'),
                 resources: [...document.querySelectorAll('script[src], link[href]')].map((e) => e.src || e.href),
                 loaded: await Promise.all([...document.querySelectorAll('script[src]')].map((e) => fetch(e.src).then((r) => r.status))),
                 policy: own.headers.get('content-security-policy'), missing: missing.status });
        })();`);
    expect(page.title).toBe('Ardoval Duredivoru');
    expect(page.root).toBe(true);
    expect(page.loaded.length).toBeGreaterThan(0);
    expect(page.loaded.every((status) => status === 200)).toBe(true);
    for (const name of page.resources) expect(name.startsWith('vididezida://app/')).toBe(true);
    // The exact policy, then the hash of the one script the shell injects.
    expect(page.policy).toMatch(
      new RegExp(`^${policy.replace("script-src 'self'", "script-src 'self' 'sha256-[A-Za-z0-9+/]{43}='").replace(/[()]/g, '\\$&')}$`),
    );
    expect(page.missing).toBe(404);
  });

  it('gives the page a secure context whose storage lives under the data folder', async () => {
    const page = await shell.executeAsyncScript<Record<string, unknown>>(
      `const done = arguments[0];
       (async () => {
         const r = { secure: window.isSecureContext };
         const key = await crypto.subtle.generateKey({ name: 'AES-GCM', length: 256 }, false, ['encrypt']);
         r.key = key.type;
         r.idb = await new Promise((ok) => {
           const q = indexedDB.open('essai-e2e', 1);
           q.onupgradeneeded = () => q.result.createObjectStore('s');
           q.onsuccess = () => {
             const t = q.result.transaction('s', 'readwrite');
             t.objectStore('s').put('valeur', 'k');
             t.oncomplete = () => { q.result.close(); ok(true); };
             t.onerror = () => ok(String(t.error));
           };
           q.onerror = () => ok(String(q.error));
         });
         done(r);
       })();`,
    );
    expect(page).toEqual({ secure: true, key: 'secret', idb: true });
    expect(existsSync(join(shell.dataDir, 'databases/indexeddb/v1/vididezida_app_0'))).toBe(true);
  });

  it('keeps no service worker: the shell scheme cannot register one', async () => {
    const outcome = await shell.executeAsyncScript<{ registered: string; count: number }>(
      `const done = arguments[0];
       (async () => {
         const registered = await navigator.serviceWorker.register('/sw.js', { scope: '/' }).then(() => 'yes', () => 'refused');
         done({ registered, count: (await navigator.serviceWorker.getRegistrations()).length });
       })();`,
    );
    expect(outcome).toEqual({ registered: 'refused', count: 0 });
  });

  it('answers chemin_existe and writes through ecrire_fichier_texte', async () => {
    mkdirSync(join(files, 'dossier'));
    expect(await shell.invoke('chemin_existe', { chemin: join(files, 'dossier') })).toEqual({ ok: true, value: true });
    expect(await shell.invoke('chemin_existe', { chemin: join(files, 'absent') })).toEqual({ ok: true, value: false });

    const target = join(files, 'dossier', 'sauvegarde.json');
    writeFileSync(target, 'ancien contenu bien plus long');
    expect(await shell.invoke('ecrire_fichier_texte', { chemin: target, contenu: '{"nom":"Zoé"}' })).toEqual({
      ok: true,
      value: null,
    });
    expect(readFileSync(target, 'utf8')).toBe('{"nom":"Zoé"}');

    const script = join(files, 'dossier', 'x.json.sh');
    expect(await shell.invoke('ecrire_fichier_texte', { chemin: script, contenu: 'echo' })).toEqual({
      ok: false,
      error: 'chemin refusé : extension non autorisée à l\u2019écriture'.replace('\u2019', "'"),
    });
    expect(existsSync(script)).toBe(false);
  });

  it.each([
    ['an unknown command', 'supprimer_dossier', { chemin: '/' }, 'commande inconnue : supprimer_dossier'],
    ['a refused operation', 'dialog.message', { message: 'x' }, 'opération non permise : dialog.message'],
    ['a missing argument', 'chemin_existe', {}, 'argument invalide : chemin'],
    ['a non-text argument', 'ecrire_fichier_texte', { chemin: '/tmp/a.txt', contenu: 5 }, 'argument invalide : contenu'],
  ])('rejects %s', async (_what, cmd, args, error) => {
    expect(await shell.invoke(cmd, args)).toEqual({ ok: false, error });
  });

  it('runs the permitted services', async () => {
    expect(await shell.invoke('app.version')).toEqual({ ok: true, value: '0.14.1' });
    expect(await shell.invoke('path.join', { parts: ['/home/u', 'sauvegardes', 'a.json'] })).toEqual({
      ok: true,
      value: '/home/u/sauvegardes/a.json',
    });
    expect(await shell.invoke('window.title')).toEqual({ ok: true, value: 'Duredivoru' });
    expect(await shell.invoke('window.theme')).toEqual({ ok: true, value: 'light' });
    const size = await shell.invoke('window.outer_size');
    expect(size).toEqual({ ok: true, value: { width: 1280, height: 800 } });
  });

  it('delivers emitted events to the page listeners', async () => {
    const received = await shell.executeAsyncScript<unknown>(
      `const done = arguments[0];
       const post = (cmd, args) => window.webkit.messageHandlers.vididezida.postMessage({ cmd, args });
       (async () => {
         const id = await post('event.listen', { event: 'sauvegarde' });
         window.__vididezida.on(id, (e) => done(e));
         await post('event.emit', { event: 'sauvegarde', payload: { etat: 'ok' } });
       })();`,
    );
    expect(received).toMatchObject({ event: 'sauvegarde', payload: { etat: 'ok' } });
  });

  describe('network', () => {
    let server: Server;
    let connections = 0;
    let port = 0;
    beforeAll(async () => {
      server = createServer((_req, res) => res.end('x'));
      server.on('connection', () => connections++);
      await new Promise<void>((ok) => server.listen(0, '127.0.0.1', ok));
      port = (server.address() as { port: number }).port;
    });
    afterAll(() => new Promise<void>((ok) => server.close(() => ok())));

    it('keeps the page off a loopback server: fetch fails and nothing arrives', async () => {
      const outcome = await shell.executeAsyncScript<string>(
        `const done = arguments[1];
         fetch('http://127.0.0.1:' + arguments[0] + '/fuite').then(() => done('reached'), (e) => done('blocked: ' + e));`,
        [port],
      );
      expect(outcome).toMatch(/^blocked: /);
      // Other ways out that the policy must also close; whether they throw or not, nothing may arrive.
      await shell.executeScript(
        `const url = 'http://127.0.0.1:' + arguments[0];
         try { navigator.sendBeacon(url + '/beacon', 'x'); } catch (e) {}
         try { const x = new XMLHttpRequest(); x.open('GET', url + '/xhr'); x.send(); } catch (e) {}
         try { new WebSocket('ws://127.0.0.1:' + arguments[0] + '/ws'); } catch (e) {}`,
        [port],
      );
      await new Promise((r) => setTimeout(r, 500));
      expect(connections).toBe(0);
    });
  });

  it('saves a screenshot of the window', async () => {
    const png = await shell.screenshot();
    expect(png.subarray(1, 4).toString()).toBe('PNG');
    expect(png.readUInt32BE(16)).toBeGreaterThanOrEqual(900);
    mkdirSync('artifacts', { recursive: true });
    writeFileSync('artifacts/shell-window.png', png);
  });
});

// Native dialogs take the focus from the window while they are open; each case gets its own shell because the
// dialog stays open (nothing in the test can answer it).
describe.skipIf(!existsSync(shellBinary))('desktop shell native dialogs', () => {
  it.each([
    [
      'a page-initiated download',
      `const a = document.createElement('a');
       a.href = URL.createObjectURL(new Blob(['journal'], { type: 'text/plain' }));
       a.download = 'journal-erreurs.txt';
       document.body.append(a);
       a.click();`,
    ],
    ['dialog.save', `window.webkit.messageHandlers.vididezida.postMessage({ cmd: 'dialog.save', args: { defaultPath: 'dossier.json' } });`],
    ['dialog.open for a folder', `window.webkit.messageHandlers.vididezida.postMessage({ cmd: 'dialog.open', args: { directory: true } });`],
    // The print preview prints through the shell's print command: the system's print dialog must open.
    ['webview.print', `window.webkit.messageHandlers.vididezida.postMessage({ cmd: 'webview.print' });`],
  ])('%s opens a native dialog', async (_what, script) => {
    const shell = await ShellSession.start();
    try {
      await shell.waitForPage();
      expect(await shell.invoke('window.is_focused')).toEqual({ ok: true, value: true });
      await shell.executeScript(script);
      let focused = true;
      for (let i = 0; i < 50 && focused; i++) {
        await new Promise((r) => setTimeout(r, 100));
        focused = ((await shell.invoke('window.is_focused')) as { value: boolean }).value;
      }
      expect(focused).toBe(false);
    } finally {
      await shell.close();
    }
  });
});

describe.skipIf(!existsSync(shellBinary))('desktop shell automation', () => {
  it('refuses automation unless started with --automation', async () => {
    const port = await freePort();
    const dataDir = mkdtempSync(join(tmpdir(), 'vdz-noauto-'));
    const driver = spawn('xvfb-run', ['-a', 'WebKitWebDriver', `--port=${port}`], { detached: true, stdio: 'ignore' });
    try {
      for (let i = 0; i < 100; i++) {
        const up = await fetch(`http://127.0.0.1:${port}/status`).then(() => true, () => false);
        if (up) break;
        await new Promise((r) => setTimeout(r, 100));
      }
      // The same request with --automation opens a session in about a second; without it none ever opens.
      const outcome = await fetch(`http://127.0.0.1:${port}/session`, {
        method: 'POST',
        headers: { 'content-type': 'application/json' },
        body: JSON.stringify({
          capabilities: {
            alwaysMatch: { 'webkitgtk:browserOptions': { binary: shellBinary, args: [`--data-dir=${dataDir}`] } },
          },
        }),
        signal: AbortSignal.timeout(10_000),
      }).then(
        async (r) => ((await r.json()) as { value: { sessionId?: string } }).value.sessionId ?? 'no session',
        () => 'no session',
      );
      expect(outcome).toBe('no session');
    } finally {
      await killGroup(driver);
      rmSync(dataDir, { recursive: true, force: true });
    }
  });
});
