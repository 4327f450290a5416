/**
 * The event timeline of a dossier: every dated fact (births, deaths, unions, separations, divorces, and timeline
 * entries of persons and couples) gathered into one list, filtered and sorted for the recap dialog, and turned into
 * the export object that timeline software reads.
 *
 * Sort keys are texts: an ISO calendar date stands as it is, any other readable fuzzy date gives its year, so a year
 * sorts before the days of that year («1980» < «1980-05-12»). Events without a key come last.
 */
import { compareText, currentLocale, translate } from '../i18n/index.ts';
import { displayName, drawnDeceased } from '../core/person-labels.ts';
import { eventCategoryOf, isPartnerLink } from '../model/document-queries.ts';
import { EVENT_CATEGORIES, type GenogramNode, type Link, type NodeId, type PersonNode } from '../model/types.ts';
import { readableDate } from './readable-date.ts';

/** Kinds of events, in their fixed display order. */
export const EVENT_KINDS = ['naissance', 'deces', 'union', 'separation', 'divorce', 'chronologie'] as const;
export type EventKind = (typeof EVENT_KINDS)[number];

export const EVENT_SORT_MODES = ['date', 'personne', 'categorie'] as const;
export type EventSortMode = (typeof EVENT_SORT_MODES)[number];

export interface EventPerson {
  readonly id: NodeId;
  readonly nom: string;
}

export interface DossierEvent {
  /** Unique within the list: `p:<id>:naissance`, `p:<id>:tl:<i>`, `u:<union>:union`, `u:<union>:tl:<link>:<i>`… */
  readonly cle: string;
  readonly categorie: EventKind;
  /** The date exactly as stored, possibly empty or unreadable. */
  readonly date: string;
  readonly tri: string | null;
  readonly annee: number | null;
  /** In document order. */
  readonly personnes: readonly EventPerson[];
  /** A timeline entry's description; empty for other kinds. */
  readonly libelle: string;
  /** A timeline entry's category; empty for other kinds. */
  readonly type: string;
}

export interface EventFilter {
  /** Kinds to keep; none or empty keeps every kind. */
  readonly categories?: ReadonlySet<string> | readonly string[] | null;
  readonly personneId?: NodeId | null;
  readonly deAnnee?: number | null;
  readonly aAnnee?: number | null;
}

/** Sort key of a date text: an ISO day as it stands (no calendar check), else the year of a readable fuzzy date. */
export function eventSortKey(dateText: unknown): string | null {
  return readableDate(dateText)?.tri ?? null;
}

function yearOf(tri: string | null): number | null {
  if (tri === null) return null;
  const year = Number(tri.slice(0, 4));
  return Number.isInteger(year) ? year : null;
}

function filled(text: unknown): text is string {
  return typeof text === 'string' && text.trim() !== '';
}

function asText(value: unknown): string {
  return typeof value === 'string' ? value : '';
}

function personOf(person: PersonNode): EventPerson {
  const texte = displayName(person.data.metadata.identity).texte;
  return { id: person.id, nom: texte !== '' ? texte : translate('notation.sansNom') };
}

function event(
  cle: string,
  categorie: EventKind,
  date: unknown,
  personnes: readonly EventPerson[],
  libelle = '',
  type = '',
): DossierEvent {
  const stored = asText(date);
  const tri = eventSortKey(stored);
  return { cle, categorie, date: stored, tri, annee: yearOf(tri), personnes, libelle, type };
}

/** Events keyed before unkeyed ones; keys by code units; ties and unkeyed events by key text in collation order. */
function byDate(a: DossierEvent, b: DossierEvent): number {
  if (a.tri !== null && b.tri !== null && a.tri !== b.tri) return a.tri < b.tri ? -1 : 1;
  if (a.tri !== null && b.tri === null) return -1;
  if (a.tri === null && b.tri !== null) return 1;
  return compareText(a.cle, b.cle);
}

const UNION_DATE_FIELDS = [
  ['dateUnion', 'union'],
  ['dateSeparation', 'separation'],
  ['dateDivorce', 'divorce'],
] as const;

/** Every dated fact of the dossier, in date order. */
export function collectEvents(nodes: readonly GenogramNode[], links: readonly Link[]): DossierEvent[] {
  const persons = new Map<NodeId, PersonNode>();
  for (const node of nodes) if (node.type === 'genogram' && !persons.has(node.id)) persons.set(node.id, node);
  const events: DossierEvent[] = [];

  for (const person of persons.values()) {
    const { identity, timeline } = person.data.metadata;
    const who = [personOf(person)];
    if (filled(identity.birthDate)) {
      events.push(event(`p:${person.id}:naissance`, 'naissance', identity.birthDate, who));
    }
    if (drawnDeceased(identity) && filled(identity.deathDate)) {
      events.push(event(`p:${person.id}:deces`, 'deces', identity.deathDate, who));
    }
    (Array.isArray(timeline) ? timeline : []).forEach((entry, index) => {
      events.push(
        event(
          `p:${person.id}:tl:${index}`,
          'chronologie',
          entry.date,
          who,
          asText(entry.description),
          eventCategoryOf(entry.type),
        ),
      );
    });
  }

  const linksByUnion = new Map<NodeId, Link[]>();
  for (const link of links) {
    if (!isPartnerLink(link)) continue;
    const list = linksByUnion.get(link.target);
    if (list) list.push(link);
    else linksByUnion.set(link.target, [link]);
  }
  for (const [unionId, unionLinks] of linksByUnion) {
    const who: EventPerson[] = [];
    for (const link of unionLinks) {
      const person = persons.get(link.source);
      if (person && !who.some((p) => p.id === person.id)) who.push(personOf(person));
    }
    const dated = unionLinks.find((link) => UNION_DATE_FIELDS.some(([field]) => filled(link.data[field])));
    if (dated) {
      for (const [field, categorie] of UNION_DATE_FIELDS) {
        const date = dated.data[field];
        if (filled(date)) events.push(event(`u:${unionId}:${categorie}`, categorie, date, who));
      }
    }
    // Both halves of a couple usually carry the same entries: equal date and description count once.
    const seen = new Set<string>();
    for (const link of unionLinks) {
      const timeline = Array.isArray(link.data.timeline) ? link.data.timeline : [];
      timeline.forEach((entry, index) => {
        const identity = JSON.stringify([asText(entry.date), asText(entry.description)]);
        if (seen.has(identity)) return;
        seen.add(identity);
        const cle = `u:${unionId}:tl:${link.id}:${index}`;
        events.push(event(cle, 'chronologie', entry.date, who, asText(entry.description), 'autre'));
      });
    }
  }

  return events.sort(byDate);
}

