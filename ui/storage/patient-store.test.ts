import { beforeEach, describe, expect, it, vi } from 'vitest';
import { translate } from '../i18n/index.ts';
import { createPartnerLink } from '../model/factories.ts';
import { PATIENTS_STORE, STATE_STORE, writeTo } from './database.ts';
import { LEGACY_KEY } from './legacy-migration.ts';
import { newPatientId } from './patient-id.ts';
import {
  createPatient,
  deletePatient,
  duplicatePatient,
  getAllPatients,
  getPatient,
  listPatients,
  savePatient,
} from './patient-store.ts';
import type { PatientRecord } from './patient-record.ts';
import { deleteSetting, getSetting, setSetting } from './settings.ts';
import { freshStorage, patientNode, rawEntries, type MemoryStorage } from './test-support.ts';
import { lockVault, setUpVault, unlockVault } from './vault.ts';

let local: MemoryStorage;
beforeEach(() => {
  local = freshStorage();
});

function plainRecord(id: string, updatedAt: string | undefined, name = id): PatientRecord {
  return {
    id,
    firstName: name,
    lastName: '',
    birthDate: '',
    createdAt: '2024-01-01T00:00:00.000Z',
    updatedAt: updatedAt as string,
    nodes: [patientNode(name, 'Nom')],
    edges: [],
    nextId: 2,
  };
}

describe('identifiers', () => {
  it('joins the time and six base-36 characters of the random fraction', () => {
    expect(newPatientId(1700000000123, () => 0.123456789)).toBe(`patient-1700000000123-${(0.123456789).toString(36).slice(2, 8)}`);
    expect(newPatientId(5, () => 0.5)).toMatch(/^patient-5-[0-9a-z]{1,6}$/);
  });
});

describe('records without a vault', () => {
  it('creates a record holding only the index patient', async () => {
    const record = await createPatient('Anne', 'Durand', '1980');
    expect(record.id).toMatch(/^patient-\d+-[0-9a-z]+$/);
    expect(record.createdAt).toBe(record.updatedAt);
    expect(record).toMatchObject({ firstName: 'Anne', lastName: 'Durand', birthDate: '1980', edges: [], nextId: 2 });
    expect(record.nodes).toHaveLength(1);
    expect(record.nodes[0]).toMatchObject({
      id: 'patient',
      type: 'genogram',
      position: { x: 0, y: 0 },
      data: { metadata: { isPatient: true, identity: { firstName: 'Anne', lastName: 'Durand', birthDate: '1980' } } },
    });
    expect(await getPatient(record.id)).toEqual(record);
  });

  it('saves a copy with a new updatedAt and leaves the given record alone', async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    try {
      vi.setSystemTime(new Date('2025-03-01T10:00:00.000Z'));
      const record = await createPatient('A', 'B', '');
      vi.setSystemTime(new Date('2025-03-02T10:00:00.000Z'));
      const saved = await savePatient({ ...record, nextId: 9 });
      expect(saved.updatedAt).toBe('2025-03-02T10:00:00.000Z');
      expect(record.updatedAt).toBe('2025-03-01T10:00:00.000Z');
      expect((await getPatient(record.id))?.nextId).toBe(9);
    } finally {
      vi.useRealTimers();
    }
  });

  it('duplicates with a new id and identity, leaving the source untouched', async () => {
    const source = await createPatient('Paul', 'Martin', '1950');
    const link = createPartnerLink('edge-1', 'patient', 'union-2', 'union-left');
    const withLinks = await savePatient({ ...source, edges: [link], nextId: 7, ordreDisposition: { '0': ['patient'] } });
    const copy = await duplicatePatient(withLinks, 'Jeanne', '', '1990');
    expect(copy.id).not.toBe(source.id);
    expect(copy).toMatchObject({ firstName: 'Jeanne', lastName: '', birthDate: '1990', nextId: 7, edges: [link] });
    expect(copy.ordreDisposition).toEqual({ '0': ['patient'] });
    const identity = (copy.nodes[0] as unknown as { data: { metadata: { identity: Record<string, unknown> } } }).data.metadata.identity;
    expect(identity).toMatchObject({ firstName: 'Jeanne', lastName: '', birthDate: '1990', deathDate: '', isDeceased: false });
    expect(await getPatient(source.id)).toEqual(withLinks);
  });

  it('duplicates a document without links or counter with the defaults', async () => {
    const copy = await duplicatePatient({ nodes: [patientNode('x', 'y')] }, 'N', 'M', '');
    expect(copy.edges).toEqual([]);
    expect(copy.nextId).toBe(1);
  });

  it('deletes a record, and a save pending at that moment cannot bring it back', async () => {
    const record = await createPatient('A', 'B', '');
    const save = savePatient(record);
    const removal = deletePatient(record.id);
    await Promise.all([save, removal]);
    expect(await getPatient(record.id)).toBeUndefined();
    expect(await listPatients()).toEqual([]);
  });

  it('answers nothing for an unknown id', async () => {
    expect(await getPatient('patient-0-none')).toBeUndefined();
  });
});

