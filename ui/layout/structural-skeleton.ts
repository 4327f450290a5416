/**
 * The straight segments of the structural links of a skeleton drawing, computed for the crossing count.
 *
 * The geometry is the renderer's: couple lines, children's combs, sibling and twin lines are built with its own
 * functions, so the segments are the ones `skeletonSegments` returns for these links (a test compares the two on
 * many drawings). What differs is the cost: the layout scores dozens of candidate placements per run, so this
 * leaves out what holds no segment (labels, couple marks, emotional lines) and computes the children-bar levels
 * with the overlap graph of each band instead of comparing every pair of combs, with the same result.
 */
import { LINK } from '../render/constants.ts';
import { coupleLinePoints } from '../render/couple-geometry.ts';
import { styledStraightLine } from '../render/link-drawing.ts';
import { handlePoint, monozygoticBar, offsetSegment, twinApex } from '../render/link-geometry.ts';
import { deportParallele, siblingStagger } from '../render/link-offsets.ts';
import { personIdentity, unionCentre } from '../render/link-roles.ts';
import { resolvedStyle } from '../render/link-style.ts';
import { sideAnchorX, topAnchor } from '../render/person-geometry.ts';
import { strokeSegments } from '../render/skeleton.ts';
import type { LinkView, NodeView, Point, Segment } from '../render/types.ts';
import { SYMBOL } from '../render/constants.ts';
import { isPartnerLink, structuralTypeOf } from './graph.ts';

export interface SkeletonEntry {
  readonly id: string;
  readonly role: 'partner' | 'filiation' | 'direct';
  readonly structuralType: string;
  readonly unionId: string | null;
  readonly segments: Segment[];
}

const TWINS = new Set(['jumeaux', 'jumeaux-mono']);
const LAYERS = ['partner', 'filiation', 'germain', 'twin'] as const;
type Layer = (typeof LAYERS)[number];

function layerOf(link: LinkView): Layer | null {
  if (isPartnerLink(link)) return 'partner';
  const type = structuralTypeOf(link);
  if (type === 'filiation') return 'filiation';
  if (type === 'germain') return 'germain';
  if (TWINS.has(type)) return 'twin';
  return null;
}

function piecesOf(points: readonly Point[], into: Segment[]): void {
  for (let i = 0; i + 1 < points.length; i++) {
    into.push({ x1: points[i].x, y1: points[i].y, x2: points[i + 1].x, y2: points[i + 1].y });
  }
}

/** What a link's drawing needs that does not depend on where its nodes stand. */
interface PlannedLink {
  readonly link: LinkView;
  readonly layer: Layer;
  readonly structuralType: string;
  readonly style: ReturnType<typeof resolvedStyle>;
  /** The style draws one plain stroke from end to end (no strands, cut, bridge or zigzag). */
  readonly plain: boolean;
  readonly consanguineous: boolean;
  readonly sideHandles: boolean;
  readonly duplicateOffset: number;
}

interface SkeletonPlan {
  /** Structural links, grouped by layer in drawing order, each group in link order. */
  readonly planned: readonly PlannedLink[];
  /** Sibling lines between side handles: the only links whose stagger depends on positions. */
  readonly siblingLines: readonly LinkView[];
  /** Filiation links, the candidates for children's combs. */
  readonly filiations: readonly LinkView[];
}

// The layout draws one list of links many times over; what depends only on the links is worked out once.
const plans = new WeakMap<readonly LinkView[], SkeletonPlan>();

