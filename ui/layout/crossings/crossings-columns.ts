/**
 * The crossing count over segments held as columns of numbers (see skeleton-dense.ts), with scratch space kept
 * from one placement to the next.
 *
 * The count is the one of `countCrossings`: proper crossings between segments of different links, a children's
 * line never against a couple line of the union it leaves, `conj` when a couple line takes part. Horizontal ×
 * vertical pairs are counted by a sweep over the distinct heights with one Fenwick tree over the verticals' x that
 * holds couple lines and other lines in two halves of each number; the pairs within one link and the exempt pairs
 * are taken back afterwards. Pairs with one of the few sloped segments are tested one by one, the candidates being
 * exactly those of the bucket search of `countCrossings` (see below).
 *
 * The counts of horizontal × vertical pairs come from comparisons of coordinates, where `countCrossings` takes the
 * pairs within one link and the exempt ones back with the signs of cross products. Both agree as long as no
 * product of coordinate differences overflows or falls below the smallest number, and the searches among sloped
 * segments need rounding errors well below 1; for coordinates beyond ±2^40, or closer to 0 than 1e-100 without
 * being 0, or not finite, the count answers null and the caller counts from records instead.
 */
import type { CrossingCount } from './crossing-types.ts';
import { NumberRanks } from './crossings-numbers.ts';
import { upperBoundIn } from '../sorting/dense-sort.ts';

/** Segments as columns of numbers. */
export interface Columns {
  readonly x1: Float64Array;
  readonly y1: Float64Array;
  readonly x2: Float64Array;
  readonly y2: Float64Array;
}

const HORIZONTAL = 1;
const VERTICAL = 2;
const SLOPED = 3;

/** Height of the buckets that sloped segments are compared within. */
const BUCKET = 115;
/** Least width of the grid's columns. */
const COLUMN_WIDTH = 460;
/** Most cells of the grid. */
const MAX_CELLS = 1 << 18;
/** Sloped segments spread over more buckets than this are left to the count from records. */
const MAX_BUCKETS = 1 << 16;

/** Couple verticals count in the high half of each tree entry, the others in the low half. */
const HALF = 2 ** 20;

/** Coordinates whose differences multiply without overflow or underflow. */
function outOfRange(v: number): boolean {
  const m = Math.abs(v);
  return !(m <= 2 ** 40) || (m < 1e-100 && m !== 0);
}

/**
 * Orders items 0 … count − 1 by an integer key below `keys`: head[r] … head[r + 1] − 1 of `order` are the items
 * of key r, in item order.
 */
function bucketOrder(key: Int32Array, count: number, keys: number, head: Int32Array, order: Int32Array): void {
  head.fill(0, 0, keys + 1);
  for (let i = 0; i < count; i++) head[key[i] + 1]++;
  for (let r = 0; r < keys; r++) head[r + 1] += head[r];
  for (let i = 0; i < count; i++) order[head[key[i]]++] = i;
  for (let r = keys; r > 0; r--) head[r] = head[r - 1];
  head[0] = 0;
}

/** The crossing count of one run's links, whose segments are redrawn for each placement. */
export class ColumnCounter {
  private readonly partner: Uint8Array;
  private readonly exempt: Int32Array;
  private readonly fromUnion: Uint8Array;
  /** Per union with both: its couple links and the children links leaving it. */
  private readonly exemptCouples: readonly Int32Array[];
  private readonly exemptChildren: readonly Int32Array[];

  private fil = 0;
  private conj = 0;
  private segmentCount = 0;
  private horizontalCount = 0;
  private verticalCount = 0;
  private slopedCount = 0;

