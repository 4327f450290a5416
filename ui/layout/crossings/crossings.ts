/**
 * Crossings between the structural lines of a drawing (couple lines, children's lines, sibling and twin lines),
 * counted on the straight segments that the skeleton drawing holds.
 *
 * Two segments cross when each one's ends lie strictly on opposite sides of the other's line; touching and
 * overlapping do not count. Segments of one link never count against each other, nor does a children's line
 * against a couple line of the union it leaves.
 *
 * Almost every segment is horizontal or vertical, and two such segments cross exactly when the vertical one's x
 * lies strictly inside the horizontal one's span and the horizontal one's y strictly inside the vertical one's.
 * Those pairs are counted by one sweep from top to bottom with a Fenwick tree over the verticals' x, so a whole
 * drawing costs O(n log n). The few sloped segments (twin lines, sibling lines between rows, zigzags) are tested
 * one by one against the segments of the rows they pass through.
 *
 * This folder is the crossing count the search's score reads. The segments are those of the skeleton drawing
 * (structural-skeleton.ts, drawn again for each placement into columns of numbers by skeleton-dense.ts and
 * skeleton-combs.ts); they are counted here and in crossings-columns.ts, and from the drawing of an earlier
 * candidate when few lines changed (incremental-crossings.ts, search-drawing.ts).
 */
import type { Segment } from '../../render/types.ts';
import { type LayoutLink, type LayoutNode, isPartnerLink, structuralTypeOf } from '../graph.ts';
import { ColumnCounter } from './crossings-columns.ts';
import { type LinkTable, type SegmentTable, linkTable, segmentTable } from './incremental-crossings.ts';
import { type NodePositions, scoredNodes } from '../positions.ts';
import { DenseSkeleton, SegmentColumns } from './skeleton-dense.ts';
import { structuralSkeleton } from './structural-skeleton.ts';
import { reconciledLinks } from '../../render/reconcile.ts';
import { lowerBound, upperBound } from '../sorting/sorted-search.ts';

export type { CountedLink, CrossingCount } from './crossing-types.ts';
import type { CountedLink, CrossingCount } from './crossing-types.ts';

const STRUCTURAL_DIRECT = new Set(['germain', 'jumeaux', 'jumeaux-mono']);

/**
 * The links whose drawing can hold a counted segment: structural ones, and the plain links that share their two
 * persons with a sibling line (such duplicates shift the sibling line sideways). Emotional lines are left out of
 * the drawing, which makes it much cheaper and changes none of the structural segments.
 */
export function linksForSkeleton(links: readonly LayoutLink[]): readonly LayoutLink[] {
  // The same list comes back for the same links, so that what the skeleton derives from it is kept too.
  const known = skeletonLinks.get(links);
  if (known) return known;
  const chosen = chooseSkeletonLinks(links);
  skeletonLinks.set(links, chosen);
  return chosen;
}

const skeletonLinks = new WeakMap<readonly LayoutLink[], LayoutLink[]>();

function chooseSkeletonLinks(given: readonly LayoutLink[]): LayoutLink[] {
  // The drawing gives both partner links of a couple the couple's settled values (style, consanguinity).
  const links = reconciledLinks(given);
  const pairKey = (l: LayoutLink) => (l.source < l.target ? `${l.source}\u0000${l.target}` : `${l.target}\u0000${l.source}`);
  const siblingPairs = new Set<string>();
  for (const link of links) if (structuralTypeOf(link) === 'germain' && !isPartnerLink(link)) siblingPairs.add(pairKey(link));
  return links.filter((link) => {
    if (isPartnerLink(link)) return true;
    const type = structuralTypeOf(link);
    if (type === 'filiation' || STRUCTURAL_DIRECT.has(type)) return true;
    return type === 'normal' && siblingPairs.size > 0 && siblingPairs.has(pairKey(link));
  });
}

