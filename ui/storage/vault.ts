import { translate } from '../i18n/index.ts';
import { base64ToBytes } from './base64.ts';
import { decryptText, deriveKey } from './cipher.ts';
import { PATIENTS_STORE, readFrom, writeTo } from './database.ts';
import { makeKeyEntry, newMasterKey, unwrapKeyEntry, type UnwrappedMasterKey } from './key-entry.ts';
import { runBackup } from './backup.ts';
import { moveToFreshDatabase } from './database-move.ts';
import { platformFileHost, type FileHost } from './file-host.ts';
import type { PatientRecord, StoredEntry } from './patient-record.ts';
import { getAllPatients, savePatient } from './patient-store.ts';
import { generateRecoveryCode, normalizeRecoveryCode } from './recovery-code.ts';
import { enqueueRecordWrite } from './record-queue.ts';
import { isSealedEntry, sealRecord } from './record-seal.ts';
import { setSetting, SETTING } from './settings.ts';
import { isConfigV2, LEGACY_VERIFIER_TEXT, type VaultConfig, type VaultConfigV1, type VaultConfigV2 } from './vault-config.ts';
import {
  forgetKey,
  putKeyInMemory,
  readVaultConfig,
  refreshSessionConfig,
  vaultConfigPresent,
  vaultParameters,
} from './vault-session.ts';

export { isLocked, isUnlocked, readVaultConfig } from './vault-session.ts';

/** The configuration is what makes every sealed record readable: ask for it to reach the disk before going on. */
function storeConfig(config: VaultConfig): Promise<void> {
  return setSetting(SETTING.vaultConfig, config, { strict: true });
}

async function readConfigV2WithRecovery(): Promise<VaultConfigV2 | null> {
  const config = await readVaultConfig();
  return config && isConfigV2(config) && config.recovery ? config : null;
}

export async function vaultExists(): Promise<boolean> {
  return !!(await readVaultConfig());
}

export async function hasRecoveryCode(): Promise<boolean> {
  return !!(await readConfigV2WithRecovery());
}

export function lockVault(): void {
  forgetKey();
}

/** Makes the vault: every record present is read, then saved again sealed under the new master key. */
export async function setUpVault(passphrase: string, withRecovery: boolean): Promise<string | null> {
  // A second set-up would wrap a new master key and leave every record sealed under the old one unreadable; a
  // configuration that cannot be read rejects here rather than passing for "no vault".
  if (await vaultConfigPresent()) throw new Error(translate('coffre.err.dejaEnPlace'));
  const records = await getAllPatients();
  const { iterations, random } = vaultParameters;
  const master = await newMasterKey(random);
  const password = await makeKeyEntry(passphrase, master.text, iterations, random);
  const code = withRecovery ? generateRecoveryCode(random) : null;
  const recovery = code ? await makeKeyEntry(normalizeRecoveryCode(code), master.text, iterations, random) : null;
  const config: VaultConfigV2 = { version: 2, iterations, password, recovery };
  // Stored first: if the re-saving below is interrupted, the next unlock seals whatever is still plain.
  await storeConfig(config);
  putKeyInMemory(master.key, config);
  for (const record of records) await savePatient(record);
  if (records.length > 0) await leavePlainTextBehind();
  return code;
}

/**
 * Records stored in the clear before they were sealed stay readable in the database's files (its log, its free
 * pages) long after: once they are sealed, the database moves into a fresh one and the old files go. A failure
 * leaves the records sealed and the old files in place; it is logged and tried again at the next unlock.
 */
async function leavePlainTextBehind(): Promise<void> {
  try {
    await moveToFreshDatabase();
  } catch (error) {
    console.error('Remplacement de la base locale impossible :', error);
  }
}

