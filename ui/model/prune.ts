// Removal of unions left without a reason to exist: fewer than two partners and no child.
import { isFiliationLink, isPartnerLink, isUnionNode } from './document-queries.ts';
import type { GenogramNode, Link, LinkId, NodeId } from './types.ts';

export interface PruneResult {
  readonly nodes: readonly GenogramNode[];
  readonly edges: readonly Link[];
  /** Links removed with the orphaned unions: the cascade of a deletion. */
  readonly removedLinkIds: readonly LinkId[];
}

/**
 * Removes every orphaned union and the links that touch it. One pass suffices: an orphan's only links are its own
 * partner links, whose removal cannot orphan another union. When nothing is orphaned the very same arrays come back.
 */
export function pruneOrphanUnions(nodes: readonly GenogramNode[], links: readonly Link[]): PruneResult {
  const partnerCount = new Map<NodeId, number>();
  const filiationSources = new Set<NodeId>();
  for (const link of links) {
    if (isPartnerLink(link)) partnerCount.set(link.target, (partnerCount.get(link.target) ?? 0) + 1);
    else if (isFiliationLink(link)) filiationSources.add(link.source);
  }
  const orphans = new Set<NodeId>();
  for (const node of nodes) {
    if (isUnionNode(node) && !filiationSources.has(node.id) && (partnerCount.get(node.id) ?? 0) < 2) orphans.add(node.id);
  }
  if (orphans.size === 0) return { nodes, edges: links, removedLinkIds: [] };
  const removedLinkIds: LinkId[] = [];
  const edges = links.filter((l) => {
    const touches = orphans.has(l.source) || orphans.has(l.target);
    if (touches) removedLinkIds.push(l.id);
    return !touches;
  });
  return { nodes: nodes.filter((n) => !orphans.has(n.id)), edges, removedLinkIds };
}
