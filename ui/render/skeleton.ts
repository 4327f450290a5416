// The skeleton of a drawing, as the layout's crossing count reads it: the straight pieces of every link's
// strokes, computed from exactly the geometry the SVG document draws, but for the routes of direct links around
// third persons' symbols: the count reads those lines straight, as drawn between their two persons.

import { reconciledLinks } from './reconcile.ts';
import { drawLinks, type SkeletonLink } from './link-layer.ts';
import { isUnionNode, roleOf, structuralTypeOfView } from './link-roles.ts';
import type { Primitive } from './primitives.ts';
import type { LinkView, NodeView, Point, Segment } from './types.ts';

function piecesOf(points: readonly Point[]): Segment[] {
  const pieces: Segment[] = [];
  for (let i = 0; i + 1 < points.length; i += 1) {
    pieces.push({ x1: points[i].x, y1: points[i].y, x2: points[i + 1].x, y2: points[i + 1].y });
  }
  return pieces;
}

/** Straight pieces of a stroke; a curve counts through its control point, as its path data reads. */
export function strokeSegments(primitive: Primitive): Segment[] {
  switch (primitive.kind) {
    case 'line':
      return [{ x1: primitive.x1, y1: primitive.y1, x2: primitive.x2, y2: primitive.y2 }];
    case 'polyline':
      return piecesOf(primitive.points);
    case 'quad':
      return piecesOf([primitive.from, primitive.control, primitive.to]);
    case 'group':
      return primitive.children.flatMap(strokeSegments);
    default:
      return [];
  }
}

/**
 * For every drawn link, its straight segments as the skeleton drawing holds them (derived staggers and
 * duplicate offsets applied; separation marks left out). Links whose ends are missing are left out.
 */
export function skeletonSegments(nodes: readonly NodeView[], links: readonly LinkView[]): SkeletonLink[] {
  const reconciled = reconciledLinks(links);
  const byId = new Map(reconciled.map((l) => [l.id, l]));
  const nodeById = new Map(nodes.map((n) => [n.id, n]));
  return drawLinks(nodes, reconciled, 'document', { texts: false, routes: false }).map((drawing) => {
    const link = byId.get(drawing.id)!;
    const role = roleOf(link);
    const source = nodeById.get(link.source);
    let unionId: string | null = null;
    if (role === 'partner') unionId = link.target;
    else if (role === 'filiation' && source && isUnionNode(source)) unionId = link.source;
    return {
      id: drawing.id,
      role,
      structuralType: structuralTypeOfView(link),
      unionId,
      segments: drawing.strokes.flatMap(strokeSegments),
    };
  });
}
