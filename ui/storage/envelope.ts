import { translate } from '../i18n/index.ts';
import { base64ToBytes } from './base64.ts';
import { decryptText, deriveKey, encryptText } from './cipher.ts';
import { unwrapKeyEntry } from './key-entry.ts';
import { isConfigV2, isKeyEntry, type KeyEntry } from './vault-config.ts';
import { sessionConfig, sessionKey, sessionKeys, vaultConfigPresent, vaultParameters } from './vault-session.ts';

/** An exported dossier sealed under the master key; the password entry travels with it so another installation can open it. */
export interface EnvelopeV2 {
  app: 'vididezida';
  vault: 2;
  kdf: { iterations: number };
  password: KeyEntry;
  iv: string;
  data: string;
  recovery?: KeyEntry;
}

/** Earlier exports: the data encrypted directly under the key derived from the password. */
export interface EnvelopeV1 {
  vault: 1;
  kdf: { salt: string; iterations: number };
  iv: string;
  data: string;
}

const MAX_ITERATIONS = 2_000_000;

/**
 * The text to write for an export: the encrypted envelope while the vault is open, the plain text when there is no
 * vault. A locked vault refuses, so an export can never leave the machine in the clear by mistake.
 */
export async function sealExport(text: string): Promise<string> {
  const key = sessionKey();
  const config = sessionConfig();
  if (!key || !config) {
    // A failed read of the configuration rejects too: it must not pass for "no vault".
    if (await vaultConfigPresent()) throw new Error(translate('coffre.err.exportVerrouille'));
    return text;
  }
  if (!isConfigV2(config)) throw new Error(translate('coffre.err.exportVerrouille'));
  const item = await encryptText(key, text, vaultParameters.random);
  const envelope: EnvelopeV2 = {
    app: 'vididezida',
    vault: 2,
    kdf: { iterations: config.iterations },
    password: config.password,
    iv: item.iv,
    data: item.data,
  };
  if (config.recovery) envelope.recovery = config.recovery;
  return JSON.stringify(envelope, null, 2);
}

export { isEncryptedEnvelope, unknownEnvelopeVersion } from './envelope-shape.ts';

/** Why an encrypted file did not open. A wrong password and a damaged file look alike to AES-GCM under the first form. */
export type EnvelopeFailure = 'cancelled' | 'wrong-password' | 'damaged' | 'wrong-password-or-damaged';

/** A refusal of `openEnvelope`: its message is the vault's text, `reason` says which failure it was. */
export class EnvelopeError extends Error {
  constructor(
    readonly reason: EnvelopeFailure,
    message: string = translate(reason === 'cancelled' ? 'coffre.err.importChiffre' : 'coffre.err.dechiffrement'),
  ) {
    super(message);
    this.name = 'EnvelopeError';
  }
}

/**
 * Opens an encrypted file into the text of the dossier inside. The vault's own master key is tried first, which
 * opens every file exported from this vault whatever passphrase was current then; otherwise the password is asked.
 * Failures reject with an `EnvelopeError` telling a cancelled prompt, a wrong password and a damaged file apart.
 */
export async function openEnvelopeText(
  envelope: Record<string, unknown>,
  askPassword: () => Promise<string | null | undefined> | string | null | undefined,
): Promise<string> {
  for (const key of sessionKeys()) {
    const text = await decryptText(key, { iv: envelope.iv, data: envelope.data }).catch(() => null);
    if (text !== null) return text;
  }
  const password = await askPassword();
  if (!password) throw new EnvelopeError('cancelled');

  const kdf = envelope.kdf && typeof envelope.kdf === 'object' ? (envelope.kdf as Record<string, unknown>) : {};
  const iterations = Number(kdf.iterations);
  // Checked before any derivation: a hostile count would otherwise make the machine spin for minutes.
  if (!Number.isInteger(iterations) || iterations < 1 || iterations > MAX_ITERATIONS) throw new EnvelopeError('damaged');
  if (typeof envelope.iv !== 'string' || typeof envelope.data !== 'string') throw new EnvelopeError('damaged');

  if (envelope.vault === 2) {
    if (!isKeyEntry(envelope.password)) throw new EnvelopeError('damaged');
    const master = await unwrapKeyEntry(password, envelope.password, iterations).catch(() => null);
    if (!master) throw new EnvelopeError('wrong-password');
    // The password opened the key it wraps: a refusal now can only come from altered data.
    return decryptText(master.key, { iv: envelope.iv, data: envelope.data }).catch(() => {
      throw new EnvelopeError('damaged');
    });
  }
  if (typeof kdf.salt !== 'string') throw new EnvelopeError('damaged');
  let salt: Uint8Array<ArrayBuffer>;
  try {
    salt = base64ToBytes(kdf.salt);
  } catch {
    throw new EnvelopeError('damaged');
  }
  const key = await deriveKey(password, salt, iterations).catch(() => null);
  if (!key) throw new EnvelopeError('damaged');
  return decryptText(key, { iv: envelope.iv, data: envelope.data }).catch(() => {
    throw new EnvelopeError('wrong-password-or-damaged');
  });
}

/** `openEnvelopeText`, parsed. For files already checked elsewhere; imports go through `importDossier`. */
export async function openEnvelope(
  envelope: Record<string, unknown>,
  askPassword: () => Promise<string | null | undefined> | string | null | undefined,
): Promise<unknown> {
  const text = await openEnvelopeText(envelope, askPassword);
  try {
    return JSON.parse(text);
  } catch {
    throw new EnvelopeError('damaged');
  }
}
