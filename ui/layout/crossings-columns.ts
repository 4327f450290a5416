/**
 * The crossing count over segments held as columns of numbers (see skeleton-dense.ts), with scratch space kept
 * from one placement to the next.
 *
 * The count is the one of `countCrossings`: proper crossings between segments of different links, a children's
 * line never against a couple line of the union it leaves, `conj` when a couple line takes part. Horizontal ×
 * vertical pairs are counted by a sweep over the distinct heights with one Fenwick tree over the verticals' x that
 * holds couple lines and other lines in two halves of each number; the pairs within one link and the exempt pairs
 * are taken back afterwards. The few sloped segments are compared within buckets of height 115, as
 * `countCrossings` does.
 *
 * The counts of horizontal × vertical pairs come from comparisons of coordinates, where `countCrossings` takes the
 * pairs within one link and the exempt ones back with the signs of cross products. Both agree as long as no
 * product of coordinate differences overflows or falls below the smallest number, and the searches among sloped
 * segments need rounding errors well below 1; for coordinates beyond ±2^40, or closer to 0 than 1e-100 without
 * being 0, or not finite, the count answers null and the caller counts from records instead.
 */
import type { CrossingCount } from './crossings.ts';
import { NumberRanks } from './crossings-numbers.ts';

/** Segments as columns of numbers; `count` of them. */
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
/** Sloped segments wider than this are compared from their own side. */
const WIDE = 460;
/** Sloped segments spread over more buckets than this are left to the count from records. */
const MAX_BUCKETS = 1 << 16;

/** Couple verticals count in the high half of each tree entry, the others in the low half. */
const HALF = 2 ** 20;

/** Coordinates whose differences multiply without overflow or underflow. */
function outOfRange(v: number): boolean {
  const m = Math.abs(v);
  return !(m <= 2 ** 40) || (m < 1e-100 && m !== 0);
}