function skeletonPlan(links: readonly LinkView[]): SkeletonPlan {
  const known = plans.get(links);
  if (known) return known;
  const duplicates = deportParallele(links);
  const byLayer: Record<Layer, PlannedLink[]> = { partner: [], filiation: [], germain: [], twin: [] };
  const siblingLines: LinkView[] = [];
  const filiations: LinkView[] = [];
  for (const link of links) {
    const structuralType = structuralTypeOf(link);
    if (structuralType === 'germain' && isSide(link.sourceHandle)) siblingLines.push(link);
    if (!isPartnerLink(link) && structuralType === 'filiation') filiations.push(link);
    const layer = layerOf(link);
    if (layer === null) continue;
    const data = link.data ?? {};
    const style = resolvedStyle(data);
    byLayer[layer].push({
      link,
      layer,
      structuralType,
      style,
      plain: !style.zigzag && !style.cut && !style.bridge && style.strands <= 1,
      consanguineous: data.consanguineous === true,
      sideHandles: isSide(link.sourceHandle) && isSide(link.targetHandle),
      duplicateOffset: duplicates.get(link.id) ?? 0,
    });
  }
  const plan = { planned: LAYERS.flatMap((layer) => byLayer[layer]), siblingLines, filiations };
  plans.set(links, plan);
  return plan;
}

/** The segments of a straight styled line from a to b. */
function straightPieces(a: Point, b: Point, planned: PlannedLink, into: Segment[]): void {
  if (planned.plain) {
    into.push({ x1: a.x, y1: a.y, x2: b.x, y2: b.y });
    return;
  }
  const drawn = styledStraightLine(a, b, planned.style, LINK.zigzagStepsDocument, null);
  for (const stroke of drawn.strokes) into.push(...strokeSegments(stroke));
}

/**
 * Segments of every structural link (partner, filiation, `germain`, twins) whose two ends exist, in the drawing's
 * layer order. `links` must hold every `normal` link that doubles a sibling line, as their offsets depend on them.
 */
export function structuralSkeleton(nodes: readonly NodeView[], links: readonly LinkView[]): SkeletonEntry[] {
  const byId = new Map<string, NodeView>();
  for (const node of nodes) byId.set(node.id, node);
  const plan = skeletonPlan(links);
  const siblings = plan.siblingLines.length === 0 ? new Map<string, number>() : siblingStagger(nodes, plan.siblingLines);
  const combs = filiationStaggerFast(byId, plan.filiations);

  const result: SkeletonEntry[] = [];
  for (const planned of plan.planned) {
    const { link, layer } = planned;
    const source = byId.get(link.source);
    const end = byId.get(link.target);
    if (!source || !end) continue;
    const segments: Segment[] = [];
    let unionId: string | null = null;

    if (layer === 'partner') {
      unionId = link.target;
      if (end.type !== 'union') {
        const a = handlePoint(source, link.sourceHandle);
        segments.push({ x1: a.x, y1: a.y, x2: unionCentre(end).x, y2: a.y });
      } else {
        const lines = coupleLinePoints(source, end, planned.consanguineous);
        for (const line of lines) {
          if (line.points.length === 2 && lines.length === 1) straightPieces(line.points[0], line.points[1], planned, segments);
          else piecesOf(line.points, segments);
        }
      }
    } else if (layer === 'filiation') {
      const fromUnion = source.type === 'union';
      if (fromUnion) unionId = link.source;
      const s = fromUnion ? unionCentre(source) : handlePoint(source, 'bottom');
      const t = topAnchor(end.position.x, end.position.y, personIdentity(end).lifeSymbol);
      const bar = (s.y + t.y) / 2 + (combs.get(link.id) ?? 0);
      segments.push(
        { x1: s.x, y1: s.y, x2: s.x, y2: bar },
        { x1: s.x, y1: bar, x2: t.x, y2: bar },
        { x1: t.x, y1: bar, x2: t.x, y2: t.y },
      );
    } else if (layer === 'twin') {
      const a = topAnchor(source.position.x, source.position.y, personIdentity(source).lifeSymbol);
      const b = topAnchor(end.position.x, end.position.y, personIdentity(end).lifeSymbol);
      const apex = twinApex(a.x, a.y, b.x, b.y);
      piecesOf([a, apex, b], segments);
      if (planned.structuralType === 'jumeaux-mono') segments.push(monozygoticBar([a, b], apex));
    } else {
      let a: Point;
      let b: Point;
      if (planned.sideHandles) {
        const stagger = siblings.get(link.id) ?? 0;
        const endOf = (node: NodeView, side: 'left' | 'right'): Point => {
          const { gender, lifeSymbol } = personIdentity(node);
          return {
            x: sideAnchorX(node.position.x, gender, side, SYMBOL.lineOffset - stagger, lifeSymbol),
            y: node.position.y + SYMBOL.unionLevel - stagger,
          };
        };
        a = endOf(source, link.sourceHandle as 'left' | 'right');
        b = endOf(end, link.targetHandle as 'left' | 'right');
      } else {
        a = handlePoint(source, link.sourceHandle);
        b = handlePoint(end, link.targetHandle);
      }
      const moved = offsetSegment(a.x, a.y, b.x, b.y, planned.duplicateOffset);
      straightPieces({ x: moved.x1, y: moved.y1 }, { x: moved.x2, y: moved.y2 }, planned, segments);
    }
    result.push({
      id: link.id,
      role: layer === 'partner' ? 'partner' : layer === 'filiation' ? 'filiation' : 'direct',
      structuralType: planned.structuralType,
      unionId,
      segments,
    });
  }
  return result;
}

