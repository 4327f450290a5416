/**
 * Orders normalised before they are placed, so that no order the search tries can separate twins.
 *
 * Twins are drawn as two legs rising to one apex: a person standing between them breaks the pair, and the apex then
 * reads as joining strangers. Children of a union are ordered by birth, and twins share a birth date with a
 * sibling only by chance, but moves of the search (and a remembered order from before the twins were linked) can
 * put someone between them. Here, for each twin pair of one row, whatever stands between the two is moved out:
 * the first twin's own union points and partners to its left, the second twin's to its right, and anyone else
 * past the second twin, in their order. A pair already side by side leaves the order as it is, and an order with
 * nothing to move is returned unchanged (the same object), so the placement of families without twins never
 * changes.
 */
import { type LayoutLink, type LayoutNode, type NodeId, isPartnerLink, isPersonNode, isUnionNode, structuralTypeOf } from '../graph.ts';
import type { LayoutOrder } from './layout-order.ts';

export interface TwinBasis {
  readonly pairs: readonly (readonly [NodeId, NodeId])[];
  /** What is drawn beside each node: a person's union points, partners and twin; a union point's partners. */
  readonly attached: ReadonlyMap<NodeId, ReadonlySet<NodeId>>;
  /** The row of each twin, when known in advance (the order keeps every node in its generation). */
  readonly rowOf?: ReadonlyMap<NodeId, number>;
}

export function twinBasis(
  nodes: readonly LayoutNode[],
  links: readonly LayoutLink[],
  generations?: ReadonlyMap<NodeId, number>,
): TwinBasis {
  const byId = new Map<NodeId, LayoutNode>();
  for (const n of nodes) if (!byId.has(n.id)) byId.set(n.id, n);
  const pairs: [NodeId, NodeId][] = [];
  const partners = new Map<NodeId, NodeId[]>();
  for (const link of links) {
    if (isPartnerLink(link) && isUnionNode(byId.get(link.target))) {
      const list = partners.get(link.target) ?? [];
      list.push(link.source);
      partners.set(link.target, list);
      continue;
    }
    const type = structuralTypeOf(link);
    if ((type === 'jumeaux' || type === 'jumeaux-mono') && link.source !== link.target) {
      if (isPersonNode(byId.get(link.source)) && isPersonNode(byId.get(link.target))) pairs.push([link.source, link.target]);
    }
  }
  const attached = new Map<NodeId, Set<NodeId>>();
  const attach = (from: NodeId, to: NodeId) => {
    const set = attached.get(from) ?? new Set<NodeId>();
    set.add(to);
    attached.set(from, set);
  };
  for (const [union, list] of partners) {
    for (const p of list) {
      attach(p, union);
      attach(union, p);
    }
  }
  for (const [a, b] of pairs) {
    attach(a, b);
    attach(b, a);
  }
  const rowOf = generations ? new Map(pairs.flatMap(([a, b]) => [[a, generations.get(a) ?? 0], [b, generations.get(b) ?? 0]] as [NodeId, number][])) : undefined;
  return { pairs, attached, rowOf };
}

export function keepTwinsTogether(order: LayoutOrder, basis: TwinBasis): LayoutOrder {
  if (basis.pairs.length === 0) return order;
  let result: Map<number, NodeId[]> | null = null;
  let rowOf = basis.rowOf;
  if (!rowOf) {
    const rows = new Map<NodeId, number>();
    for (const [g, row] of order) for (const id of row) if (!rows.has(id)) rows.set(id, g);
    rowOf = rows;
  }
  for (const [a, b] of basis.pairs) {
    const g = rowOf.get(a);
    if (g === undefined || g !== rowOf.get(b)) continue;
    const row = (result?.get(g) ?? order.get(g))!;
    const places = placesOf(row);
    let i = places.get(a) ?? -1;
    let j = places.get(b) ?? -1;
    if (i < 0 || j < 0) continue;
    if (i > j) [i, j] = [j, i];
    if (j === i + 1) continue;
    const first = row[i];
    const second = row[j];
    const between = row.slice(i + 1, j);
    if (between.length === 0) continue;
    // What hangs on each twin (its couples, a partner's own twin…) goes to that twin's outer side.
    const inBetween = new Set(between);
    const ofFirst = reachable(first, second, inBetween, basis);
    const ofSecond = reachable(second, first, inBetween, basis);
    const toFirst = between.filter((id) => ofFirst.has(id));
    const toSecond = between.filter((id) => !ofFirst.has(id) && ofSecond.has(id));
    const others = between.filter((id) => !ofFirst.has(id) && !ofSecond.has(id));
    const next = [...row.slice(0, i), ...toFirst.reverse(), first, second, ...toSecond, ...others, ...row.slice(j + 1)];
    result ??= new Map(order);
    result.set(g, next);
  }
  return result ?? order;
}


/** The ids among `within` reached from `start` along couples and twin pairs, without passing through `avoid`. */
function reachable(start: NodeId, avoid: NodeId, within: ReadonlySet<NodeId>, basis: TwinBasis): Set<NodeId> {
  const met = new Set<NodeId>();
  const queue = [start];
  while (queue.length > 0) {
    const id = queue.pop()!;
    for (const next of basis.attached.get(id) ?? []) {
      if (next === avoid || next === start || met.has(next) || !within.has(next)) continue;
      met.add(next);
      queue.push(next);
    }
  }
  return met;
}

// Rows are shared by the orders a search makes from one another (moves copy only the rows they change), so the
// place of each id in a row is worked out once per row.
const rowPlaces = new WeakMap<readonly NodeId[], Map<NodeId, number>>();

function placesOf(row: readonly NodeId[]): Map<NodeId, number> {
  let places = rowPlaces.get(row);
  if (!places) {
    places = new Map();
    for (let k = row.length - 1; k >= 0; k--) places.set(row[k], k);
    rowPlaces.set(row, places);
  }
  return places;
}
