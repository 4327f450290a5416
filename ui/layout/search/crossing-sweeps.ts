/**
 * Starting orders aimed at crossings: barycentre and median sweeps over the generations.
 *
 * The first order follows the traversal of the family, which says nothing about where lines will cross; the
 * search's moves then repair it locally and end in poor optima on larger families. These sweeps give the search
 * better places to start from. A downward sweep takes the rows from the top: each unit of a row is given the mean
 * (or the median) x of the parents of its persons, and the row is sorted by it; an upward sweep does the same from
 * the bottom with the x of the children of the unit's union points. Units keep together what must stay together:
 * a unit is a run of consecutive order blocks of one sibship (so siblings, and twins among them, keep their birth
 * order), each block a person with its couples (so partners stay beside each other). A unit with no neighbour in
 * the row it looks at keeps its place. After each row is sorted, its nodes take over the x of the places they move
 * into, so the next row is sorted against where this one will roughly stand, without placing the whole order.
 * Adjacent transpositions then run over each row's units, kept when they lower the number of crossings between
 * children's lines of this row and the row above it (counted as inversions of the lines' ends), which a sort on
 * averages alone can leave.
 *
 * The placement draws the index patient's conjugal side mirrored (its x negated), so the order of those nodes in
 * a row runs right to left; the sweeps sort on the coordinate the placement lays rows out in, which is the x for
 * other nodes and −x for those. A unit holding a pinned person is sorted by where that person stands, so that the
 * rest of its row is ordered around it.
 *
 * Each sweep yields a whole order; the search places and scores it like any other candidate and keeps it only when
 * it is better.
 */
import type { NodeId } from '../graph.ts';
import type { LayoutOrder } from '../order/layout-order.ts';
import { type MoveContext, orderBlocks } from './order-moves.ts';

export type SweepDirection = 'down' | 'up';
export type SweepMeasure = 'mean' | 'median';

interface Unit {
  readonly ids: NodeId[];
  readonly mirrored: boolean;
  key: number;
  readonly place: number;
}

/** Orders made by alternating sweeps from `order`, whose nodes stand at `xOf`; one order per sweep. */
export function sweepOrders(
  order: LayoutOrder,
  xOf: (id: NodeId) => number | undefined,
  ctx: MoveContext,
  sweeps: readonly SweepDirection[],
  measure: SweepMeasure,
): LayoutOrder[] {
  const x = new Map<NodeId, number>();
  for (const row of order.values()) {
    for (const id of row) {
      const value = xOf(id);
      if (value !== undefined && Number.isFinite(value)) x.set(id, value);
    }
  }
  const results: LayoutOrder[] = [];
  let current = order;
  for (const direction of sweeps) {
    current = sweep(current, x, ctx, direction, measure);
    results.push(current);
  }
  return results;
}

function sweep(order: LayoutOrder, x: Map<NodeId, number>, ctx: MoveContext, direction: SweepDirection, measure: SweepMeasure): LayoutOrder {
  const generations = [...order.keys()].sort((a, b) => a - b);
  if (direction === 'up') generations.reverse();
  let result: LayoutOrder | null = null;
  for (const gen of generations.slice(1)) {
    const row = order.get(gen)!;
    const next = sortRow(row, x, ctx, direction, measure);
    if (next === row) continue;
    result ??= new Map(order);
    result.set(gen, next);
  }
  return result ?? order;
}

/** The coordinate the placement lays a row out in: x, or −x on the mirrored side. */
function coordinate(id: NodeId, x: ReadonlyMap<NodeId, number>, ctx: MoveContext): number | undefined {
  const value = x.get(id);
  if (value === undefined) return undefined;
  return ctx.structure.mirrorSet.has(id) ? -value : value;
}

function unitsOf(row: readonly NodeId[], ctx: MoveContext): Unit[] {
  const units: Unit[] = [];
  let cle: NodeId | null = null;
  for (const block of orderBlocks(row, ctx)) {
    const last = units[units.length - 1];
    if (last && block.cle !== null && block.cle === cle) last.ids.push(...block.ids);
    else {
      const first = block.ids.find((id) => !ctx.unions.has(id)) ?? block.ids[0];
      units.push({ ids: [...block.ids], mirrored: ctx.structure.mirrorSet.has(first), key: 0, place: units.length });
    }
    cle = block.cle;
  }
  return units;
}

