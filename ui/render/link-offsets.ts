// Derived offsets that keep lines from lying on each other: raised sibling lines, lowered children bars, the
// place of each couple mark and parallel duplicates. Computed from the current nodes and links on every drawing,
// never stored.

import { LINK, SYMBOL } from './constants.ts';
import { coupleLinePoints, defaultCoupleMark } from './couple-geometry.ts';
import {
  buildDrawingIndex,
  isPartnerLinkView,
  isPersonNodeView,
  isUnionNode,
  roleOf,
  structuralTypeOfView,
  unionCentre,
  type DrawingIndex,
} from './link-roles.ts';
import { directRoutes } from './link-routes.ts';
import type { CoupleMark, LinkView, NodeView, Point } from './types.ts';

interface Interval {
  readonly min: number;
  readonly max: number;
}

function overlapsOpen(a: Interval, b: Interval): boolean {
  return a.min < b.max && b.min < a.max;
}

/** Each item takes the smallest level not held by an earlier item whose span overlaps its own. */
function assignLevels<T extends { span: Interval }>(ordered: readonly T[], cap = Infinity): number[] {
  const levels: number[] = [];
  ordered.forEach((item, i) => {
    const taken = new Set<number>();
    for (let j = 0; j < i; j += 1) if (overlapsOpen(ordered[j].span, item.span)) taken.add(levels[j]);
    let level = 0;
    while (taken.has(level)) level += 1;
    levels.push(Math.min(level, cap));
  });
  return levels;
}

function byLengthThenMinThenId(a: { span: Interval; id: string }, b: { span: Interval; id: string }): number {
  const la = a.span.max - a.span.min;
  const lb = b.span.max - b.span.min;
  if (la !== lb) return lb - la;
  if (a.span.min !== b.span.min) return a.span.min - b.span.min;
  return a.id < b.id ? -1 : a.id > b.id ? 1 : 0;
}

function groupBy<T, K>(items: readonly T[], key: (item: T) => K): Map<K, T[]> {
  const groups = new Map<K, T[]>();
  for (const item of items) {
    const k = key(item);
    const list = groups.get(k);
    if (list) list.push(item);
    else groups.set(k, [item]);
  }
  return groups;
}

/** Upward offset of nested sibling lines: the longest stays at the union level, shorter ones inside it rise. */
export function siblingStagger(nodes: readonly NodeView[], links: readonly LinkView[]): Map<string, number> {
  const byId = new Map(nodes.map((n) => [n.id, n]));
  const items: { id: string; row: number; span: Interval }[] = [];
  for (const link of links) {
    if (structuralTypeOfView(link) !== 'germain') continue;
    if (link.sourceHandle !== 'left' && link.sourceHandle !== 'right') continue;
    const a = byId.get(link.source);
    const b = byId.get(link.target);
    if (!a || !b) continue;
    items.push({
      id: link.id,
      row: Math.round(a.position.y),
      span: { min: Math.min(a.position.x, b.position.x), max: Math.max(a.position.x, b.position.x) },
    });
  }
  const result = new Map<string, number>();
  for (const row of groupBy(items, (i) => i.row).values()) {
    const ordered = [...row].sort(byLengthThenMinThenId);
    assignLevels(ordered).forEach((level, i) => {
      if (level > 0) result.set(ordered[i].id, Math.min(LINK.staggerStep * level, LINK.siblingStaggerCap));
    });
  }
  return result;
}

interface Comb {
  readonly id: string;
  readonly band: number;
  readonly rank: number;
  readonly trunk: number;
  readonly drops: readonly number[];
  readonly span: Interval;
  readonly bars: readonly Interval[];
  readonly linkIds: readonly string[];
}

function strictlyInside(value: number, interval: Interval): boolean {
  return interval.min < value && value < interval.max;
}

/** Crossings when `upper` has the higher bar: its drops through the other's bars, the other's trunk through its bars. */
function pairCost(upper: Comb, lower: Comb): number {
  const drops = upper.drops.filter((d) => lower.bars.some((bar) => strictlyInside(d, bar))).length;
  return drops + lower.drops.length * upper.bars.filter((bar) => strictlyInside(lower.trunk, bar)).length;
}

/**
 * The combs of one band with their overlapping neighbours. Only combs whose spans overlap can cross (a drop or a
 * trunk strictly inside a bar lies inside both spans), so levels and costs need only these pairs.
 */
