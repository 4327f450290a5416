import { PBKDF2_ITERATIONS, secureRandomBytes, type RandomBytes } from './cipher.ts';
import { getSetting, SETTING } from './settings.ts';
import type { VaultConfig } from './vault-config.ts';

/**
 * What the vault holds in memory: the unlocked master key and its configuration. Never persisted: a reload
 * forgets the key and the application starts locked.
 */
interface Session {
  key: CryptoKey | null;
  /**
   * While the encryption key is being replaced, the key it replaces: records not yet sealed again are still under
   * it. Null otherwise.
   */
  previousKey: CryptoKey | null;
  config: VaultConfig | null;
  locked: boolean;
}

const session: Session = { key: null, previousKey: null, config: null, locked: false };

/** Cost and randomness used when keys are made. Tests lower the cost and fix the randomness; nothing else does. */
export const vaultParameters: { iterations: number; random: RandomBytes } = {
  iterations: PBKDF2_ITERATIONS,
  random: secureRandomBytes,
};

export function configureVaultParameters(overrides: Partial<typeof vaultParameters>): void {
  Object.assign(vaultParameters, overrides);
}

export function resetVaultParameters(): void {
  vaultParameters.iterations = PBKDF2_ITERATIONS;
  vaultParameters.random = secureRandomBytes;
}

export function sessionKey(): CryptoKey | null {
  return session.key;
}

/** The keys that may open a sealed item: the master key, then the key being replaced, if any. */
export function sessionKeys(): CryptoKey[] {
  const keys: CryptoKey[] = [];
  if (session.key) keys.push(session.key);
  if (session.key && session.previousKey) keys.push(session.previousKey);
  return keys;
}

export function sessionConfig(): VaultConfig | null {
  return session.config;
}

export function putKeyInMemory(key: CryptoKey, config: VaultConfig, previousKey: CryptoKey | null = null): void {
  session.key = key;
  session.previousKey = previousKey;
  session.config = config;
  session.locked = false;
}

export function refreshSessionConfig(config: VaultConfig): void {
  if (session.key) session.config = config;
}

export function forgetKey(): void {
  session.key = null;
  session.previousKey = null;
  session.config = null;
  session.locked = true;
}

/** The stored configuration, or nothing (a read error counts as nothing). Updates the locked flag. */
export async function readVaultConfig(): Promise<VaultConfig | undefined> {
  let config: VaultConfig | undefined;
  try {
    const stored = await getSetting<VaultConfig>(SETTING.vaultConfig);
    config = stored && typeof stored === 'object' ? stored : undefined;
  } catch {
    config = undefined;
  }
  session.locked = !!config && !session.key;
  return config;
}

/**
 * Whether a vault exists, for the writes that must never go out in the clear: unlike `readVaultConfig`, a failed
 * read rejects instead of counting as "no vault", and any stored value counts as a vault.
 */
export async function vaultConfigPresent(): Promise<boolean> {
  const stored = await getSetting(SETTING.vaultConfig);
  const present = stored !== undefined && stored !== null;
  if (present && !session.key) session.locked = true;
  return present;
}

export function isUnlocked(): boolean {
  return session.key !== null;
}

export function isLocked(): boolean {
  return session.locked;
}
