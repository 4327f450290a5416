import { indexPatientIdentity } from './index-patient.ts';
import type { GenogramContent, PatientRecord } from './patient-record.ts';

/** Format version of the dossier files this program writes. */
export const DOSSIER_FORMAT_VERSION = 6;

export type ChecksumStatus = 'absent' | 'ok' | 'mismatch';

/** 32-bit FNV-1a over the UTF-16 code units of a text, as 8 lower-case hexadecimal digits. */
export function fnv1a32(text: string): string {
  let hash = 2166136261;
  for (let i = 0; i < text.length; i++) {
    hash ^= text.charCodeAt(i);
    hash = Math.imul(hash, 16777619);
  }
  return (hash >>> 0).toString(16).padStart(8, '0');
}

/** The file without `checksum` and `exportedAt`, as compact JSON with the members in their present order. */
export function canonicalText(file: Record<string, unknown>): string {
  const { checksum: _checksum, exportedAt: _exportedAt, ...rest } = file;
  return JSON.stringify(rest);
}

/** The text of a dossier file for a record and its current genogram. */
export function buildDossierFile(
  record: Pick<PatientRecord, 'id'> & Partial<PatientRecord>,
  genogram: Partial<GenogramContent>,
  now: Date = new Date(),
): string {
  const identity = indexPatientIdentity(genogram.nodes, record);
  const file: Record<string, unknown> = {
    version: DOSSIER_FORMAT_VERSION,
    patientId: record.id,
    firstName: identity.firstName,
    lastName: identity.lastName,
    birthDate: identity.birthDate,
    nodes: genogram.nodes,
    edges: genogram.edges,
    nextId: genogram.nextId,
    ordreDisposition: genogram.ordreDisposition,
  };
  for (const key of Object.keys(file)) if (file[key] === undefined) delete file[key];
  file.exportedAt = now.toISOString();
  file.checksum = fnv1a32(canonicalText(file));
  return JSON.stringify(file, null, 2);
}

export function checksumStatus(file: unknown): ChecksumStatus {
  if (!file || typeof file !== 'object') return 'absent';
  const { checksum } = file as { checksum?: unknown };
  if (typeof checksum !== 'string') return 'absent';
  return fnv1a32(canonicalText(file as Record<string, unknown>)) === checksum ? 'ok' : 'mismatch';
}

/** The file's format version when it is newer than ours, else null. */
export function newerVersion(file: unknown): number | null {
  const version = file && typeof file === 'object' ? (file as { version?: unknown }).version : undefined;
  return typeof version === 'number' && Number.isFinite(version) && version > DOSSIER_FORMAT_VERSION ? version : null;
}

function pad2(n: number): string {
  return String(n).padStart(2, '0');
}

/**
 * The suggested file name: `vididezida-` and the UTC date for an export; with a suffix (a safety export before a
 * migration), the suffix and the local date and time as YYYY-MM-DD-HHhMM.
 */
export function dossierFileName(suffix?: string, now: Date = new Date()): string {
  if (!suffix) return `vididezida-${now.toISOString().slice(0, 10)}.json`;
  const local =
    `${now.getFullYear()}-${pad2(now.getMonth() + 1)}-${pad2(now.getDate())}` +
    `-${pad2(now.getHours())}h${pad2(now.getMinutes())}`;
  return `vididezida-${suffix}-${local}.json`;
}
