// Questions asked of the document's arrays. "First" always means first in link order.
import { translate } from '../i18n/index.ts';
import {
  CONSANGUINITY_MODES,
  DIRECTIONS,
  EMOTIONAL_TYPES,
  EVENT_CATEGORIES,
  FILIATION_KINDS,
  STRUCTURAL_TYPES,
  type ConsanguinityMode,
  type Direction,
  type EmotionalType,
  type EventCategory,
  type FiliationKind,
  type GenogramNode,
  type Identity,
  type Link,
  type LinkData,
  type LinkId,
  type LinkRole,
  type NodeId,
  type PersonNode,
  type StructuralType,
  type UnionNode,
} from './types.ts';

function member<T extends string>(values: readonly T[], value: unknown): value is T {
  return typeof value === 'string' && (values as readonly string[]).includes(value);
}

// --- Readers of link data: each member as it reads when missing or unknown ---------------------------------------

export function structuralTypeOf(data: Partial<LinkData> | undefined): StructuralType {
  return member(STRUCTURAL_TYPES, data?.structuralType) ? data.structuralType : 'normal';
}
export function emotionalTypeOf(data: Partial<LinkData> | undefined): EmotionalType {
  return member(EMOTIONAL_TYPES, data?.emotionalType) ? data.emotionalType : 'normale';
}
export function directionOf(data: Partial<LinkData> | undefined): Direction {
  return member(DIRECTIONS, data?.direction) ? data.direction : '';
}
export function consanguinityOf(data: Partial<LinkData> | undefined): ConsanguinityMode {
  return member(CONSANGUINITY_MODES, data?.consanguinity) ? data.consanguinity : 'auto';
}
export function filiationKindOf(data: Partial<LinkData> | undefined): FiliationKind {
  return member(FILIATION_KINDS, data?.filiationKind) ? data.filiationKind : 'biologique';
}
export function eventCategoryOf(type: unknown): EventCategory {
  return member(EVENT_CATEGORIES, type) ? type : 'autre';
}

// --- Nodes -----------------------------------------------------------------------------------------------------

export function isPersonNode(node: GenogramNode | undefined): node is PersonNode {
  return node?.type === 'genogram';
}
export function isUnionNode(node: GenogramNode | undefined): node is UnionNode {
  return node?.type === 'union';
}

export function findNode(nodes: readonly GenogramNode[], id: NodeId): GenogramNode | undefined {
  return nodes.find((n) => n.id === id);
}

/** Id of the index patient: the first person whose `isPatient` is set, or none. */
export function patientIdOf(nodes: readonly GenogramNode[]): NodeId | undefined {
  return nodes.find((n): n is PersonNode => isPersonNode(n) && n.data.metadata.isPatient === true)?.id;
}

/** The deceased rule: the flag counts only for a born person (no life symbol). */
export function isDeceased(identity: Pick<Identity, 'isDeceased' | 'lifeSymbol'>): boolean {
  return identity.isDeceased === true && !identity.lifeSymbol;
}

/** Display name in lists, menus and messages. */
export function personName(person: PersonNode): string {
  const { firstName, lastName } = person.data.metadata.identity;
  return `${firstName ?? ''} ${lastName ?? ''}`.trim() || translate('notation.sansNom');
}

// --- Link roles ------------------------------------------------------------------------------------------------

export function isPartnerLink(link: Link): boolean {
  return link.targetHandle === 'union-left' || link.targetHandle === 'union-right';
}
export function isFiliationLink(link: Link): boolean {
  return !isPartnerLink(link) && structuralTypeOf(link.data) === 'filiation';
}
export function linkRole(link: Link): LinkRole {
  if (isPartnerLink(link)) return 'partner';
  return structuralTypeOf(link.data) === 'filiation' ? 'filiation' : 'direct';
}

// --- Kinship structure -----------------------------------------------------------------------------------------

/** The person's parentage: the first link of structural type `filiation` ending at the person. */
export function parentFiliationOf(personId: NodeId, links: readonly Link[]): Link | undefined {
  return links.find((l) => l.target === personId && structuralTypeOf(l.data) === 'filiation');
}

export function partnersOfUnion(unionId: NodeId, links: readonly Link[]): NodeId[] {
  return links.filter((l) => l.target === unionId && isPartnerLink(l)).map((l) => l.source);
}

export function unionsOfPerson(personId: NodeId, links: readonly Link[]): NodeId[] {
  return links.filter((l) => l.source === personId && isPartnerLink(l)).map((l) => l.target);
}

export function isCouple(a: NodeId, b: NodeId, links: readonly Link[]): boolean {
  const unionsOfA = new Set(unionsOfPerson(a, links));
  return unionsOfPerson(b, links).some((u) => unionsOfA.has(u));
}

/** Ids of the parents recorded by a parentage: the source union's partners, or the source person itself. */
function parentIdsOfSource(sourceId: NodeId, nodes: readonly GenogramNode[], links: readonly Link[]): NodeId[] {
  const source = findNode(nodes, sourceId);
  if (!source) return [];
  return isUnionNode(source) ? partnersOfUnion(sourceId, links) : [sourceId];
}

/** The person nodes of the person's parentage; ids that name no node are skipped. */
export function parentsOf(personId: NodeId, nodes: readonly GenogramNode[], links: readonly Link[]): PersonNode[] {
  const parentage = parentFiliationOf(personId, links);
  if (!parentage) return [];
  return parentIdsOfSource(parentage.source, nodes, links)
    .map((id) => findNode(nodes, id))
    .filter(isPersonNode);
}

/** For a partner link, the other partner link of the same union. */
export function partnerTwinLink(link: Link, links: readonly Link[]): LinkId | undefined {
  if (!isPartnerLink(link)) return undefined;
  return links.find((l) => l.id !== link.id && l.target === link.target && isPartnerLink(l))?.id;
}

// --- Descriptions ----------------------------------------------------------------------------------------------

export type LinkDescription =
  | { readonly kind: 'couple'; readonly names: readonly string[] }
  | { readonly kind: 'filiation'; readonly parents: readonly string[]; readonly child?: string }
  | {
      readonly kind: 'direct';
      /** The source's name first, then the target's. */
      readonly names: readonly string[];
      /** What the line stands for; absent, the link is described without its kind. */
      readonly nature?: { readonly structural: StructuralType; readonly emotional: EmotionalType; readonly direction: Direction };
    };

function namesOf(ids: readonly NodeId[], nodes: readonly GenogramNode[]): string[] {
  return ids
    .map((id) => findNode(nodes, id))
    .filter(isPersonNode)
    .map(personName);
}

/** Who a link joins, by display names; ends that are not persons are left out. */
export function describeLink(link: Link, nodes: readonly GenogramNode[], links: readonly Link[]): LinkDescription {
  switch (linkRole(link)) {
    case 'partner':
      return { kind: 'couple', names: namesOf(partnersOfUnion(link.target, links), nodes) };
    case 'filiation': {
      const [child] = namesOf([link.target], nodes);
      return { kind: 'filiation', parents: namesOf(parentIdsOfSource(link.source, nodes, links), nodes), child };
    }
    default:
      return {
        kind: 'direct',
        names: namesOf([link.source, link.target], nodes),
        nature: { structural: structuralTypeOf(link.data), emotional: emotionalTypeOf(link.data), direction: directionOf(link.data) },
      };
  }
}
