import { PATIENTS_STORE, readFrom, writeTo } from './database.ts';
import { createPatientNode } from '../model/factories.ts';
import { indexPatientIdentity, withIndexPatientIdentity } from './index-patient.ts';
import { migrateLegacyData } from './legacy-migration.ts';
import { newPatientId } from './patient-id.ts';
import type { GenogramContent, IdentityFields, PatientRecord, PatientSummary, StoredEntry } from './patient-record.ts';
import { sortSummaries, summarizePatient, unreadableEntry } from './patient-summary.ts';
import { enqueueRecordWrite } from './record-queue.ts';
import { openSealedRecord, sealRecord } from './record-seal.ts';

/**
 * The patient records. Every operation opens the database itself and writes one record per transaction; the
 * writes of one record go through its queue so they land in the order they were asked.
 */

function nowIso(): string {
  return new Date().toISOString();
}

function readAllEntries(): Promise<StoredEntry[]> {
  return readFrom(PATIENTS_STORE, (s) => s.getAll() as IDBRequest<StoredEntry[]>);
}

/** Seals and puts one record through its queue; resolves once the transaction has committed. */
function storeRecord(record: PatientRecord): Promise<PatientRecord> {
  return enqueueRecordWrite(record.id, async () => {
    const stored = await sealRecord(record);
    await writeTo(PATIENTS_STORE, (s) => s.put(stored));
    return record;
  });
}

export async function listPatients(): Promise<PatientSummary[]> {
  await migrateLegacyData();
  const entries = await readAllEntries();
  const summaries = await Promise.all(
    entries.map(async (entry): Promise<PatientSummary | null> => {
      const id = entry && typeof entry === 'object' ? entry.id : undefined;
      try {
        return summarizePatient(await openSealedRecord(entry));
      } catch {
        return typeof id === 'string' && id !== '' ? unreadableEntry(id, entry.updatedAt) : null;
      }
    }),
  );
  return sortSummaries(summaries.filter((s): s is PatientSummary => s !== null));
}

export async function getPatient(id: string): Promise<PatientRecord | undefined> {
  const entry = (await readFrom(PATIENTS_STORE, (s) => s.get(id))) as StoredEntry | undefined;
  return entry === undefined ? undefined : openSealedRecord(entry);
}

/** Every record in plain form; fails when any sealed record cannot be opened. */
export async function getAllPatients(): Promise<PatientRecord[]> {
  return Promise.all((await readAllEntries()).map((entry) => openSealedRecord(entry)));
}

export async function createPatient(firstName = '', lastName = '', birthDate = ''): Promise<PatientRecord> {
  const identity: IdentityFields = { firstName: firstName ?? '', lastName: lastName ?? '', birthDate: birthDate ?? '' };
  const timestamp = nowIso();
  const record: PatientRecord = {
    id: newPatientId(Date.parse(timestamp)),
    ...identity,
    createdAt: timestamp,
    updatedAt: timestamp,
    nodes: [createPatientNode(identity.firstName, identity.lastName, identity.birthDate)],
    edges: [],
    nextId: 2,
  };
  return storeRecord(record);
}

/** Stores a copy of the record with a new `updatedAt` and returns that copy. */
export function savePatient(record: PatientRecord): Promise<PatientRecord> {
  return storeRecord({ ...record, updatedAt: nowIso() });
}

export async function duplicatePatient(
  source: Partial<GenogramContent>,
  firstName = '',
  lastName = '',
  birthDate = '',
): Promise<PatientRecord> {
  const identity: IdentityFields = { firstName: firstName ?? '', lastName: lastName ?? '', birthDate: birthDate ?? '' };
  const timestamp = nowIso();
  const record: PatientRecord = {
    id: newPatientId(Date.parse(timestamp)),
    ...identity,
    createdAt: timestamp,
    updatedAt: timestamp,
    nodes: withIndexPatientIdentity(Array.isArray(source.nodes) ? source.nodes : [], identity),
    edges: Array.isArray(source.edges) ? source.edges : [],
    nextId: typeof source.nextId === 'number' ? source.nextId : 1,
    ordreDisposition: source.ordreDisposition,
  };
  return storeRecord(record);
}

/** Deletes through the record's queue, so a save still pending cannot bring the record back afterwards. */
export function deletePatient(id: string): Promise<void> {
  return enqueueRecordWrite(id, () => writeTo(PATIENTS_STORE, (s) => s.delete(id)));
}

/** Identity used by saves: the index patient's, each field falling back to the record's own. */
export function identityForSave(record: PatientRecord): IdentityFields {
  return indexPatientIdentity(record.nodes, record);
}
