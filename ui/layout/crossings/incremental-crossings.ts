/**
 * Crossings of a drawing counted from those of a drawing it differs little from.
 *
 * The search places and scores dozens of candidate orders, most of which move only a few nodes of the order they
 * are compared with. Their structural lines are then the same as before except for the lines of a few links, and
 * the count changes only by the crossings those lines take part in: the count of the earlier drawing, less what the
 * changed links crossed there, plus what they cross now. The unchanged lines are found through an index of the
 * earlier drawing (horizontal lines by y, vertical lines by x), so the work follows the number of changed lines.
 */
import type { CrossingCount, CountedLink } from './crossing-types.ts';

/** The structural links of one run, in drawing order, as the crossing count tells them apart. */
export interface LinkTable {
  readonly ids: readonly string[];
  readonly partner: Uint8Array;
  /** The union a children's line leaves or a couple line ends on, as a number; −1 for none. */
  readonly exemptUnion: Int32Array;
  readonly filiationFromUnion: Uint8Array;
}

/** The segments of one drawing: those of link k are the indices start[k] … start[k + 1] − 1. */
export interface SegmentTable {
  readonly links: LinkTable;
  readonly start: Int32Array;
  readonly x1: Float64Array;
  readonly y1: Float64Array;
  readonly x2: Float64Array;
  readonly y2: Float64Array;
  /** Some coordinate is not a finite number (a line between two nodes at one place, moved sideways, gives none). */
  readonly odd: boolean;
}

export function linkTable(links: readonly CountedLink[]): LinkTable {
  const unions = new Map<string, number>();
  const exemptUnion = new Int32Array(links.length).fill(-1);
  links.forEach((link, k) => {
    if (link.exemptUnion === null) return;
    let n = unions.get(link.exemptUnion);
    if (n === undefined) unions.set(link.exemptUnion, (n = unions.size));
    exemptUnion[k] = n;
  });
  return {
    ids: links.map((link) => link.id),
    partner: Uint8Array.from(links, (link) => (link.partner ? 1 : 0)),
    exemptUnion,
    filiationFromUnion: Uint8Array.from(links, (link) => (link.filiationFromUnion ? 1 : 0)),
  };
}

/** The drawing's segments as columns; `table` must describe the same links in the same order. */
export function segmentTable(links: readonly CountedLink[], table: LinkTable): SegmentTable {
  if (links.length !== table.ids.length || links.some((link, k) => link.id !== table.ids[k])) {
    throw new Error('the drawing holds other links than the table');
  }
  const start = new Int32Array(links.length + 1);
  links.forEach((link, k) => (start[k + 1] = start[k] + link.segments.length));
  const total = start[links.length];
  const x1 = new Float64Array(total);
  const y1 = new Float64Array(total);
  const x2 = new Float64Array(total);
  const y2 = new Float64Array(total);
  let i = 0;
  let odd = false;
  for (const link of links) {
    for (const s of link.segments) {
      x1[i] = s.x1;
      y1[i] = s.y1;
      x2[i] = s.x2;
      y2[i] = s.y2;
      if (!Number.isFinite(s.x1 + s.y1 + s.x2 + s.y2)) odd = true;
      i++;
    }
  }
  return { links: table, start, x1, y1, x2, y2, odd };
}

function orientation(ax: number, ay: number, bx: number, by: number, cx: number, cy: number): number {
  return Math.sign((bx - ax) * (cy - ay) - (by - ay) * (cx - ax));
}

/** Each segment's ends strictly on opposite sides of the other's line. */
function crossesProperly(d: SegmentTable, i: number, e: SegmentTable, j: number): boolean {
  const ax = d.x1[i];
  const ay = d.y1[i];
  const bx = d.x2[i];
  const by = d.y2[i];
  const cx = e.x1[j];
  const cy = e.y1[j];
  const dx = e.x2[j];
  const dy = e.y2[j];
  const o1 = orientation(ax, ay, bx, by, cx, cy);
  const o2 = orientation(ax, ay, bx, by, dx, dy);
  if (o1 === 0 || o2 === 0 || o1 === o2) return false;
  const o3 = orientation(cx, cy, dx, dy, ax, ay);
  const o4 = orientation(cx, cy, dx, dy, bx, by);
  return o3 !== 0 && o4 !== 0 && o3 !== o4;
}

