import { translate } from '../i18n/index.ts';
import { decryptText, encryptText } from './cipher.ts';
import type { PatientRecord, SealedRecord, StoredEntry } from './patient-record.ts';
import { sessionKey, sessionKeys, vaultConfigPresent, vaultParameters } from './vault-session.ts';

/**
 * Turns a plain record into its stored form. With the key in memory only `id` and `updatedAt` stay readable;
 * without a key the write is refused as soon as a vault exists (the configuration is read afresh, so a record is
 * never written in the clear because nobody had looked at the vault yet, and a failed read refuses the write); with
 * no vault the record stays plain.
 */
export async function sealRecord(record: PatientRecord): Promise<StoredEntry> {
  const key = sessionKey();
  if (!key) {
    if (await vaultConfigPresent()) throw new Error(translate('coffre.err.ecritureVerrouillee'));
    return record;
  }
  const item = await encryptText(key, JSON.stringify(record), vaultParameters.random);
  const sealed: SealedRecord = { id: record.id, updatedAt: record.updatedAt, vault: 1, iv: item.iv, data: item.data };
  return sealed;
}

export function isSealedEntry(entry: unknown): entry is SealedRecord {
  return !!entry && typeof entry === 'object' && (entry as { vault?: unknown }).vault === 1;
}

/**
 * Opens a stored entry: plain entries come back as they are; sealed ones need the key. The record inside must be
 * the entry's own: someone able to write the database could otherwise swap two sealed records (each opens under
 * the same key), and a clinician would read one patient's genogram under another's entry.
 */
export async function openSealedRecord(entry: StoredEntry): Promise<PatientRecord> {
  if (!isSealedEntry(entry)) return entry as PatientRecord;
  const keys = sessionKeys();
  if (keys.length === 0) throw new Error(translate('coffre.err.dossierChiffre'));
  let text: string | null = null;
  let failure: unknown;
  for (const key of keys) {
    try {
      text = await decryptText(key, entry);
      break;
    } catch (error) {
      failure ??= error;
    }
  }
  if (text === null) throw failure;
  const record = JSON.parse(text) as PatientRecord;
  if (!record || typeof record !== 'object' || record.id !== entry.id) throw new Error(translate('coffre.err.dossierSubstitue'));
  return record;
}