  // Scratch kept between counts; arrays are replaced only to grow (see reserve).
  private capacity = -1;
  private type = new Uint8Array(0);
  /** Link of each segment. */
  private linkOf = new Int32Array(0);
  private horizontals = new Int32Array(0);
  private verticals = new Int32Array(0);
  private sloped = new Int32Array(0);
  private readonly heightRanks = new NumberRanks();
  private readonly xRanks = new NumberRanks();
  private rankA = new Int32Array(0);
  private rankB = new Int32Array(0);
  private rankH = new Int32Array(0);
  private slot = new Int32Array(0);
  private headA = new Int32Array(0);
  private headB = new Int32Array(0);
  private headH = new Int32Array(0);
  private orderA = new Int32Array(0);
  private orderB = new Int32Array(0);
  private orderH = new Int32Array(0);
  private tree = new Float64Array(0);
  private eventSlotA = new Int32Array(0);
  private eventDeltaA = new Float64Array(0);
  private eventSlotB = new Int32Array(0);
  private eventDeltaB = new Float64Array(0);
  private queryFrom = new Int32Array(0);
  private queryTo = new Int32Array(0);
  private queryPartner = new Uint8Array(0);
  /** Slot of each vertical segment, by segment. */
  private slotOf = new Int32Array(0);
  private lowX = new Float64Array(0);
  private highX = new Float64Array(0);
  private slopedTop = new Int32Array(0);
  private slopedBottom = new Int32Array(0);
  private slopedOf = new Int32Array(0);
  private seenBy = new Int32Array(0);

  // Buckets of sloped segments, and the grid of their buckets by columns of x.
  private firstBucket = 0;
  private buckets = 0;
  private bucketWidth = new Float64Array(0);
  private gridLeft = 0;
  private gridRight = 0;
  private columns = 1;
  private cellWidth = 1;
  /** First entry of each cell's list of segments, −1 when none. */
  private cellHead = new Int32Array(0);
  private entrySegment = new Int32Array(0);
  private entryNext = new Int32Array(0);
  /** Buckets of each segment, relative to the first bucket of the sloped ones. */
  private segmentTop = new Int32Array(0);
  private segmentBottom = new Int32Array(0);

  constructor(partner: Uint8Array, exempt: Int32Array, fromUnion: Uint8Array) {
    this.partner = partner;
    this.exempt = exempt;
    this.fromUnion = fromUnion;
    const couples = new Map<number, number[]>();
    const children = new Map<number, number[]>();
    for (let k = 0; k < exempt.length; k++) {
      const key = exempt[k];
      if (key < 0) continue;
      const into = partner[k] ? couples : fromUnion[k] ? children : null;
      if (!into) continue;
      const list = into.get(key);
      if (list) list.push(k);
      else into.set(key, [k]);
    }
    const exemptCouples: Int32Array[] = [];
    const exemptChildren: Int32Array[] = [];
    for (const [key, list] of couples) {
      const leaving = children.get(key);
      if (!leaving) continue;
      exemptCouples.push(Int32Array.from(list));
      exemptChildren.push(Int32Array.from(leaving));
    }
    this.exemptCouples = exemptCouples;
    this.exemptChildren = exemptChildren;
  }

  /** A children's line and a couple line of the same union are never compared. */
  private exempted(a: number, b: number): boolean {
    const { exempt, fromUnion, partner } = this;
    if (exempt[a] < 0 || exempt[a] !== exempt[b]) return false;
    return (fromUnion[a] === 1 && partner[b] === 1) || (fromUnion[b] === 1 && partner[a] === 1);
  }

  /** The crossings of these segments (link k's are linkStart[k] … linkStart[k + 1] − 1), or null (see above). */
  count(seg: Columns, linkStart: Int32Array): CrossingCount | null {
    const linkCount = linkStart.length - 1;
    const n = linkStart[linkCount];
    if (n > this.capacity) this.reserve(n);
    this.segmentCount = n;
    const linkOf = this.linkOf;
    for (let k = 0; k < linkCount; k++) for (let i = linkStart[k]; i < linkStart[k + 1]; i++) linkOf[i] = k;
    if (!this.classify(seg)) return null;
    if (this.verticalCount >= HALF) return null;
    this.fil = 0;
    this.conj = 0;
    // Also run without verticals: the sloped segments read the heights of the horizontal ones.
    if (this.horizontalCount > 0) this.sweep(seg);
    // The sweep counted every horizontal–vertical pair; take back those within one link and the exempt pairs.
    this.takeBackWithin(seg, linkStart);
    this.takeBackExempt(seg, linkStart);
    if (this.slopedCount > 0) {
      if (!this.bucketSloped(seg)) return null;
      this.fillGrid(seg);
      this.slopedFromGrid(seg);
    }
    return { fil: this.fil, conj: this.conj };
  }