/** The structural links of the skeleton drawing of these placed nodes. */
export function countedLinks(nodes: readonly LayoutNode[], links: readonly LayoutLink[]): CountedLink[] {
  const result: CountedLink[] = [];
  for (const drawn of structuralSkeleton(nodes, linksForSkeleton(links))) {
    const structural =
      drawn.role === 'partner' || drawn.role === 'filiation' || STRUCTURAL_DIRECT.has(drawn.structuralType);
    if (!structural) continue;
    result.push({
      id: drawn.id,
      partner: drawn.role === 'partner',
      exemptUnion: drawn.unionId,
      filiationFromUnion: drawn.role === 'filiation' && drawn.unionId !== null,
      segments: drawn.segments,
    });
  }
  return result;
}

export function structuralCrossings(nodes: readonly LayoutNode[], links: readonly LayoutLink[]): CrossingCount {
  return countCrossings(countedLinks(nodes, links));
}

/**
 * The crossings of the nodes at these positions (every node's, pinned ones included): the same count as
 * `structuralCrossings` of the positioned records, drawn and counted over columns of numbers that are kept for the
 * run (the same node list and links).
 */
export function structuralCrossingsAt(
  nodes: readonly LayoutNode[],
  positions: NodePositions,
  links: readonly LayoutLink[],
): CrossingCount {
  const run = denseRun(nodes, links);
  if (run.skeleton !== null && placeInto(run.skeleton, nodes, positions)) {
    const { skeleton } = run;
    skeleton.draw();
    const count = run.counter!.count(skeleton.segments, skeleton.linkStart);
    if (count !== null) return count;
  }
  // Odd inputs (repeated link ids, coordinates out of range, pinned positions that are not numbers) are counted
  // from records.
  return structuralCrossings(scoredNodes(nodes, positions), links);
}

/**
 * The segments of the structural links of the nodes at these positions, as `segmentTable` of their `countedLinks`
 * holds them; every drawing of one run (the same node list and links) shares one link table.
 */
export function structuralDrawingAt(
  nodes: readonly LayoutNode[],
  positions: NodePositions,
  links: readonly LayoutLink[],
): SegmentTable {
  const run = denseRun(nodes, links);
  if (run.skeleton !== null && placeInto(run.skeleton, nodes, positions)) {
    const { skeleton } = run;
    // Drawn straight into columns of its own, since the caller may keep the drawing; the room is that of the
    // last drawing, which placements of one run rarely exceed.
    const segments = new SegmentColumns(run.drawnSegments + 64);
    skeleton.drawInto(segments);
    const n = segments.count;
    const x1 = segments.x1.subarray(0, n);
    const y1 = segments.y1.subarray(0, n);
    const x2 = segments.x2.subarray(0, n);
    const y2 = segments.y2.subarray(0, n);
    let odd = false;
    for (let i = 0; i < n && !odd; i++) odd = !Number.isFinite(x1[i] + y1[i] + x2[i] + y2[i]);
    run.drawnSegments = n;
    return { links: run.table!, start: skeleton.linkStart.slice(), x1, y1, x2, y2, odd };
  }
  const counted = countedLinks(scoredNodes(nodes, positions), links);
  return segmentTable(counted, (run.table ??= linkTable(counted)));
}

/** The crossings of a drawing (`structuralDrawingAt`, or `segmentTable` of counted links): as `countCrossings`. */
export function countDrawing(drawing: SegmentTable): CrossingCount {
  const table = drawing.links;
  let counter = tableCounters.get(table);
  if (!counter) {
    counter = new ColumnCounter(table.partner, table.exemptUnion, table.filiationFromUnion);
    tableCounters.set(table, counter);
  }
  return counter.count(drawing, drawing.start) ?? countCrossings(linksOfDrawing(drawing));
}

const tableCounters = new WeakMap<LinkTable, ColumnCounter>();

function linksOfDrawing(drawing: SegmentTable): CountedLink[] {
  const { links: table, start } = drawing;
  const links: CountedLink[] = [];
  for (let k = 0; k + 1 < start.length; k++) {
    const segments: Segment[] = [];
    for (let i = start[k]; i < start[k + 1]; i++) {
      segments.push({ x1: drawing.x1[i], y1: drawing.y1[i], x2: drawing.x2[i], y2: drawing.y2[i] });
    }
    links.push({
      id: table.ids?.[k] ?? String(k),
      partner: table.partner[k] === 1,
      exemptUnion: table.exemptUnion[k] < 0 ? null : String(table.exemptUnion[k]),
      filiationFromUnion: table.filiationFromUnion[k] === 1,
      segments,
    });
  }
  return links;
}

