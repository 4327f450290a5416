import { translate } from '../i18n/index.ts';
import { base64ToBytes } from './base64.ts';
import { decryptText, deriveKey } from './cipher.ts';
import { PATIENTS_STORE, readFrom, writeTo } from './database.ts';
import { makeKeyEntry, newMasterKey, unwrapKeyEntry } from './key-entry.ts';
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
  return code;
}

export async function unlockVault(passphrase: string): Promise<boolean> {
  const config = await readVaultConfig();
  if (!config) return false;
  if (!isConfigV2(config)) return convertFirstForm(passphrase, config);
  const master = await unwrapKeyEntry(passphrase, config.password, config.iterations);
  if (!master) return false;
  putKeyInMemory(master.key, config);
  const legacyKey = config.legacyKdf
    ? await deriveKey(passphrase, base64ToBytes(config.legacyKdf.salt), config.legacyKdf.iterations)
    : null;
  try {
    await sealRemainingRecords(master.key, legacyKey);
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
  return true;
}

/**
 * Seals every record still stored in the clear (a set-up or conversion that was interrupted), and, while a
 * conversion is unfinished, moves the records still under the first form's key to the master key. Each record is
 * re-read inside its queue, so a save made meanwhile is never overwritten; its `updatedAt` is kept, since its
 * content did not change.
 */
async function sealRemainingRecords(masterKey: CryptoKey, legacyKey: CryptoKey | null): Promise<void> {
  const entries = await readFrom(PATIENTS_STORE, (s) => s.getAll() as IDBRequest<StoredEntry[]>);
  for (const entry of entries) {
    if (!entry || typeof entry.id !== 'string') continue;
    if (isSealedEntry(entry) && !legacyKey) continue;
    const id = entry.id;
    await enqueueRecordWrite(id, async () => {
      const current = (await readFrom(PATIENTS_STORE, (s) => s.get(id))) as StoredEntry | undefined;
      if (!current) return;
      let plain: PatientRecord | undefined;
      if (!isSealedEntry(current)) plain = current;
      else if (legacyKey && !(await opensWith(masterKey, current))) {
        const text = await decryptText(legacyKey, current).catch(() => null);
        if (text !== null) plain = JSON.parse(text) as PatientRecord;
      }
      if (!plain) return;
      const stored = await sealRecord(plain);
      await writeTo(PATIENTS_STORE, (s) => s.put(stored));
    });
  }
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
  if (!isConfigV2(config) || config.legacyKdf) {
    if (!(await unlockVault(current))) return null;
    config = await readVaultConfig();
  }
  return config && isConfigV2(config) ? config : null;
}

export async function changePassphrase(current: string, next: string): Promise<boolean> {
  const config = await configForSecretChange(current);
  if (!config) return false;
  const master = await unwrapKeyEntry(current, config.password, config.iterations);
  if (!master) return false;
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

export async function removeRecoveryCode(): Promise<boolean> {
  const config = await readConfigV2WithRecovery();
  if (!config) return false;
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
  try {
    await sealRemainingRecords(master.key, null);
  } catch (error) {
    console.error('Scellement des dossiers restants impossible :', error);
  }
  return true;
}
