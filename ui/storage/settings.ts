import { readFrom, SETTINGS_STORE, writeTo } from './database.ts';

/** Names of the settings kept in the local database. */
export const SETTING = {
  vaultConfig: 'vault-config',
  autoLockMinutes: 'auto-lock-minutes',
  backupFolder: 'auto-backup-directory-handle',
  /** Followed by a record id: that dossier's backup file name (see `backupFileNameFor`). */
  backupFileOf: 'fichier-sauvegarde:',
  recoveryTestedAt: 'epreuve-recuperation-le',
  homeInitials: 'accueil-initiales',
  siblingMigrationJournal: 'journal-migration-fratrie',
} as const;

export async function getSetting<T = unknown>(name: string): Promise<T | undefined> {
  return (await readFrom(SETTINGS_STORE, (s) => s.get(name))) as T | undefined;
}

/** Stores a structured clone of the value (a directory handle survives this), resolving on commit. */
export async function setSetting(name: string, value: unknown, options: { strict?: boolean } = {}): Promise<void> {
  await writeTo(SETTINGS_STORE, (s) => s.put(value, name), options);
}

export async function deleteSetting(name: string): Promise<void> {
  await writeTo(SETTINGS_STORE, (s) => s.delete(name));
}
