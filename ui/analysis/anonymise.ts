/**
 * Anonymised copies of the genogram for everything that is shown or leaves the practice: names become initials or
 * codes, household labels become "Foyer A", "Foyer B"…, and free texts (notes, event descriptions, free line
 * labels) are emptied. Dates, structure, clinical conditions and event types stay. The document is never changed:
 * persons and links that need no change are passed on as the same objects.
 */
import { compareText, translate } from '../i18n/index.ts';
import type { GenogramNode, Identity, Link, NodeId, PersonNode } from '../model/types.ts';

export type AnonymisationMode = 'aucun' | 'initiales' | 'codes';

/** Menu order. */
export const ANONYMISATION_MODES: readonly AnonymisationMode[] = ['aucun', 'initiales', 'codes'];

export function isAnonymising(mode: string | null | undefined): mode is 'initiales' | 'codes' {
  return mode === 'initiales' || mode === 'codes';
}

export interface AnonymisedDocument<L extends Link = Link> {
  readonly nodes: readonly GenogramNode[];
  readonly edges: readonly L[];
  /** Replacement household label → the stored label it stands for. */
  readonly foyers: ReadonlyMap<string, string>;
}

/** Index patients first, then by id with numeric collation (`node-2` before `node-10`); numbers start at 1. */
export function personNumbering(persons: readonly GenogramNode[]): Map<NodeId, number> {
  const ordered = persons
    .filter((node): node is PersonNode => node.type === 'genogram')
    .map((person) => ({ id: person.id, patient: person.data.metadata.isPatient === true }))
    .sort((a, b) => {
      if (a.patient !== b.patient) return a.patient ? -1 : 1;
      return compareText(a.id, b.id, { numeric: true });
    });
  const numbers = new Map<NodeId, number>();
  for (const { id } of ordered) if (!numbers.has(id)) numbers.set(id, numbers.size + 1);
  return numbers;
}

/** Spreadsheet-column letters for a 0-based index: 0 → A, 25 → Z, 26 → AA, 702 → AAA. */
export function householdLetter(index: number): string {
  let letters = '';
  for (let i = Math.floor(index); i >= 0; i = Math.floor(i / 26) - 1) {
    letters = String.fromCharCode(65 + (i % 26)) + letters;
  }
  return letters;
}

/** «élise» → «É.»; an empty or blank text stays empty. */
export function initialOf(text: string | null | undefined): string {
  const trimmed = (text ?? '').trim();
  if (trimmed === '') return '';
  // The first character as a whole code point, so a name starting outside the basic plane keeps it intact.
  const first = String.fromCodePoint(trimmed.codePointAt(0) as number);
  return `${first.toUpperCase()}.`;
}

export function anonymisedNames(
  identity: Pick<Identity, 'firstName' | 'lastName'>,
  mode: AnonymisationMode | string,
  number: number,
): { firstName: string; lastName: string } | null {
  const firstName = (identity.firstName ?? '').trim();
  const lastName = (identity.lastName ?? '').trim();
  if (firstName === '' && lastName === '') return null;
  if (mode === 'codes') return { firstName: `P${number}`, lastName: '' };
  if (mode === 'initiales') return { firstName: initialOf(firstName), lastName: initialOf(lastName) };
  return null;
}

function householdReplacements(nodes: readonly GenogramNode[]): Map<string, string> {
  const labels = new Set<string>();
  for (const node of nodes) {
    if (node.type !== 'genogram') continue;
    const label = (node.data.metadata.household ?? '').trim();
    if (label !== '') labels.add(label);
  }
  const byLabel = new Map<string, string>();
  [...labels].sort((a, b) => compareText(a, b)).forEach((label, index) => {
    byLabel.set(label, translate('notation.foyerAnonyme', { lettre: householdLetter(index) }));
  });
  return byLabel;
}

function anonymisedPerson(
  person: PersonNode,
  mode: AnonymisationMode,
  number: number,
  households: ReadonlyMap<string, string>,
): PersonNode {
  const { metadata } = person.data;
  const names = anonymisedNames(metadata.identity, mode, number);
  const household = metadata.household ?? '';
  const replacement = households.get(household.trim());
  return {
    ...person,
    data: {
      ...person.data,
      metadata: {
        ...metadata,
        identity: names ? { ...metadata.identity, ...names } : metadata.identity,
        household: replacement ?? household,
        clinicalNotes: '',
        timeline: (metadata.timeline ?? []).map((entry) => ({ ...entry, description: '' })),
      },
    },
  };
}

function carriesFreeText<L extends Link>(link: L): boolean {
  const { eventLabel, clinicalNotes, timeline } = link.data;
  return (
    (typeof eventLabel === 'string' && eventLabel !== '') ||
    (typeof clinicalNotes === 'string' && clinicalNotes !== '') ||
    (Array.isArray(timeline) && timeline.length > 0)
  );
}

function anonymisedLink<L extends Link>(link: L): L {
  if (!carriesFreeText(link)) return link;
  const { timeline } = link.data;
  const data = {
    ...link.data,
    eventLabel: '',
    clinicalNotes: '',
    ...(Array.isArray(timeline) ? { timeline: timeline.map((entry) => ({ ...entry, description: '' })) } : {}),
  };
  return { ...link, data };
}

/**
 * The persons and links as shown while a mode is active. Union nodes pass unchanged; union and period dates stay on
 * the links, so a couple line keeps its «m 1985 — d 1996» label.
 */
export function anonymiseDocument<L extends Link>(
  nodes: readonly GenogramNode[],
  links: readonly L[],
  mode: AnonymisationMode | string | null | undefined,
): AnonymisedDocument<L> {
  if (!isAnonymising(mode)) return { nodes, edges: links, foyers: new Map() };
  const numbers = personNumbering(nodes);
  const households = householdReplacements(nodes);
  const foyers = new Map<string, string>();
  for (const [label, replacement] of households) foyers.set(replacement, label);
  return {
    nodes: nodes.map((node) =>
      node.type === 'genogram' ? anonymisedPerson(node, mode, numbers.get(node.id) ?? 0, households) : node,
    ),
    edges: links.map(anonymisedLink),
    foyers,
  };
}