interface BandGraph {
  readonly combs: readonly Comb[];
  /** Per comb index, the indices of the combs whose spans overlap its own. */
  readonly neighbours: readonly number[][];
  readonly overlapping: readonly ReadonlySet<number>[];
  /** Per overlapping pair of one rank [i, j] (i < j): cost when i is upper, cost when j is upper. */
  readonly pairs: readonly { i: number; j: number; iUpper: number; jUpper: number }[];
}

function bandGraph(combs: readonly Comb[]): BandGraph {
  const neighbours: number[][] = combs.map(() => []);
  const pairs: { i: number; j: number; iUpper: number; jUpper: number }[] = [];
  const bySpan = combs.map((_, i) => i).sort((a, b) => combs[a].span.min - combs[b].span.min);
  for (let p = 0; p < bySpan.length; p += 1) {
    const a = bySpan[p];
    for (let q = p + 1; q < bySpan.length; q += 1) {
      const b = bySpan[q];
      if (combs[b].span.min >= combs[a].span.max) break;
      if (!overlapsOpen(combs[a].span, combs[b].span)) continue;
      neighbours[a].push(b);
      neighbours[b].push(a);
      if (combs[a].rank !== combs[b].rank) continue;
      const [i, j] = a < b ? [a, b] : [b, a];
      pairs.push({ i, j, iUpper: pairCost(combs[i], combs[j]), jUpper: pairCost(combs[j], combs[i]) });
    }
  }
  return { combs, neighbours, pairs, overlapping: neighbours.map((list) => new Set(list)) };
}

/**
 * Levels of an ordering, per comb index: each comb takes the smallest level no earlier overlapping comb holds.
 * Recomputes from position `from` on, reading `position` (comb index → place in the order); earlier levels stand.
 */
function relevel(graph: BandGraph, order: readonly number[], position: readonly number[], levels: number[], from = 0): void {
  for (let k = from; k < order.length; k += 1) {
    const comb = order[k];
    // Levels never exceed the cap (3), so the levels held by earlier neighbours fit in a small bit set.
    let taken = 0;
    for (const other of graph.neighbours[comb]) if (position[other] < k) taken |= 1 << levels[other];
    let level = 0;
    while (level < LINK.childrenBarLevels && (taken & (1 << level)) !== 0) level += 1;
    levels[comb] = level;
  }
}

/** Crossings a set of children bar levels would cause between combs of one rank. */
function combCost(graph: BandGraph, levels: readonly number[]): number {
  let cost = 0;
  for (const { i, j, iUpper, jUpper } of graph.pairs) {
    if (levels[i] === levels[j]) continue;
    cost += levels[i] < levels[j] ? iUpper : jUpper;
  }
  return cost;
}

const MAX_SWEEPS = 3;

/** Levels of the children bars of one band, after the neighbour-swap search that lowers their crossings. */
function bandLevels(combs: readonly Comb[]): { ordered: Comb[]; levels: number[] } {
  const sorted = [...combs].sort(byLengthThenMinThenId);
  const graph = bandGraph(sorted);
  const order = sorted.map((_, i) => i);
  const position = [...order];
  const levels = new Array<number>(order.length).fill(0);
  relevel(graph, order, position, levels);
  let cost = combCost(graph, levels);
  const saved = new Array<number>(order.length);
  const swap = (i: number) => {
    [order[i], order[i + 1]] = [order[i + 1], order[i]];
    position[order[i]] = i;
    position[order[i + 1]] = i + 1;
  };
  if (order.length > 1) {
    for (let sweep = 0; sweep < MAX_SWEEPS && cost > 0; sweep += 1) {
      let kept = false;
      for (let i = 0; i + 1 < order.length; i += 1) {
        // Two combs whose spans do not overlap keep every level when swapped: nothing to try.
        if (!graph.overlapping[order[i]].has(order[i + 1])) continue;
        for (let k = i; k < order.length; k += 1) saved[order[k]] = levels[order[k]];
        swap(i);
        relevel(graph, order, position, levels, i);
        const candidateCost = combCost(graph, levels);
        if (candidateCost < cost) {
          cost = candidateCost;
          kept = true;
        } else {
          // Keep the current ordering: undo the swap and its levels.
          swap(i);
          for (let k = i; k < order.length; k += 1) levels[order[k]] = saved[order[k]];
        }
      }
      if (!kept) break;
    }
  }
  return { ordered: order.map((i) => sorted[i]), levels: order.map((i) => levels[i]) };
}