function isSide(handle: string | null | undefined): boolean {
  return handle === 'left' || handle === 'right';
}

interface Comb {
  readonly id: string;
  readonly rank: number;
  readonly trunk: number;
  readonly drops: readonly number[];
  readonly min: number;
  readonly max: number;
  readonly linkIds: readonly string[];
}

/**
 * The children-bar offsets of the renderer (combs of one band ordered longest first, levels by overlap, then
 * neighbour swaps that lower the crossings between bars of different levels), keyed by filiation link id.
 * Only combs whose spans overlap can hold a level from each other or add to the cost, so both are computed over
 * the overlap graph of each band.
 */
export function filiationStaggerFast(byId: ReadonlyMap<string, NodeView>, links: readonly LinkView[]): Map<string, number> {
  const perUnion = new Map<string, LinkView[]>();
  for (const link of links) {
    if (isPartnerLink(link) || structuralTypeOf(link) !== 'filiation') continue;
    const source = byId.get(link.source);
    if (!source || source.type !== 'union' || !byId.has(link.target)) continue;
    const list = perUnion.get(link.source);
    if (list) list.push(link);
    else perUnion.set(link.source, [link]);
  }
  const bands = new Map<number, Comb[]>();
  for (const [unionId, list] of perUnion) {
    const union = byId.get(unionId)!;
    const trunk = unionCentre(union).x;
    const drops = list.map((l) => byId.get(l.target)!.position.x + SYMBOL.centre);
    let min = trunk;
    let max = trunk;
    for (const d of drops) {
      if (d < min) min = d;
      if (d > max) max = d;
    }
    const band = Math.round(union.position.y / LINK.bandHeight);
    const comb: Comb = {
      id: unionId,
      rank: Math.round(byId.get(list[0].target)!.position.y),
      trunk,
      drops,
      min,
      max,
      linkIds: list.map((l) => l.id),
    };
    const combs = bands.get(band);
    if (combs) combs.push(comb);
    else bands.set(band, [comb]);
  }
  const result = new Map<string, number>();
  for (const combs of bands.values()) {
    const { ordered, levels } = bandLevels(combs);
    ordered.forEach((comb, i) => {
      if (levels[i] > 0) for (const id of comb.linkIds) result.set(id, LINK.staggerStep * levels[i]);
    });
  }
  return result;
}

const MAX_SWEEPS = 3;