  private reserve(n: number): void {
    const size = Math.max(n, 2 * this.capacity, 64);
    this.capacity = size;
    this.type = new Uint8Array(size);
    this.linkOf = new Int32Array(size);
    this.horizontals = new Int32Array(size);
    this.verticals = new Int32Array(size);
    this.sloped = new Int32Array(size);
    this.rankA = new Int32Array(size);
    this.rankB = new Int32Array(size);
    this.rankH = new Int32Array(size);
    this.slot = new Int32Array(size);
    this.headA = new Int32Array(2 * size + 1);
    this.headB = new Int32Array(2 * size + 1);
    this.headH = new Int32Array(2 * size + 1);
    this.orderA = new Int32Array(size);
    this.orderB = new Int32Array(size);
    this.orderH = new Int32Array(size);
    this.tree = new Float64Array(size + 1);
    this.eventSlotA = new Int32Array(size);
    this.eventDeltaA = new Float64Array(size);
    this.eventSlotB = new Int32Array(size);
    this.eventDeltaB = new Float64Array(size);
    this.queryFrom = new Int32Array(size);
    this.queryTo = new Int32Array(size);
    this.queryPartner = new Uint8Array(size);
    this.slotOf = new Int32Array(size);
    this.lowX = new Float64Array(size);
    this.highX = new Float64Array(size);
    this.slopedTop = new Int32Array(size);
    this.slopedBottom = new Int32Array(size);
    this.slopedOf = new Int32Array(size);
    this.seenBy = new Int32Array(size);
    this.segmentTop = new Int32Array(size);
    this.segmentBottom = new Int32Array(size);
    this.entrySegment = new Int32Array(2 * size);
    this.entryNext = new Int32Array(2 * size);
  }

  /** Sorts the segments into horizontal, vertical and sloped ones; false when a coordinate is out of range. */
  private classify(seg: Columns): boolean {
    const { x1, y1, x2, y2 } = seg;
    const { type, horizontals, verticals, sloped } = this;
    const n = this.segmentCount;
    let nh = 0;
    let nv = 0;
    let ns = 0;
    for (let i = 0; i < n; i++) {
      const ax = x1[i];
      const ay = y1[i];
      const bx = x2[i];
      const by = y2[i];
      if (outOfRange(ax) || outOfRange(ay) || outOfRange(bx) || outOfRange(by)) return false;
      if (ay === by) {
        if (ax !== bx) {
          type[i] = HORIZONTAL;
          horizontals[nh++] = i;
        } else type[i] = 0;
      } else if (ax === bx) {
        type[i] = VERTICAL;
        verticals[nv++] = i;
      } else {
        type[i] = SLOPED;
        sloped[ns++] = i;
      }
    }
    this.horizontalCount = nh;
    this.verticalCount = nv;
    this.slopedCount = ns;
    return true;
  }

  private takeBackWithin(seg: Columns, linkStart: Int32Array): void {
    const linkCount = linkStart.length - 1;
    for (let k = 0; k < linkCount; k++) {
      const from = linkStart[k];
      const to = linkStart[k + 1];
      if (to - from < 2) continue;
      let within = 0;
      for (let i = from; i < to; i++) for (let j = i + 1; j < to; j++) within += this.axisPair(seg, i, j);
      if (this.partner[k]) this.conj -= within;
      else this.fil -= within;
    }
  }

  private takeBackExempt(seg: Columns, linkStart: Int32Array): void {
    for (let g = 0; g < this.exemptCouples.length; g++) {
      const couples = this.exemptCouples[g];
      const children = this.exemptChildren[g];
      for (let p = 0; p < couples.length; p++) {
        const pf = linkStart[couples[p]];
        const pt = linkStart[couples[p] + 1];
        for (let c = 0; c < children.length; c++) {
          const cf = linkStart[children[c]];
          const ct = linkStart[children[c] + 1];
          // One of the two is a couple line, so these pairs were counted in conj.
          for (let i = pf; i < pt; i++) for (let j = cf; j < ct; j++) this.conj -= this.axisPair(seg, i, j);
        }
      }
    }
  }

