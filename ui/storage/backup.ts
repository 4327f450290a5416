import { isNativeFolder, type HostFolder } from '../platform/host-files.ts';
import { backupFileName } from './backup-file-name.ts';
import { buildDossierFile } from './dossier-file.ts';
import { sealExport } from './envelope.ts';
import { platformFileHost, type FileHost } from './file-host.ts';
import type { GenogramContent, PatientRecord } from './patient-record.ts';
import { deleteSetting, getSetting, setSetting, SETTING } from './settings.ts';

export type BackupStateName = 'unsupported' | 'off' | 'ready' | 'needs-permission';

export interface BackupState {
  state: BackupStateName;
  handle: HostFolder | null;
  folderName: string;
}

const OFF: BackupState = { state: 'off', handle: null, folderName: '' };

/** The last non-empty component of a native path, or a handle's name. */
export function folderNameOf(folder: HostFolder): string {
  if (isNativeFolder(folder)) {
    const parts = folder.nativePath.split(/[/\\]/).filter((part) => part !== '');
    return parts.length > 0 ? parts[parts.length - 1] : folder.nativePath;
  }
  return typeof folder.name === 'string' ? folder.name : '';
}

export function backupSupported(host: FileHost = platformFileHost): boolean {
  return host.backupFolderAvailable();
}

export async function readBackupState(host: FileHost = platformFileHost): Promise<BackupState> {
  if (!host.backupFolderAvailable()) return { state: 'unsupported', handle: null, folderName: '' };
  let stored: HostFolder | undefined;
  try {
    stored = await getSetting<HostFolder>(SETTING.backupFolder);
  } catch {
    return OFF;
  }
  if (!stored || typeof stored !== 'object') return OFF;
  let state: BackupStateName;
  try {
    state = await host.checkFolder(stored);
  } catch {
    state = 'off';
  }
  return { state, handle: stored, folderName: folderNameOf(stored) };
}

export async function chooseBackupFolder(host: FileHost = platformFileHost): Promise<BackupState> {
  try {
    const folder = await host.chooseFolder();
    if (!folder) return readBackupState(host);
    await setSetting(SETTING.backupFolder, folder);
    return { state: 'ready', handle: folder, folderName: folderNameOf(folder) };
  } catch (error) {
    console.error('Activation de la sauvegarde automatique impossible :', error);
    return readBackupState(host);
  }
}

/** Asks the browser again for write permission; needs a user gesture, so only a button calls it. */
export async function reauthorizeBackupFolder(host: FileHost = platformFileHost): Promise<BackupState> {
  const current = await readBackupState(host);
  if (!current.handle || isNativeFolder(current.handle)) return current;
  try {
    const permission = await host.requestFolderPermission(current.handle);
    return { ...current, state: permission === 'granted' ? 'ready' : 'needs-permission' };
  } catch (error) {
    console.error('Réautorisation de la sauvegarde automatique impossible :', error);
    return current;
  }
}

export async function disableBackup(): Promise<BackupState> {
  await deleteSetting(SETTING.backupFolder);
  return OFF;
}

/** Writes the text as the record's backup file; true when written. */
export async function writeBackup(
  record: { id: string; firstName: string; lastName: string },
  text: string,
  host: FileHost = platformFileHost,
): Promise<boolean> {
  const current = await readBackupState(host);
  if (current.state !== 'ready' || !current.handle) return false;
  try {
    await host.writeFileInFolder(current.handle, backupFileName(record), text);
    return true;
  } catch (error) {
    console.error('Écriture de la sauvegarde automatique impossible :', error);
    return false;
  }
}

/** One automatic backup: the dossier file, sealed by the vault when it is on, written to the folder. */
export async function runBackup(
  record: PatientRecord,
  genogram: GenogramContent,
  host: FileHost = platformFileHost,
): Promise<boolean> {
  try {
    const text = await sealExport(buildDossierFile(record, genogram));
    return await writeBackup(record, text, host);
  } catch (error) {
    console.error('Sauvegarde automatique impossible :', error);
    return false;
  }
}
