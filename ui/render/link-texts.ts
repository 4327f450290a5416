import { translate } from '../i18n/index.ts';
import { estimatedTextWidth } from './text-width.ts';
import type { LinkDataView } from './types.ts';

const ITEM_SEPARATOR = ' — ';
/** Structural types whose links carry no period (the dates belong to the persons). */
const WITHOUT_PERIOD = new Set(['germain', 'jumeaux', 'jumeaux-mono']);

function present(text: string | undefined): text is string {
  return typeof text === 'string' && text.trim() !== '';
}

function unionPrefixKey(structuralType: string | undefined): string {
  if (structuralType === 'union-libre') return 'notation.union.unionLibre';
  if (structuralType === 'fiancailles') return 'notation.union.fiancailles';
  return 'notation.union.mariage';
}

/**
 * The text written on a line: union, separation and divorce dates with their abbreviations, then the period,
 * joined by " — "; the free label when none of them is set. Dates are written as the user typed them.
 */
export function linkDateLabel(data: LinkDataView | undefined): string {
  if (!data) return '';
  const items: string[] = [];
  if (present(data.dateUnion)) items.push(`${translate(unionPrefixKey(data.structuralType))} ${data.dateUnion}`);
  if (present(data.dateSeparation)) items.push(`${translate('notation.union.separation')} ${data.dateSeparation}`);
  if (present(data.dateDivorce)) items.push(`${translate('notation.union.divorce')} ${data.dateDivorce}`);
  if (!WITHOUT_PERIOD.has(data.structuralType ?? 'normal')) {
    const start = present(data.dateDebut) ? data.dateDebut : null;
    const end = present(data.dateFin) ? data.dateFin : null;
    if (start !== null && end !== null) items.push(`${start}–${end}`);
    else if (start !== null) items.push(`${translate('notation.periode.depuis')} ${start}`);
    else if (end !== null) items.push(`${translate('notation.periode.jusquen')} ${end}`);
  }
  if (items.length > 0) return items.join(ITEM_SEPARATOR);
  return typeof data.eventLabel === 'string' ? data.eventLabel : '';
}

/** A couple's label is drawn once, from the link of its right partner. */
export function labelForHandle(text: string | undefined, targetHandle: string | undefined): string | null {
  if (!text) return null;
  if (targetHandle === 'union-left') return null;
  return text;
}

/**
 * Wraps a couple label into the gap between the two partners' boxes (x1, x2 are box corners). A raised or
 * lowered union, or an unknown partner position, keeps one line.
 */
export function wrapCoupleLabel(
  text: string,
  x1: number | null | undefined,
  x2: number | null | undefined,
  notLevel: boolean,
): string[] {
  if (notLevel || x1 == null || x2 == null || !Number.isFinite(x1) || !Number.isFinite(x2)) return [text];
  const room = Math.abs(x2 - x1) - 60;
  if (estimatedTextWidth(text) <= room) return [text];
  const lines: string[] = [];
  for (const piece of text.split(/\s*—\s*/)) {
    let line = '';
    for (const word of piece.split(/\s+/).filter((w) => w !== '')) {
      const candidate = line === '' ? word : `${line} ${word}`;
      if (line === '' || estimatedTextWidth(candidate) <= room) line = candidate;
      else {
        lines.push(line);
        line = word;
      }
    }
    if (line !== '') lines.push(line);
  }
  return lines.length > 0 ? lines : [text];
}
