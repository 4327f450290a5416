import { secureRandomBytes, type RandomBytes } from './cipher.ts';

/** Crockford's Base32 alphabet: no I, L, O or U, so a code read aloud or copied by hand stays unambiguous. */
export const RECOVERY_ALPHABET = '0123456789ABCDEFGHJKMNPQRSTVWXYZ';
const CODE_LENGTH = 30;
const GROUP = 5;

/** 30 characters in 6 groups of 5 joined by "-". */
export function generateRecoveryCode(random: RandomBytes = secureRandomBytes): string {
  const bytes = random(CODE_LENGTH);
  let chars = '';
  for (let i = 0; i < CODE_LENGTH; i++) chars += RECOVERY_ALPHABET[bytes[i] & 31];
  const groups: string[] = [];
  for (let i = 0; i < CODE_LENGTH; i += GROUP) groups.push(chars.slice(i, i + GROUP));
  return groups.join('-');
}

/** What a typed code means: upper case, I and L read as 1, O as 0, everything outside the alphabet dropped. */
export function normalizeRecoveryCode(typed: unknown): string {
  const upper = String(typed).toUpperCase().replace(/[IL]/g, '1').replace(/O/g, '0');
  let out = '';
  for (const ch of upper) if (RECOVERY_ALPHABET.includes(ch)) out += ch;
  return out;
}
