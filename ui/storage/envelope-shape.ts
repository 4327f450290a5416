/** Recognising an encrypted file by its shape alone, without the vault (the file-reading worker uses it too). */

export function isEncryptedEnvelope(value: unknown): boolean {
  if (!value || typeof value !== 'object') return false;
  const v = value as { vault?: unknown; data?: unknown };
  return (v.vault === 1 || v.vault === 2) && typeof v.data === 'string';
}

/**
 * An encrypted file of a kind this version cannot open (written by a newer one): it has the envelope's `vault` and
 * `data` members, but a `vault` other than 1 or 2. Its `vault`, or null when the value is no such file.
 */
export function unknownEnvelopeVersion(value: unknown): string | null {
  if (!value || typeof value !== 'object' || Array.isArray(value)) return null;
  const v = value as { vault?: unknown; data?: unknown };
  if (!('vault' in v) || typeof v.data !== 'string' || isEncryptedEnvelope(value)) return null;
  return typeof v.vault === 'number' || typeof v.vault === 'string' ? String(v.vault).slice(0, 16) : '?';
}