interface DenseRun {
  /** Null when the run's links repeat an id: such runs are drawn from records. */
  readonly skeleton: DenseSkeleton | null;
  readonly counter: ColumnCounter | null;
  table: LinkTable | null;
  /** Segments of the last drawing. */
  drawnSegments: number;
}

const denseRuns = new WeakMap<readonly LayoutLink[], WeakMap<readonly LayoutNode[], DenseRun>>();

function denseRun(nodes: readonly LayoutNode[], links: readonly LayoutLink[]): DenseRun {
  let perNodes = denseRuns.get(links);
  if (!perNodes) denseRuns.set(links, (perNodes = new WeakMap()));
  const known = perNodes.get(nodes);
  if (known !== undefined) return known;
  const skeleton = DenseSkeleton.build(nodes, linksForSkeleton(links));
  const run: DenseRun = skeleton
    ? {
        skeleton,
        counter: new ColumnCounter(skeleton.partner, skeleton.exempt, skeleton.fromUnion),
        table: {
          ids: skeleton.linkIds,
          partner: skeleton.partner,
          exemptUnion: skeleton.exempt,
          filiationFromUnion: skeleton.fromUnion,
        },
        drawnSegments: 0,
      }
    : { skeleton: null, counter: null, table: null, drawnSegments: 0 };
  perNodes.set(nodes, run);
  return run;
}

/**
 * The positions as the records would hold them: pinned nodes where they stand. False when the table is short or a
 * pinned position is not a number.
 */
function placeInto(skeleton: DenseSkeleton, nodes: readonly LayoutNode[], positions: NodePositions): boolean {
  const n = nodes.length;
  if (positions.x.length < n || positions.y.length < n) return false;
  skeleton.x.set(positions.x.length === n ? positions.x : positions.x.subarray(0, n));
  skeleton.y.set(positions.y.length === n ? positions.y : positions.y.subarray(0, n));
  const pinned = positions.pinned;
  for (let i = 0; i < n; i++) {
    if (!pinned[i]) continue;
    const { x, y } = nodes[i].position;
    if (typeof x !== 'number' || typeof y !== 'number') return false;
    skeleton.x[i] = x;
    skeleton.y[i] = y;
  }
  return true;
}

/** Whether two links' segments are never compared: a children's line and a couple line of the same union. */
export function exemptPair(a: CountedLink, b: CountedLink): boolean {
  if (a.exemptUnion === null || a.exemptUnion !== b.exemptUnion) return false;
  return (a.filiationFromUnion && b.partner) || (b.filiationFromUnion && a.partner);
}

function orientation(ax: number, ay: number, bx: number, by: number, cx: number, cy: number): number {
  return Math.sign((bx - ax) * (cy - ay) - (by - ay) * (cx - ax));
}

/** Each segment's ends strictly on opposite sides of the other's line. */
export function crossProperly(s: Segment, t: Segment): boolean {
  const o1 = orientation(s.x1, s.y1, s.x2, s.y2, t.x1, t.y1);
  const o2 = orientation(s.x1, s.y1, s.x2, s.y2, t.x2, t.y2);
  if (o1 === 0 || o2 === 0 || o1 === o2) return false;
  const o3 = orientation(t.x1, t.y1, t.x2, t.y2, s.x1, s.y1);
  const o4 = orientation(t.x1, t.y1, t.x2, t.y2, s.x2, s.y2);
  return o3 !== 0 && o4 !== 0 && o3 !== o4;
}

interface Sloped {
  readonly segment: Segment;
  readonly link: number;
  readonly top: number;
  readonly bottom: number;
}

/** Height of the buckets that sloped segments are compared within. */
const BUCKET = 115;

/** Horizontal or vertical segments as columns of numbers: position, extent, and whether a couple line holds it. */
class AxisSegments {
  at: Float64Array;
  lo: Float64Array;
  hi: Float64Array;
  partner: Uint8Array;
  length = 0;

