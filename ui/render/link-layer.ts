// All links of a genogram drawn at once: derived offsets computed, drawings grouped by layer in drawing order.

import { drawLink, rowDetour, type DrawingTarget, type LinkDrawing, type LinkLayer } from './link-drawing.ts';
import { handlePoint } from './link-geometry.ts';
import { structuralTypeOfView, type DrawingIndex } from './link-roles.ts';
import { withDerivedOffsets } from './link-offsets.ts';
import { buildDrawingIndex } from './link-roles.ts';
import type { LinkView, NodeView, Segment } from './types.ts';

export const LINK_LAYER_ORDER: readonly LinkLayer[] = ['normal', 'partner', 'filiation', 'germain', 'twin'];

/**
 * Drawings of every link whose two ends exist, in layer order (later layers lie above earlier ones) and link
 * order within a layer. The derived offsets are computed here from these nodes and links.
 */
export function drawLinks(
  nodes: readonly NodeView[],
  links: readonly LinkView[],
  target: DrawingTarget,
  options: { texts?: boolean } = {},
): LinkDrawing[] {
  const prepared = withDerivedOffsets(nodes, links, { marks: options.texts !== false });
  const index = buildDrawingIndex(nodes, prepared);
  const levels = detourLevels(prepared, index);
  const drawings = prepared
    .map((l) => drawLink(l, index, target, { ...options, detourLevel: levels.get(l.id) ?? 0 }))
    .filter((d): d is LinkDrawing => d !== null);
  return LINK_LAYER_ORDER.flatMap((layer) => drawings.filter((d) => d.layer === layer));
}

/**
 * Levels of the direct links drawn around their row: in each row, shorter runs first, each link takes the lowest
 * level that no overlapping run holds, so that two such lines never lie over each other.
 */
export function detourLevels(links: readonly LinkView[], index: DrawingIndex): Map<string, number> {
  const runs: { id: string; row: number; lo: number; hi: number }[] = [];
  for (const link of links) {
    if (structuralTypeOfView(link) !== 'normal') continue;
    const source = index.nodes.get(link.source);
    const end = index.nodes.get(link.target);
    if (!source || !end) continue;
    const a = handlePoint(source, link.sourceHandle);
    const b = handlePoint(end, link.targetHandle);
    if (!rowDetour(a, b, source, end, index, 0)) continue;
    runs.push({ id: link.id, row: Math.round(source.position.y), lo: Math.min(a.x, b.x), hi: Math.max(a.x, b.x) });
  }
  runs.sort((p, q) => p.row - q.row || p.hi - p.lo - (q.hi - q.lo) || p.lo - q.lo || (p.id < q.id ? -1 : p.id > q.id ? 1 : 0));
  const levels = new Map<string, number>();
  const placed: { row: number; lo: number; hi: number; level: number }[] = [];
  for (const run of runs) {
    const taken = new Set(placed.filter((p) => p.row === run.row && p.lo < run.hi && run.lo < p.hi).map((p) => p.level));
    let level = 0;
    while (taken.has(level)) level++;
    placed.push({ ...run, level });
    if (level > 0) levels.set(run.id, level);
  }
  return levels;
}

export interface SkeletonLink {
  readonly id: string;
  readonly role: 'partner' | 'filiation' | 'direct';
  readonly structuralType: string;
  /** For a partner link the union it ends on; for a filiation link leaving a union, that union. */
  readonly unionId: string | null;
  /** Straight pieces of every stroke of the link (consecutive points of paths, and lines); no decorations. */
  readonly segments: readonly Segment[];
}