describe('listing', () => {
  it('lists most recent first, same-millisecond saves by text order, a missing date last', async () => {
    await writeTo(PATIENTS_STORE, (s) => s.put(plainRecord('patient-1-a', '2025-01-01T00:00:00.000Z')));
    await writeTo(PATIENTS_STORE, (s) => s.put(plainRecord('patient-2-b', undefined)));
    await writeTo(PATIENTS_STORE, (s) => s.put(plainRecord('patient-3-c', '2025-06-01T12:00:00.000Z')));
    await writeTo(PATIENTS_STORE, (s) => s.put(plainRecord('patient-4-d', '2025-06-01T12:00:00.001Z')));
    const list = await listPatients();
    expect(list.map((s) => s.id)).toEqual(['patient-4-d', 'patient-3-c', 'patient-1-a', 'patient-2-b']);
  });

  it('summarises from the index patient, falling back to the record fields, exemple false when absent', async () => {
    const record = {
      ...plainRecord('patient-1-a', '2025-01-01T00:00:00.000Z'),
      firstName: 'Ancien',
      lastName: 'Nom',
      birthDate: '1901',
      nodes: [{ id: 'patient', type: 'genogram', position: { x: 0, y: 0 }, data: { metadata: { isPatient: true, identity: { firstName: 'Neuf' } } } }] as unknown as PatientRecord['nodes'],
    };
    await writeTo(PATIENTS_STORE, (s) => s.put(record));
    await writeTo(PATIENTS_STORE, (s) => s.put({ ...plainRecord('patient-2-b', '2024-01-01T00:00:00.000Z'), exemple: true }));
    expect(await listPatients()).toEqual([
      { id: 'patient-1-a', firstName: 'Neuf', lastName: 'Nom', birthDate: '1901', createdAt: record.createdAt, updatedAt: record.updatedAt, exemple: false },
      expect.objectContaining({ id: 'patient-2-b', exemple: true }),
    ]);
  });

  it('lists an entry that cannot be opened as unreadable, the others still listed, id-less entries dropped', async () => {
    await setUpVault('phrase de passe correcte', false);
    await createPatient('Lisible', 'Un', '');
    await writeTo(PATIENTS_STORE, (s) => s.put({ id: 'patient-9-bad', updatedAt: '2030-01-01T00:00:00.000Z', vault: 1, iv: 'AAAAAAAAAAAAAAAA', data: 'AAAAAAAAAAAAAAAAAAAAAA==' }));
    await writeTo(PATIENTS_STORE, (s) => s.put({ id: '', vault: 1, iv: 'x', data: 'y' }));
    const list = await listPatients();
    expect(list[0]).toEqual({ id: 'patient-9-bad', illisible: true, updatedAt: '2030-01-01T00:00:00.000Z' });
    expect(list).toHaveLength(2);
    expect(list[1]).toMatchObject({ firstName: 'Lisible', lastName: 'Un' });
    await expect(getAllPatients()).rejects.toThrow();
  });
});