  /** 1 when segments i and j are a horizontal and a vertical that cross properly, else 0. */
  private axisPair(seg: Columns, i: number, j: number): number {
    const ti = this.type[i];
    const tj = this.type[j];
    let h: number;
    let v: number;
    if (ti === HORIZONTAL && tj === VERTICAL) {
      h = i;
      v = j;
    } else if (ti === VERTICAL && tj === HORIZONTAL) {
      h = j;
      v = i;
    } else return 0;
    const { x1, y1, x2, y2 } = seg;
    const x = x1[v];
    const y = y1[h];
    const ha = x1[h];
    const hb = x2[h];
    const va = y1[v];
    const vb = y2[v];
    const inSpan = ha < hb ? ha < x && x < hb : hb < x && x < ha;
    const inHeight = va < vb ? va < y && y < vb : vb < y && y < va;
    return inSpan && inHeight ? 1 : 0;
  }

  /**
   * Horizontal × vertical proper crossings over the distinct heights: at one height, verticals ending there leave
   * before the horizontals are counted and verticals starting there enter after, so touching never counts.
   */
  private sweep(seg: Columns): void {
    const { x1, y1, x2, y2 } = seg;
    const { horizontals, verticals, partner, linkOf: links } = this;
    const { rankA, rankB, rankH, slot, orderA, orderB, orderH, heightRanks, xRanks } = this;
    const nh = this.horizontalCount;
    const nv = this.verticalCount;

    // Heights and verticals' x numbered in sorted order.
    heightRanks.reset(nh + 2 * nv);
    xRanks.reset(nv);
    for (let q = 0; q < nh; q++) rankH[q] = heightRanks.add(y1[horizontals[q]]);
    for (let q = 0; q < nv; q++) {
      const i = verticals[q];
      rankA[q] = heightRanks.add(y1[i]);
      rankB[q] = heightRanks.add(y2[i]);
      slot[q] = xRanks.add(x1[i]);
    }
    heightRanks.rank();
    xRanks.rank();
    const levels = heightRanks.count;
    const slots = xRanks.count;
    for (let q = 0; q < nh; q++) rankH[q] = heightRanks.rankOfEntry(rankH[q]);
    for (let q = 0; q < nv; q++) {
      const a = heightRanks.rankOfEntry(rankA[q]);
      const b = heightRanks.rankOfEntry(rankB[q]);
      rankA[q] = a < b ? a : b;
      rankB[q] = a < b ? b : a;
      slot[q] = xRanks.rankOfEntry(slot[q]);
    }
    const { headA, headB, headH, tree } = this;
    bucketOrder(rankA, nv, levels, headA, orderA);
    bucketOrder(rankB, nv, levels, headB, orderB);
    bucketOrder(rankH, nh, levels, headH, orderH);

    // What each event needs, read in event order: a vertical's tree index and count, a horizontal's slot range.
    const { eventSlotA, eventDeltaA, eventSlotB, eventDeltaB, queryFrom, queryTo, queryPartner } = this;
    for (let e = 0; e < nv; e++) {
      const qa = orderA[e];
      eventSlotA[e] = slot[qa] + 1;
      eventDeltaA[e] = partner[links[verticals[qa]]] ? HALF : 1;
      const qb = orderB[e];
      eventSlotB[e] = slot[qb] + 1;
      eventDeltaB[e] = partner[links[verticals[qb]]] ? -HALF : -1;
    }
    const { slotOf, type } = this;
    for (let q = 0; q < nv; q++) slotOf[verticals[q]] = slot[q];
    const n = this.segmentCount;
    for (let e = 0; e < nh; e++) {
      const i = horizontals[orderH[e]];
      const a = x1[i];
      const b = x2[i];
      const lo = a < b ? a : b;
      const hi = a < b ? b : a;
      // The ends of a children's bar or of a couple line's elbow are the x of the vertical pieces of its own line
      // next to it; other ends are often the x of some vertical line (a trunk under a union).
      const link = links[i];
      const before = i > 0 && type[i - 1] === VERTICAL && links[i - 1] === link ? i - 1 : -1;
      const after = i + 1 < n && type[i + 1] === VERTICAL && links[i + 1] === link ? i + 1 : -1;
      let atLo = -1;
      let atHi = -1;
      if (before >= 0) {
        if (x1[before] === lo) atLo = slotOf[before];
        else if (x1[before] === hi) atHi = slotOf[before];
      }
      if (after >= 0) {
        if (x1[after] === lo) atLo = slotOf[after];
        else if (x1[after] === hi) atHi = slotOf[after];
      }
      if (atLo < 0) atLo = xRanks.find(lo);
      if (atHi < 0) atHi = xRanks.find(hi);
      queryFrom[e] = atLo >= 0 ? atLo + 1 : xRanks.upperBound(lo);
      queryTo[e] = atHi >= 0 ? atHi : xRanks.lowerBound(hi);
      queryPartner[e] = partner[link];
    }

    const size = slots + 1;
    tree.fill(0, 0, size);
    let fil = 0;
    let conj = 0;
    for (let r = 0; r < levels; r++) {
      for (let e = headB[r]; e < headB[r + 1]; e++) {
        const delta = eventDeltaB[e];
        for (let t = eventSlotB[e]; t < size; t += t & -t) tree[t] += delta;
      }
      for (let e = headH[r]; e < headH[r + 1]; e++) {
        let from = queryFrom[e];
        let to = queryTo[e];
        if (from >= to) continue;
        // The verticals in slots from … to − 1: both prefix sums walked down to where they meet.
        let sum = 0;
        while (to !== from) {
          if (to > from) {
            sum += tree[to];
            to -= to & -to;
          } else {
            sum -= tree[from];
            from -= from & -from;
          }
        }
        const withPartners = Math.floor(sum / HALF);
        const withOthers = sum - withPartners * HALF;
        if (queryPartner[e]) conj += withPartners + withOthers;
        else {
          conj += withPartners;
          fil += withOthers;
        }
      }
      for (let e = headA[r]; e < headA[r + 1]; e++) {
        const delta = eventDeltaA[e];
        for (let t = eventSlotA[e]; t < size; t += t & -t) tree[t] += delta;
      }
    }
    this.fil += fil;
    this.conj += conj;
  }