/** Downward offset of children bars whose combs overlap in one band, per filiation link. */
export function filiationStagger(nodes: readonly NodeView[], links: readonly LinkView[]): Map<string, number> {
  const byId = new Map(nodes.map((n) => [n.id, n]));
  const perUnion = new Map<string, LinkView[]>();
  for (const link of links) {
    if (roleOf(link) !== 'filiation') continue;
    const source = byId.get(link.source);
    if (!source || !isUnionNode(source) || !byId.has(link.target)) continue;
    const list = perUnion.get(link.source);
    if (list) list.push(link);
    else perUnion.set(link.source, [link]);
  }
  const combs: Comb[] = [];
  for (const [unionId, list] of perUnion) {
    const union = byId.get(unionId)!;
    const trunk = unionCentre(union).x;
    const drops = list.map((l) => byId.get(l.target)!.position.x + SYMBOL.centre);
    const all = [trunk, ...drops];
    combs.push({
      id: unionId,
      band: Math.round(union.position.y / LINK.bandHeight),
      rank: Math.round(byId.get(list[0].target)!.position.y),
      trunk,
      drops,
      span: { min: Math.min(...all), max: Math.max(...all) },
      bars: drops.map((d) => ({ min: Math.min(trunk, d), max: Math.max(trunk, d) })),
      linkIds: list.map((l) => l.id),
    });
  }
  const result = new Map<string, number>();
  for (const band of groupBy(combs, (c) => c.band).values()) {
    const { ordered, levels } = bandLevels(band);
    ordered.forEach((comb, i) => {
      if (levels[i] > 0) for (const id of comb.linkIds) result.set(id, LINK.staggerStep * levels[i]);
    });
  }
  return result;
}

/**
 * The couple mark of each union, moved along its couple lines out of any person symbol (boxes shrunk by 5, kept
 * 9.5 away), at the least cost; moving up or down costs 1.5 per unit. Keyed by union id.
 */
export function marqueCouple(
  nodes: readonly NodeView[],
  links: readonly LinkView[],
  index: DrawingIndex = buildDrawingIndex(nodes, links),
): Map<string, CoupleMark> {
  const shrink = LINK.markObstacleShrink;
  // Obstacles sorted by top: every shrunk box is 50 high, so those spanning a height v have tops in (v − 50, v).
  const obstacles = nodes
    .filter(isPersonNodeView)
    .map((n) => ({
      left: n.position.x + shrink,
      right: n.position.x + SYMBOL.box - shrink,
      top: n.position.y + shrink,
      bottom: n.position.y + SYMBOL.box - shrink,
    }))
    .sort((a, b) => a.top - b.top);
  const obstacleHeight = SYMBOL.box - 2 * shrink;
  const firstWithTopAbove = (limit: number): number => {
    let lo = 0;
    let hi = obstacles.length;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (obstacles[mid].top > limit) hi = mid;
      else lo = mid + 1;
    }
    return lo;
  };
  const result = new Map<string, CoupleMark>();
  for (const [unionId, partners] of index.partners) {
    const union = index.nodes.get(unionId);
    const mark = defaultCoupleMark(unionId, index);
    if (!union || !mark) continue;
    let best: { x: number; y: number; cost: number } | null = null;
    for (const link of partners.links) {
      const person = index.nodes.get(link.source);
      if (!person) continue;
      // The single line's geometry, also for a consanguineous couple: its mark sits between the two strands.
      const [line] = coupleLinePoints(person, union, false);
      for (let k = 0; k + 1 < line.points.length; k += 1) {
        const a = line.points[k];
        const b = line.points[k + 1];
        if (a.y !== b.y) continue;
        const v = a.y;
        const segmentMin = Math.min(a.x, b.x);
        const segmentMax = Math.max(a.x, b.x);
        let pieces: Interval[] = [{ min: segmentMin, max: segmentMax }];
        for (let k = firstWithTopAbove(v - obstacleHeight); k < obstacles.length && obstacles[k].top < v; k += 1) {
          const o = obstacles[k];
          if (!(o.top < v && v < o.bottom)) continue;
          if (o.right + LINK.markClearance <= segmentMin || o.left - LINK.markClearance >= segmentMax) continue;
          const cut = { min: o.left - LINK.markClearance, max: o.right + LINK.markClearance };
          pieces = pieces.flatMap((p) => {
            if (!overlapsOpen(p, cut)) return [p];
            const rest: Interval[] = [];
            if (p.min < cut.min) rest.push({ min: p.min, max: cut.min });
            if (cut.max < p.max) rest.push({ min: cut.max, max: p.max });
            return rest;
          });
        }
        for (const p of pieces) {
          if (p.max - p.min < 1) continue;
          const x = Math.min(Math.max(mark.x, p.min), p.max);
          const cost = Math.abs(x - mark.x) + LINK.markVerticalCost * Math.abs(v - mark.y);
          if (best === null || cost < best.cost) best = { x, y: v, cost };
        }
      }
    }
    result.set(unionId, best ? { x: best.x, y: best.y } : mark);
  }
  return result;
}

