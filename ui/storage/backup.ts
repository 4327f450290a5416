import { isNativeFolder, type HostFolder } from '../platform/host-files.ts';
import { isBackupFileName, legacyBackupFileName, newBackupFileName } from './backup-file-name.ts';
import { secureRandomBytes, type RandomBytes } from './cipher.ts';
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

/** What is kept per dossier beside the backup folder: its file name, and whether its named file of old is gone. */
interface BackupFileEntry {
  fichier: string;
  ancienRetire: boolean;
}

async function readBackupFileEntry(recordId: string): Promise<BackupFileEntry | null> {
  const stored = await getSetting<BackupFileEntry>(SETTING.backupFileOf + recordId);
  return stored && typeof stored === 'object' && isBackupFileName(stored.fichier)
    ? { fichier: stored.fichier, ancienRetire: stored.ancienRetire === true }
    : null;
}

/**
 * The dossier's backup file name: drawn at its first backup (the product name and a random tail) and kept, so every
 * backup of the dossier replaces the same file whatever the patient is called, and the folder shows no name.
 */
export async function backupFileNameFor(recordId: string, random: RandomBytes = secureRandomBytes): Promise<string> {
  const entry = await readBackupFileEntry(recordId);
  if (entry) return entry.fichier;
  const made: BackupFileEntry = { fichier: newBackupFileName(random), ancienRetire: false };
  // Stored before the file is written: a file is never written under a name nothing remembers.
  await setSetting(SETTING.backupFileOf + recordId, made, { strict: true });
  return made.fichier;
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
    const name = await backupFileNameFor(record.id);
    await host.writeFileInFolder(current.handle, name, text);
    await retireNamedBackup(record, current.handle, host);
    return true;
  } catch (error) {
    console.error('Écriture de la sauvegarde automatique impossible :', error);
    return false;
  }
}

/**
 * Once the dossier's file is written, the file earlier versions wrote under the patient's names goes: it would
 * keep the name in the folder and an old full copy beside the new one. Tried after each backup until it succeeds.
 */
async function retireNamedBackup(
  record: { id: string; firstName: string; lastName: string },
  folder: HostFolder,
  host: FileHost,
): Promise<void> {
  const entry = await readBackupFileEntry(record.id);
  if (!entry || entry.ancienRetire || !host.removeFileInFolder) return;
  try {
    await host.removeFileInFolder(folder, legacyBackupFileName(record));
  } catch (error) {
    console.error('Retrait de l’ancienne sauvegarde nommée impossible :', error);
    return;
  }
  await setSetting(SETTING.backupFileOf + record.id, { ...entry, ancienRetire: true });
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
