// What the events recap shows for its filters: the events listed, in the chosen order, how many the filters hide,
// and whether the year range is upside down. The export takes exactly the listed events that are ticked.
import { compareText } from '../../i18n/index.ts';
import {
  buildEventExport,
  filterEvents,
  sortEvents,
  type DossierEvent,
  type EventExport,
  type EventKind,
  type EventPerson,
  type EventSortMode,
} from '../../analysis/index.ts';

export interface RecapFilters {
  readonly categories: ReadonlySet<EventKind>;
  /** The chosen person, or the empty text for everyone. */
  readonly personneId: string;
  /** The year fields as typed. */
  readonly de: string;
  readonly a: string;
  readonly classement: EventSortMode;
}

export const NO_FILTERS: RecapFilters = { categories: new Set(), personneId: '', de: '', a: '', classement: 'date' };

/** A year bound from its field: a whole number, or null when the field is empty or holds anything else. */
export function yearBound(text: string): number | null {
  const trimmed = text.trim();
  if (!/^-?\d{1,6}$/u.test(trimmed)) return null;
  return Number(trimmed);
}

export interface RecapView {
  /** Filtered and sorted: what the list shows and the export may take. */
  readonly shown: readonly DossierEvent[];
  /** Events left out by the filters. */
  readonly hidden: number;
  /** A filter is in force (a kind, a person, or a year that reads as one). */
  readonly filtering: boolean;
  /** "De" after "à": nothing can match, the dialog says why. */
  readonly inverted: boolean;
}

export function recapView(events: readonly DossierEvent[], filters: RecapFilters): RecapView {
  const deAnnee = yearBound(filters.de);
  const aAnnee = yearBound(filters.a);
  const inverted = deAnnee !== null && aAnnee !== null && deAnnee > aAnnee;
  const filtering = filters.categories.size > 0 || filters.personneId !== '' || deAnnee !== null || aAnnee !== null;
  const shown = inverted
    ? []
    : sortEvents(
        filterEvents(events, { categories: filters.categories, personneId: filters.personneId || null, deAnnee, aAnnee }),
        filters.classement,
      );
  return { shown, hidden: events.length - shown.length, filtering, inverted };
}

/** The keys ticked when the dialog opens: every event with a readable date, none without. */
export function initialTicks(events: readonly DossierEvent[]): Set<string> {
  return new Set(events.filter((event) => event.tri !== null).map((event) => event.cle));
}

/** Everyone appearing in the events, once each, sorted by name for the person selector. */
export function recapPersons(events: readonly DossierEvent[]): EventPerson[] {
  const byId = new Map<string, EventPerson>();
  for (const event of events) for (const person of event.personnes) if (!byId.has(person.id)) byId.set(person.id, person);
  return [...byId.values()].sort((a, b) => compareText(a.nom, b.nom) || compareText(a.id, b.id, { numeric: true }));
}

export interface RecapExportOptions {
  readonly day: string;
  readonly titre: string;
  readonly anonymise: boolean;
}

/** The export object of the listed events that are ticked, in the listed order. */
export function recapExport(view: RecapView, ticked: ReadonlySet<string>, options: RecapExportOptions): EventExport {
  return buildEventExport(view.shown, ticked, { date: options.day, titre: options.titre, anonymise: options.anonymise });
}
