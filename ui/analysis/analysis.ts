/**
 * The analysis panel's reading of a genogram: repetitions with counts, clinical conditions recurring across
 * generations, notable bonds, a family timeline, missing data that weakens the diagram, and inconsistencies the
 * diagram cannot show. It reads the document as stored (real names, every branch) and is recomputed on demand;
 * nothing of it is ever stored.
 *
 * Perinatal entries (persons with a life symbol) are neither counted nor reported as missing data.
 */
import { parseFuzzyDate } from '../core/fuzzy-date.ts';
import { drawnDeceased, hasLifeSymbol } from '../core/person-labels.ts';
import { translate } from '../i18n/index.ts';
import { reconcileCoupleFields } from '../model/couple-fields.ts';
import {
  directionOf,
  emotionalTypeOf,
  isFiliationLink,
  isPartnerLink,
  patientIdOf,
  personName,
  structuralTypeOf,
} from '../model/document-queries.ts';
import { generationsOf } from '../model/generations.ts';
import {
  ABUSE_KINDS,
  CLINICAL_KEYS,
  type ClinicalKey,
  type EmotionalType,
  type GenogramNode,
  type Link,
  type LinkEvent,
  type NodeId,
  type PersonNode,
} from '../model/types.ts';
import { linkDateLabel } from '../render/link-texts.ts';
import { styleMaskedByStructure } from '../render/link-style.ts';
import { readableDate } from './readable-date.ts';

export type CounterKey = ClinicalKey | 'deces' | 'separation' | 'rompu' | 'violence' | 'evenements';

/** Counter categories in display order, with their colours and label keys. */
export interface CounterCategory {
  readonly cle: CounterKey;
  readonly couleur: string;
  readonly libelleCle: string;
}

export const COUNTER_CATEGORIES: readonly CounterCategory[] = [
  { cle: 'addiction', couleur: '#b45309', libelleCle: 'notation.clinique.addiction' },
  { cle: 'illnessPhysical', couleur: '#dc2626', libelleCle: 'notation.clinique.illnessPhysical' },
  { cle: 'illnessMental', couleur: '#6d28d9', libelleCle: 'notation.clinique.illnessMental' },
  { cle: 'recovery', couleur: '#047857', libelleCle: 'notation.clinique.recovery' },
  { cle: 'deces', couleur: '#182737', libelleCle: 'analyse.categorie.deces' },
  { cle: 'separation', couleur: '#64748b', libelleCle: 'analyse.categorie.separation' },
  { cle: 'rompu', couleur: '#e11d48', libelleCle: 'analyse.categorie.rompu' },
  { cle: 'violence', couleur: '#991b1b', libelleCle: 'analyse.categorie.violence' },
  { cle: 'evenements', couleur: '#5b8db8', libelleCle: 'analyse.categorie.evenements' },
];

export interface AnalysisCounter {
  readonly cle: CounterKey;
  readonly couleur: string;
  readonly libelle: string;
  readonly n: number;
  readonly noeuds: readonly NodeId[];
}

export interface AnalysisPattern {
  readonly cle: ClinicalKey;
  readonly texte: string;
  readonly detail: string;
  readonly noeuds: readonly NodeId[];
}

export interface NotableBond {
  readonly cle: 'separation' | 'rompu' | 'violence';
  readonly texte: string;
  readonly noeuds: readonly NodeId[];
}

export interface ChronologyItem {
  readonly tri: string;
  readonly affiche: string;
  readonly texte: string;
}

/** A missing field or an inconsistency. */
export interface AnalysisFinding {
  readonly cle: string;
  readonly libelle: string;
  readonly aide: string;
  readonly n: number;
  readonly noeuds: readonly NodeId[];
}

export interface AnalysisResult {
  readonly compteurs: readonly AnalysisCounter[];
  readonly schemas: readonly AnalysisPattern[];
  readonly liensMarquants: readonly NotableBond[];
  readonly chronologie: readonly ChronologyItem[];
  readonly manques: readonly AnalysisFinding[];
  readonly incoherences: readonly AnalysisFinding[];
}