/**
 * Segments grouped by one coordinate into buckets of equal width, about four to a bucket, so that the segments
 * whose coordinate lies in a range are found by visiting the buckets that range covers. Building it is one
 * counting pass, which matters since an index is built for every drawing that serves as a base.
 */
class Buckets {
  readonly members: Int32Array;
  /** Bucket b holds members[start[b]] … members[start[b + 1] − 1]. */
  readonly start: Int32Array;
  readonly count: number;
  private readonly min: number;
  private readonly max: number;
  private readonly width: number;

  constructor(items: Int32Array, key: Float64Array) {
    const n = items.length;
    let min = Infinity;
    let max = -Infinity;
    for (let k = 0; k < n; k++) {
      const v = key[items[k]];
      if (v < min) min = v;
      if (v > max) max = v;
    }
    this.min = min;
    this.max = max;
    this.count = n === 0 ? 0 : max > min ? Math.max(1, n >> 2) : 1;
    this.width = max > min ? (max - min) / this.count : 1;
    this.start = new Int32Array(this.count + 1);
    const bucketOf = new Int32Array(n);
    for (let k = 0; k < n; k++) {
      const b = this.bucket(key[items[k]]);
      bucketOf[k] = b;
      this.start[b + 1]++;
    }
    for (let b = 0; b < this.count; b++) this.start[b + 1] += this.start[b];
    const fill = this.start.slice(0, this.count);
    this.members = new Int32Array(n);
    for (let k = 0; k < n; k++) this.members[fill[bucketOf[k]]++] = items[k];
  }

  /** The bucket of a coordinate, for coordinates within the members' range (and clamped to it otherwise). */
  bucket(v: number): number {
    if (!(v > this.min)) return 0;
    const b = Math.floor((v - this.min) / this.width);
    return b < this.count ? b : this.count - 1;
  }

  /** Whether any member's coordinate can lie within lo … hi. */
  reaches(lo: number, hi: number): boolean {
    return this.count > 0 && lo <= this.max && hi >= this.min;
  }
}

/** Index of one drawing: horizontal segments by y, vertical ones by x, and the others with their bounding boxes. */
export class DrawingIndex {
  readonly linkOf: Int32Array;
  readonly horizontals: Buckets;
  readonly verticals: Buckets;
  readonly sloped: Int32Array;
  readonly slopedLeft: Float64Array;
  readonly slopedRight: Float64Array;
  readonly slopedTop: Float64Array;
  readonly slopedBottom: Float64Array;

  constructor(readonly drawing: SegmentTable) {
    const { start, x1, y1, x2, y2 } = drawing;
    const total = x1.length;
    this.linkOf = new Int32Array(total);
    for (let k = 0; k + 1 < start.length; k++) this.linkOf.fill(k, start[k], start[k + 1]);
    const h = new Int32Array(total);
    const v = new Int32Array(total);
    const s = new Int32Array(total);
    let hn = 0;
    let vn = 0;
    let sn = 0;
    for (let i = 0; i < total; i++) {
      if (y1[i] === y2[i]) {
        if (x1[i] !== x2[i]) h[hn++] = i;
      } else if (x1[i] === x2[i]) v[vn++] = i;
      else s[sn++] = i;
    }
    this.horizontals = new Buckets(h.subarray(0, hn), y1);
    this.verticals = new Buckets(v.subarray(0, vn), x1);
    this.sloped = s.slice(0, sn);
    this.slopedLeft = Float64Array.from(this.sloped, (i) => Math.min(x1[i], x2[i]));
    this.slopedRight = Float64Array.from(this.sloped, (i) => Math.max(x1[i], x2[i]));
    this.slopedTop = Float64Array.from(this.sloped, (i) => Math.min(y1[i], y2[i]));
    this.slopedBottom = Float64Array.from(this.sloped, (i) => Math.max(y1[i], y2[i]));
  }
}

