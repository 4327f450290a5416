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

export function createShellClient(handler: ShellMessageHandler): ShellClient {
  const send = async (cmd: string, args?: Record<string, unknown>): Promise<unknown> => {
    try {
      // Awaited inside the try so that a synchronous throw (uncloneable arguments) rejects the same way.
      return await handler.postMessage(args === undefined ? { cmd } : { cmd, args });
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
