/**
 * The local database: one IndexedDB database holding the patient records, the settings and the legacy state of
 * early versions. Every operation opens its own connection and closes it when done; nothing is cached, so a
 * database deleted or upgraded by another tab is always seen fresh.
 */

export const DATABASE_NAME = 'vididezida-db';
export const DATABASE_VERSION = 3;
export const PATIENTS_STORE = 'patients';
export const SETTINGS_STORE = 'settings';
export const STATE_STORE = 'state';

type StoreName = typeof PATIENTS_STORE | typeof SETTINGS_STORE | typeof STATE_STORE;

let moveChecked: Promise<void> | null = null;
let moving: Promise<void> | null = null;

/**
 * Runs a move of the database into a fresh one (see database-move.ts); every other opening waits until it is done,
 * so no write lands in the database being replaced.
 */
export async function whileMovingDatabase(move: () => Promise<void>): Promise<void> {
  while (moving) await moving.catch(() => undefined);
  const run = move();
  moving = run;
  try {
    await run;
  } finally {
    moving = null;
  }
}

/** Test-only: the next opening looks for an interrupted move again, as a page loaded afresh does. */
export function forgetMoveCheck(): void {
  moveChecked = null;
}

/**
 * Opens the database, creating any missing store; existing stores and their contents are kept. The first opening of
 * a page finishes a move of the database that an earlier page left half done, before anything reads it.
 */
export async function openDatabase(): Promise<IDBDatabase> {
  while (moving) await moving.catch(() => undefined);
  if (!moveChecked) {
    const check = import('./database-move.ts').then((m) => m.finishInterruptedMove());
    moveChecked = check;
    check.catch(() => {
      if (moveChecked === check) moveChecked = null;
    });
  }
  await moveChecked;
  return openDatabaseNow();
}

function openDatabaseNow(): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    const request = globalThis.indexedDB.open(DATABASE_NAME, DATABASE_VERSION);
    request.onupgradeneeded = () => {
      const db = request.result;
      if (!db.objectStoreNames.contains(PATIENTS_STORE)) db.createObjectStore(PATIENTS_STORE, { keyPath: 'id' });
      if (!db.objectStoreNames.contains(SETTINGS_STORE)) db.createObjectStore(SETTINGS_STORE);
      if (!db.objectStoreNames.contains(STATE_STORE)) db.createObjectStore(STATE_STORE);
    };
    request.onsuccess = () => {
      const db = request.result;
      // Another tab asking for a newer version must not be blocked by a connection we forgot to close.
      db.onversionchange = () => db.close();
      resolve(db);
    };
    request.onerror = () => reject(request.error);
    request.onblocked = () => undefined;
  });
}

/** Resolves with a request's result, or rejects with its error. */
export function requestResult<T>(request: IDBRequest<T>): Promise<T> {
  return new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}

/** Resolves when the transaction has committed; rejects when it fails or is aborted. */
export function transactionDone(tx: IDBTransaction): Promise<void> {
  return new Promise((resolve, reject) => {
    tx.oncomplete = () => resolve();
    tx.onerror = () => reject(tx.error);
    tx.onabort = () => reject(tx.error ?? new DOMException('Transaction aborted', 'AbortError'));
  });
}

/** Reads one value (or every value) of a store in a read-only transaction of its own. */
export async function readFrom<T>(store: StoreName, read: (s: IDBObjectStore) => IDBRequest<T>): Promise<T> {
  const db = await openDatabase();
  try {
    const tx = db.transaction(store, 'readonly');
    const [value] = await Promise.all([requestResult(read(tx.objectStore(store))), transactionDone(tx)]);
    return value;
  } finally {
    db.close();
  }
}

/**
 * Runs one write in a read-write transaction of its own and resolves once it has committed.
 * `strict` asks the browser to flush to disk before reporting completion (used for the vault configuration,
 * whose loss would make every sealed record unreadable).
 */
export async function writeTo<R>(
  store: StoreName,
  write: (s: IDBObjectStore) => IDBRequest<R>,
  options: { strict?: boolean } = {},
): Promise<void> {
  const db = await openDatabase();
  try {
    const tx = options.strict
      ? db.transaction(store, 'readwrite', { durability: 'strict' })
      : db.transaction(store, 'readwrite');
    const done = transactionDone(tx);
    const request = write(tx.objectStore(store));
    await Promise.all([requestResult(request), done]);
  } finally {
    db.close();
  }
}
