// Deep freezing for development and tests: an accidental mutation of a document then throws where it happens
// (in strict-mode modules) instead of corrupting an undo snapshot silently.

/** Freezes a value and everything reachable from it; returns the same value. */
export function deepFreeze<T>(value: T): T {
  if (value === null || typeof value !== 'object' || Object.isFrozen(value)) return value;
  Object.freeze(value);
  if (value instanceof Map) {
    for (const [k, v] of value) {
      deepFreeze(k);
      deepFreeze(v);
    }
  } else if (value instanceof Set) {
    for (const v of value) deepFreeze(v);
  } else {
    for (const key of Reflect.ownKeys(value)) deepFreeze((value as Record<PropertyKey, unknown>)[key]);
  }
  return value;
}

/** Freezes only outside production builds, so the running application pays nothing. */
export function devFreeze<T>(value: T): T {
  return isProduction() ? value : deepFreeze(value);
}

function isProduction(): boolean {
  const env = (globalThis as { process?: { env?: Record<string, string | undefined> } }).process?.env;
  if (env?.NODE_ENV === 'production') return true;
  try {
    return import.meta.env?.PROD === true;
  } catch {
    return false;
  }
}
