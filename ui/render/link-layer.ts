// All links of a genogram drawn at once: derived offsets computed, drawings grouped by layer in drawing order.

import { drawLink, type DrawingTarget, type LinkDrawing, type LinkLayer } from './link-drawing.ts';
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
  options: { texts?: boolean; routes?: boolean } = {},
): LinkDrawing[] {
  const prepared = withDerivedOffsets(nodes, links, { marks: options.texts !== false, routes: options.routes });
  const index = buildDrawingIndex(nodes, prepared);
  const drawings = prepared
    .map((l) => drawLink(l, index, target, { texts: options.texts }))
    .filter((d): d is LinkDrawing => d !== null);
  return LINK_LAYER_ORDER.flatMap((layer) => drawings.filter((d) => d.layer === layer));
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