/** Counts crossings into fil and conj, skipping pairs within one link and the exempt pairs. */
class Tally {
  fil = 0;
  conj = 0;

  constructor(private readonly links: LinkTable) {}

  add(a: number, b: number, sign: number): void {
    const { partner, exemptUnion, filiationFromUnion } = this.links;
    if (a === b) return;
    if (
      exemptUnion[a] !== -1 &&
      exemptUnion[a] === exemptUnion[b] &&
      ((filiationFromUnion[a] && partner[b]) || (filiationFromUnion[b] && partner[a]))
    ) {
      return;
    }
    if (partner[a] || partner[b]) this.conj += sign;
    else this.fil += sign;
  }
}

/**
 * Adds (sign 1) or takes back (sign −1) the crossings of segment i of `drawing`, a segment of link `link`, with the
 * segments of `index` whose link is not marked in `skip`.
 */
function crossingsWithIndex(
  drawing: SegmentTable,
  i: number,
  link: number,
  index: DrawingIndex,
  skip: Uint8Array,
  tally: Tally,
  sign: number,
): void {
  const base = index.drawing;
  const { linkOf } = index;
  const sx1 = drawing.x1[i];
  const sy1 = drawing.y1[i];
  const sx2 = drawing.x2[i];
  const sy2 = drawing.y2[i];
  const left = sx1 < sx2 ? sx1 : sx2;
  const right = sx1 < sx2 ? sx2 : sx1;
  const top = sy1 < sy2 ? sy1 : sy2;
  const bottom = sy1 < sy2 ? sy2 : sy1;
  if (sy1 === sy2 && sx1 === sx2) return;
  const horizontal = sy1 === sy2;
  const vertical = sx1 === sx2;

  if (!horizontal) {
    // Horizontal segments whose y lies within this one's height (strictly, for a vertical one).
    const buckets = index.horizontals;
    if (buckets.reaches(top, bottom)) {
      const { members } = buckets;
      const last = buckets.start[buckets.bucket(bottom) + 1];
      for (let k = buckets.start[buckets.bucket(top)]; k < last; k++) {
        const j = members[k];
        const other = linkOf[j];
        if (skip[other]) continue;
        const hy = base.y1[j];
        if (vertical) {
          if (!(top < hy && hy < bottom)) continue;
          const a = base.x1[j];
          const b = base.x2[j];
          if (!(a < b ? a < sx1 && sx1 < b : b < sx1 && sx1 < a)) continue;
        } else if (hy < top || hy > bottom || !crossesProperly(drawing, i, base, j)) continue;
        tally.add(link, other, sign);
      }
    }
  }
  if (!vertical) {
    // Vertical segments whose x lies within this one's width (strictly, for a horizontal one).
    const buckets = index.verticals;
    if (buckets.reaches(left, right)) {
      const { members } = buckets;
      const last = buckets.start[buckets.bucket(right) + 1];
      for (let k = buckets.start[buckets.bucket(left)]; k < last; k++) {
        const j = members[k];
        const other = linkOf[j];
        if (skip[other]) continue;
        const vx = base.x1[j];
        if (horizontal) {
          if (!(left < vx && vx < right)) continue;
          const a = base.y1[j];
          const b = base.y2[j];
          if (!(a < b ? a < sy1 && sy1 < b : b < sy1 && sy1 < a)) continue;
        } else if (vx < left || vx > right || !crossesProperly(drawing, i, base, j)) continue;
        tally.add(link, other, sign);
      }
    }
  }
  const { sloped, slopedLeft, slopedRight, slopedTop, slopedBottom } = index;
  for (let k = 0; k < sloped.length; k++) {
    // Two segments cross only where their bounding boxes meet.
    if (slopedLeft[k] > right || slopedRight[k] < left || slopedTop[k] > bottom || slopedBottom[k] < top) continue;
    const j = sloped[k];
    const other = linkOf[j];
    if (skip[other] || !crossesProperly(drawing, i, base, j)) continue;
    tally.add(link, other, sign);
  }
}