function categorySet(categories: EventFilter['categories']): ReadonlySet<string> {
  if (!categories) return new Set();
  return categories instanceof Set ? categories : new Set(categories as readonly string[]);
}

function bound(value: number | null | undefined): number | null {
  return typeof value === 'number' && Number.isFinite(value) ? value : null;
}

export function filterEvents(events: readonly DossierEvent[], filter: EventFilter = {}): DossierEvent[] {
  const categories = categorySet(filter.categories);
  const from = bound(filter.deAnnee);
  const to = bound(filter.aAnnee);
  const personneId = filter.personneId || null;
  return events.filter((item) => {
    if (categories.size > 0 && !categories.has(item.categorie)) return false;
    if (personneId !== null && !item.personnes.some((p) => p.id === personneId)) return false;
    if ((from !== null || to !== null) && item.annee === null) return false;
    if (from !== null && (item.annee as number) < from) return false;
    if (to !== null && (item.annee as number) > to) return false;
    return true;
  });
}

export function sortEvents(events: readonly DossierEvent[], mode: EventSortMode | string = 'date'): DossierEvent[] {
  const sorted = [...events];
  if (mode === 'personne') {
    const firstName = (item: DossierEvent) => item.personnes[0]?.nom ?? '';
    return sorted.sort((a, b) => compareText(firstName(a), firstName(b)) || byDate(a, b));
  }
  if (mode === 'categorie') {
    return sorted.sort(
      (a, b) => EVENT_KINDS.indexOf(a.categorie) - EVENT_KINDS.indexOf(b.categorie) || byDate(a, b),
    );
  }
  return sorted.sort(byDate);
}

export interface ExportedEvent {
  readonly date: string;
  readonly annee: number | null;
  readonly categorie: EventKind;
  readonly type?: string;
  readonly typeLibelle?: string;
  readonly libelle?: string;
  readonly personnes: readonly EventPerson[];
}

export interface EventExport {
  readonly format: 'vididezida-evenements';
  readonly version: 2;
  readonly langue: string;
  readonly exporteLe: string;
  readonly dossier: { readonly titre: string; readonly anonymise: boolean };
  readonly evenements: readonly ExportedEvent[];
}

export interface EventExportOptions {
  /** The export day (a `Date` is written as its UTC calendar day), or nothing for the empty text. */
  readonly date?: string | Date | null;
  readonly titre: string;
  readonly anonymise: boolean;
}

function exportDay(date: EventExportOptions['date']): string {
  if (date instanceof Date) return Number.isNaN(date.getTime()) ? '' : date.toISOString().slice(0, 10);
  return typeof date === 'string' ? date : '';
}

function exportedEvent(item: DossierEvent): ExportedEvent {
  // Spreads keep the key order of the file; optional keys appear only when they carry something.
  const known = (EVENT_CATEGORIES as readonly string[]).includes(item.type);
  const label = known ? { typeLibelle: translate(`notation.evt.${item.type}`) } : {};
  const typed = item.type === '' ? {} : { type: item.type, ...label };
  return {
    date: item.date,
    annee: item.annee,
    categorie: item.categorie,
    ...typed,
    ...(item.libelle !== '' ? { libelle: item.libelle } : {}),
    personnes: item.personnes.map(({ id, nom }) => ({ id, nom })),
  };
}

/**
 * The export object from the displayed events (already filtered and sorted): those whose key is ticked, in
 * displayed order. Hidden events are never exported, ticked or not.
 */
export function buildEventExport(
  events: readonly DossierEvent[],
  checkedKeys: ReadonlySet<string> | readonly string[],
  options: EventExportOptions,
): EventExport {
  const checked = checkedKeys instanceof Set ? checkedKeys : new Set(checkedKeys as readonly string[]);
  return {
    format: 'vididezida-evenements',
    version: 2,
    langue: currentLocale(),
    exporteLe: exportDay(options.date),
    dossier: { titre: options.titre, anonymise: options.anonymise },
    evenements: events.filter((item) => checked.has(item.cle)).map(exportedEvent),
  };
}

/** The file's text: UTF-8 JSON indented by two spaces. */
export function eventExportText(exported: EventExport): string {
  return JSON.stringify(exported, null, 2);
}

/** `evenements-<YYYY-MM-DD>.json` for the given UTC day. */
export function eventExportFileName(day: string | Date): string {
  return `evenements-${exportDay(day)}.json`;
}
