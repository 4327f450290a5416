import 'fake-indexeddb/auto';
import { IDBFactory } from 'fake-indexeddb';
import { createPatientNode } from '../model/factories.ts';
import type { GenogramNode } from '../model/types.ts';
import { lockVault } from './vault.ts';
import { configureVaultParameters, resetVaultParameters } from './vault-session.ts';
import { databaseSweep } from './database-move.ts';

/** Test-only helpers: a fresh in-memory database per test, a cheap key derivation, an in-memory local storage. */

export const TEST_ITERATIONS = 1_000;

export class MemoryStorage {
  private items = new Map<string, string>();
  getItem(key: string): string | null {
    return this.items.has(key) ? (this.items.get(key) as string) : null;
  }
  setItem(key: string, value: string): void {
    this.items.set(key, String(value));
  }
  removeItem(key: string): void {
    this.items.delete(key);
  }
  clear(): void {
    this.items.clear();
  }
}

export function freshStorage(): MemoryStorage {
  globalThis.indexedDB = new IDBFactory();
  const local = new MemoryStorage();
  Object.defineProperty(globalThis, 'localStorage', { value: local, configurable: true, writable: true });
  lockVault();
  resetVaultParameters();
  configureVaultParameters({ iterations: TEST_ITERATIONS });
  // The sweep for browsers that share one store between databases is measured in Chromium, not in memory.
  databaseSweep.mebibytes = 0;
  return local;
}

/** Every entry of the patients store exactly as stored. */
export async function rawEntries(): Promise<Record<string, unknown>[]> {
  const { PATIENTS_STORE, readFrom } = await import('./database.ts');
  return (await readFrom(PATIENTS_STORE, (s) => s.getAll())) as Record<string, unknown>[];
}

/** A node of the index patient with the given identity, as the workspace stores it. */
export function patientNode(firstName: string, lastName: string, birthDate = ''): GenogramNode {
  return createPatientNode(firstName, lastName, birthDate);
}
