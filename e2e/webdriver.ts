// A small W3C WebDriver client (fetch only) and the launcher of WebKitWebDriver driving the real desktop shell
// under Xvfb. The shell is started by the driver with --automation, the only way it accepts automation.
import { spawn, type ChildProcess } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

export const shellBinary = resolve(process.env.VIDIDEZIDA_SHELL_BIN ?? 'build/shell/vididezida');

/** A free loopback TCP port. */
export function freePort(): Promise<number> {
  return new Promise((ok, fail) => {
    const server = createServer();
    server.once('error', fail);
    server.listen(0, '127.0.0.1', () => {
      const address = server.address();
      const port = typeof address === 'object' && address ? address.port : 0;
      server.close(() => ok(port));
    });
  });
}

async function waitFor<T>(what: string, probe: () => Promise<T | undefined>, timeoutMs = 30_000): Promise<T> {
  const until = Date.now() + timeoutMs;
  for (;;) {
    const value = await probe().catch(() => undefined);
    if (value !== undefined) return value;
    if (Date.now() > until) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

/** Kills a child started with detached: true, with everything it started (xvfb-run, Xvfb, the shell). */
export function killGroup(child: ChildProcess): Promise<void> {
  return new Promise((done) => {
    if (child.exitCode !== null || child.signalCode !== null || child.pid === undefined) return done();
    child.once('exit', () => done());
    try {
      process.kill(-child.pid, 'SIGTERM');
    } catch {
      done();
    }
    setTimeout(() => {
      try {
        process.kill(-child.pid!, 'SIGKILL');
      } catch {
        /* already gone */
      }
    }, 3000).unref();
  });
}

export type ScriptResult = { ok: true; value: unknown } | { ok: false; error: string };

export class ShellSession {
  private constructor(
    private readonly base: string,
    readonly id: string,
    private readonly driver: ChildProcess,
    readonly dataDir: string,
  ) {}

  /**
   * Starts WebKitWebDriver under Xvfb and opens a session on the shell binary, with a new data folder or the one
   * given (a restart of the program on the same machine).
   */
  static async start(binary = shellBinary, env: NodeJS.ProcessEnv = {}, existingDataDir?: string): Promise<ShellSession> {
    const port = await freePort();
    const dataDir = existingDataDir ?? mkdtempSync(join(tmpdir(), 'vdz-e2e-'));
    const driver = spawn('xvfb-run', ['-a', '-s', '-screen 0 1400x900x24', 'WebKitWebDriver', `--port=${port}`], {
      detached: true,
      stdio: process.env.VIDIDEZIDA_E2E_VERBOSE ? 'inherit' : 'ignore',
      env: { ...process.env, ...env },
    });
    const base = `http://127.0.0.1:${port}`;
    try {
      await waitFor('WebKitWebDriver', async () => {
        const r = await fetch(`${base}/status`);
        const body = (await r.json()) as { value?: { ready?: boolean } };
        return body.value?.ready ? true : undefined;
      });
      const created = await command(base, 'POST', '/session', {
        capabilities: {
          alwaysMatch: {
            'webkitgtk:browserOptions': { binary, args: ['--automation', `--data-dir=${dataDir}`] },
          },
        },
      });
      const id = (created as { sessionId: string }).sessionId;
      return new ShellSession(base, id, driver, dataDir);
    } catch (e) {
      await killGroup(driver);
      rmSync(dataDir, { recursive: true, force: true });
      throw e;
    }
  }

  /** The process id of the driver (xvfb-run), whose descendants are the driver, the shell and its web processes. */
  get driverPid(): number | undefined {
    return this.driver.pid;
  }

  private send(method: string, path: string, body?: unknown): Promise<unknown> {
    return command(this.base, method, `/session/${this.id}${path}`, body);
  }

  /** Any command of this session by its path below the session (element lookups, clicks, key actions). */
  request(method: string, path: string, body?: unknown): Promise<unknown> {
    return this.send(method, path, body);
  }

  url(): Promise<string> {
    return this.send('GET', '/url') as Promise<string>;
  }

  executeScript<T = unknown>(script: string, args: unknown[] = []): Promise<T> {
    return this.send('POST', '/execute/sync', { script, args }) as Promise<T>;
  }

  executeAsyncScript<T = unknown>(script: string, args: unknown[] = []): Promise<T> {
    return this.send('POST', '/execute/async', { script, args }) as Promise<T>;
  }

  /** Waits until the page has finished loading. */
  async waitForPage(): Promise<void> {
    await waitFor('the page', async () =>
      (await this.executeScript<string>('return document.readyState')) === 'complete' ? true : undefined,
    );
  }

  /** Sends one bridge message and reports the reply or the rejection's text. */
  invoke(cmd: string, args?: unknown): Promise<ScriptResult> {
    return this.executeAsyncScript<ScriptResult>(
      `const done = arguments[arguments.length - 1];
       const message = arguments[1] === undefined ? { cmd: arguments[0] } : { cmd: arguments[0], args: arguments[1] };
       window.webkit.messageHandlers.vididezida.postMessage(message).then(
         (value) => done({ ok: true, value: value === undefined ? null : value }),
         (e) => done({ ok: false, error: String(e && e.message !== undefined ? e.message : e) }));`,
      [cmd, args],
    );
  }

  /** PNG of the window's web view. */
  async screenshot(): Promise<Buffer> {
    return Buffer.from((await this.send('GET', '/screenshot')) as string, 'base64');
  }

  /** Ends the session and the program; `keepData` leaves the data folder for a restart. */
  async close({ keepData = false }: { keepData?: boolean } = {}): Promise<void> {
    await this.send('DELETE', '').catch(() => undefined);
    await killGroup(this.driver);
    if (!keepData) rmSync(this.dataDir, { recursive: true, force: true });
  }
}

async function command(base: string, method: string, path: string, body?: unknown): Promise<unknown> {
  const response = await fetch(`${base}${path}`, {
    method,
    headers: body === undefined ? undefined : { 'content-type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const parsed = (await response.json()) as { value: unknown };
  const value = parsed.value as { error?: string; message?: string } | null;
  // W3C errors come with an error status; a script's own result may well hold an "error" field.
  if (!response.ok)
    throw new Error(`WebDriver ${method} ${path}: ${value?.error ?? response.status} ${value?.message ?? ''}`);
  return parsed.value;
}
