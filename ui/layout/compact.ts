import type { NodeId } from './graph.ts';
import { type Placement, SIBLING_SPACING, STRANGER_SPACING } from './placement-rules.ts';
import { sortedByKey } from './stable-order.ts';

const PASSES = 2;

/**
 * Pulls the families that other traversal roots placed toward the patient, each as far as its nearest neighbour
 * in the pulling direction allows (130 from kin, 240 from strangers). Families holding a pinned person stay.
 * Rows are sorted once; the neighbours found then serve both passes.
 */
export function compactTowardPatient(p: Placement): void {
  const patient = p.basis.patientId;
  if (patient === undefined) return;
  const { rootOf } = p.basis.structure;
  const patientRoot = rootOf.get(patient);
  if (patientRoot === undefined) return;
  // A pinned patient's family was moved onto the patient, so its effective x is where the family stands.
  const c = p.effectiveX(patient) ?? 0;

  const groups = new Map<NodeId, NodeId[]>();
  for (const generation of p.generations()) {
    for (const id of p.order.get(generation)!) {
      if (!p.x.has(id) && !p.isPinned(id)) continue;
      const root = rootOf.get(id);
      if (root === undefined || root === patientRoot) continue;
      const members = groups.get(root);
      if (members) members.push(id);
      else groups.set(root, [id]);
    }
  }
  if (groups.size === 0) return;

  // Each node's neighbours in its row sorted by effective x.
  const left = new Map<NodeId, NodeId>();
  const right = new Map<NodeId, NodeId>();
  for (const generation of p.generations()) {
    const row = sortedByKey(
      p.order.get(generation)!.filter((id) => p.effectiveX(id) !== undefined),
      (id) => p.effectiveX(id)!,
    );
    for (let i = 1; i < row.length; i++) {
      left.set(row[i], row[i - 1]);
      right.set(row[i - 1], row[i]);
    }
  }

  const movable = [...groups.entries()].filter(([, members]) => !members.some((id) => p.isPinned(id)));
  for (let pass = 0; pass < PASSES; pass++) {
    const ranked = movable.map(([root, members]) => {
      let distance = Infinity;
      let nearest = members[0];
      for (const id of members) {
        const d = Math.abs(p.effectiveX(id)! - c);
        if (d < distance) {
          distance = d;
          nearest = id;
        }
      }
      return { root, members, distance, nearest };
    });
    ranked.sort((a, b) => a.distance - b.distance);
    for (const { root, members, nearest } of ranked) {
      const s = Math.sign(c - p.effectiveX(nearest)!);
      if (s === 0) continue;
      let room = Infinity;
      for (const id of members) {
        const other = s > 0 ? right.get(id) : left.get(id);
        if (other === undefined || rootOf.get(other) === root) continue;
        const gap = (p.effectiveX(other)! - p.effectiveX(id)!) * s;
        if (gap < 0) continue;
        const limit = p.sameFamily(id, other) ? SIBLING_SPACING : STRANGER_SPACING;
        room = Math.min(room, gap - limit);
      }
      if (!Number.isFinite(room) || room <= 0) continue;
      for (const id of members) p.x.set(id, p.x.get(id)! + s * room);
    }
  }
}
