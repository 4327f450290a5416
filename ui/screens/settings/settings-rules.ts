// What the settings panel decides without drawing anything: the checks of the vault forms, the busy labels, the
// auto-lock choices as the application root will apply them, and whether this shell can install its own updates.
import { autoLockDelayMs } from '../../storage/inactivity-timer.ts';

export type VaultFormMode = 'enable' | 'change' | 'recovery-add' | 'recovery-remove';

export interface VaultFormFields {
  current: string;
  next: string;
  confirmation: string;
}

export const MIN_PASSPHRASE_LENGTH = 8;

/** The key of the first refusal before any vault work, or null when the form may be sent. */
export function vaultFormProblem(mode: VaultFormMode, fields: VaultFormFields): string | null {
  if (mode === 'enable' || mode === 'change') {
    if (fields.next.length < MIN_PASSPHRASE_LENGTH) {
      return mode === 'enable' ? 'reglages.coffre.err.min8' : 'reglages.coffre.err.min8Nouveau';
    }
    if (fields.next !== fields.confirmation) return 'reglages.coffre.err.confirmation';
  }
  return null;
}

/** What the submit button reads while the vault works; replacing the key re-encrypts every dossier. */
export function busyLabelKey(mode: VaultFormMode, replacingKey = false): string {
  if (mode === 'recovery-add') return 'reglages.coffre.occupe.generation';
  if (mode === 'recovery-remove' && !replacingKey) return 'reglages.coffre.occupe.suppression';
  return 'reglages.coffre.occupe.chiffrement';
}

export function submitLabelKey(mode: VaultFormMode): string {
  switch (mode) {
    case 'enable':
      return 'reglages.coffre.bouton.activer';
    case 'change':
      return 'reglages.coffre.bouton.changer';
    case 'recovery-add':
      return 'reglages.coffre.bouton.generer';
    case 'recovery-remove':
      return 'reglages.coffre.bouton.supprimerCode';
  }
}

/** The text shown when the vault operation threw (a refusal such as a wrong password has its own text). */
export function failureKey(mode: VaultFormMode): string {
  switch (mode) {
    case 'enable':
      return 'reglages.coffre.err.activation';
    case 'change':
      return 'reglages.coffre.err.changement';
    case 'recovery-add':
      return 'reglages.coffre.err.generation';
    case 'recovery-remove':
      return 'reglages.coffre.err.suppression';
  }
}

/** Auto-lock delays offered, in minutes; 0 is "Jamais". */
export const AUTO_LOCK_CHOICES: readonly number[] = [5, 10, 15, 30, 0];

/**
 * The delay the select shows for a stored setting: the one the application root will apply (15 when unset, never
 * for a value it cannot use), so the panel never claims a lock that will not happen.
 */
export function shownAutoLockMinutes(stored: unknown): number {
  const ms = autoLockDelayMs(stored);
  return ms === null ? 0 : ms / 60_000;
}

/** The choices with the shown value among them (a delay stored by another version stays visible). */
export function autoLockOptions(shown: number): number[] {
  if (AUTO_LOCK_CHOICES.includes(shown)) return [...AUTO_LOCK_CHOICES];
  const timed = [...AUTO_LOCK_CHOICES.filter((m) => m > 0), shown].sort((a, b) => a - b);
  return [...timed, 0];
}

/** How the shell was installed, as it reports it. */
export type Packaging = 'appimage' | 'deb' | 'binaire';

/** The shell replaces an image file in place or updates its system package; a plain build cannot update itself. */
export function canInstallUpdates(packaging: unknown): boolean {
  return packaging === 'appimage' || packaging === 'deb';
}