/** The first index below `count` whose value is at least v. */
function lowerBound(sorted: Float64Array, count: number, v: number): number {
  let lo = 0;
  let hi = count;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (sorted[mid] < v) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

/** The first index below `count` whose value is above v. */
function upperBound(sorted: Float64Array, count: number, v: number): number {
  let lo = 0;
  let hi = count;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (sorted[mid] <= v) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

/**
 * Orders items 0 … count − 1 by an integer key below `keys`: head[r] … head[r + 1] − 1 of `order` are the items of
 * key r, in item order.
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
  private lowX = new Float64Array(0);
  private highX = new Float64Array(0);
  private lastSeen = new Int32Array(0);
  private slopedTop = new Int32Array(0);
  private slopedBottom = new Int32Array(0);
  private wide = new Int32Array(0);
  private slopedOf = new Int32Array(0);
  private seenBy = new Int32Array(0);

  // Buckets of sloped segments.
  private bucketCapacity = -1;
  private firstBucket = 0;
  private buckets = 0;
  private wideCount = 0;
  private bucketHead = new Int32Array(0);
  private bucketFill = new Int32Array(0);
  private bucketWidth = new Float64Array(0);
  private narrowWidth = new Float64Array(0);
  /** −2: no wide sloped segment; else the first entry of the list of segments met in the bucket (−1: none yet). */
  private wideFirst = new Int32Array(0);
  private members = new Int32Array(0);
  private minX = new Float64Array(0);
  private entries = 0;
  private entrySegment = new Int32Array(0);
  private entryNext = new Int32Array(0);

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

  /** The crossings of these segments (link k's are linkStart[k] … linkStart[k + 1] − 1), or null (see above). */
  count(seg: Columns, linkStart: Int32Array): CrossingCount | null {
    const linkCount = linkStart.length - 1;
    const n = linkStart[linkCount];
    if (n > this.capacity) this.reserve(n);
    this.segmentCount = n;
    const linkOf = this.linkOf;
    for (let k = 0; k < linkCount; k++) linkOf.fill(k, linkStart[k], linkStart[k + 1]);
    if (!this.classify(seg)) return null;
    if (this.verticalCount >= HALF) return null;
    this.fil = 0;
    this.conj = 0;
    if (this.horizontalCount > 0 && this.verticalCount > 0) this.sweep(seg);
    // The sweep counted every horizontal–vertical pair; take back those within one link and the exempt pairs.
    this.takeBackWithin(seg, linkStart);
    this.takeBackExempt(seg, linkStart);
    if (this.slopedCount > 0) {
      if (!this.bucketSloped(seg)) return null;
      this.slopedFromSegments(seg);
      if (this.wideCount > 0) this.slopedFromWide(seg);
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
    this.lowX = new Float64Array(size);
    this.highX = new Float64Array(size);
    this.lastSeen = new Int32Array(size);
    this.slopedTop = new Int32Array(size);
    this.slopedBottom = new Int32Array(size);
    this.wide = new Int32Array(size);
    this.slopedOf = new Int32Array(size);
    this.seenBy = new Int32Array(size);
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
    const xs = xRanks.sorted;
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

    const size = slots + 1;
    tree.fill(0, 0, size);
    let fil = 0;
    let conj = 0;
    for (let r = 0; r < levels; r++) {
      for (let e = headB[r]; e < headB[r + 1]; e++) {
        const q = orderB[e];
        const delta = partner[links[verticals[q]]] ? -HALF : -1;
        for (let t = slot[q] + 1; t < size; t += t & -t) tree[t] += delta;
      }
      for (let e = headH[r]; e < headH[r + 1]; e++) {
        const i = horizontals[orderH[e]];
        const a = x1[i];
        const b = x2[i];
        const lo = a < b ? a : b;
        const hi = a < b ? b : a;
        // Ends of horizontal lines are often the x of a vertical one (children's bars, couple lines).
        const atLo = xRanks.find(lo);
        const from = atLo >= 0 ? atLo + 1 : upperBound(xs, slots, lo);
        const atHi = xRanks.find(hi);
        const to = atHi >= 0 ? atHi : lowerBound(xs, slots, hi);
        if (from >= to) continue;
        let sum = 0;
        for (let t = to; t > 0; t -= t & -t) sum += tree[t];
        for (let t = from; t > 0; t -= t & -t) sum -= tree[t];
        const withPartners = Math.floor(sum / HALF);
        const withOthers = sum - withPartners * HALF;
        if (partner[links[i]]) conj += withPartners + withOthers;
        else {
          conj += withPartners;
          fil += withOthers;
        }
      }
      for (let e = headA[r]; e < headA[r + 1]; e++) {
        const q = orderA[e];
        const delta = partner[links[verticals[q]]] ? HALF : 1;
        for (let t = slot[q] + 1; t < size; t += t & -t) tree[t] += delta;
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
   * Most sloped segments are short (twin lines, zigzag pieces): each segment finds those of its buckets through
   * their least x. The few wide ones (sibling lines between rows far apart) would widen every search of their
   * buckets, so they go through the segments of their buckets themselves.
   */

  /** The buckets of the sloped segments; false when they are too far apart to be indexed directly. */
  private bucketSloped(seg: Columns): boolean {
    const { x1, y1, x2, y2 } = seg;
    const { sloped, lowX, highX, slopedTop, slopedBottom, wide } = this;
    const ns = this.slopedCount;
    let firstBucket = Infinity;
    let lastBucket = -Infinity;
    for (let q = 0; q < ns; q++) {
      const i = sloped[q];
      lowX[q] = x1[i] < x2[i] ? x1[i] : x2[i];
      highX[q] = x1[i] < x2[i] ? x2[i] : x1[i];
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
    if (buckets + 1 > this.bucketCapacity) this.reserveBuckets(buckets + 1);
    this.firstBucket = firstBucket;
    this.buckets = buckets;

    const { bucketHead: head, bucketWidth: width, narrowWidth, wideFirst, bucketFill: fill } = this;
    head.fill(0, 0, buckets + 1);
    width.fill(0, 0, buckets);
    narrowWidth.fill(0, 0, buckets);
    wideFirst.fill(-2, 0, buckets);
    let memberships = 0;
    let wideCount = 0;
    for (let q = 0; q < ns; q++) {
      const top = (slopedTop[q] -= firstBucket);
      const bottom = (slopedBottom[q] -= firstBucket);
      const w = highX[q] - lowX[q];
      const isWide = w > WIDE;
      if (isWide) wide[wideCount++] = q;
      for (let b = top; b <= bottom; b++) {
        if (w > width[b]) width[b] = w;
        if (isWide) wideFirst[b] = -1;
        else {
          head[b + 1]++;
          if (w > narrowWidth[b]) narrowWidth[b] = w;
        }
      }
      if (!isWide) memberships += bottom - top + 1;
    }
    this.wideCount = wideCount;
    for (let b = 0; b < buckets; b++) head[b + 1] += head[b];
    if (memberships > this.members.length) {
      this.members = new Int32Array(2 * memberships);
      this.minX = new Float64Array(2 * memberships);
    }
    const { members, minX } = this;
    for (let b = 0; b < buckets; b++) fill[b] = head[b];
    for (let q = 0; q < ns; q++) {
      if (highX[q] - lowX[q] > WIDE) continue;
      for (let b = slopedTop[q]; b <= slopedBottom[q]; b++) members[fill[b]++] = q;
    }
    for (let b = 0; b < buckets; b++) {
      // By least x; insertion sort, as buckets hold few sloped segments.
      for (let p = head[b] + 1; p < head[b + 1]; p++) {
        const q = members[p];
        let r = p - 1;
        while (r >= head[b] && lowX[members[r]] > lowX[q]) {
          members[r + 1] = members[r];
          r--;
        }
        members[r + 1] = q;
      }
      for (let p = head[b]; p < head[b + 1]; p++) minX[p] = lowX[members[p]];
    }
    return true;
  }

  private reserveBuckets(size: number): void {
    const capacity = Math.max(size, 2 * this.bucketCapacity, 16);
    this.bucketCapacity = capacity;
    this.bucketHead = new Int32Array(capacity + 1);
    this.bucketFill = new Int32Array(capacity);
    this.bucketWidth = new Float64Array(capacity);
    this.narrowWidth = new Float64Array(capacity);
    this.wideFirst = new Int32Array(capacity);
  }

  /** Each segment against the narrow sloped segments of its buckets; lists the segments met by wide ones. */
  private slopedFromSegments(seg: Columns): void {
    const { x1, y1, x2, y2 } = seg;
    const { sloped, partner, exempt, fromUnion, type, highX, lastSeen, members, minX, linkOf: links } = this;
    const { bucketHead: head, bucketWidth: width, narrowWidth, wideFirst } = this;
    const n = this.segmentCount;
    const firstBucket = this.firstBucket;
    const buckets = this.buckets;
    lastSeen.fill(-1, 0, this.slopedCount);
    this.entries = 0;
    let fil = 0;
    let conj = 0;
    let ownSloped = 0;
    for (let j = 0; j < n; j++) {
      const own = type[j] === SLOPED ? ownSloped++ : -1;
      const ax = x1[j];
      const ay = y1[j];
      const bx = x2[j];
      const by = y2[j];
      let top = Math.floor((ay < by ? ay : by) / BUCKET) - firstBucket;
      let bottom = Math.floor((ay < by ? by : ay) / BUCKET) - firstBucket;
      if (top < 0) top = 0;
      if (bottom >= buckets) bottom = buckets - 1;
      if (top > bottom) continue;
      const left = ax < bx ? ax : bx;
      const right = ax < bx ? bx : ax;
      const link = links[j];
      for (let b = top; b <= bottom; b++) {
        if (wideFirst[b] !== -2) this.listForWide(b, j);
        const end = head[b + 1];
        let lo = head[b];
        let hi = end;
        // Searched from a little further left than needed: only the comparisons below decide.
        const from = left - narrowWidth[b] - 1;
        while (lo < hi) {
          const mid = (lo + hi) >> 1;
          if (minX[mid] < from) lo = mid + 1;
          else hi = mid;
        }
        const reach = left - width[b];
        for (let p = lo; p < end && minX[p] <= right; p++) {
          const q = members[p];
          if (minX[p] < reach || highX[q] < left || lastSeen[q] === j) continue;
          lastSeen[q] = j;
          if (own !== -1 && own <= q) continue;
          const i = sloped[q];
          const other = links[i];
          if (other === link) continue;
          if (exempt[other] >= 0 && exempt[other] === exempt[link]) {
            if ((fromUnion[other] && partner[link]) || (fromUnion[link] && partner[other])) continue;
          }
          if (!crossesProperly(x1, y1, x2, y2, i, j)) continue;
          if (partner[other] || partner[link]) conj++;
          else fil++;
        }
      }
    }
    this.fil += fil;
    this.conj += conj;
  }

  private listForWide(b: number, j: number): void {
    if (this.entries === this.entrySegment.length) {
      const size = 2 * this.entrySegment.length + 64;
      const segments = new Int32Array(size);
      segments.set(this.entrySegment);
      const next = new Int32Array(size);
      next.set(this.entryNext);
      this.entrySegment = segments;
      this.entryNext = next;
    }
    const e = this.entries++;
    this.entrySegment[e] = j;
    this.entryNext[e] = this.wideFirst[b];
    this.wideFirst[b] = e;
  }

  /** Each wide sloped segment against the segments listed in its buckets. */
  private slopedFromWide(seg: Columns): void {
    const { x1, y1, x2, y2 } = seg;
    const { sloped, partner, exempt, fromUnion, type, lowX, highX, wide, slopedOf, seenBy, linkOf: links } = this;
    const { slopedTop, slopedBottom, bucketWidth: width, wideFirst, entrySegment, entryNext } = this;
    const n = this.segmentCount;
    seenBy.fill(-1, 0, n);
    for (let q = 0; q < this.slopedCount; q++) slopedOf[sloped[q]] = q;
    let fil = 0;
    let conj = 0;
    for (let w = 0; w < this.wideCount; w++) {
      const q = wide[w];
      const i = sloped[q];
      const other = links[i];
      const low = lowX[q];
      const high = highX[q];
      for (let b = slopedTop[q]; b <= slopedBottom[q]; b++) {
        for (let e = wideFirst[b]; e >= 0; e = entryNext[e]) {
          const j = entrySegment[e];
          if (seenBy[j] === q) continue;
          const ax = x1[j];
          const bx = x2[j];
          const left = ax < bx ? ax : bx;
          const right = ax < bx ? bx : ax;
          if (low < left - width[b] || low > right || high < left) continue;
          seenBy[j] = q;
          if (type[j] === SLOPED && slopedOf[j] <= q) continue;
          const link = links[j];
          if (other === link) continue;
          if (exempt[other] >= 0 && exempt[other] === exempt[link]) {
            if ((fromUnion[other] && partner[link]) || (fromUnion[link] && partner[other])) continue;
          }
          if (!crossesProperly(x1, y1, x2, y2, i, j)) continue;
          if (partner[other] || partner[link]) conj++;
          else fil++;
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
function crossesProperly(x1: Float64Array, y1: Float64Array, x2: Float64Array, y2: Float64Array, i: number, j: number): boolean {
  const o1 = orientation(x1[i], y1[i], x2[i], y2[i], x1[j], y1[j]);
  const o2 = orientation(x1[i], y1[i], x2[i], y2[i], x2[j], y2[j]);
  if (o1 === 0 || o2 === 0 || o1 === o2) return false;
  const o3 = orientation(x1[j], y1[j], x2[j], y2[j], x1[i], y1[i]);
  const o4 = orientation(x1[j], y1[j], x2[j], y2[j], x2[i], y2[i]);
  return o3 !== 0 && o4 !== 0 && o3 !== o4;
}
