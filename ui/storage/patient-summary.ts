import { indexPatientIdentity } from './index-patient.ts';
import type { PatientRecord, PatientSummary } from './patient-record.ts';

export function summarizePatient(record: PatientRecord): PatientSummary {
  const identity = indexPatientIdentity(record.nodes, record);
  return {
    id: record.id,
    ...identity,
    createdAt: record.createdAt,
    updatedAt: record.updatedAt,
    exemple: record.exemple === true,
  };
}

export function unreadableEntry(id: string, updatedAt: unknown): PatientSummary {
  return { id, illisible: true, updatedAt: typeof updatedAt === 'string' ? updatedAt : undefined };
}

/** Most recently saved first, by text comparison of the timestamps; a missing date counts as empty and goes last. */
export function sortSummaries(summaries: PatientSummary[]): PatientSummary[] {
  const key = (s: PatientSummary) => (typeof s.updatedAt === 'string' ? s.updatedAt : '');
  return [...summaries].sort((a, b) => {
    const ka = key(a);
    const kb = key(b);
    return ka < kb ? 1 : ka > kb ? -1 : 0;
  });
}
