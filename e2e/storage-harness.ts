// Test-only page script for the storage end-to-end suite: exposes the storage layer on `window` so the suite can
// drive it against the browser's own IndexedDB and Web Crypto. Never part of the shipped build.
import * as storage from '../ui/storage/index.ts';
import { PATIENTS_STORE, readFrom } from '../ui/storage/database.ts';

const harness = {
  ...storage,
  rawEntries: () => readFrom(PATIENTS_STORE, (s) => s.getAll()),
};


/** Runs the import pipeline with fixed answers, since functions cannot cross into the page. */
async function importText(text: string, place: storage.ImportPlace, password: string | null, confirm: boolean) {
  const asked: string[] = [];
  const outcome = await storage.importDossier(
    { size: text.length, text: async () => text },
    {
      place,
      questions: {
        askPassword: async (message) => (asked.push(message), password),
        confirm: async (message) => (asked.push(message), confirm),
      },
    },
  );
  return { outcome, asked };
}

/** Makes the origin-private folder the backup folder, as a user's chosen folder would be. */
async function useOriginPrivateFolderForBackups(): Promise<void> {
  const root = await navigator.storage.getDirectory();
  await storage.setSetting(storage.SETTING.backupFolder, root);
}

/** The names of the files in the origin-private folder. */
async function backupFolderNames(): Promise<string[]> {
  const root = (await navigator.storage.getDirectory()) as unknown as { keys(): AsyncIterable<string> };
  const names: string[] = [];
  for await (const name of root.keys()) names.push(name);
  return names.sort();
}

/** One automatic backup of a stored record, as the workspace makes it. */
async function backupRecord(id: string): Promise<boolean> {
  const record = await storage.getPatient(id);
  if (!record) throw new Error(`no record ${id}`);
  return storage.runBackup(record, record);
}

Object.assign(harness, { importText, useOriginPrivateFolderForBackups, backupFolderNames, backupRecord });

(window as unknown as { storageHarness: typeof harness }).storageHarness = harness;
document.body.dataset.ready = 'oui';
