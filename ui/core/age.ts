// Ages from fuzzy dates: exact to the day when both ends are known to the day, approximate (by years) otherwise.
import { translate } from '../i18n/index.ts';
import { parseFuzzyDate, type FuzzyDate } from './fuzzy-date.ts';

/** A calendar day in local time; `mois` 1..12. */
export interface CalendarDay {
  readonly annee: number;
  readonly mois: number;
  readonly jour: number;
}

/** Today's local calendar day. Callers that need a fixed "today" (tests, documents) pass their own. */
export function todayLocal(now: Date = new Date()): CalendarDay {
  return { annee: now.getFullYear(), mois: now.getMonth() + 1, jour: now.getDate() };
}

/** Whole years from one day to another (today by default), or null when the second day comes first. */
export function completedYears(from: CalendarDay, to: CalendarDay = todayLocal()): number | null {
  let years = to.annee - from.annee;
  const beforeAnniversary = to.mois < from.mois || (to.mois === from.mois && to.jour < from.jour);
  if (beforeAnniversary) years -= 1;
  return years < 0 ? null : years;
}

// Leading white space, an optional sign, then decimal digits; anything may follow («42 ans»).
const LEADING_INTEGER = /^\s*([+-]?\d+)/;

function isExactDay(date: FuzzyDate): date is FuzzyDate & { mois: number; jour: number } {
  return date.qualificatif === 'exact' && date.precision === 'jour';
}

/**
 * The age shown for a person: the manual age when one is typed, otherwise computed from the birth date and the
 * death date as stored (today when there is none). Null when no age can honestly be given.
 */
export function ageText(
  birth: unknown,
  end: unknown,
  manualAge: unknown,
  today: CalendarDay = todayLocal(),
): string | null {
  if (typeof manualAge === 'string' && manualAge !== '') {
    const match = LEADING_INTEGER.exec(manualAge);
    return match ? String(Number.parseInt(match[1], 10)) : null;
  }

  const born = parseFuzzyDate(birth);
  if (!born) return null;

  let died: FuzzyDate | null = null;
  if (typeof end === 'string' && end.trim() !== '') {
    died = parseFuzzyDate(end);
    if (!died) return null;
  }

  if (isExactDay(born) && (died === null || isExactDay(died))) {
    const years = completedYears(born, died ?? today);
    return years === null ? null : String(years);
  }

  if (born.qualificatif === 'avant' || born.qualificatif === 'apres') return null;

  let referenceYear: number;
  if (died) {
    if (died.qualificatif === 'avant' || died.qualificatif === 'apres') return null;
    referenceYear = died.annee;
  } else {
    referenceYear = today.annee;
  }
  const age = referenceYear - born.annee;
  return age >= 0 ? translate('notation.age.environ', { age }) : null;
}