function bandLevels(combs: readonly Comb[]): { ordered: Comb[]; levels: number[] } {
  const ordered = [...combs].sort((a, b) => {
    const la = a.max - a.min;
    const lb = b.max - b.min;
    if (la !== lb) return lb - la;
    if (a.min !== b.min) return a.min - b.min;
    return a.id < b.id ? -1 : a.id > b.id ? 1 : 0;
  });
  const n = ordered.length;
  if (n === 1) return { ordered, levels: [0] };

  // Overlap graph over indices of `ordered`, and each edge's cost for either comb being the upper one.
  const neighbours: number[][] = ordered.map(() => []);
  // Costs are computed when first needed: most bands settle without a swap, and then only the edges whose two
  // combs got different levels are costed.
  // Edges as columns: the two combs, and the cost when the first (aUpper) or the second (bUpper) is the upper one.
  const edgeA: number[] = [];
  const edgeB: number[] = [];
  const aUpper: number[] = [];
  const bUpper: number[] = [];
  const bySpan = ordered.map((_, i) => i).sort((i, j) => ordered[i].min - ordered[j].min);
  for (let p = 0; p < bySpan.length; p++) {
    const ci = ordered[bySpan[p]];
    for (let q = p + 1; q < bySpan.length && ordered[bySpan[q]].min < ci.max; q++) {
      const cj = ordered[bySpan[q]];
      if (!(ci.min < cj.max && cj.min < ci.max)) continue;
      const a = bySpan[p];
      const b = bySpan[q];
      neighbours[a].push(b);
      neighbours[b].push(a);
      if (ci.rank === cj.rank) {
        edgeA.push(a);
        edgeB.push(b);
        aUpper.push(-1);
        bUpper.push(-1);
      }
    }
  }

  // Positions of combs in the current ordering; levels are those of `assignLevels` on that ordering.
  const position = new Int32Array(n);
  const levelOf = new Int32Array(n);
  const orderIdx = ordered.map((_, i) => i);
  // Levels from a position on: the greedy choice of each comb depends only on the combs before it.
  const computeLevels = (from: number) => {
    for (let pos = from; pos < n; pos++) position[orderIdx[pos]] = pos;
    for (let pos = from; pos < n; pos++) {
      const c = orderIdx[pos];
      levelOf[c] = lowestFreeLevel(neighbours[c], position, levelOf, pos);
    }
  };
  const edgeCount = edgeA.length;
  const contribution = (k: number, la: number, lb: number) => {
    if (la === lb) return 0;
    if (la < lb) return aUpper[k] >= 0 ? aUpper[k] : (aUpper[k] = pairCost(ordered[edgeA[k]], ordered[edgeB[k]]));
    return bUpper[k] >= 0 ? bUpper[k] : (bUpper[k] = pairCost(ordered[edgeB[k]], ordered[edgeA[k]]));
  };
  const cost = () => {
    let total = 0;
    for (let k = 0; k < edgeCount; k++) total += contribution(k, levelOf[edgeA[k]], levelOf[edgeB[k]]);
    return total;
  };
  const overlap = (a: number, b: number) => ordered[a].min < ordered[b].max && ordered[b].min < ordered[a].max;

  computeLevels(0);
  let current = edgeCount === 0 ? 0 : cost();
  if (current === 0) return { ordered: orderIdx.map((i) => ordered[i]), levels: orderIdx.map((i) => levelOf[i]) };

  const costEdgesOf: number[][] = ordered.map(() => []);
  for (let k = 0; k < edgeCount; k++) {
    costEdgesOf[edgeA[k]].push(k);
    costEdgesOf[edgeB[k]].push(k);
  }
  const dirty = new Uint8Array(n);
  const oldLevel = new Int32Array(n);
  const changed: number[] = [];
  const edgeStamp = new Int32Array(edgeCount);
  const changedStamp = new Int32Array(n);
  let stamp = 0;

  /**
   * Swaps positions i and i + 1 and updates the levels that change: only the two swapped combs can change
   * directly, and a comb after them only when an earlier neighbour changed. Returns the change of cost.
   */
  const swapAt = (i: number): number => {
    [orderIdx[i], orderIdx[i + 1]] = [orderIdx[i + 1], orderIdx[i]];
    position[orderIdx[i]] = i;
    position[orderIdx[i + 1]] = i + 1;
    changed.length = 0;
    dirty[orderIdx[i]] = 1;
    dirty[orderIdx[i + 1]] = 1;
    for (let pos = i; pos < n; pos++) {
      const c = orderIdx[pos];
      if (!dirty[c]) continue;
      dirty[c] = 0;
      const level = lowestFreeLevel(neighbours[c], position, levelOf, pos);
      if (level === levelOf[c]) continue;
      oldLevel[c] = levelOf[c];
      changed.push(c);
      levelOf[c] = level;
      for (const other of neighbours[c]) if (position[other] > pos) dirty[other] = 1;
    }
    stamp++;
    for (const c of changed) changedStamp[c] = stamp;
    const before = (c: number) => (changedStamp[c] === stamp ? oldLevel[c] : levelOf[c]);
    let delta = 0;
    for (const c of changed) {
      for (const k of costEdgesOf[c]) {
        if (edgeStamp[k] === stamp) continue;
        edgeStamp[k] = stamp;
        const a = edgeA[k];
        const b = edgeB[k];
        delta += contribution(k, levelOf[a], levelOf[b]) - contribution(k, before(a), before(b));
      }
    }
    return delta;
  };
  const undoSwap = (i: number) => {
    for (const c of changed) levelOf[c] = oldLevel[c];
    [orderIdx[i], orderIdx[i + 1]] = [orderIdx[i + 1], orderIdx[i]];
    position[orderIdx[i]] = i;
    position[orderIdx[i + 1]] = i + 1;
  };

  for (let sweep = 0; sweep < MAX_SWEEPS && current > 0; sweep++) {
    let kept = false;
    for (let i = 0; i + 1 < n; i++) {
      // Swapping two combs that do not overlap changes no level, so it cannot lower the cost.
      if (!overlap(orderIdx[i], orderIdx[i + 1])) continue;
      const delta = swapAt(i);
      if (delta < 0) {
        current += delta;
        kept = true;
      } else undoSwap(i);
    }
    if (!kept) break;
  }
  return { ordered: orderIdx.map((i) => ordered[i]), levels: orderIdx.map((i) => levelOf[i]) };
}

