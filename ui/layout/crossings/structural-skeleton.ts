/**
 * The straight segments of the structural links of a skeleton drawing, computed for the crossing count.
 *
 * The geometry is the renderer's: couple lines, children's combs, sibling and twin lines are built with its own
 * functions, so the segments are the ones `skeletonSegments` returns for these links (a test compares the two on
 * many drawings). What differs is the cost: the layout scores dozens of candidate placements per run, so this
 * leaves out what holds no segment (labels, couple marks, emotional lines) and computes the children-bar levels
 * with the overlap graph of each band instead of comparing every pair of combs, with the same result.
 */
import { LINK } from '../../render/constants.ts';
import { coupleLinePoints } from '../../render/couple-geometry.ts';
import { styledStraightLine } from '../../render/link-drawing.ts';
import { handlePoint, monozygoticBar, offsetSegment, twinApex } from '../../render/link-geometry.ts';
import { deportParallele, siblingStagger } from '../../render/link-offsets.ts';
import { personIdentity, unionCentre } from '../../render/link-roles.ts';
import { resolvedStyle } from '../../render/link-style.ts';
import { sideAnchorX, topAnchor } from '../../render/person-geometry.ts';
import { strokeSegments } from '../../render/skeleton.ts';
import type { LinkView, NodeView, Point, Segment } from '../../render/types.ts';
import { SYMBOL } from '../../render/constants.ts';
import { isPartnerLink, structuralTypeOf } from '../graph.ts';
import { BandLeveller, combColumns, measureComb } from './skeleton-combs.ts';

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
export interface PlannedLink {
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

export interface SkeletonPlan {
  /** Structural links, grouped by layer in drawing order, each group in link order. */
  readonly planned: readonly PlannedLink[];
  /** Sibling lines between side handles: the only links whose stagger depends on positions. */
  readonly siblingLines: readonly LinkView[];
  /** Filiation links, the candidates for children's combs. */
  readonly filiations: readonly LinkView[];
}

// The layout draws one list of links many times over; what depends only on the links is worked out once.
const plans = new WeakMap<readonly LinkView[], SkeletonPlan>();

export function skeletonPlan(links: readonly LinkView[]): SkeletonPlan {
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
        // Without a union point, a straight line at the height of the far end's centre.
        const a = handlePoint(source, link.sourceHandle);
        const c = unionCentre(end);
        segments.push({ x1: a.x, y1: c.y, x2: c.x, y2: c.y });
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

/**
 * The children-bar offsets of the renderer (combs of one band ordered longest first, levels by overlap, then
 * neighbour swaps that lower the crossings between bars of different levels), keyed by filiation link id.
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
  const ids = [...perUnion.keys()];
  const lists = [...perUnion.values()];
  const dropStart = new Int32Array(ids.length + 1);
  lists.forEach((list, c) => (dropStart[c + 1] = dropStart[c] + list.length));
  const table = combColumns(ids, dropStart);
  const bands = new Map<number, number[]>();
  lists.forEach((list, c) => {
    const union = byId.get(ids[c])!;
    table.trunk[c] = unionCentre(union).x;
    list.forEach((l, k) => (table.drops[dropStart[c] + k] = byId.get(l.target)!.position.x + SYMBOL.centre));
    table.rank[c] = Math.round(byId.get(list[0].target)!.position.y);
    measureComb(table, c);
    const band = Math.round(union.position.y / LINK.bandHeight);
    const members = bands.get(band);
    if (members) members.push(c);
    else bands.set(band, [c]);
  });
  const levels = new Int32Array(ids.length);
  const result = new Map<string, number>();
  const leveller = new BandLeveller();
  for (const members of bands.values()) {
    const count = leveller.level(table, members, levels);
    for (let i = 0; i < count; i++) {
      const c = leveller.order[i];
      if (levels[c] > 0) for (const l of lists[c]) result.set(l.id, LINK.staggerStep * levels[c]);
    }
  }
  return result;
}
