import { translate } from '../i18n/index.ts';
import { PATIENTS_STORE, readFrom, STATE_STORE, writeTo } from './database.ts';
import { newPatientId } from './patient-id.ts';
import type { PatientRecord } from './patient-record.ts';
import { sealRecord } from './record-seal.ts';

export const LEGACY_KEY = 'genogram-app-data';
/** Set in `state` once the legacy data has become a record, so deleting that record never brings it back. */
export const LEGACY_MIGRATED_KEY = 'genogram-app-data-migre';

interface LegacyData {
  nodes?: unknown;
  edges?: unknown;
  nextId?: unknown;
  ordreDisposition?: unknown;
}

function readLegacyLocalStorage(): LegacyData | undefined {
  let text: string | null = null;
  try {
    text = globalThis.localStorage?.getItem(LEGACY_KEY) ?? null;
  } catch {
    return undefined;
  }
  if (text === null) return undefined;
  try {
    return JSON.parse(text) as LegacyData;
  } catch (error) {
    console.error('Erreur de migration depuis localStorage :', error);
    return undefined;
  }
}

function removeLegacyLocalStorage(): void {
  try {
    globalThis.localStorage?.removeItem(LEGACY_KEY);
  } catch {
    // A refused storage keeps its key; the migration marker stops a second import.
  }
}

/**
 * Turns the single genogram of early versions into one record, the first time the list is read on an empty store.
 * The record is sealed like every other write; while the vault is locked the migration waits for a later listing.
 */
export async function migrateLegacyData(now: () => Date = () => new Date()): Promise<void> {
  const count = await readFrom(PATIENTS_STORE, (s) => s.count());
  if (count > 0) return;
  if (await readFrom(STATE_STORE, (s) => s.get(LEGACY_MIGRATED_KEY))) return;

  let data = (await readFrom(STATE_STORE, (s) => s.get(LEGACY_KEY))) as LegacyData | undefined;
  if (!data) data = readLegacyLocalStorage();
  if (!data || typeof data !== 'object' || !Array.isArray(data.nodes) || data.nodes.length === 0) return;

  const at = now();
  const timestamp = at.toISOString();
  const record: PatientRecord = {
    id: newPatientId(at.getTime()),
    firstName: translate('dossier.migre.prenom'),
    lastName: translate('dossier.migre.nom'),
    birthDate: '',
    createdAt: timestamp,
    updatedAt: timestamp,
    nodes: data.nodes as PatientRecord['nodes'],
    edges: (Array.isArray(data.edges) ? data.edges : []) as PatientRecord['edges'],
    nextId: typeof data.nextId === 'number' ? data.nextId : 1,
    ordreDisposition: data.ordreDisposition as PatientRecord['ordreDisposition'],
  };

  let stored;
  try {
    stored = await sealRecord(record);
  } catch {
    return;
  }
  await writeTo(PATIENTS_STORE, (s) => s.put(stored));
  await writeTo(STATE_STORE, (s) => s.put(timestamp, LEGACY_MIGRATED_KEY));
  removeLegacyLocalStorage();
}