/** Sideways offset of parallel duplicate links between the same two persons: 9 apart, centred on the line. */
export function deportParallele(links: readonly LinkView[]): Map<string, number> {
  const groups = new Map<string, LinkView[]>();
  for (const link of links) {
    const type = structuralTypeOfView(link);
    if (type !== 'normal' && type !== 'germain') continue;
    if (isPartnerLinkView(link)) continue;
    const key = [link.source, link.target].sort().join('\u0000');
    const list = groups.get(key);
    if (list) list.push(link);
    else groups.set(key, [link]);
  }
  const result = new Map<string, number>();
  for (const group of groups.values()) {
    if (group.length < 2) continue;
    group.forEach((link, r) => {
      // Places are counted on one side of the pair; a link drawn the other way round has the opposite normal,
      // so its offset is negated (otherwise two opposite links would land on the same line).
      const place = (r - (group.length - 1) / 2) * LINK.duplicateSpacing;
      const offset = link.source > link.target ? -place : place;
      if (offset !== 0) result.set(link.id, offset);
    });
  }
  return result;
}

/**
 * Link copies carrying the derived offsets and routes; a field is set only when non-zero (or present) and removed
 * otherwise.
 */
export function withDerivedOffsets<L extends LinkView>(
  nodes: readonly NodeView[],
  links: readonly L[],
  options: { marks?: boolean; routes?: boolean } = {},
): L[] {
  const siblings = siblingStagger(nodes, links);
  const combs = filiationStagger(nodes, links);
  const index = buildDrawingIndex(nodes, links);
  // Couple marks place slashes and labels only; a drawing without them (the skeleton) can skip their search.
  const marks = options.marks === false ? new Map<string, CoupleMark>() : marqueCouple(nodes, links, index);
  const duplicates = deportParallele(links);
  // Routes read the lines as drawn (raised sibling lines, lowered children bars, moved duplicates); the skeleton goes
  // without them.
  const routes =
    options.routes === false ? new Map<string, Point[]>() : directRoutes(nodes, asDrawn(links, siblings, combs, duplicates), index);
  return links.map((link) => {
    const data: Record<string, unknown> = { ...link.data };
    const set = (field: string, value: unknown) => {
      if (value === undefined) delete data[field];
      else data[field] = value;
    };
    set('siblingStagger', siblings.get(link.id));
    set('filiationStagger', combs.get(link.id));
    set('marqueCouple', isPartnerLinkView(link) ? marks.get(link.target) : undefined);
    set('deportParallele', duplicates.get(link.id));
    set('detour', routes.get(link.id));
    const before = link.data ?? {};
    const unchanged =
      Object.keys(data).length === Object.keys(before).length &&
      Object.entries(data).every(([k, v]) => sameValue(v, (before as Record<string, unknown>)[k]));
    return unchanged ? link : ({ ...link, data } as L);
  });
}

/** Links carrying the offsets just derived that place direct lines and children bars. */
function asDrawn(
  links: readonly LinkView[],
  siblings: Map<string, number>,
  combs: Map<string, number>,
  duplicates: Map<string, number>,
): LinkView[] {
  return links.map((link) => {
    const data = link.data ?? {};
    const stagger = siblings.get(link.id);
    const bar = combs.get(link.id);
    const deport = duplicates.get(link.id);
    if (stagger === data.siblingStagger && bar === data.filiationStagger && deport === data.deportParallele) return link;
    return { ...link, data: { ...data, siblingStagger: stagger, filiationStagger: bar, deportParallele: deport } };
  });
}

function sameValue(a: unknown, b: unknown): boolean {
  if (a === b) return true;
  if (Array.isArray(a) || Array.isArray(b)) {
    if (!Array.isArray(a) || !Array.isArray(b) || a.length !== b.length) return false;
    return a.every((p: Point, i) => p.x === (b[i] as Point).x && p.y === (b[i] as Point).y);
  }
  if (a && b && typeof a === 'object' && typeof b === 'object') {
    const pa = a as CoupleMark;
    const pb = b as CoupleMark;
    return pa.x === pb.x && pa.y === pb.y;
  }
  return false;
}
