import { DATABASE_NAME, DATABASE_VERSION, PATIENTS_STORE, SETTINGS_STORE, STATE_STORE, transactionDone, whileMovingDatabase } from './database.ts';
import { isDesktopShell } from '../platform/host.ts';
import { allRecordWritesSettled } from './record-queue.ts';

/**
 * Moving the whole local database into a fresh one. A database keeps what was overwritten in its files (the
 * write-ahead log, free pages) long after: once records stored in the clear have been sealed, their plain text would
 * stay on disk. Copying every store into a new database and deleting the old one takes those files away.
 *
 * Interruptible at any point: the copy is first written whole, with a completion mark, into a database of its own
 * (one transaction), and only then is the old database deleted and made again from the copy (one transaction);
 * the copy goes last. A page closed in between finds the marked copy at its next start and finishes from it before
 * anything reads the database.
 */

export const MOVE_DATABASE_NAME = `${DATABASE_NAME}-transfert`;
const STORES = [PATIENTS_STORE, SETTINGS_STORE, STATE_STORE] as const;
const COMPLETE_KEY = 'transfert-complet';

type StoreName = (typeof STORES)[number];
/** Every store's keys and values, as read. */
type Snapshot = Record<StoreName, { keys: IDBValidKey[]; values: unknown[] }>;

function request<T>(r: IDBRequest<T>): Promise<T> {
  return new Promise((resolve, reject) => {
    r.onsuccess = () => resolve(r.result);
    r.onerror = () => reject(r.error);
  });
}

function open(name: string, version: number, create: boolean): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    const r = globalThis.indexedDB.open(name, version);
    r.onupgradeneeded = () => {
      if (!create) return;
      const db = r.result;
      if (!db.objectStoreNames.contains(PATIENTS_STORE)) db.createObjectStore(PATIENTS_STORE, { keyPath: 'id' });
      if (!db.objectStoreNames.contains(SETTINGS_STORE)) db.createObjectStore(SETTINGS_STORE);
      if (!db.objectStoreNames.contains(STATE_STORE)) db.createObjectStore(STATE_STORE);
    };
    r.onsuccess = () => {
      r.result.onversionchange = () => r.result.close();
      resolve(r.result);
    };
    r.onerror = () => reject(r.error);
  });
}

function remove(name: string): Promise<void> {
  return new Promise((resolve, reject) => {
    const r = globalThis.indexedDB.deleteDatabase(name);
    r.onsuccess = () => resolve();
    r.onerror = () => reject(r.error);
    // Another connection is closing (each closes on versionchange); the deletion goes on once it has.
    r.onblocked = () => undefined;
  });
}

async function snapshot(db: IDBDatabase): Promise<Snapshot> {
  const tx = db.transaction([...STORES], 'readonly');
  const out = {} as Snapshot;
  await Promise.all([
    ...STORES.map(async (name) => {
      const store = tx.objectStore(name);
      const [keys, values] = await Promise.all([request(store.getAllKeys()), request(store.getAll())]);
      out[name] = { keys, values };
    }),
    transactionDone(tx),
  ]);
  return out;
}

/** Writes the whole snapshot in one transaction, optionally with the completion mark. */
async function fill(db: IDBDatabase, data: Snapshot, mark: boolean): Promise<void> {
  const tx = db.transaction([...STORES], 'readwrite', { durability: 'strict' });
  const done = transactionDone(tx);
  for (const name of STORES) {
    const store = tx.objectStore(name);
    const { keys, values } = data[name];
    values.forEach((value, i) => (name === PATIENTS_STORE ? store.put(value) : store.put(value, keys[i])));
  }
  if (mark) tx.objectStore(STATE_STORE).put(new Date().toISOString(), COMPLETE_KEY);
  await done;
}

function withoutMark(data: Snapshot): Snapshot {
  const state = data[STATE_STORE];
  const keep = state.keys.map((k, i) => [k, state.values[i]] as const).filter(([k]) => k !== COMPLETE_KEY);
  return { ...data, [STATE_STORE]: { keys: keep.map(([k]) => k), values: keep.map(([, v]) => v) } };
}