  /*
   * Pairs in which a sloped segment takes part. Only segments that share a bucket of height BUCKET and overlap in
   * x can cross. A pair of a sloped segment i of bucket b and a segment j is compared when i's least x lies between
   * j's least x less the widest sloped segment of b, and j's greatest x, and i's greatest x is not below j's least
   * x; a pair of two sloped segments is compared once, the earlier one taken as i.
   *
   * The segments of the sloped ones' buckets are listed in a grid of those buckets by columns of x, and each sloped
   * segment looks only at the cells it spans.
   */

  /** The buckets of the sloped segments; false when they are too far apart to be indexed directly. */
  private bucketSloped(seg: Columns): boolean {
    const { x1, y1, x2, y2 } = seg;
    const { sloped, lowX, highX, slopedTop, slopedBottom } = this;
    const ns = this.slopedCount;
    let firstBucket = Infinity;
    let lastBucket = -Infinity;
    let gridLeft = Infinity;
    let gridRight = -Infinity;
    for (let q = 0; q < ns; q++) {
      const i = sloped[q];
      const low = x1[i] < x2[i] ? x1[i] : x2[i];
      const high = x1[i] < x2[i] ? x2[i] : x1[i];
      lowX[q] = low;
      highX[q] = high;
      if (low < gridLeft) gridLeft = low;
      if (high > gridRight) gridRight = high;
      const top = Math.floor((y1[i] < y2[i] ? y1[i] : y2[i]) / BUCKET);
      const bottom = Math.floor((y1[i] < y2[i] ? y2[i] : y1[i]) / BUCKET);
      slopedTop[q] = top;
      slopedBottom[q] = bottom;
      if (top < firstBucket) firstBucket = top;
      if (bottom > lastBucket) lastBucket = bottom;
    }
    // Bucket numbers must stay exact integers, and few enough to be indexed directly.
    if (Math.abs(firstBucket) > 2 ** 40 || Math.abs(lastBucket) > 2 ** 40) return false;
    const buckets = lastBucket - firstBucket + 1;
    if (buckets > MAX_BUCKETS) return false;
    // Columns at least COLUMN_WIDTH wide, and no more than the grid can hold.
    const columns = Math.max(
      1,
      Math.min(Math.floor(MAX_CELLS / buckets), Math.floor((gridRight - gridLeft) / COLUMN_WIDTH) + 1),
    );
    const cellWidth = (gridRight - gridLeft) / columns || 1;
    const cells = buckets * columns;
    if (cells > this.cellHead.length) this.cellHead = new Int32Array(Math.max(cells, 2 * this.cellHead.length));
    if (buckets > this.bucketWidth.length) {
      this.bucketWidth = new Float64Array(Math.max(buckets, 2 * this.bucketWidth.length));
    }
    this.firstBucket = firstBucket;
    this.buckets = buckets;
    this.gridLeft = gridLeft;
    this.gridRight = gridRight;
    this.columns = columns;
    this.cellWidth = cellWidth;
    const width = this.bucketWidth;
    width.fill(0, 0, buckets);
    for (let q = 0; q < ns; q++) {
      const top = (slopedTop[q] -= firstBucket);
      const bottom = (slopedBottom[q] -= firstBucket);
      const w = highX[q] - lowX[q];
      for (let b = top; b <= bottom; b++) if (w > width[b]) width[b] = w;
    }
    return true;
  }

