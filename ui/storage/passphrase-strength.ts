import { translate } from '../i18n/index.ts';

export interface PassphraseStrength {
  score: 0 | 1 | 2 | 3 | 4;
  /** Empty when there is nothing to rate (the meter is hidden). */
  label: string;
  percent: number;
  colour: string;
}

/** Very common passphrases, in lower case: any of these scores 1 whatever its length. */
export const WEAK_PASSPHRASES: readonly string[] = [
  'motdepasse',
  'password',
  'azertyuiop',
  'qwertyuiop',
  '123456789',
  '1234567890',
  'soleil123',
  'bonjour123',
  'doudou1234',
  'iloveyou',
  'jetaime123',
  'loulou1234',
  'football',
  'princesse',
  'marseille13',
];

/** Runs a passphrase must not contain (any 4 consecutive characters of one of them). */
const KEYBOARD_SEQUENCES = ['abcdefghijklmnopqrstuvwxyz', '01234567890', 'azertyuiop', 'qwertyuiop'];

const RUN = 4;
const SEQUENCE_RUNS: readonly string[] = KEYBOARD_SEQUENCES.flatMap((sequence) =>
  Array.from({ length: sequence.length - RUN + 1 }, (_, i) => sequence.slice(i, i + RUN)),
);

const LEVELS = {
  1: { key: 'mdp.faible', colour: '#dc2626' },
  2: { key: 'mdp.moyen', colour: '#f59e0b' },
  3: { key: 'mdp.bon', colour: '#65a30d' },
  4: { key: 'mdp.excellent', colour: '#16a34a' },
} as const;

function characterClasses(text: string): number {
  let classes = 0;
  if (/[a-z]/.test(text)) classes++;
  if (/[A-Z]/.test(text)) classes++;
  if (/[0-9]/.test(text)) classes++;
  if (/[^a-zA-Z0-9]/.test(text)) classes++;
  return classes;
}

function isOneCharacterRepeated(text: string): boolean {
  const chars = [...text];
  return chars.every((ch) => ch === chars[0]);
}

/** A rough rating for the meter; it never blocks, only the 8-character minimum is enforced by the forms. */
export function estimateStrength(passphrase: string): PassphraseStrength {
  const n = passphrase.length;
  if (n === 0) return { score: 0, label: '', percent: 0, colour: '' };
  if (n < 8) return { score: 0, label: translate('mdp.tropCourt'), percent: 12, colour: '#dc2626' };

  let score = 1;
  if (n >= 12) score++;
  if (n >= 16) score++;
  if (characterClasses(passphrase) >= 3) score++;

  const lower = passphrase.toLowerCase();
  if (isOneCharacterRepeated(passphrase) || WEAK_PASSPHRASES.includes(lower) || SEQUENCE_RUNS.some((run) => lower.includes(run))) {
    score = 1;
  }
  const clamped = Math.min(4, Math.max(1, score)) as 1 | 2 | 3 | 4;
  return { score: clamped, label: translate(LEVELS[clamped].key), percent: clamped * 25, colour: LEVELS[clamped].colour };
}