/** Steps 3 to 5: the old database goes, a new one is made from the copy, the copy goes. */
async function replaceFromCopy(copy: Snapshot): Promise<void> {
  await remove(DATABASE_NAME);
  const fresh = await open(DATABASE_NAME, DATABASE_VERSION, true);
  try {
    await fill(fresh, withoutMark(copy), false);
  } finally {
    fresh.close();
  }
  await remove(MOVE_DATABASE_NAME);
}

/** Moves every store into a fresh database; see above. Record writes queued before it land first. */
export async function moveToFreshDatabase(): Promise<void> {
  await allRecordWritesSettled();
  await whileMovingDatabase(moveNow);
}

async function moveNow(): Promise<void> {
  const db = await open(DATABASE_NAME, DATABASE_VERSION, true);
  let data: Snapshot;
  try {
    data = await snapshot(db);
  } finally {
    db.close();
  }
  await remove(MOVE_DATABASE_NAME);
  const copy = await open(MOVE_DATABASE_NAME, 1, true);
  try {
    await fill(copy, data, true);
  } finally {
    copy.close();
  }
  await replaceFromCopy(data);
  if (!isDesktopShell() && databaseSweep.mebibytes > 0) await sweepSharedStore(databaseSweep.mebibytes);
}

const SWEEP_DATABASE_NAME = `${DATABASE_NAME}-balayage`;

/** Scratch data written by the sweep: enough for several of the store's own flushes and one compaction. Tests set 0. */
export const databaseSweep = { mebibytes: 24 };

/**
 * Some browsers (Chromium) keep every database of a site in one log-structured store, where a deleted database's
 * data stays in the store's files until the store compacts them, which it does on its own only after enough
 * writes. So many scratch writes, at once deleted, make it compact: the old records' files are rewritten without
 * them. Hosts with a file per database (the shell's WebKit) need no sweep: deleting the database took its files.
 */
async function sweepSharedStore(mebibytes: number): Promise<void> {
  const db = await new Promise<IDBDatabase>((resolve, reject) => {
    const r = globalThis.indexedDB.open(SWEEP_DATABASE_NAME, 1);
    r.onupgradeneeded = () => r.result.createObjectStore('x');
    r.onsuccess = () => resolve(r.result);
    r.onerror = () => reject(r.error);
  });
  try {
    // Random bytes as text: the store's compression must not shrink them away.
    for (let mib = 0; mib < mebibytes; mib++) {
      const tx = db.transaction('x', 'readwrite');
      const done = transactionDone(tx);
      for (let part = 0; part < 16; part++) {
        // 48 KiB of random bytes, 64 KiB as Base64 text.
        const bytes = crypto.getRandomValues(new Uint8Array(48 * 1024));
        let text = '';
        for (let i = 0; i < bytes.length; i += 8192) text += String.fromCharCode(...bytes.subarray(i, i + 8192));
        tx.objectStore('x').put(btoa(text), mib * 16 + part);
      }
      await done;
    }
  } finally {
    db.close();
  }
  await remove(SWEEP_DATABASE_NAME);
}

async function moveDatabaseExists(): Promise<boolean> {
  const factory = globalThis.indexedDB as IDBFactory & { databases?: () => Promise<IDBDatabaseInfo[]> };
  if (typeof factory.databases !== 'function') return false;
  return (await factory.databases()).some((info) => info.name === MOVE_DATABASE_NAME);
}

/**
 * Finishes a move that a closed page interrupted: a complete copy replaces the database; an incomplete one (the
 * old database was not touched yet) is dropped. Nothing to do, the usual case, costs one listing of databases.
 */
export async function finishInterruptedMove(): Promise<void> {
  if (!(await moveDatabaseExists())) return;
  const copy = await open(MOVE_DATABASE_NAME, 1, true);
  let data: Snapshot;
  try {
    data = await snapshot(copy);
  } finally {
    copy.close();
  }
  if (data[STATE_STORE].keys.includes(COMPLETE_KEY)) await replaceFromCopy(data);
  else await remove(MOVE_DATABASE_NAME);
}
