/**
 * An order as the placement takes it: every id a node the run knows, each id once.
 *
 * The layout's own orders are always so (each is a rearrangement of the first order), but `placeNodes` is open to
 * any order. An id the run knows nothing of (no record, no link) is no node: it is left out rather than given a
 * place that would push real persons apart. An id listed twice is placed once, at its first place, reading the
 * rows from the top generation down and each row from the left.
 */
import type { NodeId } from '../graph.ts';
import type { LayoutOrder } from '../order/layout-order.ts';

export function placeableOrder(order: LayoutOrder, known: ReadonlyMap<NodeId, unknown>): LayoutOrder {
  const seen = new Set<NodeId>();
  const placeable: LayoutOrder = new Map();
  for (const generation of [...order.keys()].sort((a, b) => a - b)) {
    const row: NodeId[] = [];
    for (const id of order.get(generation)!) {
      if (!known.has(id) || seen.has(id)) continue;
      seen.add(id);
      row.push(id);
    }
    placeable.set(generation, row);
  }
  return placeable;
}
