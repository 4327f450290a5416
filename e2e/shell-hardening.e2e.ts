// The real shell under an outside probe's hand: what the page may reach on the network, which documents the bridge
// answers, what a message the page cannot send or a web process that dies does to the window, and the file
// commands' limits (threads, paths, modes, leftovers).
import { createServer, type Server } from 'node:http';
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { spawn } from 'node:child_process';
import { killGroup, ShellSession, shellBinary } from './webdriver.ts';

const INTERFACE = 'vididezida://app/index.html';
/** The document shown, without the fragment a same-document link may have added. */
const documentShown = async (shell: ShellSession) => (await shell.url()).split('#')[0];

/** The WebKit web processes among the descendants of a process, by reading /proc. */
function webProcessesOf(root: number): number[] {
  const parent = new Map<number, number>();
  const name = new Map<number, string>();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const close = stat.lastIndexOf(')');
      parent.set(Number(entry), Number(stat.slice(close + 2).split(' ')[1]));
      name.set(Number(entry), readFileSync(`/proc/${entry}/cmdline`, 'utf8'));
    } catch {
      // gone meanwhile
    }
  }
  const below = (pid: number): boolean => {
    for (let p = parent.get(pid); p !== undefined && p > 1; p = parent.get(p)) if (p === root) return true;
    return false;
  };
  return [...name.entries()].filter(([pid, cmd]) => cmd.includes('WebKitWebProcess') && below(pid)).map(([pid]) => pid);
}

async function waitUntil(what: string, probe: () => Promise<boolean>, timeoutMs = 30_000): Promise<void> {
  const until = Date.now() + timeoutMs;
  while (!(await probe().catch(() => false))) {
    if (Date.now() > until) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 200));
  }
}

