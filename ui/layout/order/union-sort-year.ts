import { linkDateLabel } from '../../render/link-texts.ts';
import type { LayoutLink } from '../graph.ts';

/**
 * Years read from a label, left to right. From each digit up to four consecutive digits form a group; one-digit
 * and three-digit groups say nothing; two digits are a short year (up to 30 in this century, else the last one).
 */
export function yearsInLabel(label: string): number[] {
  const years: number[] = [];
  let i = 0;
  while (i < label.length) {
    if (!isDigit(label.charCodeAt(i))) {
      i++;
      continue;
    }
    let end = i;
    while (end < label.length && end - i < 4 && isDigit(label.charCodeAt(end))) end++;
    const group = label.slice(i, end);
    if (group.length === 4) years.push(Number(group));
    else if (group.length === 2) {
      const n = Number(group);
      years.push(n <= 30 ? 2000 + n : 1900 + n);
    }
    i = end;
  }
  return years;
}

function isDigit(code: number): boolean {
  return code >= 48 && code <= 57;
}

const LEADING_YEAR = /^(\d{4})/;

/**
 * The year by which a person's unions are listed: the earliest of the couple line's label, the dated events of the
 * couple and the birth years of its children. Infinity when nothing is dated, so such unions sort last.
 */
export function unionSortYear(
  partnerLinks: readonly LayoutLink[],
  childBirthKeys: readonly (number | null | undefined)[],
): number {
  let year = Infinity;
  for (const link of partnerLinks) {
    for (const y of yearsInLabel(linkDateLabel(link.data ?? undefined))) year = Math.min(year, y);
    const timeline = link.data?.timeline;
    if (!Array.isArray(timeline)) continue;
    for (const event of timeline) {
      const date = (event as { date?: unknown } | null)?.date;
      const match = typeof date === 'string' ? LEADING_YEAR.exec(date) : null;
      if (match) year = Math.min(year, Number(match[1]));
    }
  }
  for (const key of childBirthKeys) {
    if (typeof key === 'number' && Number.isFinite(key)) year = Math.min(year, Math.floor(key / 10000));
  }
  return year;
}
