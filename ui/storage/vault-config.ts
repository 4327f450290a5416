import type { EncryptedItem } from './cipher.ts';

/** The master key wrapped under a key derived from one secret (passphrase or recovery code). */
export interface KeyEntry {
  salt: string;
  wrapped: EncryptedItem;
}

/** Current configuration: one random master key, wrapped once per secret. */
export interface VaultConfigV2 {
  version: 2;
  iterations: number;
  password: KeyEntry;
  recovery: KeyEntry | null;
  /**
   * Present only while a conversion from the first form is under way: the records not yet re-sealed are still
   * under the key derived from the passphrase with this salt, so an interrupted conversion can be finished later.
   */
  legacyKdf?: { salt: string; iterations: number };
  /**
   * Present only while the encryption key is being replaced: the key being replaced, wrapped under the current
   * secrets, because the records not yet sealed again are still under it. An interrupted replacement is finished at
   * the next unlock.
   */
  replacedKey?: { password: KeyEntry; recovery: KeyEntry | null };
}

/** First form: records encrypted directly under the passphrase's key, checked by a fixed verifier text. */
export interface VaultConfigV1 {
  version?: 1;
  salt: string;
  iterations: number;
  verifier: EncryptedItem;
}

export type VaultConfig = VaultConfigV2 | VaultConfigV1;

/** The fixed text the first form encrypts to recognise the right passphrase (19 ASCII characters). */
export const LEGACY_VERIFIER_TEXT = 'vididezida-coffre-1';

export function isConfigV2(config: VaultConfig): config is VaultConfigV2 {
  return config.version === 2;
}

export function isKeyEntry(value: unknown): value is KeyEntry {
  if (!value || typeof value !== 'object') return false;
  const entry = value as Partial<KeyEntry>;
  return typeof entry.salt === 'string' && !!entry.wrapped && typeof entry.wrapped === 'object';
}
