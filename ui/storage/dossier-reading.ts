import { checksumStatus, newerVersion, type ChecksumStatus } from './dossier-file.ts';
import { dossierProblem, type TextRef } from './dossier-problems.ts';
import { scanDossierText } from './dossier-scan.ts';
import { isEncryptedEnvelope, unknownEnvelopeVersion } from './envelope-shape.ts';

/**
 * What reading a dossier file's text gives, before any question is asked: the order is the scan of the raw text,
 * the parse, then the validation, and only then the checksum, so nothing of an unchecked file (not even the
 * checksum's serialisation) runs over more than the limits allow. Runs in the file-reading worker, or in place
 * where there is no worker; every part of the answer survives a structured clone.
 */
export type DossierReading =
  /** A valid dossier, with its checksum status and its format version when newer than ours. */
  | { kind: 'dossier'; file: Record<string, unknown>; checksum: ChecksumStatus; newerVersion: number | null }
  /** An encrypted file: to be opened, then its text read again. */
  | { kind: 'envelope'; envelope: Record<string, unknown> }
  /** An encrypted file of a newer kind than this version opens. */
  | { kind: 'unknown-envelope'; version: string }
  /** Refused by the limits or the validation; the problem as a text reference. */
  | { kind: 'refused'; problem: TextRef }
  /** Not JSON at all. */
  | { kind: 'unreadable'; reason: string };

export interface ReadingOptions {
  /** False for the text found inside an envelope: an envelope within an envelope is no dossier. */
  allowEnvelope: boolean;
}

export function readDossierText(text: string, options: ReadingOptions): DossierReading {
  const scanned = scanDossierText(text);
  if (scanned) return { kind: 'refused', problem: scanned };
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch (error) {
    return { kind: 'unreadable', reason: error instanceof Error ? error.message : String(error) };
  }
  if (isEncryptedEnvelope(parsed)) {
    if (options.allowEnvelope) return { kind: 'envelope', envelope: parsed as Record<string, unknown> };
    return { kind: 'refused', problem: { key: 'imports.invalide' } };
  }
  const version = unknownEnvelopeVersion(parsed);
  if (version !== null) return { kind: 'unknown-envelope', version };
  const problem = dossierProblem(parsed);
  if (problem) return { kind: 'refused', problem };
  return { kind: 'dossier', file: parsed as Record<string, unknown>, checksum: checksumStatus(parsed), newerVersion: newerVersion(parsed) };
}
