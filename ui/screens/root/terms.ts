// The acceptance of the terms of use, kept in local storage: {version, le}. A stored version below the current one
// asks again; anything unreadable counts as no acceptance.

export const TERMS_STORAGE_KEY = 'vididezida-cgv-acceptees';
export const TERMS_VERSION = 2;

export interface TermsAcceptance {
  version: number;
  le: string;
}

/** The part of local storage the terms use; tests hand in their own. */
export interface TermsStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

export function browserTermsStorage(): TermsStorage | undefined {
  try {
    return globalThis.localStorage ?? undefined;
  } catch {
    // Some browsers throw on the mere access when storage is refused.
    return undefined;
  }
}

/** The stored version when it is a whole number of at least 1 (a text "2" reads as 2), else null. */
function acceptedVersion(stored: string | null): number | null {
  if (stored === null || stored === '') return null;
  let value: unknown;
  try {
    value = JSON.parse(stored);
  } catch {
    return null;
  }
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return null;
  const raw = (value as { version?: unknown }).version;
  const version = typeof raw === 'string' && raw.trim() !== '' ? Number(raw) : raw;
  return typeof version === 'number' && Number.isInteger(version) && version >= 1 ? version : null;
}

/** True when the terms screen must be shown; an unreadable storage asks too. */
export function termsPending(storage: TermsStorage | undefined = browserTermsStorage()): boolean {
  let stored: string | null;
  try {
    if (!storage) return true;
    stored = storage.getItem(TERMS_STORAGE_KEY);
  } catch {
    return true;
  }
  const version = acceptedVersion(stored);
  return version === null || version < TERMS_VERSION;
}

/** Records the acceptance of the current version; a refused write is ignored (the user goes on until closing). */
export function recordTermsAcceptance(now: Date, storage: TermsStorage | undefined = browserTermsStorage()): void {
  const acceptance: TermsAcceptance = { version: TERMS_VERSION, le: now.toISOString() };
  try {
    storage?.setItem(TERMS_STORAGE_KEY, JSON.stringify(acceptance));
  } catch {
    // Acceptance still holds for this run.
  }
}
