import { base64ToBytes, bytesToBase64 } from './base64.ts';
import { decryptText, deriveKey, encryptText, importMasterKey, MASTER_KEY_BYTES, SALT_BYTES, type RandomBytes } from './cipher.ts';
import type { KeyEntry } from './vault-config.ts';

/** The master key as unwrapped: the usable key, and its Base64 text for wrapping it again under another secret. */
export interface UnwrappedMasterKey {
  key: CryptoKey;
  text: string;
}

/** Wraps the master key's Base64 text under a key derived from the secret with a new salt. */
export async function makeKeyEntry(
  secret: string,
  masterKeyText: string,
  iterations: number,
  random: RandomBytes,
): Promise<KeyEntry> {
  const salt = random(SALT_BYTES);
  const key = await deriveKey(secret, salt, iterations);
  return { salt: bytesToBase64(salt), wrapped: await encryptText(key, masterKeyText, random) };
}

/**
 * Unwraps the master key with a secret. A wrong secret (or a damaged entry) answers null rather than failing: it
 * is an answer the screens word, not an error.
 */
export async function unwrapKeyEntry(
  secret: string,
  entry: KeyEntry,
  iterations: number,
): Promise<UnwrappedMasterKey | null> {
  let salt: Uint8Array<ArrayBuffer>;
  try {
    salt = base64ToBytes(entry.salt);
  } catch {
    return null;
  }
  const derived = await deriveKey(secret, salt, iterations);
  let text: string;
  let raw: Uint8Array<ArrayBuffer>;
  try {
    text = await decryptText(derived, entry.wrapped);
    raw = base64ToBytes(text);
  } catch {
    return null;
  }
  if (raw.length !== MASTER_KEY_BYTES) return null;
  return { key: await importMasterKey(raw), text };
}

/** Draws a new master key: its usable form and its Base64 text. */
export async function newMasterKey(random: RandomBytes): Promise<UnwrappedMasterKey> {
  const raw = random(MASTER_KEY_BYTES);
  return { key: await importMasterKey(raw), text: bytesToBase64(raw) };
}
