// Attaching an existing person as the child of another.
import { createFiliationLink, createPartnerLink, createUnionNode } from './factories.ts';
import { findNode, isCouple, isPersonNode, parentFiliationOf, parentsOf, partnersOfUnion } from './document-queries.ts';
import { takeId } from './ids.ts';
import { descendantsOf } from './descendants.ts';
import { reasonText, refuse, refuseIf } from './refusal.ts';
import { chooseUnionForChild, validateChosenUnion } from './relatives.ts';
import type { GenogramNode, IdCounter, Link, NodeCreatingResult, NodeId } from './types.ts';

function filiationGuardKey(parent: NodeId, child: NodeId, nodes: readonly GenogramNode[], links: readonly Link[]) {
  if (parent === child) return 'lien.garde.sonPropreEnfant';
  if (parentsOf(child, nodes, links).some((p) => p.id === parent)) return 'lien.garde.dejaSonEnfant';
  if (isCouple(parent, child, links)) return 'lien.garde.coupleFiliation';
  if (descendantsOf(child, links).has(parent)) return 'lien.garde.cycle';
  return undefined;
}

/** Why the child cannot be attached under the parent, or none. */
export function filiationGuard(
  parent: NodeId,
  child: NodeId,
  nodes: readonly GenogramNode[],
  links: readonly Link[],
): string | undefined {
  return reasonText(filiationGuardKey(parent, child, nodes, links));
}

/**
 * Moves the child's filiation under one of the parent's unions (or a new one). The child's previous parents stay in
 * the genogram; the caller prunes the union this may leave without partner or child.
 */
export function attachAsChild(
  parent: NodeId,
  child: NodeId,
  options: { readonly unionId?: NodeId } | undefined,
  nodes: readonly GenogramNode[],
  links: readonly Link[],
  counter: IdCounter,
): NodeCreatingResult {
  refuseIf(filiationGuardKey(parent, child, nodes, links));
  if (!isPersonNode(findNode(nodes, parent)) || !isPersonNode(findNode(nodes, child))) refuse('relation.err.personneIntrouvable');
  const chosen = options?.unionId === '' ? undefined : options?.unionId;
  validateChosenUnion(parent, chosen, nodes, links);
  const existing = chooseUnionForChild(parent, chosen, links);
  // The union's other partner becomes a parent too: if that partner descends from the child, the child would
  // become its own ancestor through them.
  if (existing !== undefined) {
    const descendants = descendantsOf(child, links);
    if (partnersOfUnion(existing, links).some((p) => descendants.has(p))) refuse('lien.garde.cycle');
  }
  const newNodes: GenogramNode[] = [];
  const newEdges: Link[] = [];
  let unionId = existing;
  if (unionId === undefined) {
    unionId = takeId(counter, 'union');
    newNodes.push(createUnionNode(unionId));
    newEdges.push(createPartnerLink(takeId(counter, 'edge'), parent, unionId, 'union-left'));
  }
  const current = parentFiliationOf(child, links);
  newEdges.push(createFiliationLink(takeId(counter, 'edge'), unionId, 'union', child));
  return { newNodes, newEdges, removedEdgeIds: current ? [current.id] : [] };
}