describe.skipIf(!existsSync(shellBinary))('desktop shell under a probe', () => {
  let shell: ShellSession;
  let files: string;
  let server: Server;
  let port = 0;
  const connections: string[] = [];

  beforeAll(async () => {
    server = createServer((req, res) => res.end('x'));
    server.on('connection', (socket) => connections.push(`${socket.remoteAddress}`));
    server.on('request', (req) => connections.push(`request ${req.url}`));
    await new Promise<void>((ok) => server.listen(0, '127.0.0.1', ok));
    port = (server.address() as { port: number }).port;
    // A data folder others may read, as an earlier version or a careless copy may have left it.
    const dataDir = mkdtempSync(join(tmpdir(), 'vdz-e2e-donnees-'));
    chmodSync(dataDir, 0o755);
    shell = await ShellSession.start(shellBinary, {}, dataDir);
    await shell.waitForPage();
    files = mkdtempSync(join(tmpdir(), 'vdz-e2e-sonde-'));
  });
  afterAll(async () => {
    await shell?.close();
    await new Promise<void>((ok) => server.close(() => ok()));
    if (files) rmSync(files, { recursive: true, force: true });
  });

  it('opens no connection to a loopback listener, whatever the page asks', async () => {
    await shell.executeScript(
      `const base = 'http://127.0.0.1:' + arguments[0];
       const add = (html) => { const d = document.createElement('div'); d.innerHTML = html; document.body.append(d); return d.firstElementChild; };
       add('<link rel="preconnect" href="' + base + '/preconnect">');
       add('<link rel="dns-prefetch" href="' + base + '/dns">');
       add('<link rel="prefetch" href="' + base + '/prefetch">');
       add('<a ping="' + base + '/ping" href="#ancre">ping</a>').click();
       add('<a target="_blank" href="' + base + '/nouvelle">nouvelle fenêtre</a>').click();
       add('<a href="' + base + '/navigation">navigation</a>').click();
       try { window.open(base + '/open', '_blank'); } catch (e) {}
       try { new Image().src = base + '/image'; } catch (e) {}`,
      [port],
    );
    await new Promise((r) => setTimeout(r, 2000));
    expect(connections).toEqual([]);
    expect(await documentShown(shell)).toBe(INTERFACE);
  });

  it('never shows another document: about:blank, a data: or a blob: document stay away and the bridge keeps answering', async () => {
    for (const script of [
      `location.href = 'about:blank';`,
      `location.href = 'data:text/html,<p>autre</p>';`,
      `location.href = URL.createObjectURL(new Blob(['<p>autre</p>'], { type: 'text/html' }));`,
    ]) {
      await shell.executeScript(script);
      await new Promise((r) => setTimeout(r, 700));
      expect(await documentShown(shell)).toBe(INTERFACE);
    }
    expect(await shell.invoke('app.version')).toEqual({ ok: true, value: '0.14.1' });
    mkdirSync('artifacts/screens', { recursive: true });
    writeFileSync('artifacts/screens/shell-after-navigation-probes.png', await shell.screenshot());
  });

  it('refuses every file command a path holding a NUL or a relative path', async () => {
    const nul = { ok: false, error: 'chemin refusé : caractère nul' };
    const relative = { ok: false, error: 'chemin refusé : chemin absolu attendu' };
    expect(await shell.invoke('chemin_existe', { chemin: '/etc/passwd\u0000x' })).toEqual(nul);
    expect(await shell.invoke('ecrire_fichier_texte', { chemin: join(files, 'x.sh\u0000.json'), contenu: 'echo' })).toEqual(nul);
    expect(await shell.invoke('chemin_existe', { chemin: 'etc/passwd' })).toEqual(relative);
    expect(await shell.invoke('ecrire_fichier_texte', { chemin: 'relatif.json', contenu: '{}' })).toEqual(relative);
    expect(await shell.invoke('retirer_ancienne_sauvegarde', { chemin: 'vididezida-a-b-c.json' })).toEqual(relative);
    expect(readdirSync(files)).toEqual([]);
  });

  it('keeps the data folder and written files to their owner', async () => {
    expect(statSync(shell.dataDir).mode & 0o777).toBe(0o700);
    const target = join(files, 'sauvegarde.json');
    expect(await shell.invoke('ecrire_fichier_texte', { chemin: target, contenu: '{}' })).toEqual({ ok: true, value: null });
    expect(statSync(target).mode & 0o777).toBe(0o600);
  });

  it('removes what interrupted writes left, and only that', async () => {
    const folder = join(files, 'restes');
    mkdirSync(folder);
    for (const name of ['.sauvegarde.json.vdz-AbC123', '.export.csv.vdz-Zz0000', '.sauvegarde.json.Qw12Er', '.bashrc.backup']) {
      writeFileSync(join(folder, name), 'partiel');
    }
    expect(await shell.invoke('ecrire_fichier_texte', { chemin: join(folder, 'sauvegarde.json'), contenu: '{}' })).toEqual({ ok: true, value: null });
    expect(readdirSync(folder).sort()).toEqual(['.bashrc.backup', 'sauvegarde.json']);
  });

  it('removes a backup file named after a patient, and refuses any other file', async () => {
    const named = join(files, 'vididezida-anne-durand-k3x9q2.json');
    const other = join(files, 'notes.json');
    writeFileSync(named, '{}');
    writeFileSync(other, '{}');
    expect(await shell.invoke('retirer_ancienne_sauvegarde', { chemin: named })).toEqual({ ok: true, value: null });
    expect(existsSync(named)).toBe(false);
    expect(await shell.invoke('retirer_ancienne_sauvegarde', { chemin: other })).toEqual({
      ok: false,
      error: 'chemin refusé : pas une ancienne sauvegarde nommée',
    });
    expect(existsSync(other)).toBe(true);
  });

  it('keeps the window answering while a 100 MB write is under way', async () => {
    const target = join(files, 'gros.json');
    await shell.executeScript(
      `window.__ecriture = { fin: null, erreur: null };
       const start = performance.now();
       window.webkit.messageHandlers.vididezida
         .postMessage({ cmd: 'ecrire_fichier_texte', args: { chemin: arguments[0], contenu: 'x'.repeat(100 * 1000 * 1000) } })
         .then(() => (window.__ecriture.fin = performance.now() - start), (e) => (window.__ecriture.erreur = String(e)));`,
      [target],
    );
    // The window's own thread answers the automation's questions: the longest wait for one of them, asked back to
    // back until the file is in place (it appears whole, by a rename), is how long the window was held. Nothing is
    // asked of the page meanwhile: its own thread is busy handing over the text.
    let longest = 0;
    const started = Date.now();
    while (!(existsSync(target) && statSync(target).size === 100 * 1000 * 1000)) {
      if (Date.now() - started > 60_000) throw new Error('the write did not end');
      const asked = Date.now();
      await shell.url();
      longest = Math.max(longest, Date.now() - asked);
      await new Promise((r) => setTimeout(r, 20));
    }
    const state = await shell.executeScript<{ fin: number | null; erreur: string | null }>('return window.__ecriture;');
    expect(state.erreur).toBeNull();
    console.log(`100 MB write: in place after ${Date.now() - started} ms; the window answered within ${longest} ms`);
    expect(statSync(target).size).toBe(100 * 1000 * 1000);
    expect(longest).toBeLessThan(1500);
  });

  it('refuses addresses other than https: and mailto: for the desktop programs', async () => {
    for (const url of ['file:///etc/passwd', 'http://127.0.0.1/', 'https://banque.fr@ailleurs.example/', 'https://a.fr/\n--x', 'javascript:1']) {
      const answer = (await shell.invoke('ouvrir_lien_externe', { url })) as { ok: boolean; error?: string };
      expect(answer.ok, url).toBe(false);
      expect(answer.error, url).toMatch(/^adresse refusée : /);
    }
  });

  it('keeps the window alive after a message nested too deep for the web view', async () => {
    await shell.executeScript(
      `let v = 'fond'; for (let i = 0; i < 200000; i++) v = { v };
       try { window.webkit.messageHandlers.vididezida.postMessage({ cmd: 'app.version', args: { v } }).catch(() => {}); } catch (e) {}`,
    ).catch(() => undefined);
    await waitUntil('the bridge to answer', async () => (await shell.invoke('app.version')).ok === true);
  });

});

