/**
 * Balancing: parents moved over their children, after the placement has put children under their parents.
 *
 * The placement goes top-down: each row is placed from the row above, and children pushed right by their
 * neighbours pull nothing back, so a couple often stands far to one side of its children and their bar stretches
 * over the families beside it. This pass goes the other way, bottom-up: in each row, from the lowest to the top, a
 * couple (two partners and their union point, each partner with no other union) moves toward the middle of its
 * children, as far as its neighbours in the row allow. A move never changes a row's order and never brings two
 * neighbours closer than the least spacing (60 beside a union point, 130 between children of one couple, 240
 * otherwise), so every rule the placement keeps still holds. A pinned person is a neighbour of the row whose height it
 * stands at, whatever its generation; pinned persons never move, and the index patient's couple stays: the patient stands at the origin of every automatic layout.
 *
 * The search keeps the balanced placement only when it scores strictly better.
 */
import type { NodePositions } from '../positions.ts';
import { PERSON_BOX, PINNED_ROW_TOLERANCE, SIBLING_SPACING, STRANGER_SPACING, UNION_SIZE, UNION_SPACING } from './placement-rules.ts';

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

/** The top of the row's unpinned persons, or null for a row without one. */
function rowTop(row: Int32Array, basis: BalancingBasis, positions: NodePositions): number | null {
  for (const id of row) if (!basis.isUnion[id] && !positions.pinned[id]) return positions.y[id];
  return null;
}

function leastSpacing(basis: BalancingBasis, a: number, b: number): number {
  if (basis.isUnion[a] || basis.isUnion[b]) return UNION_SPACING;
  const pa = basis.parentOf.get(a);
  return pa !== undefined && pa === basis.parentOf.get(b) ? SIBLING_SPACING : STRANGER_SPACING;
}

/** Moves couples over their children, bottom row first, in place; returns whether anything moved. */
export function balanceCouples(basis: BalancingBasis, positions: NodePositions, rowOrder: readonly number[]): boolean {
  const { x, pinned } = positions;
  // A pinned person stands where the user put it, perhaps in another generation's row: it is a neighbour of the row
  // whose height it stands at.
  const pinnedIds: number[] = [];
  for (let i = 0; i < pinned.length; i++) if (pinned[i]) pinnedIds.push(i);
  let moved = false;
  for (const r of rowOrder) {
    const row = basis.rows[r];
    const top = rowTop(row, basis, positions);
    const members = top === null ? [...row] : [...row, ...pinnedIds.filter((p) => Math.abs(positions.y[p] - top) < PINNED_ROW_TOLERANCE && !row.includes(p))];
    const ids = members.sort((a, b) => x[a] - x[b] || a - b);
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
      // Every node beyond the couple within reach counts, not only the next one: a union point standing close to
      // a person must not let the couple come closer to that person than their spacing.
      let room = Infinity;
      if (wanted < 0) {
        for (let k = first - 1; k >= 0 && x[ids[first]] - x[ids[k]] < STRANGER_SPACING - wanted; k--) {
          room = Math.min(room, x[ids[first]] - x[ids[k]] - leastSpacing(basis, ids[k], ids[first]));
        }
      } else {
        for (let k = last + 1; k < ids.length && x[ids[k]] - x[ids[last]] < STRANGER_SPACING + wanted; k++) {
          room = Math.min(room, x[ids[k]] - x[ids[last]] - leastSpacing(basis, ids[last], ids[k]));
        }
      }
      const delta = Math.sign(wanted) * Math.min(Math.abs(wanted), Math.max(0, room));
      if (Math.abs(delta) < 0.5 || !Number.isFinite(delta)) continue;
      for (let k = first; k <= last; k++) x[ids[k]] += delta;
      moved = true;
    }
  }
  return moved;
}
