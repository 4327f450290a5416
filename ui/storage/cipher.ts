import { base64ToBytes, bytesToBase64 } from './base64.ts';

/**
 * The cryptographic primitives of the vault, all from Web Crypto: PBKDF2-HMAC-SHA-256 to turn a secret into an
 * AES-GCM-256 key, and AES-GCM with a fresh 12-byte IV for every encryption. Keys are never extractable.
 */

export const PBKDF2_ITERATIONS = 600_000;
export const SALT_BYTES = 16;
export const IV_BYTES = 12;
export const MASTER_KEY_BYTES = 32;

/** An encrypted text: Base64 of the IV and of the ciphertext with its 128-bit tag. */
export interface EncryptedItem {
  iv: string;
  data: string;
}

export type RandomBytes = (length: number) => Uint8Array<ArrayBuffer>;

export const secureRandomBytes: RandomBytes = (length) => crypto.getRandomValues(new Uint8Array(length));

const encoder = new TextEncoder();
const decoder = new TextDecoder('utf-8', { fatal: true });

/** Derives an AES-GCM key from the UTF-8 bytes of a secret. */
export async function deriveKey(secret: string, salt: Uint8Array<ArrayBuffer>, iterations: number): Promise<CryptoKey> {
  const material = await crypto.subtle.importKey('raw', encoder.encode(secret), 'PBKDF2', false, ['deriveKey']);
  return crypto.subtle.deriveKey(
    { name: 'PBKDF2', hash: 'SHA-256', salt, iterations },
    material,
    { name: 'AES-GCM', length: 256 },
    false,
    ['encrypt', 'decrypt'],
  );
}

export function importMasterKey(raw: Uint8Array<ArrayBuffer>): Promise<CryptoKey> {
  return crypto.subtle.importKey('raw', raw, { name: 'AES-GCM' }, false, ['encrypt', 'decrypt']);
}

export async function encryptText(key: CryptoKey, text: string, random: RandomBytes = secureRandomBytes): Promise<EncryptedItem> {
  const iv = random(IV_BYTES);
  const cipher = await crypto.subtle.encrypt({ name: 'AES-GCM', iv }, key, encoder.encode(text));
  return { iv: bytesToBase64(iv), data: bytesToBase64(new Uint8Array(cipher)) };
}

/** Decrypts an item; rejects when the key is wrong, the item was altered or its fields are not Base64. */
export async function decryptText(key: CryptoKey, item: { iv: unknown; data: unknown }): Promise<string> {
  if (typeof item.iv !== 'string' || typeof item.data !== 'string') throw new TypeError('Encrypted item without iv or data');
  const iv = base64ToBytes(item.iv);
  const plain = await crypto.subtle.decrypt({ name: 'AES-GCM', iv }, key, base64ToBytes(item.data));
  return decoder.decode(plain);
}
