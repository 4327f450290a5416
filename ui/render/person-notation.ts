// Event badges and clinical markers of a person, in their canonical orders.

import { translate } from '../i18n/index.ts';
import { BADGE, CLINICAL_MARKERS, EVENT_CATEGORY_COLOURS, type ClinicalMarkerStyle } from './constants.ts';
import type { PersonMetadataView } from './types.ts';

export interface EventSummaryEntry {
  readonly cle: string;
  readonly couleur: string;
  readonly nombre: number;
  /** Four-digit years of the category's events, ascending, duplicates kept. */
  readonly annees: readonly string[];
}

const CATEGORY_KEYS = new Set(EVENT_CATEGORY_COLOURS.map((c) => c.cle));

function categoryOf(type: unknown): string {
  return typeof type === 'string' && CATEGORY_KEYS.has(type) ? type : 'autre';
}

/** One entry per event category present in the timeline, in canonical order. */
export function eventSummary(metadata: PersonMetadataView | undefined): EventSummaryEntry[] {
  const timeline = metadata?.timeline;
  if (!Array.isArray(timeline) || timeline.length === 0) return [];
  const counts = new Map<string, { nombre: number; annees: string[] }>();
  for (const event of timeline as unknown[]) {
    const record = event !== null && typeof event === 'object' ? (event as { type?: unknown; date?: unknown }) : {};
    const cle = categoryOf(record.type);
    const entry = counts.get(cle) ?? { nombre: 0, annees: [] };
    entry.nombre += 1;
    const year = typeof record.date === 'string' ? record.date.slice(0, 4) : '';
    if (/^\d{4}$/.test(year)) entry.annees.push(year);
    counts.set(cle, entry);
  }
  return EVENT_CATEGORY_COLOURS.filter((c) => counts.has(c.cle)).map(({ cle, couleur }) => {
    const { nombre, annees } = counts.get(cle)!;
    return { cle, couleur, nombre, annees: [...annees].sort() };
  });
}

export function eventCategoryLabel(cle: string): string {
  return translate(`notation.evt.${cle}`);
}

export function eventCategoryLetter(cle: string): string {
  return translate(`notation.evt.${cle}.lettre`);
}

/** "Santé, hospitalisation (2) — 1990": label, count when several, distinct years. */
export function eventTooltip(entry: EventSummaryEntry): string {
  const years = [...new Set(entry.annees)];
  return translate('notation.evt.infobulle', {
    libelle: eventCategoryLabel(entry.cle),
    compte: entry.nombre > 1 ? translate('notation.evt.compte', { n: entry.nombre }) : '',
    annees: years.length > 0 ? translate('notation.evt.annees', { annees: years.join(', ') }) : '',
  });
}

export function badgeRowWidth(n: number): number {
  if (n <= 0) return 0;
  return n * BADGE.taille + (n - 1) * BADGE.ecart;
}

/** The canonical markers present in a clinical list; anything but a list gives none. */
export function clinicalMarkersOf(list: unknown): ClinicalMarkerStyle[] {
  if (!Array.isArray(list)) return [];
  return CLINICAL_MARKERS.filter((marker) => list.includes(marker.key));
}