export async function unlockVault(passphrase: string): Promise<boolean> {
  const config = await readVaultConfig();
  if (!config) return false;
  if (!isConfigV2(config)) return convertFirstForm(passphrase, config);
  const master = await unwrapKeyEntry(passphrase, config.password, config.iterations);
  if (!master) return false;
  if (config.replacedKey) {
    const replaced = await unwrapKeyEntry(passphrase, config.replacedKey.password, config.iterations);
    return finishKeyReplacement(master.key, replaced?.key ?? null, config);
  }
  putKeyInMemory(master.key, config);
  const legacyKey = config.legacyKdf
    ? await deriveKey(passphrase, base64ToBytes(config.legacyKdf.salt), config.legacyKdf.iterations)
    : null;
  try {
    const sealedPlain = await sealRemainingRecords(master.key, legacyKey ? [legacyKey] : []);
    if (sealedPlain > 0 || config.legacyKdf) await leavePlainTextBehind();
  } catch (error) {
    // The vault is open all the same; the next unlock tries again.
    console.error('Scellement des dossiers restants impossible :', error);
    return true;
  }
  if (config.legacyKdf) {
    const { legacyKdf: _done, ...finished } = config;
    await storeConfig(finished);
    refreshSessionConfig(finished);
  }
  return true;
}

/**
 * First form: the passphrase's key encrypts the records directly. After checking the verifier, every record moves
 * under a new master key. The new configuration is stored before the records are re-saved and keeps the old salt
 * until all are done, so an interruption never leaves records under a key that nothing can derive any more.
 */
async function convertFirstForm(passphrase: string, config: VaultConfigV1): Promise<boolean> {
  let legacyKey: CryptoKey;
  try {
    legacyKey = await deriveKey(passphrase, base64ToBytes(config.salt), config.iterations);
    if ((await decryptText(legacyKey, config.verifier)) !== LEGACY_VERIFIER_TEXT) return false;
  } catch {
    return false;
  }
  putKeyInMemory(legacyKey, { ...config, version: 1 });
  const records = await getAllPatients();
  const { iterations, random } = vaultParameters;
  const master = await newMasterKey(random);
  const password = await makeKeyEntry(passphrase, master.text, iterations, random);
  const converting: VaultConfigV2 = {
    version: 2,
    iterations,
    password,
    recovery: null,
    legacyKdf: { salt: config.salt, iterations: config.iterations },
  };
  await storeConfig(converting);
  putKeyInMemory(master.key, converting);
  for (const record of records) await savePatient(record);
  const { legacyKdf: _done, ...converted } = converting;
  await storeConfig(converted);
  putKeyInMemory(master.key, converted);
  // The first form's records were sealed under a key derived from the passphrase alone: their old copies go too.
  await leavePlainTextBehind();
  return true;
}

/**
 * Seals every record still stored in the clear (a set-up or conversion that was interrupted), and, while a
 * conversion is unfinished, moves the records still under the first form's key to the master key. Each record is
 * re-read inside its queue, so a save made meanwhile is never overwritten; its `updatedAt` is kept, since its
 * content did not change.
 */
async function sealRemainingRecords(masterKey: CryptoKey, olderKeys: readonly CryptoKey[]): Promise<number> {
  let sealedPlain = 0;
  const entries = await readFrom(PATIENTS_STORE, (s) => s.getAll() as IDBRequest<StoredEntry[]>);
  for (const entry of entries) {
    if (!entry || typeof entry.id !== 'string') continue;
    if (isSealedEntry(entry) && olderKeys.length === 0) continue;
    const id = entry.id;
    await enqueueRecordWrite(id, async () => {
      const current = (await readFrom(PATIENTS_STORE, (s) => s.get(id))) as StoredEntry | undefined;
      if (!current) return;
      let plain: PatientRecord | undefined;
      if (!isSealedEntry(current)) plain = current;
      else if (olderKeys.length > 0 && !(await opensWith(masterKey, current))) {
        for (const older of olderKeys) {
          const text = await decryptText(older, current).catch(() => null);
          if (text === null) continue;
          const record = JSON.parse(text) as PatientRecord;
          // A record swapped in under another entry is left as it is: opening it refuses it.
          if (record && record.id === id) plain = record;
          break;
        }
      }
      if (!plain) return;
      if (!isSealedEntry(current)) sealedPlain++;
      const stored = await sealRecord(plain);
      await writeTo(PATIENTS_STORE, (s) => s.put(stored));
    });
  }
  return sealedPlain;
}