  constructor(capacity: number) {
    this.at = new Float64Array(capacity);
    this.lo = new Float64Array(capacity);
    this.hi = new Float64Array(capacity);
    this.partner = new Uint8Array(capacity);
  }

  push(at: number, a: number, b: number, partner: boolean): void {
    const i = this.length++;
    this.at[i] = at;
    this.lo[i] = a < b ? a : b;
    this.hi[i] = a < b ? b : a;
    this.partner[i] = partner ? 1 : 0;
  }
}

export function countCrossings(links: readonly CountedLink[]): CrossingCount {
  let total = 0;
  for (const link of links) total += link.segments.length;
  const horizontals = new AxisSegments(total);
  const verticals = new AxisSegments(total);
  const sloped: Sloped[] = [];
  for (let index = 0; index < links.length; index++) {
    const link = links[index];
    for (const s of link.segments) {
      if (s.y1 === s.y2) {
        if (s.x1 !== s.x2) horizontals.push(s.y1, s.x1, s.x2, link.partner);
      } else if (s.x1 === s.x2) verticals.push(s.x1, s.y1, s.y2, link.partner);
      else sloped.push({ segment: s, link: index, top: Math.min(s.y1, s.y2), bottom: Math.max(s.y1, s.y2) });
    }
  }

  let { fil, conj } = sweepAxisAligned(horizontals, verticals);

  // The sweep counted every horizontal–vertical pair; take back those within one link and the exempt pairs.
  for (const link of links) {
    if (link.segments.length < 2) continue;
    const n = axisCrossings(link, link) / 2;
    if (link.partner) conj -= n;
    else fil -= n;
  }
  const byUnion = new Map<string, { partners: CountedLink[]; children: CountedLink[] }>();
  for (const link of links) {
    if (link.exemptUnion === null) continue;
    let entry = byUnion.get(link.exemptUnion);
    if (!entry) byUnion.set(link.exemptUnion, (entry = { partners: [], children: [] }));
    if (link.partner) entry.partners.push(link);
    else if (link.filiationFromUnion) entry.children.push(link);
  }
  for (const { partners, children } of byUnion.values()) {
    // One of the two is a couple line, so these pairs were counted in conj.
    for (const p of partners) for (const c of children) conj -= axisCrossings(p, c);
  }

  if (sloped.length > 0) {
    const extra = countSloped(links, sloped);
    fil += extra.fil;
    conj += extra.conj;
  }
  return { fil, conj };
}

function axisCrossings(a: CountedLink, b: CountedLink): number {
  let n = 0;
  for (const s of a.segments) {
    if (!isAxisAligned(s)) continue;
    for (const t of b.segments) if (isAxisAligned(t) && crossProperly(s, t)) n++;
  }
  return n;
}

function isAxisAligned(s: Segment): boolean {
  return (s.x1 === s.x2) !== (s.y1 === s.y2);
}

/**
 * Indices 0 … count − 1 ordered by their value (equal values in index order). The values are sorted natively and
 * each index is then dropped into the first free slot of its value's run, which is much cheaper than sorting the
 * indices with a comparing function.
 */
function sortedIndices(values: Float64Array, count: number): Int32Array {
  const sorted = values.slice(0, count).sort();
  const indices = new Int32Array(count);
  if (count > 0 && Number.isNaN(sorted[count - 1])) {
    // Not a number has no place among the others: the comparing sort, as for any odd input.
    for (let i = 0; i < count; i++) indices[i] = i;
    return indices.sort((a, b) => values[a] - values[b]);
  }
  const used = new Int32Array(count);
  for (let i = 0; i < count; i++) {
    const first = lowerBound(sorted, values[i]);
    indices[first + used[first]++] = i;
  }
  return indices;
}

/**
 * Horizontal × vertical proper crossings, by a sweep over y. At one y, verticals ending there leave before the
 * horizontals are counted and verticals starting there enter after, so touching never counts.
 */
