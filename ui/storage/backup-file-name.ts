/** Letters and digits of the names, accents dropped, in lower case; "sans-nom" when nothing is left. */
export function backupSlug(firstName: string, lastName: string): string {
  const joined = `${firstName ?? ''} ${lastName ?? ''}`.trim() || 'sans-nom';
  const slug = joined
    .normalize('NFD')
    .replace(/[\u0300-\u036f]/g, '')
    .replace(/[^A-Za-z0-9]+/g, '-')
    .replace(/^-+|-+$/g, '')
    .toLowerCase();
  return slug || 'sans-nom';
}

/** The last six letters and digits of the record id, or "x". */
export function backupIdTail(id: string): string {
  return String(id ?? '').replace(/[^A-Za-z0-9]/g, '').slice(-6) || 'x';
}

/**
 * The name earlier versions gave a dossier's backup file, made of the patient's names. Backups no longer use it (a
 * backup folder, often a synced one, would list who the patients are); it remains to find and replace such a file.
 */
export function legacyBackupFileName(record: { id: string; firstName: string; lastName: string }): string {
  return `vididezida-${backupSlug(record.firstName, record.lastName)}-${backupIdTail(record.id)}.json`;
}

/** @deprecated The named form of earlier versions; backups are written under `backupFileNameFor`. */
export const backupFileName = legacyBackupFileName;

const NAME_ALPHABET = '0123456789abcdefghjkmnpqrstvwxyz';
/** Characters of the random part: 16 of 32, so 80 bits; two dossiers never share a file. */
const RANDOM_CHARACTERS = 16;

/** A new backup file name: the product name and a random tail, nothing of the patient. */
export function newBackupFileName(random: (length: number) => Uint8Array): string {
  const bytes = random(RANDOM_CHARACTERS);
  let tail = '';
  for (const byte of bytes) tail += NAME_ALPHABET[byte & 31];
  return `vididezida-${tail}.json`;
}

const NEW_NAME = /^vididezida-[0-9a-hjkmnp-tv-z]{16}\.json$/;

/** Whether a stored name is one `newBackupFileName` makes (anything else is drawn again). */
export function isBackupFileName(name: unknown): name is string {
  return typeof name === 'string' && NEW_NAME.test(name);
}
