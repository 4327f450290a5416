import { recordError } from '../core/error-journal.ts';

interface PersistableStorage {
  persist?: () => Promise<boolean>;
}

/**
 * Asks the browser to keep the origin's storage (the records) when it runs short of space. A refusal that raises is
 * written to the error journal; a plain "no" is not an error.
 */
export async function requestPersistentStorage(
  storage: PersistableStorage | undefined = globalThis.navigator?.storage as PersistableStorage | undefined,
  report: typeof recordError = recordError,
): Promise<void> {
  if (typeof storage?.persist !== 'function') return;
  try {
    await storage.persist();
  } catch (error) {
    const message = error instanceof Error ? error.message : String(error);
    report({ type: 'erreur', message: `persistance-refusee: ${message}`, pile: error instanceof Error ? error.stack : '' });
  }
}
