// Restoring a dossier from a backup or export file on the home screen: the file is refused by its size before it is
// read, read and checked by the storage layer's import (questions answered through the screen's dialogs), then
// stored as one new record in a single write. No existing record is ever replaced.
import { recordError } from '../../core/error-journal.ts';
import { translate } from '../../i18n/index.ts';
import { IMPORT_LIMITS, importDossier, type ImportQuestions, type PatientRecord } from '../../storage/index.ts';
import type { ImportedGenogram, ImportSource } from '../../storage/dossier-import.ts';
import { indexPatientIdentity } from '../../storage/index-patient.ts';
import type { RecordServices } from '../root/services.ts';

export type RestoreOutcome =
  | { kind: 'restored'; record: PatientRecord }
  /** A question was refused: nothing changed, nothing to say. */
  | { kind: 'cancelled' }
  | { kind: 'refused'; message: string };

export interface RestoreDeps {
  questions: ImportQuestions;
  records: Pick<RecordServices, 'duplicatePatient'>;
  journal?: (message: string) => void;
}

const MIB = 1024 * 1024;

/** The refusal of a file over the import limit, worded as the workspace's import words it. */
export function tooLargeMessage(bytes: number): string {
  // Rounded up, so that a file just over the limit never reads as "8 Mo" against a maximum of 8 Mo.
  return translate('imports.tropVolumineux', { taille: Math.ceil(bytes / MIB), max: IMPORT_LIMITS.fileBytes / MIB });
}

function messageOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

/** Stores the genogram read from a file as a new record, its identity taken from the file's index patient. */
function storeRestored(genogram: ImportedGenogram, records: RestoreDeps['records']): Promise<PatientRecord> {
  const identity = indexPatientIdentity(genogram.nodes, {});
  return records.duplicatePatient(genogram, identity.firstName, identity.lastName, identity.birthDate);
}

export async function restoreFromFile(file: ImportSource, deps: RestoreDeps): Promise<RestoreOutcome> {
  // Checked before anything of the file is read into memory.
  if (!(file.size <= IMPORT_LIMITS.fileBytes)) return { kind: 'refused', message: tooLargeMessage(file.size) };

  // A chosen file goes whole to the storage layer's reading worker: it is never parsed on the interface thread.
  const outcome = await importDossier(file, { place: 'home', questions: deps.questions });
  if (outcome.kind !== 'imported') return outcome;

  try {
    return { kind: 'restored', record: await storeRestored(outcome.genogram, deps.records) };
  } catch (error) {
    // The file was good; the local store refused the record (a locked vault, a full disk). Nothing was written.
    const message = messageOf(error);
    console.error('Restauration impossible :', error);
    (deps.journal ?? ((text) => recordError({ type: 'erreur', message: text })))(`restauration-enregistrement: ${message}`);
    return { kind: 'refused', message: translate('accueil.restaurer.enregistrement') };
  }
}