export interface AnalysisBadge {
  readonly couleur: string;
  readonly libelle: string;
}

const ABUSE: ReadonlySet<string> = new Set(ABUSE_KINDS);
const RUPTURES: ReadonlySet<string> = new Set(['separation', 'divorce']);

interface Union {
  readonly id: NodeId;
  /** Partner links into the union, in document order. */
  readonly links: readonly Link[];
  /** Sources of those links, without repeats. */
  readonly partners: readonly NodeId[];
}

function unionsOf(links: readonly Link[]): Union[] {
  const byUnion = new Map<NodeId, Link[]>();
  for (const link of links) {
    if (!isPartnerLink(link)) continue;
    const list = byUnion.get(link.target);
    if (list) list.push(link);
    else byUnion.set(link.target, [link]);
  }
  return [...byUnion].map(([id, unionLinks]) => ({
    id,
    links: unionLinks,
    partners: [...new Set(unionLinks.map((link) => link.source))],
  }));
}

/** Timeline entries of a union's links; entries with equal date and description count once. */
function distinctEntries(unionLinks: readonly Link[]): LinkEvent[] {
  const seen = new Set<string>();
  const entries: LinkEvent[] = [];
  for (const link of unionLinks) {
    for (const entry of Array.isArray(link.data.timeline) ? link.data.timeline : []) {
      const identity = JSON.stringify([entry.date, entry.description]);
      if (seen.has(identity)) continue;
      seen.add(identity);
      entries.push(entry);
    }
  }
  return entries;
}

// Documents are normalised when opened; these readers keep a record that was not from breaking the whole panel.
function clinicalOf(person: PersonNode): readonly ClinicalKey[] {
  const clinical = person.data.metadata.identity.clinical;
  return Array.isArray(clinical) ? clinical : [];
}

function timelineOf(person: PersonNode): PersonNode['data']['metadata']['timeline'] {
  const timeline = person.data.metadata.timeline;
  return Array.isArray(timeline) ? timeline : [];
}

function blank(text: unknown): boolean {
  return typeof text !== 'string' || text.trim() === '';
}

function qualityLabel(quality: EmotionalType): string {
  return translate(ABUSE.has(quality) ? `lien.maltraitance.${quality}` : `lien.qualite.${quality}`);
}

class Tally {
  private readonly counts = new Map<CounterKey, { n: number; ids: Set<NodeId> }>();

  add(cle: CounterKey, ids: readonly NodeId[], count = 1): void {
    let entry = this.counts.get(cle);
    if (!entry) {
      entry = { n: 0, ids: new Set() };
      this.counts.set(cle, entry);
    }
    entry.n += count;
    for (const id of ids) entry.ids.add(id);
  }

  counters(): AnalysisCounter[] {
    return COUNTER_CATEGORIES.flatMap(({ cle, couleur, libelleCle }) => {
      const entry = this.counts.get(cle);
      if (!entry || entry.n <= 0) return [];
      return [{ cle, couleur, libelle: translate(libelleCle), n: entry.n, noeuds: [...entry.ids] }];
    });
  }
}

function generationLabel(relative: number): string {
  if (relative === 0) return 'G0';
  return relative > 0 ? `G+${relative}` : `G${relative}`;
}

