import { sortByKey, sortByKeyAndPlace } from '../sorting/dense-sort.ts';
import { type Placement, SIBLING_SPACING, STRANGER_SPACING } from './placement-rules.ts';

const PASSES = 2;

/** Scratch columns of the compaction, one per run. */
interface Scratch {
  readonly groupMark: Int32Array;
  readonly groupOf: Int32Array;
  readonly groupRoot: Int32Array;
  /** Members of group g: members[memberStart[g]] … members[memberStart[g + 1] − 1]. */
  readonly memberStart: Int32Array;
  readonly members: Int32Array;
  /** Nodes with their group, in meeting order, before they are gathered per group. */
  readonly met: Int32Array;
  readonly left: Int32Array;
  readonly right: Int32Array;
  readonly order: Int32Array;
  readonly ranked: Int32Array;
  readonly sortScratch: Int32Array;
  readonly key: Float64Array;
  readonly distance: Float64Array;
  readonly nearest: Int32Array;
}

const scratches = new WeakMap<Placement, Scratch>();

function scratchOf(p: Placement): Scratch {
  let s = scratches.get(p);
  if (s) return s;
  const n = p.d.size;
  s = {
    groupMark: new Int32Array(n),
    groupOf: new Int32Array(n),
    groupRoot: new Int32Array(n),
    memberStart: new Int32Array(n + 1),
    members: new Int32Array(n),
    met: new Int32Array(n),
    left: new Int32Array(n),
    right: new Int32Array(n),
    order: new Int32Array(n),
    ranked: new Int32Array(n),
    sortScratch: new Int32Array(n),
    key: new Float64Array(n),
    distance: new Float64Array(n),
    nearest: new Int32Array(n),
  };
  scratches.set(p, s);
  return s;
}

/**
 * Pulls the families that other traversal roots placed toward the patient, each as far as its nearest neighbour
 * in the pulling direction allows (130 from kin, 240 from strangers). Families holding a pinned person stay.
 * Rows are sorted once; the neighbours found then serve both passes.
 */
export function compactTowardPatient(p: Placement): void {
  const { patient, root, pinned } = p.d;
  if (patient === -1) return;
  const patientRoot = root[patient];
  if (patientRoot === -1) return;
  const { x, has, rowIds, rowStart } = p;
  const s = scratchOf(p);
  // A pinned patient's family was moved onto the patient, so its effective x is where the family stands.
  const c = p.hasEffectiveX(patient) ? p.effectiveX(patient) : 0;

  // Groups by root, in the order their first member is met; members in meeting order.
  const { groupMark, groupOf, groupRoot, memberStart, members, met } = s;
  const stamp = p.stamp();
  const rows = p.generations.length;
  let groups = 0;
  let metCount = 0;
  for (let k = 0; k < rowStart[rows]; k++) {
    const id = rowIds[k];
    if (!has[id] && !pinned[id]) continue;
    const r = root[id];
    if (r === -1 || r === patientRoot) continue;
    if (groupMark[r] !== stamp) {
      groupMark[r] = stamp;
      groupOf[r] = groups;
      groupRoot[groups] = r;
      memberStart[groups + 1] = 0;
      groups++;
    }
    memberStart[groupOf[r] + 1]++;
    met[metCount++] = id;
  }
  if (groups === 0) return;
  memberStart[0] = 0;
  for (let g = 0; g < groups; g++) memberStart[g + 1] += memberStart[g];
  const filled = s.nearest;
  for (let g = 0; g < groups; g++) filled[g] = memberStart[g];
  for (let k = 0; k < metCount; k++) {
    const id = met[k];
    members[filled[groupOf[root[id]]]++] = id;
  }

  // Each node's neighbours in its row sorted by effective x (−1: none). Every row node has one.
  const { left, right, key } = s;
  for (let r = 0; r < rows; r++) {
    const row = p.sortedIds.subarray(rowStart[r], rowStart[r + 1]);
    const length = row.length;
    for (let k = 0; k < length; k++) {
      const id = row[k];
      left[id] = -1;
      right[id] = -1;
      key[id] = p.effectiveX(id);
    }
    sortByKeyAndPlace(row, length, key, p.nodePlace, s.sortScratch);
    for (let i = 1; i < length; i++) {
      left[row[i]] = row[i - 1];
      right[row[i - 1]] = row[i];
    }
  }

  const { ranked, distance, nearest } = s;
  let movable = 0;
  for (let g = 0; g < groups; g++) {
    let anyPinned = false;
    for (let m = memberStart[g]; m < memberStart[g + 1]; m++) if (pinned[members[m]]) anyPinned = true;
    if (!anyPinned) ranked[movable++] = g;
  }
  const order = s.order;
  for (let pass = 0; pass < PASSES; pass++) {
    for (let k = 0; k < movable; k++) {
      const g = ranked[k];
      let best = Infinity;
      let near = members[memberStart[g]];
      for (let m = memberStart[g]; m < memberStart[g + 1]; m++) {
        const id = members[m];
        const d = Math.abs(p.effectiveX(id) - c);
        if (d < best) {
          best = d;
          near = id;
        }
      }
      distance[g] = best;
      nearest[g] = near;
      order[k] = g;
    }
    sortByKey(order, movable, distance, s.sortScratch);
    for (let k = 0; k < movable; k++) {
      const g = order[k];
      const groupRootId = groupRoot[g];
      const sign = Math.sign(c - p.effectiveX(nearest[g]));
      if (sign === 0) continue;
      let room = Infinity;
      for (let m = memberStart[g]; m < memberStart[g + 1]; m++) {
        const id = members[m];
        const other = sign > 0 ? right[id] : left[id];
        if (other === -1 || root[other] === groupRootId) continue;
        const gap = (p.effectiveX(other) - p.effectiveX(id)) * sign;
        if (gap < 0) continue;
        const limit = p.sameFamily(id, other) ? SIBLING_SPACING : STRANGER_SPACING;
        room = Math.min(room, gap - limit);
      }
      if (!Number.isFinite(room) || room <= 0) continue;
      for (let m = memberStart[g]; m < memberStart[g + 1]; m++) {
        const id = members[m];
        x[id] = x[id] + sign * room;
      }
    }
  }
}
