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

/** One file per dossier: every backup of the same record overwrites it. */
export function backupFileName(record: { id: string; firstName: string; lastName: string }): string {
  return `vididezida-${backupSlug(record.firstName, record.lastName)}-${backupIdTail(record.id)}.json`;
}