function neighbours(unit: Unit, ctx: MoveContext, direction: SweepDirection): NodeId[] {
  const { parentUnionOfPerson, childrenByUnion } = ctx.structure;
  const result: NodeId[] = [];
  for (const id of unit.ids) {
    if (direction === 'down') {
      if (ctx.unions.has(id)) continue;
      const parent = parentUnionOfPerson.get(id);
      if (parent !== undefined) result.push(parent);
    } else {
      for (const child of childrenByUnion.get(id) ?? []) result.push(child);
    }
  }
  return result;
}

function central(values: number[], measure: SweepMeasure): number {
  if (measure === 'mean') return values.reduce((s, v) => s + v, 0) / values.length;
  values.sort((a, b) => a - b);
  const mid = values.length >> 1;
  return values.length % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

function sortRow(
  row: NodeId[],
  x: Map<NodeId, number>,
  ctx: MoveContext,
  direction: SweepDirection,
  measure: SweepMeasure,
): NodeId[] {
  const units = unitsOf(row, ctx);
  if (units.length < 2) return row;
  for (const unit of units) {
    const pinned = unit.ids.find((id) => ctx.pinned.has(id));
    if (pinned !== undefined) {
      unit.key = coordinate(pinned, x, ctx) ?? Number.NaN;
      continue;
    }
    const seen: number[] = [];
    for (const n of neighbours(unit, ctx, direction)) {
      const value = x.get(n);
      if (value !== undefined) seen.push(value);
    }
    const own = coordinate(unit.ids.find((id) => x.has(id)) ?? unit.ids[0], x, ctx);
    if (seen.length === 0) unit.key = own ?? Number.NaN;
    else {
      const wanted = central(seen, measure);
      unit.key = unit.mirrored ? -wanted : wanted;
    }
  }
  // A unit without any x keeps the key of the unit before it, so that it stays beside it.
  let previous = -Infinity;
  for (const unit of units) {
    if (Number.isNaN(unit.key)) unit.key = previous;
    previous = unit.key;
  }
  const sorted = [...units].sort((a, b) => a.key - b.key || a.place - b.place);
  if (direction === 'down') transpose(sorted, x, ctx);
  if (sorted.every((u, i) => u === units[i])) return row;
  const next = sorted.flatMap((u) => u.ids);
  // The row's nodes take over the coordinates of the places they move into.
  const slots = row.map((id) => coordinate(id, x, ctx)).filter((v): v is number => v !== undefined).sort((a, b) => a - b);
  let k = 0;
  for (const id of next) {
    if (!x.has(id) || k >= slots.length) continue;
    const slot = slots[k++];
    x.set(id, ctx.structure.mirrorSet.has(id) ? -slot : slot);
  }
  return next;
}

/**
 * Adjacent transpositions over the units of a row, kept while they lower the crossings of the children's lines
 * that come down from the row above: a line is its parent's x above and its child's place in the row, and two
 * lines cross when those two orders disagree.
 */
function transpose(units: Unit[], x: ReadonlyMap<NodeId, number>, ctx: MoveContext): void {
  const parents = units.map((u) => {
    const values: number[] = [];
    for (const n of neighbours(u, ctx, 'down')) {
      const value = x.get(n);
      // Compared in the row's own coordinate, as the units are.
      if (value !== undefined) values.push(u.mirrored ? -value : value);
    }
    return values;
  });
  const crossings = (a: number[], b: number[]) => {
    // Lines of a (left) against lines of b (right): they cross when a's parent stands right of b's.
    let count = 0;
    for (const p of a) for (const q of b) if (p > q) count++;
    return count;
  };
  for (let pass = 0; pass < 4; pass++) {
    let improved = false;
    for (let i = 0; i + 1 < units.length; i++) {
      const a = parents[i];
      const b = parents[i + 1];
      if (a.length === 0 || b.length === 0) continue;
      if (crossings(b, a) < crossings(a, b)) {
        [units[i], units[i + 1]] = [units[i + 1], units[i]];
        [parents[i], parents[i + 1]] = [parents[i + 1], parents[i]];
        improved = true;
      }
    }
    if (!improved) break;
  }
}