async function opensWith(key: CryptoKey, entry: { iv: unknown; data: unknown }): Promise<boolean> {
  try {
    await decryptText(key, entry);
    return true;
  } catch {
    return false;
  }
}

/**
 * The current configuration ready for re-wrapping with `current`: a first form, or an unfinished conversion, is
 * completed by unlocking first.
 */
async function configForSecretChange(current: string): Promise<VaultConfigV2 | null> {
  let config = await readVaultConfig();
  if (!config) return null;
  if (!isConfigV2(config) || config.legacyKdf || config.replacedKey) {
    if (!(await unlockVault(current))) return null;
    config = await readVaultConfig();
  }
  // A conversion or a key replacement that could not finish keeps its entries under the current passphrase: it is
  // not changed until they are done.
  return config && isConfigV2(config) && !config.legacyKdf && !config.replacedKey ? config : null;
}

/**
 * Asked when a secret changes: also replace the encryption key, so that an older file opened with the old secret
 * (a backup, an export, a copy of the database) gives nothing written afterwards.
 */
export interface KeyReplacementOptions {
  /** Seal every record, and every backup file of the backup folder, again under a new master key. */
  replaceKey?: boolean;
  /**
   * Receives the new recovery code when the vault had one: the old code opens only the old key. Without this
   * callback the vault comes out of the replacement with no recovery code rather than one nobody was shown.
   */
  onRecoveryCode?: (code: string) => void;
  /** Where the backup files are rewritten; the platform's by default. */
  host?: FileHost;
}

export async function changePassphrase(current: string, next: string, options: KeyReplacementOptions = {}): Promise<boolean> {
  const config = await configForSecretChange(current);
  if (!config) return false;
  const master = await unwrapKeyEntry(current, config.password, config.iterations);
  if (!master) return false;
  if (options.replaceKey) {
    await replaceMasterKey(master, config, next, !!config.recovery && !!options.onRecoveryCode, options);
    return true;
  }
  const password = await makeKeyEntry(next, master.text, config.iterations, vaultParameters.random);
  const updated: VaultConfigV2 = { ...config, password };
  await storeConfig(updated);
  putKeyInMemory(master.key, updated);
  return true;
}

export async function newRecoveryCode(passphrase: string): Promise<string | null> {
  const config = await configForSecretChange(passphrase);
  if (!config) return null;
  const master = await unwrapKeyEntry(passphrase, config.password, config.iterations);
  if (!master) return null;
  const code = generateRecoveryCode(vaultParameters.random);
  const recovery = await makeKeyEntry(normalizeRecoveryCode(code), master.text, config.iterations, vaultParameters.random);
  const updated: VaultConfigV2 = { ...config, recovery };
  await storeConfig(updated);
  refreshSessionConfig(updated);
  return code;
}

export async function testRecoveryCode(typed: string): Promise<boolean> {
  const config = await readConfigV2WithRecovery();
  if (!config?.recovery) return false;
  return !!(await unwrapKeyEntry(normalizeRecoveryCode(typed), config.recovery, config.iterations));
}

/**
 * Removes the recovery code. With `replaceKey`, the encryption key is replaced as well (the passphrase is then
 * needed, to wrap the new key): the removed code, if someone kept it, opens nothing written afterwards.
 */
export async function removeRecoveryCode(options: { replaceKey?: boolean; passphrase?: string; host?: FileHost } = {}): Promise<boolean> {
  const config = await readConfigV2WithRecovery();
  if (!config) return false;
  if (options.replaceKey) {
    if (!options.passphrase || config.legacyKdf) return false;
    const master = await unwrapKeyEntry(options.passphrase, config.password, config.iterations);
    if (!master) return false;
    await replaceMasterKey(master, config, options.passphrase, false, { host: options.host });
    return true;
  }
  const updated: VaultConfigV2 = { ...config, recovery: null };
  await storeConfig(updated);
  refreshSessionConfig(updated);
  return true;
}