export function computeAnalysis(nodes: readonly GenogramNode[], links: readonly Link[]): AnalysisResult {
  const persons = new Map<NodeId, PersonNode>();
  for (const node of nodes) if (node.type === 'genogram' && !persons.has(node.id)) persons.set(node.id, node);
  const counted = [...persons.values()].filter((person) => !hasLifeSymbol(person.data.metadata.identity));
  const and = translate('commun.et');
  const sansNom = translate('notation.sansNom');
  const firstName = (id: NodeId): string => {
    const name = persons.get(id)?.data.metadata.identity.firstName ?? '';
    return name.trim() === '' ? sansNom : name;
  };
  const joined = (ids: readonly NodeId[]) => ids.map(firstName).join(and);

  const tally = new Tally();
  const liensMarquants: NotableBond[] = [];
  const bond = (cle: NotableBond['cle'], texte: string, ids: readonly NodeId[]) => {
    liensMarquants.push({ cle, texte, noeuds: ids });
    tally.add(cle, ids);
  };

  // 1. Persons.
  for (const person of counted) {
    const { identity } = person.data.metadata;
    const timeline = timelineOf(person);
    for (const key of CLINICAL_KEYS) if (clinicalOf(person).includes(key)) tally.add(key, [person.id]);
    if (drawnDeceased(identity)) tally.add('deces', [person.id]);
    if (timeline.length > 0) tally.add('evenements', [person.id], timeline.length);
  }

  // 2. Couples.
  const unions = unionsOf(links);
  for (const union of unions) {
    const ids = [union.id, ...union.partners];
    const noms = joined(union.partners);
    const rupture = union.links.find((link) => RUPTURES.has(structuralTypeOf(link.data)));
    if (rupture) {
      const key = structuralTypeOf(rupture.data) === 'divorce' ? 'analyse.lien.divorce' : 'analyse.lien.separation';
      bond('separation', translate(key, { noms }), ids);
    }
    const qualified = union.links.find((link) => {
      const quality = link.data.emotionalType;
      return quality !== undefined && quality !== 'normale';
    });
    const quality = qualified ? emotionalTypeOf(qualified.data) : 'normale';
    if (quality === 'rompue') bond('rompu', translate('analyse.lien.rompu', { noms }), ids);
    else if (ABUSE.has(quality)) {
      bond('violence', translate('analyse.lien.violence', { maltraitance: qualityLabel(quality), noms }), ids);
    }
    const entries = distinctEntries(union.links);
    if (entries.length > 0) tally.add('evenements', ids, entries.length);
  }

  // 3. Direct bonds between two persons.
  for (const link of links) {
    if (isPartnerLink(link) || isFiliationLink(link)) continue;
    if (!persons.has(link.source) || !persons.has(link.target)) continue;
    const quality = emotionalTypeOf(link.data);
    const [a, b] = [firstName(link.source), firstName(link.target)];
    const ids = [link.source, link.target];
    if (quality === 'rompue') bond('rompu', translate('analyse.lien.rompu', { noms: `${a} ⇸ ${b}` }), ids);
    else if (ABUSE.has(quality)) {
      const direction = directionOf(link.data);
      const arrow = direction === 'mutuelle' ? '↔' : direction === 'bToA' ? '←' : '→';
      const noms = `${a} ${arrow} ${b}`;
      bond('violence', translate('analyse.lien.violence', { maltraitance: qualityLabel(quality), noms }), ids);
    }
  }

  return {
    compteurs: tally.counters(),
    schemas: patternsAcrossGenerations(nodes, links, counted, firstName),
    liensMarquants,
    chronologie: familyTimeline(counted, unions, firstName, joined),
    manques: missingFields(nodes, links, counted, unions),
    incoherences: inconsistencies(links, unions, persons, firstName, joined),
  };
}

function patternsAcrossGenerations(
  nodes: readonly GenogramNode[],
  links: readonly Link[],
  counted: readonly PersonNode[],
  firstName: (id: NodeId) => string,
): AnalysisPattern[] {
  const patientId = patientIdOf(nodes);
  if (patientId === undefined) return [];
  const generations = generationsOf(nodes, links);
  const reference = generations.get(patientId) ?? 0;
  const generationOf = (id: NodeId) => generations.get(id) ?? 0;
  const patterns: AnalysisPattern[] = [];
  for (const key of CLINICAL_KEYS) {
    const concerned = counted.filter((person) => clinicalOf(person).includes(key));
    const distinct = new Set(concerned.map((person) => generationOf(person.id)));
    if (concerned.length < 2 || distinct.size < 2) continue;
    // Array sort is stable: persons of one generation keep their node order.
    const ordered = [...concerned].sort((a, b) => generationOf(a.id) - generationOf(b.id));
    patterns.push({
      cle: key,
      texte: translate('analyse.schema.generations', {
        libelle: translate(`notation.clinique.${key}`),
        n: distinct.size,
      }),
      detail: ordered
        .map((person) => `${firstName(person.id)} (${generationLabel(generationOf(person.id) - reference)})`)
        .join(' → '),
      noeuds: ordered.map((person) => person.id),
    });
  }
  return patterns;
}

