import type { NodeId } from './graph.ts';
import {
  PERSON_BOX,
  PINNED_CLEARANCE,
  PINNED_ROW_TOLERANCE,
  type Placement,
  ROW_PITCH,
  UNION_SIZE,
} from './placement-rules.ts';
import { sortedByKey } from './stable-order.ts';

const PASSES = 3;

type Interval = [lo: number, hi: number];

/**
 * Keeps 20 free on each side of every pinned person: an unpinned node standing inside that clearance goes to its
 * nearer edge, and the neighbours on that side are pushed along in turn (never into another clearance).
 */
export function clearPinnedObstacles(p: Placement): void {
  if (p.basis.pinned.size === 0) return;
  const pinned = [...p.basis.pinned].map((id) => ({
    x: p.storedX(id),
    y: p.basis.nodeById.get(id)!.position.y,
  }));

  for (let pass = 0; pass < PASSES; pass++) {
    let moved = false;
    for (const generation of p.generations()) {
      const rowY = generation * ROW_PITCH;
      const acting = pinned.filter((q) => Math.abs(q.y - rowY) < PINNED_ROW_TOLERANCE);
      if (acting.length === 0) continue;
      const forbiddenFor = (width: number) =>
        merge(acting.map((q): Interval => [q.x - width - PINNED_CLEARANCE, q.x + PERSON_BOX + PINNED_CLEARANCE]));
      const forbidden = { union: forbiddenFor(UNION_SIZE), person: forbiddenFor(PERSON_BOX) };
      const intervalsOf = (id: NodeId) => (p.isUnion(id) ? forbidden.union : forbidden.person);

      const row = sortedByKey(
        p.order.get(generation)!.filter((id) => !p.isPinned(id) && p.x.has(id)),
        (id) => p.x.get(id)!,
      );
      const set = (id: NodeId, x: number) => {
        if (p.x.get(id) !== x) {
          p.x.set(id, x);
          moved = true;
        }
      };

      for (let i = 0; i < row.length; i++) {
        const x = p.x.get(row[i])!;
        const inside = intervalsOf(row[i]).find(([lo, hi]) => lo < x && x < hi);
        if (!inside) continue;
        const [lo, hi] = inside;
        if (x - lo <= hi - x) {
          set(row[i], lo);
          for (let j = i - 1; j >= 0; j--) {
            const limit = p.x.get(row[j + 1])! - p.spacing(row[j], row[j + 1], true);
            if (p.x.get(row[j])! <= limit) break;
            const into = intervalsOf(row[j]).find(([a, b]) => a < limit && limit < b);
            set(row[j], into ? into[0] : limit);
          }
        } else {
          set(row[i], hi);
          for (let j = i + 1; j < row.length; j++) {
            const limit = p.x.get(row[j - 1])! + p.spacing(row[j - 1], row[j], true);
            if (p.x.get(row[j])! >= limit) break;
            const into = intervalsOf(row[j]).find(([a, b]) => a < limit && limit < b);
            set(row[j], into ? into[1] : limit);
          }
        }
      }
    }
    if (!moved) break;
  }
}

function merge(intervals: Interval[]): Interval[] {
  intervals.sort((a, b) => a[0] - b[0]);
  const merged: Interval[] = [];
  for (const [lo, hi] of intervals) {
    const last = merged[merged.length - 1];
    if (last && lo <= last[1]) last[1] = Math.max(last[1], hi);
    else merged.push([lo, hi]);
  }
  return merged;
}
