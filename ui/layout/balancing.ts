/**
 * Balancing: parents moved over their children, after the placement has put children under their parents.
 *
 * The placement goes top-down: each row is placed from the row above, and children pushed right by their
 * neighbours pull nothing back, so a couple often stands far to one side of its children and their bar stretches
 * over the families beside it. This pass goes the other way, bottom-up: in each row, from the lowest to the top, a
 * couple (two partners and their union point, each partner with no other union) moves toward the middle of its
 * children, as far as its neighbours in the row allow. A move never changes a row's order and never brings two
 * neighbours closer than the least spacing (60 beside a union point, 130 between children of one couple, 240
 * otherwise), so every rule the placement keeps still holds. Pinned persons and couples with a pinned partner stay,
 * and so does the index patient's couple: the patient stands at the origin of every automatic layout.
 *
 * The search keeps the balanced placement only when it scores strictly better.
 */
import type { NodePositions } from './placement.ts';
import { PERSON_BOX, SIBLING_SPACING, STRANGER_SPACING, UNION_SIZE, UNION_SPACING } from './placement-rules.ts';

export interface BalancingBasis {
  /** Node numbers of each row, any order. */
  readonly rows: readonly Int32Array[];
  readonly isUnion: Uint8Array;
  /** The partners of each union, by node number. */
  readonly partnersOf: ReadonlyMap<number, readonly number[]>;
  readonly childrenOf: ReadonlyMap<number, readonly number[]>;
  readonly unionsOf: ReadonlyMap<number, readonly number[]>;
  /** The filiation source of each child. */
  readonly parentOf: ReadonlyMap<number, number>;
  /** The index patient, who stays at the origin of the drawing. */
  readonly patient: number | undefined;
}

function leastSpacing(basis: BalancingBasis, a: number, b: number): number {
  if (basis.isUnion[a] || basis.isUnion[b]) return UNION_SPACING;
  const pa = basis.parentOf.get(a);
  return pa !== undefined && pa === basis.parentOf.get(b) ? SIBLING_SPACING : STRANGER_SPACING;
}

/** Moves couples over their children, bottom row first, in place; returns whether anything moved. */
export function balanceCouples(basis: BalancingBasis, positions: NodePositions, rowOrder: readonly number[]): boolean {
  const { x, pinned } = positions;
  let moved = false;
  for (const r of rowOrder) {
    const row = basis.rows[r];
    const ids = [...row].sort((a, b) => x[a] - x[b] || a - b);
    const place = new Map<number, number>();
    ids.forEach((id, k) => place.set(id, k));
    for (const u of ids) {
      if (!basis.isUnion[u] || pinned[u]) continue;
      const partners = basis.partnersOf.get(u);
      const children = basis.childrenOf.get(u);
      if (!partners || partners.length !== 2 || !children || children.length === 0) continue;
      if (partners.some((p) => pinned[p] || p === basis.patient || place.get(p) === undefined || (basis.unionsOf.get(p)?.length ?? 0) !== 1)) continue;
      const [first, last] = [place.get(partners[0])!, place.get(partners[1])!].sort((a, b) => a - b);
      // The couple must stand together: its two partners and its union point, nothing else between.
      if (last - first !== 2 || place.get(u) !== first + 1) continue;
      let centre = 0;
      for (const c of children) centre += x[c] + PERSON_BOX / 2;
      centre /= children.length;
      const wanted = centre - (x[u] + UNION_SIZE / 2);
      // Only toward the children, and only as far as the neighbour on that side leaves room.
      let room = Infinity;
      if (wanted < 0 && first > 0) room = x[ids[first]] - x[ids[first - 1]] - leastSpacing(basis, ids[first - 1], ids[first]);
      if (wanted > 0 && last + 1 < ids.length) room = x[ids[last + 1]] - x[ids[last]] - leastSpacing(basis, ids[last], ids[last + 1]);
      const delta = Math.sign(wanted) * Math.min(Math.abs(wanted), Math.max(0, room));
      if (Math.abs(delta) < 0.5 || !Number.isFinite(delta)) continue;
      for (let k = first; k <= last; k++) x[ids[k]] += delta;
      moved = true;
    }
  }
  return moved;
}