// The web process killed from outside, as a crash or the system reclaiming memory would end it. Without
// automation: a WebDriver session does not survive its page's process. The shell says so on standard error and
// loads the interface again, which it traces as a second "page chargée".
describe.skipIf(!existsSync(shellBinary))('desktop shell: the page\'s process ends', () => {
  it('loads the interface again', async () => {
    const data = mkdtempSync(join(tmpdir(), 'vdz-e2e-fin-'));
    const child = spawn('xvfb-run', ['-a', shellBinary, `--data-dir=${data}`], {
      detached: true,
      stdio: ['ignore', 'ignore', 'pipe'],
      env: { ...process.env, VIDIDEZIDA_TRACE_DEMARRAGE: '1' },
    });
    let stderr = '';
    child.stderr!.on('data', (chunk: Buffer) => (stderr += chunk.toString()));
    const loads = () => stderr.split('page chargée').length - 1;
    try {
      await waitUntil('the first load', async () => loads() >= 1, 60_000);
      const pids = webProcessesOf(child.pid!);
      expect(pids.length).toBeGreaterThan(0);
      for (const pid of pids) process.kill(pid, 'SIGKILL');
      await waitUntil('the interface loaded again', async () => loads() >= 2, 60_000);
      expect(stderr).toContain("processus de la page terminé (arrêt brutal) ; l'interface est rechargée");
      expect(webProcessesOf(child.pid!).length).toBeGreaterThan(0);
    } finally {
      await killGroup(child);
      rmSync(data, { recursive: true, force: true });
    }
  });
});

// The desktop's default program for https: is a stand-in that records the arguments it was started with.
describe.skipIf(!existsSync(shellBinary))('desktop shell: links opened outside', () => {
  it('hands a checked address to the default program as one argument', async () => {
    const home = mkdtempSync(join(tmpdir(), 'vdz-e2e-liens-'));
    const record = join(home, 'arguments.txt');
    const script = join(home, 'navigateur.sh');
    writeFileSync(script, `#!/bin/sh\nprintf '%s\\n' "$#" "$@" > '${record}'\n`);
    chmodSync(script, 0o755);
    mkdirSync(join(home, 'data', 'applications'), { recursive: true });
    mkdirSync(join(home, 'config'), { recursive: true });
    writeFileSync(
      join(home, 'data', 'applications', 'navigateur-essai.desktop'),
      `[Desktop Entry]\nType=Application\nName=Navigateur d'essai\nExec=${script} %u\nMimeType=x-scheme-handler/https;x-scheme-handler/mailto;\n`,
    );
    writeFileSync(
      join(home, 'config', 'mimeapps.list'),
      '[Default Applications]\nx-scheme-handler/https=navigateur-essai.desktop\nx-scheme-handler/mailto=navigateur-essai.desktop\n',
    );
    const shell = await ShellSession.start(shellBinary, { XDG_DATA_HOME: join(home, 'data'), XDG_CONFIG_HOME: join(home, 'config') });
    try {
      await shell.waitForPage();
      const url = 'https://ardoval.example/aide?sujet=coffre&x=1;touch%20/tmp/non';
      expect(await shell.invoke('ouvrir_lien_externe', { url })).toEqual({ ok: true, value: null });
      await waitUntil('the program to start', async () => existsSync(record));
      expect(readFileSync(record, 'utf8')).toBe(`1\n${url}\n`);
    } finally {
      await shell.close();
      rmSync(home, { recursive: true, force: true });
    }
  });
});
