import { sortByKeyAndPlace } from '../sorting/dense-sort.ts';
import {
  PERSON_BOX,
  PINNED_CLEARANCE,
  PINNED_ROW_TOLERANCE,
  type Placement,
  ROW_PITCH,
  UNION_SIZE,
} from './placement-rules.ts';

const PASSES = 3;

type Interval = [lo: number, hi: number];

/**
 * The forbidden intervals of one row, for a union and for a person, each flat (lo, hi, lo, hi …), sorted and apart;
 * null when no pinned person acts on the row.
 */
type Forbidden = { readonly union: Float64Array; readonly person: Float64Array } | null;

interface Scratch {
  /** Forbidden intervals per generation: they depend on the pinned persons only. */
  readonly forbidden: Map<number, Forbidden>;
  /** Per row, from rowStart[r]: its unpinned nodes with an x, by x; count[r] of them. */
  readonly row: Int32Array;
  count: Int32Array;
  readonly sortScratch: Int32Array;
}

const scratches = new WeakMap<Placement, Scratch>();

function scratchOf(p: Placement): Scratch {
  let s = scratches.get(p);
  if (s) return s;
  s = {
    forbidden: new Map(),
    row: new Int32Array(p.d.size),
    count: new Int32Array(8),
    sortScratch: new Int32Array(p.d.size),
  };
  scratches.set(p, s);
  return s;
}

function forbiddenIn(p: Placement, s: Scratch, generation: number): Forbidden {
  const known = s.forbidden.get(generation);
  if (known !== undefined) return known;
  const { pinnedList, pinnedX, pinnedY } = p.d;
  const rowY = generation * ROW_PITCH;
  const acting: number[] = [];
  for (let k = 0; k < pinnedList.length; k++) {
    if (Math.abs(pinnedY[pinnedList[k]] - rowY) < PINNED_ROW_TOLERANCE) acting.push(pinnedX[pinnedList[k]]);
  }
  const forbiddenFor = (width: number) =>
    Float64Array.from(
      merge(acting.map((x): Interval => [x - width - PINNED_CLEARANCE, x + PERSON_BOX + PINNED_CLEARANCE])).flat(),
    );
  const forbidden = acting.length === 0 ? null : { union: forbiddenFor(UNION_SIZE), person: forbiddenFor(PERSON_BOX) };
  s.forbidden.set(generation, forbidden);
  return forbidden;
}

/**
 * Keeps 20 free on each side of every pinned person: an unpinned node standing inside that clearance goes to its
 * nearer edge, and the neighbours on that side are pushed along in turn (never into another clearance).
 */
export function clearPinnedObstacles(p: Placement): void {
  const { pinnedList, pinned, union } = p.d;
  if (pinnedList.length === 0) return;
  const { x, rowStart } = p;
  const s = scratchOf(p);
  const row = s.row;
  if (s.count.length < p.generations.length) s.count = new Int32Array(p.generations.length);

  let moves = 0;
  for (let pass = 0; pass < PASSES; pass++) {
    let moved = false;
    for (let r = 0; r < p.generations.length; r++) {
      const forbidden = forbiddenIn(p, s, p.generations[r]);
      if (forbidden === null) continue;
      // The row's unpinned nodes, by x then row place. The same nodes each pass: the first pass starts from the
      // order the neighbour separation left, the next ones from the order the pass before found.
      const region = row.subarray(rowStart[r], rowStart[r + 1]);
      let length = 0;
      if (pass === 0) {
        for (let k = rowStart[r]; k < rowStart[r + 1]; k++) {
          const id = p.sortedIds[k];
          if (!pinned[id]) region[length++] = id;
        }
        s.count[r] = length;
      } else length = s.count[r];
      sortByKeyAndPlace(region, length, x, p.nodePlace, s.sortScratch);
      const before = moves;

      for (let i = 0; i < length; i++) {
        const id = region[i];
        const at = x[id];
        const intervals = union[id] ? forbidden.union : forbidden.person;
        const inside = intervalAround(intervals, at);
        if (inside === -1) continue;
        const lo = intervals[inside];
        const hi = intervals[inside + 1];
        if (at - lo <= hi - at) {
          if (x[id] !== lo) {
            x[id] = lo;
            moves++;
          }
          for (let j = i - 1; j >= 0; j--) {
            const limit = x[region[j + 1]] - p.relatedSpacing(region[j], region[j + 1]);
            if (x[region[j]] <= limit) break;
            const own = union[region[j]] ? forbidden.union : forbidden.person;
            const into = intervalAround(own, limit);
            const to = into === -1 ? limit : own[into];
            if (x[region[j]] !== to) {
              x[region[j]] = to;
              moves++;
            }
          }
        } else {
          if (x[id] !== hi) {
            x[id] = hi;
            moves++;
          }
          for (let j = i + 1; j < length; j++) {
            const limit = x[region[j - 1]] + p.relatedSpacing(region[j - 1], region[j]);
            if (x[region[j]] >= limit) break;
            const own = union[region[j]] ? forbidden.union : forbidden.person;
            const into = intervalAround(own, limit);
            const to = into === -1 ? limit : own[into + 1];
            if (x[region[j]] !== to) {
              x[region[j]] = to;
              moves++;
            }
          }
        }
      }
      if (moves !== before) moved = true;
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

/** Where in the flat intervals the one holding v strictly inside starts (they are sorted and apart), or −1. */
function intervalAround(intervals: Float64Array, v: number): number {
  // The last interval starting below v is the only one that can hold it.
  let lo = 0;
  let hi = intervals.length >> 1;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (intervals[2 * mid] < v) lo = mid + 1;
    else hi = mid;
  }
  if (lo === 0) return -1;
  const at = 2 * (lo - 1);
  return v < intervals[at + 1] ? at : -1;
}