function sweepAxisAligned(h: AxisSegments, v: AxisSegments): CrossingCount {
  if (h.length === 0 || v.length === 0) return { fil: 0, conj: 0 };
  const xs = v.at.slice(0, v.length).sort();
  let distinct = 0;
  for (let i = 0; i < xs.length; i++) if (i === 0 || xs[i] !== xs[distinct - 1]) xs[distinct++] = xs[i];
  const slots = xs.subarray(0, distinct);
  const slotOf = new Int32Array(v.length);
  for (let i = 0; i < v.length; i++) slotOf[i] = lowerBound(slots, v.at[i]);
  const partnerTree = new Int32Array(distinct + 1);
  const otherTree = new Int32Array(distinct + 1);

  const starts = sortedIndices(v.lo, v.length);
  const ends = sortedIndices(v.hi, v.length);
  const queries = sortedIndices(h.at, h.length);
  let s = 0;
  let e = 0;
  let fil = 0;
  let conj = 0;
  for (let q = 0; q < queries.length; q++) {
    const k = queries[q];
    const y = h.at[k];
    while (s < starts.length && v.lo[starts[s]] < y) {
      const i = starts[s++];
      fenwickAdd(v.partner[i] ? partnerTree : otherTree, slotOf[i], 1);
    }
    // A vertical ending at or above this y entered before it, since its start lies above its end.
    while (e < ends.length && v.hi[ends[e]] <= y) {
      const i = ends[e++];
      fenwickAdd(v.partner[i] ? partnerTree : otherTree, slotOf[i], -1);
    }
    const from = upperBound(slots, h.lo[k]);
    const to = lowerBound(slots, h.hi[k]);
    if (from >= to) continue;
    const withPartners = fenwickPrefix(partnerTree, to) - fenwickPrefix(partnerTree, from);
    const withOthers = fenwickPrefix(otherTree, to) - fenwickPrefix(otherTree, from);
    if (h.partner[k]) conj += withPartners + withOthers;
    else {
      conj += withPartners;
      fil += withOthers;
    }
  }
  return { fil, conj };
}

/** Sloped segments of one bucket, by their least x, with the widest one's width. */
interface SlopedBucket {
  readonly members: number[];
  minX: Float64Array;
  maxWidth: number;
}

/**
 * Every proper crossing in which a sloped segment takes part. Only segments that share a bucket of height BUCKET
 * and overlap in x can cross, so each segment is compared with the sloped segments of its buckets whose x range
 * can reach its own (the sloped ones are short: twin lines, zigzag pieces).
 */
