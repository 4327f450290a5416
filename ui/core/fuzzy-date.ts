// Fuzzy dates: free text kept exactly as typed, read on every use into a year, an optional month and day, and a
// qualifier. Because the stored text is never rewritten, the qualifier words of every language stay understood.
import { allLocaleValues, translate } from '../i18n/index.ts';

export type Qualifier = 'exact' | 'vers' | 'avant' | 'apres';
export type DatePrecision = 'jour' | 'mois' | 'annee';

export interface FuzzyDate {
  readonly annee: number;
  /** 1..12, null when not given. */
  readonly mois: number | null;
  /** 1..31, null when not given; never present without a month. */
  readonly jour: number | null;
  readonly qualificatif: Qualifier;
  readonly precision: DatePrecision;
}

const QUALIFIER_KEYS = [
  ['vers', 'dates.saisie.vers'],
  ['avant', 'dates.saisie.avant'],
  ['apres', 'dates.saisie.apres'],
] as const;

type QualifierPattern = readonly [qualifier: Exclude<Qualifier, 'exact'>, pattern: RegExp];
let qualifierPatterns: readonly QualifierPattern[] | null = null;

/** The words of one qualifier in both languages, longest first so that «environ» wins over «env». */
export function qualifierWords(key: string): string[] {
  const words = allLocaleValues(key)
    .flatMap((text) => text.split('|'))
    .map((word) => word.trim())
    .filter((word) => word !== '');
  // Array.prototype.sort is stable: equal lengths keep French-then-English order.
  return words.sort((a, b) => b.length - a.length);
}

function escapeForPattern(word: string): string {
  return word.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
}

// Built on first use; the dictionaries never change while the program runs.
function patterns(): readonly QualifierPattern[] {
  if (qualifierPatterns) return qualifierPatterns;
  const built: QualifierPattern[] = [];
  for (const [qualifier, key] of QUALIFIER_KEYS) {
    const words = qualifierWords(key);
    if (words.length === 0) continue;
    built.push([qualifier, new RegExp(`^(?:${words.map(escapeForPattern).join('|')})\\s*`, 'iu')]);
  }
  qualifierPatterns = built;
  return built;
}

/** True when the day exists in the proleptic Gregorian calendar. */
export function isRealDay(year: number, month: number, day: number): boolean {
  if (!Number.isInteger(year) || !Number.isInteger(month) || !Number.isInteger(day)) return false;
  if (month < 1 || month > 12 || day < 1) return false;
  return day <= daysInMonth(year, month);
}

function daysInMonth(year: number, month: number): number {
  if (month === 2) {
    const leap = (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0;
    return leap ? 29 : 28;
  }
  return month === 4 || month === 6 || month === 9 || month === 11 ? 30 : 31;
}

// Digit classes without the u flag match ASCII 0-9 only.
const DATE_FORMS: readonly [RegExp, (m: RegExpExecArray) => [number, number | null, number | null]][] = [
  [/^(\d{4})$/, (m) => [Number(m[1]), null, null]],
  [/^(\d{4})-(\d{1,2})-(\d{1,2})$/, (m) => [Number(m[1]), Number(m[2]), Number(m[3])]],
  [/^(\d{4})-(\d{1,2})$/, (m) => [Number(m[1]), Number(m[2]), null]],
  [/^(\d{1,2})\/(\d{1,2})\/(\d{4})$/, (m) => [Number(m[3]), Number(m[2]), Number(m[1])]],
  [/^(\d{1,2})\/(\d{4})$/, (m) => [Number(m[2]), Number(m[1]), null]],
];

export function parseFuzzyDate(text: unknown): FuzzyDate | null {
  if (typeof text !== 'string') return null;
  let rest = text.trim();
  if (rest === '') return null;

  let qualificatif: Qualifier = 'exact';
  for (const [qualifier, pattern] of patterns()) {
    const match = pattern.exec(rest);
    if (match) {
      qualificatif = qualifier;
      rest = rest.slice(match[0].length);
      break;
    }
  }

  for (const [form, read] of DATE_FORMS) {
    const match = form.exec(rest);
    if (!match) continue;
    const [annee, mois, jour] = read(match);
    if (annee < 1000 || annee > 2999) return null;
    if (mois !== null && (mois < 1 || mois > 12)) return null;
    if (mois !== null && jour !== null && !isRealDay(annee, mois, jour)) return null;
    const precision: DatePrecision = jour !== null ? 'jour' : mois !== null ? 'mois' : 'annee';
    return { annee, mois, jour, qualificatif, precision };
  }
  return null;
}

/** The short label drawn on the diagram: the year, marked when the date is qualified. */
export function formatDateLabel(text: unknown): string | null {
  const date = parseFuzzyDate(text);
  if (!date) return null;
  if (date.qualificatif === 'exact') return String(date.annee);
  return translate(`notation.date.${date.qualificatif}`, { annee: date.annee });
}

/** The phrase read by assistive technology; like the label, it gives the year only. */
export function spokenDate(text: unknown): string | null {
  const date = parseFuzzyDate(text);
  if (!date) return null;
  return translate(`aria.quand.${date.qualificatif}`, { annee: date.annee });
}

/**
 * Y × 10000 + M × 100 + D, with 99 for a missing month or day so that a date known only to the year sorts after
 * every dated day of that year; «avant» moves the year back by one and «après» forward by one.
 */
export function dateSortKey(text: unknown): number | null {
  const date = parseFuzzyDate(text);
  if (!date) return null;
  const shift = date.qualificatif === 'avant' ? -1 : date.qualificatif === 'apres' ? 1 : 0;
  return (date.annee + shift) * 10000 + (date.mois ?? 99) * 100 + (date.jour ?? 99);
}

export function isQualified(text: unknown): boolean {
  const date = parseFuzzyDate(text);
  return date !== null && date.qualificatif !== 'exact';
}
