// Typed client over the shell's command bridge. Every call is one promise; a refusal or failure of the shell
// rejects it with an Error whose message is the shell's own text, so callers can show it as it is.
import { shellMessageHandler, type ShellMessageHandler } from './host.ts';

export interface DialogFilter {
  readonly name: string;
  readonly extensions: readonly string[];
}

/** Every command the interface sends: its arguments and what the shell answers. */
export interface ShellCommands {
  chemin_existe: [args: { chemin: string }, result: boolean];
  ecrire_fichier_texte: [args: { chemin: string; contenu: string }, result: null];
  ouvrir_lien_externe: [args: { url: string }, result: null];
  retirer_ancienne_sauvegarde: [args: { chemin: string }, result: null];
  'dialog.open': [
    args: { title?: string; directory?: boolean; multiple?: boolean; defaultPath?: string; filters?: readonly DialogFilter[] },
    result: string | string[] | null,
  ];
  'dialog.save': [args: { title?: string; defaultPath?: string; filters?: readonly DialogFilter[] }, result: string | null];
  'path.join': [args: { parts: readonly string[] }, result: string];
  'path.normalize': [args: { path: string }, result: string];
  'path.basename': [args: { path: string; ext?: string }, result: string];
  'path.dirname': [args: { path: string }, result: string];
  'path.extname': [args: { path: string }, result: string];
  'path.is_absolute': [args: { path: string }, result: boolean];
  'app.version': [args: undefined, result: string];
  'app.packaging': [args: undefined, result: 'appimage' | 'deb' | 'binaire'];
  'window.theme': [args: undefined, result: 'light' | 'dark'];
  'webview.print': [args: undefined, result: null];
  'updater.check': [
    args: undefined,
    result: { rid: number; version: string; currentVersion: string; date: string; body: string; rawJson: unknown } | null,
  ];
  'updater.download': [args: { rid: number }, result: null];
  'updater.install': [args: { rid: number }, result: null];
  'updater.download_and_install': [args: { rid: number }, result: null];
  'resources.close': [args: { rid: number }, result: null];
}

export type ShellCommand = keyof ShellCommands;
export type ShellArgs<C extends ShellCommand> = ShellCommands[C][0];
export type ShellResult<C extends ShellCommand> = ShellCommands[C][1];

/** Turns whatever the web view rejected with into an Error carrying the shell's message. */
export function shellError(reason: unknown): Error {
  if (reason instanceof Error) return reason;
  const message =
    typeof reason === 'object' && reason !== null && 'message' in reason
      ? String((reason as { message: unknown }).message)
      : String(reason);
  return new Error(message);
}

export interface ShellClient {
  call<C extends ShellCommand>(cmd: C, ...args: ShellArgs<C> extends undefined ? [] : [ShellArgs<C>]): Promise<ShellResult<C>>;
  /** Any command by name, for commands this client has no type for. */
  send(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
}

/** Deepest nesting a message may have: commands take flat arguments; far deeper could bring the page down. */
export const MAX_MESSAGE_DEPTH = 16;

/**
 * A plain copy of the arguments, made of JSON values only (null, booleans, finite numbers, texts, arrays, plain
 * objects), nested no deeper than `MAX_MESSAGE_DEPTH`; or the reason it cannot be sent. Checked here, before the web
 * view sees anything: a function, a symbol, a `toJSON` that throws or a deeply nested value would otherwise leave
 * the call pending for ever or bring the page's process down. Iterative, so no depth can overflow it.
 */
export function plainMessageArgs(args: Record<string, unknown>): { ok: true; value: Record<string, unknown> } | { ok: false; reason: string } {
  const root: Record<string, unknown> = {};
  const stack: { from: unknown; into: Record<string, unknown> | unknown[]; depth: number }[] = [{ from: args, into: root, depth: 1 }];
  while (stack.length > 0) {
    const { from, into, depth } = stack.pop()!;
    if (depth > MAX_MESSAGE_DEPTH) return { ok: false, reason: 'imbrication trop profonde' };
    const entries: [string | number, unknown][] = Array.isArray(from)
      ? from.map((v, i) => [i, v])
      : Object.keys(from as object).map((k) => [k, (from as Record<string, unknown>)[k]]);
    for (const [name, value] of entries) {
      let copy: unknown;
      if (value === null || typeof value === 'boolean' || typeof value === 'string') copy = value;
      else if (typeof value === 'number') {
        if (!Number.isFinite(value)) return { ok: false, reason: 'nombre non fini' };
        copy = value;
      } else if (value === undefined) {
        if (Array.isArray(from)) return { ok: false, reason: 'valeur absente dans une liste' };
        continue; // an absent optional argument
      } else if (Array.isArray(value)) {
        copy = [];
        stack.push({ from: value, into: copy as unknown[], depth: depth + 1 });
      } else if (typeof value === 'object' && [Object.prototype, null].includes(Object.getPrototypeOf(value))) {
        copy = {};
        stack.push({ from: value, into: copy as Record<string, unknown>, depth: depth + 1 });
      } else return { ok: false, reason: `valeur non transmissible (${typeof value})` };
      if (Array.isArray(into)) into[name as number] = copy;
      else Object.defineProperty(into, name, { value: copy, enumerable: true, writable: true, configurable: true });
    }
  }
  return { ok: true, value: root };
}

export function createShellClient(handler: ShellMessageHandler): ShellClient {
  const send = async (cmd: string, args?: Record<string, unknown>): Promise<unknown> => {
    let plain: Record<string, unknown> | undefined;
    if (args !== undefined) {
      const checked = typeof args === 'object' && args !== null && !Array.isArray(args) ? plainMessageArgs(args) : { ok: false as const, reason: 'objet attendu' };
      if (!checked.ok) throw new Error(`message invalide : ${checked.reason}`);
      plain = checked.value;
    }
    try {
      // Awaited inside the try so that a synchronous throw of the web view rejects the same way.
      return await handler.postMessage(plain === undefined ? { cmd } : { cmd, args: plain });
    } catch (reason) {
      throw shellError(reason);
    }
  };
  return {
    call: (cmd, ...args) => send(cmd, args[0] as Record<string, unknown> | undefined) as never,
    send,
  };
}

/** The client of the shell this page runs in; rejects every call in a browser. */
export function shellClient(): ShellClient {
  const handler = shellMessageHandler();
  if (handler) return createShellClient(handler);
  return createShellClient({
    postMessage: () => Promise.reject(new Error('pont du logiciel indisponible')),
  });
}