function countSloped(links: readonly CountedLink[], sloped: readonly Sloped[]): CrossingCount {
  const count = sloped.length;
  const lowX = new Float64Array(count);
  const highX = new Float64Array(count);
  let span = 0;
  for (let i = 0; i < count; i++) {
    const s = sloped[i].segment;
    lowX[i] = s.x1 < s.x2 ? s.x1 : s.x2;
    highX[i] = s.x1 < s.x2 ? s.x2 : s.x1;
    span += Math.floor(sloped[i].bottom / BUCKET) - Math.floor(sloped[i].top / BUCKET) + 1;
  }
  // A person placed by hand far away (a pinned position of 10^12) stretches a line over billions of buckets.
  if (!(span <= MOST_BUCKET_ENTRIES)) return countSlopedPairwise(links, sloped, lowX, highX);
  const buckets = new Map<number, SlopedBucket>();
  for (let i = 0; i < count; i++) {
    const last = Math.floor(sloped[i].bottom / BUCKET);
    for (let b = Math.floor(sloped[i].top / BUCKET); b <= last; b++) {
      let bucket = buckets.get(b);
      if (!bucket) buckets.set(b, (bucket = { members: [], minX: new Float64Array(0), maxWidth: 0 }));
      bucket.members.push(i);
      if (highX[i] - lowX[i] > bucket.maxWidth) bucket.maxWidth = highX[i] - lowX[i];
    }
  }
  for (const bucket of buckets.values()) {
    bucket.members.sort((a, b) => lowX[a] - lowX[b]);
    bucket.minX = Float64Array.from(bucket.members, (i) => lowX[i]);
  }
  // A segment visits the buckets that exist within its height, found in the sorted list of their numbers rather than
  // by counting through every number between its ends.
  const numbers = Float64Array.from(buckets.keys()).sort();
  const bucketList = Array.from(numbers, (b) => buckets.get(b)!);

  // The pair of a segment and a sloped one sharing several buckets is met once per bucket; count it once.
  const lastSeenBy = new Int32Array(count).fill(-1);
  let fil = 0;
  let conj = 0;
  let segmentId = 0;
  let slopedIndex = 0;
  for (let index = 0; index < links.length; index++) {
    const link = links[index];
    for (const segment of link.segments) {
      const id = segmentId++;
      const ownSloped = segment.y1 !== segment.y2 && segment.x1 !== segment.x2 ? slopedIndex++ : -1;
      const top = segment.y1 < segment.y2 ? segment.y1 : segment.y2;
      const bottom = segment.y1 < segment.y2 ? segment.y2 : segment.y1;
      const left = segment.x1 < segment.x2 ? segment.x1 : segment.x2;
      const right = segment.x1 < segment.x2 ? segment.x2 : segment.x1;
      const last = Math.floor(bottom / BUCKET);
      for (let at = lowerBound(numbers, Math.floor(top / BUCKET)); at < numbers.length && numbers[at] <= last; at++) {
        const bucket = bucketList[at];
        const { members, minX } = bucket;
        for (let k = lowerBound(minX, left - bucket.maxWidth); k < members.length && minX[k] <= right; k++) {
          const i = members[k];
          if (highX[i] < left || lastSeenBy[i] === id) continue;
          lastSeenBy[i] = id;
          // A pair of two sloped segments is counted once, from the first of the two.
          if (ownSloped !== -1 && ownSloped <= i) continue;
          const s = sloped[i];
          if (s.link === index) continue;
          const slopedLink = links[s.link];
          if (exemptPair(slopedLink, link) || !crossProperly(s.segment, segment)) continue;
          if (slopedLink.partner || link.partner) conj++;
          else fil++;
        }
      }
    }
  }
  return { fil, conj };
}

/** Beyond this many bucket entries, sloped segments are compared with every segment whose box meets theirs. */
const MOST_BUCKET_ENTRIES = 1 << 22;

function countSlopedPairwise(
  links: readonly CountedLink[],
  sloped: readonly Sloped[],
  lowX: Float64Array,
  highX: Float64Array,
): CrossingCount {
  let fil = 0;
  let conj = 0;
  let slopedIndex = 0;
  for (let index = 0; index < links.length; index++) {
    const link = links[index];
    for (const segment of link.segments) {
      const ownSloped = segment.y1 !== segment.y2 && segment.x1 !== segment.x2 ? slopedIndex++ : -1;
      const top = segment.y1 < segment.y2 ? segment.y1 : segment.y2;
      const bottom = segment.y1 < segment.y2 ? segment.y2 : segment.y1;
      const left = segment.x1 < segment.x2 ? segment.x1 : segment.x2;
      const right = segment.x1 < segment.x2 ? segment.x2 : segment.x1;
      // A pair of two sloped segments is counted once, from the second of the two.
      const end = ownSloped === -1 ? sloped.length : ownSloped;
      for (let i = 0; i < end; i++) {
        const s = sloped[i];
        if (highX[i] < left || lowX[i] > right || s.bottom < top || s.top > bottom || s.link === index) continue;
        const slopedLink = links[s.link];
        if (exemptPair(slopedLink, link) || !crossProperly(s.segment, segment)) continue;
        if (slopedLink.partner || link.partner) conj++;
        else fil++;
      }
    }
  }
  return { fil, conj };
}

/** Adds to one slot of a binary indexed tree of counts. */
function fenwickAdd(tree: Int32Array, index: number, delta: number): void {
  for (let i = index + 1; i < tree.length; i += i & -i) tree[i] += delta;
}

/** Sum over slots 0 … index − 1. */
function fenwickPrefix(tree: Int32Array, index: number): number {
  let sum = 0;
  for (let i = index; i > 0; i -= i & -i) sum += tree[i];
  return sum;
}