/** Every level below the cap taken: a comb meeting these goes to the cap whatever else it meets. */
const ALL_LEVELS_TAKEN = (1 << LINK.childrenBarLevels) - 1;

/**
 * The lowest level that no overlapping comb placed before `pos` holds, capped at the last level. The scan stops
 * as soon as every level below the cap is taken, since the answer is then the cap.
 */
function lowestFreeLevel(neighbours: readonly number[], position: Int32Array, levelOf: Int32Array, pos: number): number {
  let taken = 0;
  for (let k = 0; k < neighbours.length; k++) {
    const other = neighbours[k];
    if (position[other] < pos) {
      taken |= 1 << levelOf[other];
      if ((taken & ALL_LEVELS_TAKEN) === ALL_LEVELS_TAKEN) return LINK.childrenBarLevels;
    }
  }
  let level = 0;
  while (taken & (1 << level)) level++;
  return Math.min(level, LINK.childrenBarLevels);
}

/** Crossings between the bars of two combs when `upper`'s bar is the higher one. */
function pairCost(upper: Comb, lower: Comb): number {
  let cost = 0;
  for (const d of upper.drops) {
    for (const ld of lower.drops) {
      if (strictlyBetween(d, lower.trunk, ld)) {
        cost++;
        break;
      }
    }
  }
  let containing = 0;
  for (const d of upper.drops) if (strictlyBetween(lower.trunk, upper.trunk, d)) containing++;
  return cost + lower.drops.length * containing;
}

function strictlyBetween(v: number, a: number, b: number): boolean {
  return a < b ? a < v && v < b : b < v && v < a;
}