/** The links whose segments differ between the two drawings of the same links. */
export function changedLinks(before: SegmentTable, now: SegmentTable): number[] {
  const changed: number[] = [];
  const count = before.start.length - 1;
  for (let k = 0; k < count; k++) {
    const a = before.start[k];
    const b = now.start[k];
    const length = before.start[k + 1] - a;
    if (now.start[k + 1] - b !== length) {
      changed.push(k);
      continue;
    }
    for (let t = 0; t < length; t++) {
      if (
        before.x1[a + t] !== now.x1[b + t] ||
        before.y1[a + t] !== now.y1[b + t] ||
        before.x2[a + t] !== now.x2[b + t] ||
        before.y2[a + t] !== now.y2[b + t]
      ) {
        changed.push(k);
        break;
      }
    }
  }
  return changed;
}

/** Crossings among the segments of the given links, each pair of links once. */
function crossingsAmong(drawing: SegmentTable, links: readonly number[], tally: Tally, sign: number): void {
  const { start } = drawing;
  for (let p = 0; p < links.length; p++) {
    const a = links[p];
    for (let q = p + 1; q < links.length; q++) {
      const b = links[q];
      for (let i = start[a]; i < start[a + 1]; i++) {
        for (let j = start[b]; j < start[b + 1]; j++) {
          if (crossesProperly(drawing, i, drawing, j)) tally.add(a, b, sign);
        }
      }
    }
  }
}

/** Above this share of the segments changed, counting the new drawing in full is cheaper. */
const MOST_CHANGED_SHARE = 1 / 8;
/** The changed links are compared pair by pair among themselves; beyond this many segments that costs too much. */
const MOST_CHANGED_SEGMENTS = 400;

/** How many changed segments (before and after) the count from an earlier drawing takes on at most. */
export function changeLimit(drawing: SegmentTable): number {
  return Math.min(MOST_CHANGED_SEGMENTS, MOST_CHANGED_SHARE * 2 * drawing.x1.length);
}

/**
 * The crossings of `now`, from those of the drawing `index` was built on (`counted`), or null when more than
 * `limit` segments changed.
 */
export function crossingsFrom(
  index: DrawingIndex,
  counted: CrossingCount,
  now: SegmentTable,
  limit = changeLimit(index.drawing),
): CrossingCount | null {
  const before = index.drawing;
  // Coordinates that are not finite numbers are left to the full count, whose rules for them these tests would not follow.
  if (before.odd || now.odd) return null;
  const changed = changedLinks(before, now);
  if (changed.length === 0) return counted;
  let segments = 0;
  for (const k of changed) segments += before.start[k + 1] - before.start[k] + now.start[k + 1] - now.start[k];
  if (segments > limit) return null;

  const skip = new Uint8Array(before.start.length - 1);
  for (const k of changed) skip[k] = 1;
  const tally = new Tally(before.links);
  for (const k of changed) {
    for (let i = before.start[k]; i < before.start[k + 1]; i++) crossingsWithIndex(before, i, k, index, skip, tally, -1);
    for (let i = now.start[k]; i < now.start[k + 1]; i++) crossingsWithIndex(now, i, k, index, skip, tally, 1);
  }
  crossingsAmong(before, changed, tally, -1);
  crossingsAmong(now, changed, tally, 1);
  return { fil: counted.fil + tally.fil, conj: counted.conj + tally.conj };
}
