// Direct links between two persons (qualities, siblings, twins) and couples.
import { createPartnerLink, createUnionNode, defaultLinkData } from './factories.ts';
import { emotionalTypeOf, findNode, isCouple, isPersonNode, structuralTypeOf } from './document-queries.ts';
import { generationOf, generationsOf } from './generations.ts';
import { takeId } from './ids.ts';
import { reasonText, refuse, refuseIf } from './refusal.ts';
import {
  SIBLING_KINDS,
  TWIN_KINDS,
  type CoupleResult,
  type EmotionalType,
  type GenerationMap,
  type GenogramNode,
  type Handle,
  type IdCounter,
  type Link,
  type LinkCreatingResult,
  type NodeId,
  type StructuralType,
  type TwinKind,
} from './types.ts';

export function isTwinKind(type: string | undefined): type is TwinKind {
  return (TWIN_KINDS as readonly (string | undefined)[]).includes(type);
}

function isSiblingKind(type: string): boolean {
  return (SIBLING_KINDS as readonly string[]).includes(type);
}

function joins(link: Link, a: NodeId, b: NodeId): boolean {
  return (link.source === a && link.target === b) || (link.source === b && link.target === a);
}

/** A sibling-kind link (`germain`, twins) already joins the two persons. */
export function hasSiblingLink(a: NodeId, b: NodeId, links: readonly Link[]): boolean {
  return links.some((l) => joins(l, a, b) && isSiblingKind(structuralTypeOf(l.data)));
}

function linkGuardKey(a: NodeId, b: NodeId, links: readonly Link[], type: StructuralType, quality: EmotionalType | undefined) {
  if (a === b) return 'lien.garde.memePersonne';
  if (isTwinKind(type) && isCouple(a, b, links)) return 'lien.garde.dejaCouple';
  if (type === 'normal') {
    // Qualities are compared as they read: a missing one is `normale`, the quality of a link made without one.
    const asked = quality ?? 'normale';
    const sameQuality = links.some(
      (l) => joins(l, a, b) && structuralTypeOf(l.data) === 'normal' && emotionalTypeOf(l.data) === asked,
    );
    return sameQuality ? 'lien.garde.dejaQualite' : undefined;
  }
  return hasSiblingLink(a, b, links) ? 'lien.garde.dejaStructurel' : undefined;
}

/** Why a direct link of this type and quality cannot join a and b, or none. */
export function linkGuard(
  a: NodeId,
  b: NodeId,
  links: readonly Link[],
  structuralType: StructuralType = 'normal',
  quality?: EmotionalType,
): string | undefined {
  return reasonText(linkGuardKey(a, b, links, structuralType, quality));
}

export interface LinkEnds {
  readonly source: NodeId;
  readonly target: NodeId;
  readonly sourceHandle: Handle;
  readonly targetHandle: Handle;
}

/**
 * Where a direct link between two persons attaches: side by side within a generation (top to top for a couple),
 * from the older generation's bottom to the younger one's top otherwise.
 */
export function directLinkEnds(
  a: GenogramNode,
  b: GenogramNode,
  generations: GenerationMap,
  asCouple: boolean,
): LinkEnds {
  const ga = generationOf(generations, a.id);
  const gb = generationOf(generations, b.id);
  if (ga !== gb) {
    const [older, younger] = ga < gb ? [a, b] : [b, a];
    return { source: older.id, target: younger.id, sourceHandle: 'bottom', targetHandle: 'top' };
  }
  const [left, right] = b.position.x < a.position.x ? [b, a] : [a, b];
  return asCouple
    ? { source: left.id, target: right.id, sourceHandle: 'top', targetHandle: 'top' }
    : { source: left.id, target: right.id, sourceHandle: 'right', targetHandle: 'left' };
}

/**
 * One direct link between a and b: a twin link (of a twin kind) or a plain link with the asked quality (any other
 * type). The first person is not necessarily the link's source.
 */
export function linkPersons(
  a: NodeId,
  b: NodeId,
  quality: EmotionalType | undefined,
  nodes: readonly GenogramNode[],
  links: readonly Link[],
  counter: IdCounter,
  structuralType: StructuralType = 'normal',
): LinkCreatingResult {
  const type: StructuralType = isTwinKind(structuralType) ? structuralType : 'normal';
  refuseIf(linkGuardKey(a, b, links, type, quality));
  const nodeA = findNode(nodes, a);
  const nodeB = findNode(nodes, b);
  if (!isPersonNode(nodeA) || !isPersonNode(nodeB)) refuse('relation.err.personneIntrouvable');
  const generations = generationsOf(nodes, links);
  if (isTwinKind(type)) {
    if (generationOf(generations, a) !== generationOf(generations, b)) refuse('relation.err.jumeauxGeneration');
    const [left, right] = nodeB.position.x < nodeA.position.x ? [b, a] : [a, b];
    const twin: Link = {
      id: takeId(counter, 'edge'),
      source: left,
      target: right,
      sourceHandle: 'top',
      targetHandle: 'top',
      type: 'relation',
      data: defaultLinkData(type),
    };
    return { newEdges: [twin] };
  }
  const ends = directLinkEnds(nodeA, nodeB, generations, isCouple(a, b, links));
  const data = quality === undefined ? defaultLinkData('normal') : { ...defaultLinkData('normal'), emotionalType: quality };
  return { newEdges: [{ id: takeId(counter, 'edge'), ...ends, type: 'relation', data }] };
}

function coupleGuardKey(a: NodeId, b: NodeId, links: readonly Link[]): string | undefined {
  if (a === b) return 'lien.garde.coupleAvecSoi';
  if (isCouple(a, b, links)) return 'lien.garde.dejaEnCouple';
  return undefined;
}

/** Why a and b cannot be made a couple, or none. Relatives may be: consanguinity is marked, not refused. */
export function coupleGuard(a: NodeId, b: NodeId, links: readonly Link[]): string | undefined {
  return reasonText(coupleGuardKey(a, b, links));
}

/** A new union (a marriage by default) with a on its left and b on its right. */
export function linkAsCouple(
  a: NodeId,
  b: NodeId,
  nodes: readonly GenogramNode[],
  links: readonly Link[],
  counter: IdCounter,
): CoupleResult {
  refuseIf(coupleGuardKey(a, b, links));
  if (!isPersonNode(findNode(nodes, a)) || !isPersonNode(findNode(nodes, b))) refuse('relation.err.personneIntrouvable');
  const unionId = takeId(counter, 'union');
  const left = createPartnerLink(takeId(counter, 'edge'), a, unionId, 'union-left');
  const right = createPartnerLink(takeId(counter, 'edge'), b, unionId, 'union-right');
  return { newNodes: [createUnionNode(unionId)], newEdges: [left, right] };
}