  /** The column of x, within the grid. */
  private columnOf(x: number): number {
    const c = Math.floor((x - this.gridLeft) / this.cellWidth);
    return c < 0 ? 0 : c >= this.columns ? this.columns - 1 : c;
  }

  /**
   * Lists the vertical and sloped segments that can meet a sloped one in the cells they span (horizontal ones are
   * found by their height).
   */
  private fillGrid(seg: Columns): void {
    const { x1, y1, y2 } = seg;
    const { verticals, sloped, segmentTop, segmentBottom, lowX, highX } = this;
    const { firstBucket, buckets, gridLeft, gridRight, columns } = this;
    const head = this.cellHead;
    head.fill(-1, 0, buckets * columns);
    let entries = 0;
    const nv = this.verticalCount;
    const count = nv + this.slopedCount;
    for (let k = 0; k < count; k++) {
      const j = k < nv ? verticals[k] : sloped[k - nv];
      const left = k < nv ? x1[j] : lowX[k - nv];
      const right = k < nv ? left : highX[k - nv];
      if (right < gridLeft || left > gridRight) continue;
      const ay = y1[j];
      const by = y2[j];
      const top = Math.floor((ay < by ? ay : by) / BUCKET) - firstBucket;
      const bottom = Math.floor((ay < by ? by : ay) / BUCKET) - firstBucket;
      segmentTop[j] = top;
      segmentBottom[j] = bottom;
      const from = top < 0 ? 0 : top;
      const to = bottom >= buckets ? buckets - 1 : bottom;
      if (from > to) continue;
      const c0 = this.columnOf(left);
      const c1 = this.columnOf(right);
      for (let b = from; b <= to; b++) {
        for (let c = c0; c <= c1; c++) {
          if (entries === this.entrySegment.length) this.growEntries();
          const cell = b * columns + c;
          this.entrySegment[entries] = j;
          this.entryNext[entries] = head[cell];
          head[cell] = entries++;
        }
      }
    }
  }

  private growEntries(): void {
    const size = 2 * this.entrySegment.length + 64;
    const segments = new Int32Array(size);
    segments.set(this.entrySegment);
    const next = new Int32Array(size);
    next.set(this.entryNext);
    this.entrySegment = segments;
    this.entryNext = next;
  }

