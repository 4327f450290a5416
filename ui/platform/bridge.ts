// Thin operations over the shell's commands and native dialogs, used by storage and screens inside the desktop shell.
import { translate } from '../i18n/index.ts';
import { shellClient, type ShellClient } from './shell-bridge.ts';

/** One of the shell's own commands by name; rejected with the command's failure text. */
export function invokeCommand(cmd: string, args?: Record<string, unknown>, client: ShellClient = shellClient()): Promise<unknown> {
  return client.send(cmd, args);
}

/** The parts joined by the shell's path join (native separator). */
export function pathJoin(parts: readonly string[], client: ShellClient = shellClient()): Promise<string> {
  return client.call('path.join', { parts });
}

/** The native folder dialog: the chosen folder, or null when cancelled. */
export async function pickFolder(client: ShellClient = shellClient()): Promise<string | null> {
  const chosen = await client.call('dialog.open', { directory: true, multiple: false });
  if (Array.isArray(chosen)) return chosen[0] ?? null;
  return typeof chosen === 'string' && chosen !== '' ? chosen : null;
}

/** The native save dialog for a JSON file; writes the text where the user chose. False when cancelled. */
export async function saveJsonFile(suggestedName: string, text: string, client: ShellClient = shellClient()): Promise<boolean> {
  const path = await client.call('dialog.save', {
    defaultPath: suggestedName,
    filters: [{ name: translate('natif.filtre'), extensions: ['json'] }],
  });
  if (typeof path !== 'string' || path === '') return false;
  await client.call('ecrire_fichier_texte', { chemin: path, contenu: text });
  return true;
}

export async function pathExists(path: string, client: ShellClient = shellClient()): Promise<boolean> {
  return (await client.call('chemin_existe', { chemin: path })) === true;
}

export async function writeInFolder(
  folder: string,
  fileName: string,
  text: string,
  client: ShellClient = shellClient(),
): Promise<void> {
  const path = await pathJoin([folder, fileName], client);
  await client.call('ecrire_fichier_texte', { chemin: path, contenu: text });
}

/**
 * Removes a backup file that earlier versions named after the patient. The shell removes only files named as such
 * backups were; a missing file is no failure.
 */
export async function removeNamedBackup(
  folder: string,
  fileName: string,
  client: ShellClient = shellClient(),
): Promise<void> {
  const path = await pathJoin([folder, fileName], client);
  await client.call('retirer_ancienne_sauvegarde', { chemin: path });
}
