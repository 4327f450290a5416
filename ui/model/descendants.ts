// Who descends from whom, through unions and through filiation links that leave a person directly.
import { isFiliationLink, isPartnerLink } from './document-queries.ts';
import type { Link, NodeId } from './types.ts';

function push<K, V>(map: Map<K, V[]>, key: K, value: V): void {
  const list = map.get(key);
  if (list) list.push(value);
  else map.set(key, [value]);
}

/**
 * Every person who descends from the given one: children through the person's unions, and also through filiation
 * links that leave the person directly (older documents, or a link whose structural type was changed by hand).
 * Following both is what keeps the cycle guard from being walked around. The start itself is listed only when a
 * cycle already leads back to it.
 */
export function descendantsOf(personId: NodeId, links: readonly Link[]): Set<NodeId> {
  const unionsByPerson = new Map<NodeId, NodeId[]>();
  const childrenBySource = new Map<NodeId, NodeId[]>();
  for (const link of links) {
    if (isPartnerLink(link)) push(unionsByPerson, link.source, link.target);
    else if (isFiliationLink(link)) push(childrenBySource, link.source, link.target);
  }
  const found = new Set<NodeId>();
  const explored = new Set<NodeId>([personId]);
  const queue: NodeId[] = [personId];
  for (let i = 0; i < queue.length; i += 1) {
    const current = queue[i];
    for (const source of [...(unionsByPerson.get(current) ?? []), current]) {
      for (const childId of childrenBySource.get(source) ?? []) {
        found.add(childId);
        if (!explored.has(childId)) {
          explored.add(childId);
          queue.push(childId);
        }
      }
    }
  }
  return found;
}