  /**
   * Each sloped segment against the horizontal segments strictly within its heights (only those can cross it) and
   * the segments listed in the cells it spans.
   */
  private slopedFromGrid(seg: Columns): void {
    const { x1, y1, x2, y2 } = seg;
    const { sloped, partner, type, lowX, highX, slopedOf, seenBy, linkOf: links } = this;
    const { slopedTop, slopedBottom, segmentTop, segmentBottom, bucketWidth: width, cellHead, columns } = this;
    const { horizontals, headH, orderH, firstBucket } = this;
    const heights = this.heightRanks.sorted;
    const levels = this.horizontalCount > 0 ? this.heightRanks.count : 0;
    const n = this.segmentCount;
    const ns = this.slopedCount;
    seenBy.fill(-1, 0, n);
    for (let q = 0; q < ns; q++) slopedOf[sloped[q]] = q;
    let fil = 0;
    let conj = 0;
    for (let q = 0; q < ns; q++) {
      const i = sloped[q];
      const other = links[i];
      const low = lowX[q];
      const high = highX[q];
      const top = slopedTop[q];
      const bottom = slopedBottom[q];

      // A horizontal segment crosses a sloped one only if its height lies strictly between the sloped one's ends.
      const ya = y1[i] < y2[i] ? y1[i] : y2[i];
      const yb = y1[i] < y2[i] ? y2[i] : y1[i];
      for (let r = upperBoundIn(heights, 0, levels, ya); r < levels && heights[r] < yb; r++) {
        for (let e = headH[r]; e < headH[r + 1]; e++) {
          const j = horizontals[orderH[e]];
          const ax = x1[j];
          const bx = x2[j];
          const left = ax < bx ? ax : bx;
          const right = ax < bx ? bx : ax;
          if (low > right || high < left) continue;
          // Compared when i's least x reaches j's in j's bucket.
          if (low < left - width[Math.floor(heights[r] / BUCKET) - firstBucket]) continue;
          const link = links[j];
          if (other === link || this.exempted(other, link)) continue;
          if (!crossesProperly(x1, y1, x2, y2, i, j)) continue;
          if (partner[other] || partner[link]) conj++;
          else fil++;
        }
      }

      const c0 = this.columnOf(low);
      const c1 = this.columnOf(high);
      for (let b = top; b <= bottom; b++) {
        for (let c = c0; c <= c1; c++) {
          const { entrySegment, entryNext } = this;
          for (let e = cellHead[b * columns + c]; e >= 0; e = entryNext[e]) {
            const j = entrySegment[e];
            if (seenBy[j] === q) continue;
            seenBy[j] = q;
            const ax = x1[j];
            const bx = x2[j];
            const left = ax < bx ? ax : bx;
            const right = ax < bx ? bx : ax;
            if (low > right || high < left) continue;
            // Compared when some bucket shared by both lets i's least x reach j's.
            const from = segmentTop[j] > top ? segmentTop[j] : top;
            const to = segmentBottom[j] < bottom ? segmentBottom[j] : bottom;
            let compared = false;
            for (let s = from; s <= to && !compared; s++) compared = !(low < left - width[s]);
            if (!compared) continue;
            if (type[j] === SLOPED && slopedOf[j] <= q) continue;
            const link = links[j];
            if (other === link || this.exempted(other, link)) continue;
            if (!crossesProperly(x1, y1, x2, y2, i, j)) continue;
            if (partner[other] || partner[link]) conj++;
            else fil++;
          }
        }
      }
    }
    this.fil += fil;
    this.conj += conj;
  }
}

function orientation(ax: number, ay: number, bx: number, by: number, cx: number, cy: number): number {
  return Math.sign((bx - ax) * (cy - ay) - (by - ay) * (cx - ax));
}

/** `crossProperly` of segments i and j of the columns, with the same arithmetic. */
function crossesProperly(
  x1: Float64Array,
  y1: Float64Array,
  x2: Float64Array,
  y2: Float64Array,
  i: number,
  j: number,
): boolean {
  const o1 = orientation(x1[i], y1[i], x2[i], y2[i], x1[j], y1[j]);
  const o2 = orientation(x1[i], y1[i], x2[i], y2[i], x2[j], y2[j]);
  if (o1 === 0 || o2 === 0 || o1 === o2) return false;
  const o3 = orientation(x1[j], y1[j], x2[j], y2[j], x1[i], y1[i]);
  const o4 = orientation(x1[j], y1[j], x2[j], y2[j], x2[i], y2[i]);
  return o3 !== 0 && o4 !== 0 && o3 !== o4;
}
