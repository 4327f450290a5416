// What the home screen decides without drawing anything: how a dossier is named and described in the list, which
// dossiers a search keeps, and when the recovery-code test is offered. Plain functions of their inputs, so the
// screen only wires them to services.
import { anonymisedNames } from '../../analysis/anonymise.ts';
import { ageText, todayLocal, type CalendarDay } from '../../core/age.ts';
import { translate } from '../../i18n/index.ts';
import type { PatientSummary } from '../../storage/index.ts';
import { sortSummaries } from '../../storage/patient-summary.ts';

export type ReadableSummary = Extract<PatientSummary, { illisible?: undefined }>;

export function isReadable(summary: PatientSummary): summary is ReadableSummary {
  return summary.illisible !== true;
}

/** Most recently saved first; an entry without a save date (an unreadable one may lack it) goes last. */
export function orderDossiers(list: readonly PatientSummary[]): PatientSummary[] {
  return sortSummaries([...list]);
}

/**
 * The name a card shows: first and last name, or their initials in initials mode; empty when the dossier has no
 * name (the card then says "Sans nom").
 */
export function cardName(summary: ReadableSummary, initialsMode: boolean): string {
  if (initialsMode) {
    const initials = anonymisedNames(summary, 'initiales', 0);
    return initials ? `${initials.firstName} ${initials.lastName}`.trim() : '';
  }
  return `${summary.firstName ?? ''} ${summary.lastName ?? ''}`.trim();
}

/** The name shown, "Sans nom" standing in for an empty one. */
export function shownName(summary: ReadableSummary, initialsMode: boolean): string {
  return cardName(summary, initialsMode) || translate('notation.sansNom');
}

/** The name a deletion question uses: "ce dossier" rather than "Sans nom". */
export function nameInQuestion(summary: ReadableSummary, initialsMode: boolean): string {
  return cardName(summary, initialsMode) || translate('accueil.dossiers.ceDossier');
}

/** The round avatar's letter: the first character of the first name, else of the last name, else "?". */
export function avatarLetter(summary: ReadableSummary): string {
  for (const text of [summary.firstName, summary.lastName]) {
    const trimmed = (text ?? '').trim();
    if (trimmed !== '') return String.fromCodePoint(trimmed.codePointAt(0) as number).toUpperCase();
  }
  return '?';
}

/** The card's second line: the age today, else the birth date as typed, else "not recorded". */
export function cardDetail(summary: ReadableSummary, today: CalendarDay = todayLocal()): string {
  const age = ageText(summary.birthDate, '', '', today);
  if (age !== null) return translate('accueil.dossiers.age', { age });
  const birth = (summary.birthDate ?? '').trim();
  return birth !== '' ? birth : translate('accueil.dossiers.sansDate');
}

/** Lower case without accents: "Élise" and "elise" compare equal. */
export function foldForSearch(text: string): string {
  return text.normalize('NFD').replace(/[\u0300-\u036f]/g, '').toLowerCase();
}

/**
 * The dossiers a search keeps: every word of the query must appear in the full name or the birth date, accents and
 * case aside. Names are searched in full even in initials mode: the clinician types what they know. Unreadable
 * entries are kept only while the query is blank, since nothing of them can match.
 */
export function searchDossiers(list: readonly PatientSummary[], query: string): PatientSummary[] {
  const words = foldForSearch(query).split(/\s+/).filter((word) => word !== '');
  if (words.length === 0) return [...list];
  return list.filter((summary) => {
    if (!isReadable(summary)) return false;
    const haystack = foldForSearch(`${summary.firstName ?? ''} ${summary.lastName ?? ''} ${summary.birthDate ?? ''}`);
    return words.every((word) => haystack.includes(word));
  });
}

export const RECOVERY_TEST_INTERVAL_DAYS = 182;
const DAY_MS = 86_400_000;

/** Whole days since the stored test date; 0 for a date in the future. Null when none (or an unreadable one) is stored. */
export function daysSinceRecoveryTest(testedAt: unknown, now: number): number | null {
  if (typeof testedAt !== 'string') return null;
  const at = Date.parse(testedAt);
  if (Number.isNaN(at)) return null;
  return Math.max(0, Math.floor((now - at) / DAY_MS));
}

/** Due when never tested, or 182 days or more after the last successful test. */
export function recoveryTestDue(testedAt: unknown, now: number): boolean {
  const days = daysSinceRecoveryTest(testedAt, now);
  return days === null || days >= RECOVERY_TEST_INTERVAL_DAYS;
}

export type RecoveryAnswer = 'bon' | 'mauvais' | null;

export interface RecoverySectionInput {
  vaultExists: boolean;
  hasRecoveryCode: boolean;
  postponed: boolean;
  testedAt: unknown;
  answer: RecoveryAnswer;
  now: number;
}

/**
 * The section's text, or null when the section is not shown. A right answer keeps the section on screen (now saying
 * when it was tested) until the screen is left.
 */
export function recoverySectionText(input: RecoverySectionInput): string | null {
  if (!input.vaultExists || !input.hasRecoveryCode || input.postponed) return null;
  if (!recoveryTestDue(input.testedAt, input.now) && input.answer !== 'bon') return null;
  const days = daysSinceRecoveryTest(input.testedAt, input.now);
  if (days === null) return translate('secours.jamais');
  return translate(recoveryTestDue(input.testedAt, input.now) ? 'secours.due' : 'secours.aJour', { n: days });
}
