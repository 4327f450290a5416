/**
 * How the analysis and the timeline read a date text. An ISO calendar day («1980-05-12») stands as it is, without a
 * calendar check, so a mistyped day still sorts and shows where the user put it; any other text must parse as a
 * fuzzy date and then reads as its year. A year therefore sorts before the days of that year.
 */
import { parseFuzzyDate } from '../core/fuzzy-date.ts';
import { translate } from '../i18n/index.ts';

export interface ReadableDate {
  /** Sort text, compared by code units. */
  readonly tri: string;
  /** The date as shown: «DD/MM/YYYY» for a day, else the year with its qualifier (~1990, avant 1990…). */
  readonly affiche: string;
}

const ISO_DAY = /^(\d{4})-(\d{2})-(\d{2})$/;

export function readableDate(text: unknown): ReadableDate | null {
  if (typeof text !== 'string') return null;
  const trimmed = text.trim();
  if (trimmed === '') return null;
  const day = ISO_DAY.exec(trimmed);
  if (day) return { tri: trimmed, affiche: `${day[3]}/${day[2]}/${day[1]}` };
  const parsed = parseFuzzyDate(trimmed);
  if (!parsed) return null;
  const annee = parsed.annee;
  const tri = String(annee);
  switch (parsed.qualificatif) {
    case 'vers':
      return { tri, affiche: translate('analyse.date.vers', { annee }) };
    case 'avant':
      return { tri, affiche: translate('analyse.date.avant', { annee }) };
    case 'apres':
      return { tri, affiche: translate('analyse.date.apres', { annee }) };
    default:
      return { tri, affiche: tri };
  }
}