export async function recoverWithCode(typed: string, next: string): Promise<boolean> {
  const config = await readConfigV2WithRecovery();
  if (!config?.recovery) return false;
  const master = await unwrapKeyEntry(normalizeRecoveryCode(typed), config.recovery, config.iterations);
  if (!master) return false;
  const password = await makeKeyEntry(next, master.text, config.iterations, vaultParameters.random);
  const updated: VaultConfigV2 = { ...config, password };
  await storeConfig(updated);
  putKeyInMemory(master.key, updated);
  if (config.replacedKey?.recovery) {
    // A replacement of the key was under way: the code also opens the key being replaced, which is wrapped again
    // under the new passphrase so that the replacement can finish.
    const replaced = await unwrapKeyEntry(normalizeRecoveryCode(typed), config.replacedKey.recovery, config.iterations);
    if (replaced) {
      const resumed: VaultConfigV2 = {
        ...updated,
        replacedKey: {
          ...config.replacedKey,
          password: await makeKeyEntry(next, replaced.text, config.iterations, vaultParameters.random),
        },
      };
      await storeConfig(resumed);
      return finishKeyReplacement(master.key, replaced.key, resumed);
    }
  }
  try {
    if ((await sealRemainingRecords(master.key, [])) > 0) await leavePlainTextBehind();
  } catch (error) {
    console.error('Scellement des dossiers restants impossible :', error);
  }
  return true;
}

/**
 * Replaces the master key, in an order that survives an interruption at any point:
 * 1. the configuration is stored with the new key wrapped under the secrets, and the old key wrapped under them too
 *    (`replacedKey`); before that, nothing has changed;
 * 2. every record is sealed again under the new key, one by one (a record still under the old key opens with it);
 * 3. the backup files are written again, sealed under the new key;
 * 4. the configuration is stored without the old key.
 * An unlock that finds `replacedKey` resumes at step 2.
 */
async function replaceMasterKey(
  old: UnwrappedMasterKey,
  config: VaultConfigV2,
  passphrase: string,
  withRecovery: boolean,
  options: KeyReplacementOptions,
): Promise<void> {
  const { random } = vaultParameters;
  const iterations = config.iterations;
  const master = await newMasterKey(random);
  const code = withRecovery ? generateRecoveryCode(random) : null;
  const normalized = code ? normalizeRecoveryCode(code) : null;
  const replacing: VaultConfigV2 = {
    version: 2,
    iterations,
    password: await makeKeyEntry(passphrase, master.text, iterations, random),
    recovery: normalized ? await makeKeyEntry(normalized, master.text, iterations, random) : null,
    replacedKey: {
      password: await makeKeyEntry(passphrase, old.text, iterations, random),
      recovery: normalized ? await makeKeyEntry(normalized, old.text, iterations, random) : null,
    },
  };
  await storeConfig(replacing);
  if (code) options.onRecoveryCode?.(code);
  await finishKeyReplacement(master.key, old.key, replacing, options.host);
}

/** Steps 2 to 4 of a key replacement, with the new key and (when it could be unwrapped) the replaced one. */
async function finishKeyReplacement(
  masterKey: CryptoKey,
  replacedKey: CryptoKey | null,
  config: VaultConfigV2,
  host: FileHost = platformFileHost,
): Promise<boolean> {
  putKeyInMemory(masterKey, config, replacedKey);
  if (!replacedKey) {
    // The secret opened the new key but not the old one (a recovery code drawn for the new key only): the records
    // still under the old key wait for an unlock with the passphrase.
    return true;
  }
  try {
    await sealRemainingRecords(masterKey, [replacedKey]);
    await rewriteBackups(host);
  } catch (error) {
    console.error('Remplacement de la clé de chiffrement inachevé :', error);
    return true;
  }
  const { replacedKey: _done, ...finished } = config;
  await storeConfig(finished);
  putKeyInMemory(masterKey, finished);
  return true;
}

/** Every dossier's backup file written again, sealed under the key now in memory; a failure is logged and skipped. */
async function rewriteBackups(host: FileHost): Promise<void> {
  for (const record of await getAllPatients()) {
    await runBackup(record, record, host);
  }
}
