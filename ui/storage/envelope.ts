import { translate } from '../i18n/index.ts';
import { base64ToBytes } from './base64.ts';
import { decryptText, deriveKey, encryptText } from './cipher.ts';
import { unwrapKeyEntry } from './key-entry.ts';
import { isConfigV2, isKeyEntry, type KeyEntry } from './vault-config.ts';
import { sessionConfig, sessionKey, vaultConfigPresent, vaultParameters } from './vault-session.ts';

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

export function isEncryptedEnvelope(value: unknown): boolean {
  if (!value || typeof value !== 'object') return false;
  const v = value as { vault?: unknown; data?: unknown };
  return (v.vault === 1 || v.vault === 2) && typeof v.data === 'string';
}

function damaged(): Error {
  return new Error(translate('coffre.err.dechiffrement'));
}

/**
 * Opens an encrypted file into its parsed dossier. The vault's own master key is tried first, which opens every
 * file exported from this vault whatever passphrase was current then; otherwise the password is asked.
 */
export async function openEnvelope(
  envelope: Record<string, unknown>,
  askPassword: () => Promise<string | null | undefined> | string | null | undefined,
): Promise<unknown> {
  const key = sessionKey();
  if (key) {
    const text = await decryptText(key, { iv: envelope.iv, data: envelope.data }).catch(() => null);
    if (text !== null) return JSON.parse(text);
  }
  const password = await askPassword();
  if (!password) throw new Error(translate('coffre.err.importChiffre'));

  const kdf = envelope.kdf && typeof envelope.kdf === 'object' ? (envelope.kdf as Record<string, unknown>) : {};
  const iterations = Number(kdf.iterations);
  // Checked before any derivation: a hostile count would otherwise make the machine spin for minutes.
  if (!Number.isInteger(iterations) || iterations < 1 || iterations > MAX_ITERATIONS) {
    throw damaged();
  }

  try {
    let dataKey: CryptoKey;
    if (envelope.vault === 2) {
      if (!isKeyEntry(envelope.password)) throw damaged();
      const master = await unwrapKeyEntry(password, envelope.password, iterations);
      if (!master) throw damaged();
      dataKey = master.key;
    } else {
      if (typeof kdf.salt !== 'string') throw damaged();
      dataKey = await deriveKey(password, base64ToBytes(kdf.salt), iterations);
    }
    return JSON.parse(await decryptText(dataKey, { iv: envelope.iv, data: envelope.data }));
  } catch {
    throw damaged();
  }
}