function familyTimeline(
  counted: readonly PersonNode[],
  unions: readonly Union[],
  firstName: (id: NodeId) => string,
  joined: (ids: readonly NodeId[]) => string,
): ChronologyItem[] {
  const items: ChronologyItem[] = [];
  const entry = (date: unknown, description: unknown, who: string) => {
    const readable = readableDate(date);
    if (readable && !blank(description)) items.push({ ...readable, texte: `${who} — ${description as string}` });
  };
  for (const person of counted) {
    const { identity } = person.data.metadata;
    const name = firstName(person.id);
    for (const item of timelineOf(person)) entry(item.date, item.description, name);
    const death = drawnDeceased(identity) ? readableDate(identity.deathDate) : null;
    if (death) items.push({ ...death, texte: translate('analyse.chrono.deces', { nom: name }) });
  }
  for (const union of unions) {
    const names = joined(union.links.map((link) => link.source));
    for (const item of distinctEntries(union.links)) entry(item.date, item.description, names);
  }
  // Stable sort by code units: equal keys keep their order.
  return items.sort((a, b) => (a.tri < b.tri ? -1 : a.tri > b.tri ? 1 : 0));
}

function finding(cle: string, libelleKey: string, ids: readonly NodeId[], n = ids.length): AnalysisFinding {
  return { cle, libelle: translate(libelleKey), aide: translate(`${libelleKey}.aide`), n, noeuds: ids };
}

function missingFields(
  nodes: readonly GenogramNode[],
  links: readonly Link[],
  counted: readonly PersonNode[],
  unions: readonly Union[],
): AnalysisFinding[] {
  const manques: AnalysisFinding[] = [];
  const unparsed = (text: unknown) => parseFuzzyDate(text) === null;

  const deaths = counted
    .filter((p) => drawnDeceased(p.data.metadata.identity) && unparsed(p.data.metadata.identity.deathDate))
    .map((p) => p.id);
  if (deaths.length > 0) manques.push(finding('manque-deces', 'analyse.manque.deces', deaths));

  const births = counted
    .filter((p) => unparsed(p.data.metadata.identity.birthDate) && blank(p.data.metadata.identity.manualAge))
    .map((p) => p.id);
  if (births.length > 0) manques.push(finding('manque-naissance', 'analyse.manque.naissance', births));

  const countedIds = new Set(counted.map((p) => p.id));
  const birthOf = new Map(counted.map((p) => [p.id, p.data.metadata.identity.birthDate]));
  const childrenOf = new Map<NodeId, Set<NodeId>>();
  for (const link of links) {
    if (!isFiliationLink(link) || !countedIds.has(link.target)) continue;
    const children = childrenOf.get(link.source);
    if (children) children.add(link.target);
    else childrenOf.set(link.source, new Set([link.target]));
  }
  const unorderable = new Set<NodeId>();
  for (const node of nodes) {
    const children = node.type === 'union' ? [...(childrenOf.get(node.id) ?? [])] : [];
    if (children.length >= 2 && children.some((id) => unparsed(birthOf.get(id)))) {
      for (const id of children) unorderable.add(id);
    }
  }
  if (unorderable.size > 0) manques.push(finding('manque-ordre-fratrie', 'analyse.manque.fratrie', [...unorderable]));

  const undated = unions.filter(
    (union) =>
      union.links.length >= 2 &&
      union.links.every((link) => blank(linkDateLabel(link.data))) &&
      !union.links.some((link) =>
        (Array.isArray(link.data.timeline) ? link.data.timeline : []).some((entry) => readableDate(entry.date)),
      ),
  );
  if (undated.length > 0) {
    const ids = [...new Set(undated.flatMap((union) => [union.id, ...union.partners]))];
    manques.push(finding('manque-date-union', 'analyse.manque.union', ids, undated.length));
  }
  return manques;
}