describe('legacy migration', () => {
  const legacy = { nodes: [patientNode('Vieux', 'Dossier')], nextId: 4, ordreDisposition: { '0': ['patient'] } };

  it('turns local-storage data into one record once, and removes the key', async () => {
    local.setItem(LEGACY_KEY, JSON.stringify(legacy));
    const first = await listPatients();
    expect(first).toHaveLength(1);
    expect(first[0]).toMatchObject({ firstName: 'Vieux', lastName: 'Dossier' });
    expect(local.getItem(LEGACY_KEY)).toBeNull();
    const [record] = await getAllPatients();
    expect(record).toMatchObject({ firstName: translate('dossier.migre.prenom'), lastName: translate('dossier.migre.nom'), birthDate: '', edges: [], nextId: 4 });
    expect(record.createdAt).toBe(record.updatedAt);
    expect(await listPatients()).toHaveLength(1);
  });

  it('migrates from the state store once and never again, even after the record is deleted', async () => {
    await writeTo(STATE_STORE, (s) => s.put(legacy, LEGACY_KEY));
    const [summary] = await listPatients();
    await deletePatient(summary.id);
    expect(await listPatients()).toEqual([]);
  });

  it.each([
    ['unparsable text', 'not json{'],
    ['no nodes', JSON.stringify({ edges: [] })],
    ['empty nodes', JSON.stringify({ nodes: [] })],
  ])('ignores local-storage data with %s', async (_case, text) => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    local.setItem(LEGACY_KEY, text);
    expect(await listPatients()).toEqual([]);
    error.mockRestore();
  });

  it('does nothing when records exist', async () => {
    await createPatient('A', 'B', '');
    local.setItem(LEGACY_KEY, JSON.stringify(legacy));
    expect(await listPatients()).toHaveLength(1);
    expect(local.getItem(LEGACY_KEY)).not.toBeNull();
  });

  it('seals the migrated record when a vault exists', async () => {
    await setUpVault('phrase de passe correcte', false);
    local.setItem(LEGACY_KEY, JSON.stringify(legacy));
    expect(await listPatients()).toHaveLength(1);
    const [entry] = await rawEntries();
    expect(Object.keys(entry).sort()).toEqual(['data', 'id', 'iv', 'updatedAt', 'vault']);
    expect(JSON.stringify(entry)).not.toContain('Vieux');
  });

  it('waits while the vault is locked and migrates after unlocking', async () => {
    await setUpVault('phrase de passe correcte', false);
    lockVault();
    local.setItem(LEGACY_KEY, JSON.stringify(legacy));
    expect(await listPatients()).toEqual([]);
    expect(await rawEntries()).toEqual([]);
    expect(await unlockVault('phrase de passe correcte')).toBe(true);
    expect(await listPatients()).toHaveLength(1);
  });
});

describe('settings', () => {
  it('stores, reads and deletes a structured value', async () => {
    expect(await getSetting('auto-lock-minutes')).toBeUndefined();
    await setSetting('auto-lock-minutes', 10);
    await setSetting('auto-backup-directory-handle', { nativePath: '/home/x' });
    expect(await getSetting('auto-lock-minutes')).toBe(10);
    expect(await getSetting('auto-backup-directory-handle')).toEqual({ nativePath: '/home/x' });
    await deleteSetting('auto-lock-minutes');
    expect(await getSetting('auto-lock-minutes')).toBeUndefined();
  });
});

describe('save queue', () => {
  it('keeps the last state when saves overlap', async () => {
    const record = await createPatient('A', 'B', '');
    const saves = Array.from({ length: 20 }, (_, i) => savePatient({ ...record, nextId: 100 + i }));
    await Promise.all(saves);
    expect((await getPatient(record.id))?.nextId).toBe(119);
  });

  it('keeps the last state when sealing takes longer for earlier saves', async () => {
    await setUpVault('phrase de passe correcte', false);
    const record = await createPatient('A', 'B', '');
    const encrypt = crypto.subtle.encrypt.bind(crypto.subtle);
    let delay = 30;
    const spy = vi.spyOn(crypto.subtle, 'encrypt').mockImplementation(async (...args) => {
      const wait = delay;
      delay = Math.max(0, delay - 10);
      await new Promise((r) => setTimeout(r, wait));
      return encrypt(...args);
    });
    try {
      await Promise.all([0, 1, 2, 3].map((i) => savePatient({ ...record, nextId: 10 + i })));
    } finally {
      spy.mockRestore();
    }
    expect((await getPatient(record.id))?.nextId).toBe(13);
  });
});
