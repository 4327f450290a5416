// Class connectors: one `germain` line joining the children one parent has from different unions, and the
// questions the link sheet asks about a link's input.
import { defaultLinkData } from './factories.ts';
import {
  findNode,
  isFiliationLink,
  isPartnerLink,
  isPersonNode,
  isUnionNode,
  parentFiliationOf,
  partnersOfUnion,
  structuralTypeOf,
} from './document-queries.ts';
import { generationsOf } from './generations.ts';
import { takeId } from './ids.ts';
import { directLinkEnds, hasSiblingLink } from './person-links.ts';
import type { GenogramNode, HalfSiblingResult, IdCounter, Link, LinkData, LinkId, NodeId } from './types.ts';

/** The data members of a link that carry user input, as a list for the link sheet; none when nothing does. */
export function nonDefaultLinkFields(link: Link): string | undefined {
  const data = link.data as unknown as Readonly<Record<string, unknown>>;
  const counted: string[] = [];
  for (const [name, value] of Object.entries(data)) {
    switch (name) {
      case 'structuralType':
        break;
      case 'emotionalType':
        if (value !== undefined && value !== 'normale') counted.push(name);
        break;
      case 'direction':
      case 'eventLabel':
      case 'clinicalNotes':
        if (value !== undefined && value !== null && value !== '') counted.push(name);
        break;
      case 'timeline':
        if (value !== undefined && !(Array.isArray(value) && value.length === 0)) counted.push(name);
        break;
      case 'consanguinity':
        if (value !== undefined && value !== 'auto') counted.push(name);
        break;
      default:
        counted.push(`${name} (champ inconnu)`);
    }
  }
  return counted.length > 0 ? counted.join(', ') : undefined;
}

interface ChildOrigin {
  readonly childId: NodeId;
  readonly origin: NodeId;
}

/** Adds the class connectors the document lacks, and says which existing sibling links they replace or leave. */
export function linkHalfSiblings(nodes: readonly GenogramNode[], links: readonly Link[], counter: IdCounter): HalfSiblingResult {
  const generations = generationsOf(nodes, links);
  const childrenByParent = new Map<NodeId, ChildOrigin[]>();
  for (const node of nodes) {
    if (!isPersonNode(node)) continue;
    const parentage = parentFiliationOf(node.id, links);
    const source = parentage && findNode(nodes, parentage.source);
    if (!source) continue;
    const parents = isUnionNode(source) ? partnersOfUnion(source.id, links) : [source.id];
    for (const parentId of parents) {
      const list = childrenByParent.get(parentId) ?? [];
      if (!list.some((c) => c.childId === node.id)) list.push({ childId: node.id, origin: source.id });
      childrenByParent.set(parentId, list);
    }
  }

  const newEdges: Link[] = [];
  const retirees = new Set<LinkId>();
  const conservees = new Map<LinkId, string>();
  for (const [parentId, children] of childrenByParent) {
    if (new Set(children.map((c) => c.origin)).size < 2) continue;
    const originOf = new Map(children.map((c) => [c.childId, c.origin]));
    const candidates = [...links, ...newEdges];
    const crossing = candidates.filter((l) => {
      if (retirees.has(l.id)) return false;
      const a = originOf.get(l.source);
      const b = originOf.get(l.target);
      return a !== undefined && b !== undefined && a !== b;
    });
    if (crossing.some((l) => structuralTypeOf(l.data) !== 'germain' || l.data.siblingClass !== undefined)) continue;
    const withInput = crossing.flatMap((l) => {
      const motif = nonDefaultLinkFields(l);
      return motif === undefined ? [] : [{ id: l.id, motif }];
    });
    if (withInput.length > 0) {
      for (const { id, motif } of withInput) conservees.set(id, motif);
      continue;
    }
    const sorted = children
      .map((c) => findNode(nodes, c.childId)!)
      .sort((p, q) => p.position.x - q.position.x);
    if (sorted.length < 2) continue;
    const leftmost = sorted[0];
    const rightmost = sorted[sorted.length - 1];
    // Two children of the same union can be the outermost ones; a sibling line that already joins them must not
    // be doubled (and a second run must find its own connector there).
    const remaining = candidates.filter((l) => !retirees.has(l.id) && !crossing.includes(l));
    if (hasSiblingLink(leftmost.id, rightmost.id, remaining)) continue;
    for (const l of crossing) retirees.add(l.id);
    const ends = directLinkEnds(leftmost, rightmost, generations, false);
    const data: LinkData = { ...defaultLinkData('germain'), siblingClass: parentId };
    newEdges.push({ id: takeId(counter, 'edge'), ...ends, type: 'relation', data });
  }
  return {
    newEdges,
    retirees: [...retirees],
    conservees: [...conservees].map(([id, motif]) => ({ id, motif })),
  };
}

/**
 * The two persons between whom an affective link can stand in for a structural line that cannot show a quality:
 * the two partners of a couple, or the single parent and the child of a filiation.
 */
export function affectiveLinkEnds(
  link: Link,
  nodes: readonly GenogramNode[],
  links: readonly Link[],
): { aId: NodeId; bId: NodeId } | undefined {
  const isPerson = (id: NodeId) => isPersonNode(findNode(nodes, id));
  if (isPartnerLink(link)) {
    const partners = partnersOfUnion(link.target, links).filter(isPerson);
    return partners.length === 2 ? { aId: partners[0], bId: partners[1] } : undefined;
  }
  if (isFiliationLink(link)) {
    const source = findNode(nodes, link.source);
    const parents = (isUnionNode(source) ? partnersOfUnion(link.source, links) : [link.source]).filter(isPerson);
    return parents.length === 1 && isPerson(link.target) ? { aId: parents[0], bId: link.target } : undefined;
  }
  return undefined;
}