/** Full names of the persons a link joins, as its sheet heading lists them (couple, parents then child, or ends). */
function linkPersonNames(
  link: Link,
  persons: ReadonlyMap<NodeId, PersonNode>,
  unionById: ReadonlyMap<NodeId, Union>,
): string[] {
  let ids: readonly NodeId[];
  if (isPartnerLink(link)) ids = unionById.get(link.target)?.partners ?? [];
  else if (isFiliationLink(link)) {
    const parents = persons.has(link.source) ? [link.source] : (unionById.get(link.source)?.partners ?? []);
    ids = [...parents, link.target];
  } else ids = [link.source, link.target];
  return ids.flatMap((id) => {
    const person = persons.get(id);
    return person ? [personName(person)] : [];
  });
}

function inconsistencies(
  links: readonly Link[],
  unions: readonly Union[],
  persons: ReadonlyMap<NodeId, PersonNode>,
  firstName: (id: NodeId) => string,
  joined: (ids: readonly NodeId[]) => string,
): AnalysisFinding[] {
  const found: AnalysisFinding[] = [];
  const unionById = new Map(unions.map((union) => [union.id, union]));

  for (const disagreement of reconcileCoupleFields(links).disagreements) {
    const partners = unionById.get(disagreement.unionId)?.partners ?? disagreement.noeuds.slice(1);
    found.push({
      cle: `desaccord-${disagreement.unionId}-${disagreement.champ}`,
      libelle: `${joined(partners)} : ${translate(`analyse.champ.${disagreement.champ}`)}`,
      aide: translate('analyse.desaccord.aide', {
        gauche: disagreement.gauche,
        droite: disagreement.droite,
        retenu: disagreement.retenu,
      }),
      n: 1,
      noeuds: [...disagreement.noeuds],
    });
  }

  for (const union of unions) {
    if (union.links.length >= 2) continue;
    const rupture = union.links.find((link) => RUPTURES.has(structuralTypeOf(link.data)));
    if (!rupture) continue;
    const partnerId = union.links[0].source;
    const present = persons.has(partnerId);
    found.push({
      cle: `rupture-invisible-${union.id}`,
      libelle: translate('analyse.rupture.libelle', {
        nom: present ? firstName(partnerId) : translate('analyse.rupture.uneUnion'),
        type: translate(
          structuralTypeOf(rupture.data) === 'divorce' ? 'analyse.rupture.divorce' : 'analyse.rupture.separation',
        ),
      }),
      aide: translate('analyse.rupture.aide'),
      n: 1,
      noeuds: present ? [partnerId, union.id] : [union.id],
    });
  }

  const seen = new Set<string>();
  for (const link of links) {
    const quality = emotionalTypeOf(link.data);
    if (quality === 'normale' || !styleMaskedByStructure(link.data)) continue;
    const cle = `qualite-muette-${isPartnerLink(link) ? link.target : link.id}-${quality}`;
    if (seen.has(cle)) continue;
    seen.add(cle);
    found.push({
      cle,
      libelle: translate('analyse.qualiteMuette.libelle', {
        noms: linkPersonNames(link, persons, unionById).join(translate('commun.et')),
        qualite: qualityLabel(quality),
      }),
      aide: translate('analyse.qualiteMuette.aide'),
      n: 1,
      noeuds: [link.source, link.target],
    });
  }
  return found;
}

/** Person id → the counters that hold it ({colour, label}), in counter order. */
export function analysisBadges(
  compteurs: readonly AnalysisCounter[],
  nodes: readonly GenogramNode[],
): Map<NodeId, AnalysisBadge[]> {
  const sets = compteurs.map((counter) => new Set(counter.noeuds));
  const badges = new Map<NodeId, AnalysisBadge[]>();
  for (const node of nodes) {
    if (node.type !== 'genogram' || badges.has(node.id)) continue;
    const list = compteurs
      .filter((_, index) => sets[index].has(node.id))
      .map(({ couleur, libelle }) => ({ couleur, libelle }));
    if (list.length > 0) badges.set(node.id, list);
  }
  return badges;
}
