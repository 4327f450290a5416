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
 */
import type { Segment } from '../render/types.ts';
import { type LayoutLink, type LayoutNode, isPartnerLink, structuralTypeOf } from './graph.ts';
import { structuralSkeleton } from './structural-skeleton.ts';

export interface CrossingCount {
  /** Crossings between two lines of which neither is a couple line. */
  readonly fil: number;
  /** Crossings in which at least one line is a couple line. */
  readonly conj: number;
}

/** One structural link as the crossing count sees it. */
export interface CountedLink {
  readonly id: string;
  readonly partner: boolean;
  /** A filiation link that leaves a union, or a partner link that ends on one: that union. */
  readonly exemptUnion: string | null;
  readonly filiationFromUnion: boolean;
  readonly segments: readonly Segment[];
}

const STRUCTURAL_DIRECT = new Set(['germain', 'jumeaux', 'jumeaux-mono']);

/**
 * The links whose drawing can hold a counted segment: structural ones, and the plain links that share their two
 * persons with a sibling line (such duplicates shift the sibling line sideways). Emotional lines are left out of
 * the drawing, which makes it much cheaper and changes none of the structural segments.
 */
export function linksForSkeleton(links: readonly LayoutLink[]): LayoutLink[] {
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

interface Horizontal {
  readonly y: number;
  readonly lo: number;
  readonly hi: number;
  readonly partner: boolean;
}

interface Vertical {
  readonly x: number;
  readonly lo: number;
  readonly hi: number;
  readonly partner: boolean;
}

interface Sloped {
  readonly segment: Segment;
  readonly link: number;
  readonly top: number;
  readonly bottom: number;
}

/** Height of the buckets that sloped segments are compared within. */
const BUCKET = 115;

export function countCrossings(links: readonly CountedLink[]): CrossingCount {
  const horizontals: Horizontal[] = [];
  const verticals: Vertical[] = [];
  const sloped: Sloped[] = [];
  links.forEach((link, index) => {
    for (const s of link.segments) {
      if (s.x1 === s.x2 && s.y1 === s.y2) continue;
      if (s.y1 === s.y2) {
        horizontals.push({ y: s.y1, lo: Math.min(s.x1, s.x2), hi: Math.max(s.x1, s.x2), partner: link.partner });
      } else if (s.x1 === s.x2) {
        verticals.push({ x: s.x1, lo: Math.min(s.y1, s.y2), hi: Math.max(s.y1, s.y2), partner: link.partner });
      } else {
        sloped.push({ segment: s, link: index, top: Math.min(s.y1, s.y2), bottom: Math.max(s.y1, s.y2) });
      }
    }
  });

  let { fil, conj } = sweepAxisAligned(horizontals, verticals);

  // The sweep counted every horizontal–vertical pair; take back those within one link and the exempt pairs.
  const axisCrossings = (a: CountedLink, b: CountedLink) => {
    let n = 0;
    for (const s of a.segments) {
      if (!isAxisAligned(s)) continue;
      for (const t of b.segments) if (isAxisAligned(t) && crossProperly(s, t)) n++;
    }
    return n;
  };
  const take = (a: CountedLink, b: CountedLink, n: number) => {
    if (a.partner || b.partner) conj -= n;
    else fil -= n;
  };
  for (const link of links) {
    if (link.segments.length > 1) take(link, link, axisCrossings(link, link) / 2);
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
    for (const p of partners) for (const c of children) take(p, c, axisCrossings(p, c));
  }

  if (sloped.length > 0) {
    const extra = countSloped(links, sloped);
    fil += extra.fil;
    conj += extra.conj;
  }
  return { fil, conj };
}

function isAxisAligned(s: Segment): boolean {
  return (s.x1 === s.x2) !== (s.y1 === s.y2);
}

/**
 * Horizontal × vertical proper crossings, by a sweep over y. At one y, verticals ending there leave before the
 * horizontals are counted and verticals starting there enter after, so touching never counts.
 */
function sweepAxisAligned(horizontals: readonly Horizontal[], verticals: readonly Vertical[]): CrossingCount {
  if (horizontals.length === 0 || verticals.length === 0) return { fil: 0, conj: 0 };
  const xs = [...new Set(verticals.map((v) => v.x))].sort((a, b) => a - b);
  const slot = new Map<number, number>();
  xs.forEach((x, i) => slot.set(x, i));
  const partnerTree = new Fenwick(xs.length);
  const otherTree = new Fenwick(xs.length);

  const starts = [...verticals].sort((a, b) => a.lo - b.lo);
  const ends = [...verticals].sort((a, b) => a.hi - b.hi);
  const queries = [...horizontals].sort((a, b) => a.y - b.y);
  let s = 0;
  let e = 0;
  let fil = 0;
  let conj = 0;
  for (const h of queries) {
    while (s < starts.length && starts[s].lo < h.y) {
      (starts[s].partner ? partnerTree : otherTree).add(slot.get(starts[s].x)!, 1);
      s++;
    }
    while (e < ends.length && ends[e].hi <= h.y) {
      // A vertical ending at or above this y entered before it, since its start lies above its end.
      (ends[e].partner ? partnerTree : otherTree).add(slot.get(ends[e].x)!, -1);
      e++;
    }
    const from = upperBound(xs, h.lo);
    const to = lowerBound(xs, h.hi) - 1;
    if (from > to) continue;
    const withPartners = partnerTree.range(from, to);
    const withOthers = otherTree.range(from, to);
    if (h.partner) conj += withPartners + withOthers;
    else {
      conj += withPartners;
      fil += withOthers;
    }
  }
  return { fil, conj };
}

function countSloped(links: readonly CountedLink[], sloped: readonly Sloped[]): CrossingCount {
  // Every segment of every link, bucketed by the rows of height BUCKET its vertical extent touches.
  const all: { segment: Segment; link: number; slopedIndex: number }[] = [];
  const buckets = new Map<number, number[]>();
  const slopedIndexOf = new Map<Segment, number>();
  sloped.forEach((s, i) => slopedIndexOf.set(s.segment, i));
  links.forEach((link, index) => {
    for (const segment of link.segments) {
      const id = all.length;
      all.push({ segment, link: index, slopedIndex: slopedIndexOf.get(segment) ?? -1 });
      const top = Math.floor(Math.min(segment.y1, segment.y2) / BUCKET);
      const bottom = Math.floor(Math.max(segment.y1, segment.y2) / BUCKET);
      for (let b = top; b <= bottom; b++) {
        const list = buckets.get(b);
        if (list) list.push(id);
        else buckets.set(b, [id]);
      }
    }
  });
  const seen = new Int32Array(all.length).fill(-1);
  let fil = 0;
  let conj = 0;
  sloped.forEach((s, i) => {
    const own = links[s.link];
    for (let b = Math.floor(s.top / BUCKET); b <= Math.floor(s.bottom / BUCKET); b++) {
      for (const id of buckets.get(b) ?? []) {
        if (seen[id] === i) continue;
        seen[id] = i;
        const other = all[id];
        // A pair of two sloped segments is counted once, from the first of the two.
        if (other.slopedIndex !== -1 && other.slopedIndex <= i) continue;
        if (other.link === s.link) continue;
        const otherLink = links[other.link];
        if (exemptPair(own, otherLink) || !crossProperly(s.segment, other.segment)) continue;
        if (own.partner || otherLink.partner) conj++;
        else fil++;
      }
    }
  });
  return { fil, conj };
}

/** Binary indexed tree of counts. */
class Fenwick {
  private readonly tree: Int32Array;

  constructor(size: number) {
    this.tree = new Int32Array(size + 1);
  }

  add(index: number, delta: number): void {
    for (let i = index + 1; i < this.tree.length; i += i & -i) this.tree[i] += delta;
  }

  /** Sum over indices 0 … index − 1. */
  private prefix(index: number): number {
    let sum = 0;
    for (let i = index; i > 0; i -= i & -i) sum += this.tree[i];
    return sum;
  }

  range(from: number, to: number): number {
    return this.prefix(to + 1) - this.prefix(from);
  }
}

function lowerBound(sorted: readonly number[], v: number): number {
  let lo = 0;
  let hi = sorted.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (sorted[mid] < v) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

function upperBound(sorted: readonly number[], v: number): number {
  let lo = 0;
  let hi = sorted.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (sorted[mid] <= v) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}
