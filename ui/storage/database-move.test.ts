import { beforeEach, describe, expect, it, vi } from 'vitest';
import { DATABASE_NAME, forgetMoveCheck, PATIENTS_STORE, readFrom, SETTINGS_STORE, STATE_STORE, writeTo } from './database.ts';
import { databaseSweep, MOVE_DATABASE_NAME, moveToFreshDatabase } from './database-move.ts';
import { createPatient, getAllPatients } from './patient-store.ts';
import { getSetting, setSetting } from './settings.ts';
import { freshStorage, rawEntries } from './test-support.ts';
import { lockVault, setUpVault, unlockVault } from './vault.ts';

const PASS = 'Phrase-De-Passe-Du-Test-7';

beforeEach(() => {
  freshStorage();
  forgetMoveCheck();
});

async function names(): Promise<string[]> {
  return (await getAllPatients()).map((r) => r.firstName).sort();
}

async function databases(): Promise<string[]> {
  return (await indexedDB.databases()).map((d) => d.name!).sort();
}

/** The state a move leaves when the page closes after its copy is complete: the copy, written by a real move. */
async function completeCopyOnly(): Promise<void> {
  const remove = indexedDB.deleteDatabase.bind(indexedDB);
  const spy = vi.spyOn(indexedDB, 'deleteDatabase').mockImplementation((name) => {
    if (name === DATABASE_NAME) throw new DOMException('page fermée', 'AbortError');
    return remove(name);
  });
  await expect(moveToFreshDatabase()).rejects.toThrow('page fermée');
  spy.mockRestore();
}

describe('moving the database into a fresh one', () => {
  it('replaces the database after a set-up that sealed plain records, keeping every store', async () => {
    await createPatient('Anne', 'Durand', '');
    await createPatient('Bruno', 'Roy', '');
    await writeTo(STATE_STORE, (s) => s.put('x', 'une-cle'));
    const deleted: string[] = [];
    const remove = indexedDB.deleteDatabase.bind(indexedDB);
    vi.spyOn(indexedDB, 'deleteDatabase').mockImplementation((name) => (deleted.push(name), remove(name)));
    await setUpVault(PASS, true);
    expect(deleted).toContain(DATABASE_NAME);
    expect(await databases()).toEqual([DATABASE_NAME]);
    expect(await names()).toEqual(['Anne', 'Bruno']);
    expect(await readFrom(STATE_STORE, (s) => s.get('une-cle'))).toBe('x');
    lockVault();
    expect(await unlockVault(PASS)).toBe(true);
    expect((await rawEntries()).every((e) => e.vault === 1)).toBe(true);
  });

  it('does not move an empty database at set-up', async () => {
    const spy = vi.spyOn(indexedDB, 'deleteDatabase');
    await setUpVault(PASS, false);
    expect(spy).not.toHaveBeenCalled();
  });

  it.each([
    ['after the copy, before the old database went', async () => undefined],
    ['after the old database went, before it was made again', async () => {
      await new Promise<void>((ok) => {
        const r = indexedDB.deleteDatabase(DATABASE_NAME);
        r.onsuccess = () => ok();
      });
    }],
  ])('finishes at the next start when the page closed %s', async (_case, thenAlso) => {
    await createPatient('Anne', 'Durand', '');
    await setUpVault(PASS, false);
    await setSetting('accueil-initiales', true);
    await completeCopyOnly();
    await thenAlso();
    // A new page: nothing in memory, the first opening looks for the copy.
    lockVault();
    forgetMoveCheck();
    expect(await getSetting('vault-config')).toBeDefined();
    expect(await databases()).toEqual([DATABASE_NAME]);
    expect(await unlockVault(PASS)).toBe(true);
    expect(await names()).toEqual(['Anne']);
    expect(await getSetting('accueil-initiales')).toBe(true);
  });

  it('drops a copy left unfinished, leaving the database as it was', async () => {
    await createPatient('Anne', 'Durand', '');
    await new Promise<void>((ok) => {
      const r = indexedDB.open(MOVE_DATABASE_NAME, 1);
      r.onupgradeneeded = () => {
        r.result.createObjectStore(PATIENTS_STORE, { keyPath: 'id' });
        r.result.createObjectStore(SETTINGS_STORE);
        r.result.createObjectStore(STATE_STORE);
      };
      r.onsuccess = () => (r.result.close(), ok());
    });
    forgetMoveCheck();
    expect(await names()).toEqual(['Anne']);
    expect(await databases()).toEqual([DATABASE_NAME]);
  });

  it('then writes and deletes scratch data, so a store shared by all databases compacts the old records away', async () => {
    await createPatient('Anne', 'Durand', '');
    databaseSweep.mebibytes = 1;
    const puts = vi.spyOn(IDBObjectStore.prototype, 'put');
    await moveToFreshDatabase();
    expect(puts.mock.instances.filter((store) => (store as IDBObjectStore).name === 'x')).toHaveLength(16);
    expect(await databases()).toEqual([DATABASE_NAME]);
    expect(await names()).toEqual(['Anne']);
  });
});
