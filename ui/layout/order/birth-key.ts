import { dateSortKey } from '../../core/fuzzy-date.ts';
import { type LayoutNode, isPersonNode } from '../graph.ts';

/** A person's birth date as a sort key; null for union nodes and for dates that do not parse. */
export function birthSortKey(node: LayoutNode): number | null {
  if (!isPersonNode(node)) return null;
  return dateSortKey(node.data?.metadata?.identity?.birthDate ?? '');
}
