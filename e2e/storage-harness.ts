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

Object.assign(harness, { importText });

(window as unknown as { storageHarness: typeof harness }).storageHarness = harness;
document.body.dataset.ready = 'oui';
