// Geometry of link drawing: end points, elbows, strands, cuts, zigzags, twin apexes and slashes. Pure functions of
// coordinates; the styles are applied by link-drawing.ts.

import { LINK, SYMBOL } from './constants.ts';
import { round2 } from './numbers.ts';
import { bottomAnchor, sideAnchorX, topAnchor } from './person-geometry.ts';
import type { NodeView, PersonMetadataView, Point, Segment } from './types.ts';

const { centre, box, unionLevel, unionNode, unionNodeHalf, lineOffset } = SYMBOL;

export function isUnionNode(node: NodeView): boolean {
  return node.type === 'union';
}

export function metadataOf(node: NodeView): PersonMetadataView {
  const data = node.data as { metadata?: unknown } | undefined;
  const metadata = data?.metadata;
  return metadata !== null && typeof metadata === 'object' ? (metadata as PersonMetadataView) : {};
}

function identityOf(node: NodeView): { gender?: string; lifeSymbol?: string } {
  return metadataOf(node).identity ?? {};
}

/** The point where a link attaches to a node's handle. */
export function handlePoint(node: NodeView, handle: string | null | undefined): Point {
  const { x, y } = node.position;
  if (isUnionNode(node)) {
    switch (handle) {
      case 'union-children':
        return { x: x + unionNodeHalf, y: y + unionNodeHalf };
      case 'union-left':
        return { x, y: y + unionNodeHalf };
      case 'union-right':
        return { x: x + unionNode, y: y + unionNodeHalf };
      default:
        return { x: x + unionNodeHalf, y };
    }
  }
  const { gender, lifeSymbol } = identityOf(node);
  switch (handle) {
    case 'top':
      return topAnchor(x, y, lifeSymbol);
    case 'bottom':
      return bottomAnchor(x, y, lifeSymbol);
    case 'left':
    case 'right':
      return { x: sideAnchorX(x, gender, handle, lineOffset, lifeSymbol), y: y + unionLevel };
    default:
      return { x: x + centre, y: y + unionLevel };
  }
}

/** A couple line: horizontal from the partner, bending down or up 12 before the union centre. */
export function elbowPath(x1: number, y1: number, x2: number, y2: number): Point[] {
  if (y1 === y2) return [{ x: x1, y: y1 }, { x: x2, y: y2 }];
  let k: number;
  if (Math.abs(x2 - x1) <= LINK.elbow) k = (x1 + x2) / 2;
  else k = x1 < x2 ? x2 - LINK.elbow : x2 + LINK.elbow;
  return [
    { x: x1, y: y1 },
    { x: k, y: y1 },
    { x: k, y: y2 },
    { x: x2, y: y2 },
  ];
}

/** Moves the bend of a four-point elbow sideways so that two strands offset by ±s stay apart around the bend. */
export function offsetElbow(points: readonly Point[], s: number): Point[] {
  if (points.length !== 4) return [...points];
  const h = Math.sign(points[1].x - points[0].x) || Math.sign(points[3].x - points[2].x) || 1;
  const v = Math.sign(points[3].y - points[0].y) || 1;
  const dx = -h * v * s;
  return [points[0], { x: points[1].x + dx, y: points[1].y }, { x: points[2].x + dx, y: points[2].y }, points[3]];
}

export interface UnitFrame {
  /** Unit direction of the segment. */
  readonly u: Point;
  /** Unit normal (−u_y, u_x). */
  readonly n: Point;
}

export function unitFrame(x1: number, y1: number, x2: number, y2: number): UnitFrame | null {
  const length = Math.hypot(x2 - x1, y2 - y1);
  if (length === 0) return null;
  const u = { x: (x2 - x1) / length, y: (y2 - y1) / length };
  return { u, n: { x: -u.y, y: u.x } };
}

export function offsetSegment(x1: number, y1: number, x2: number, y2: number, d: number): Segment {
  const frame = d === 0 ? null : unitFrame(x1, y1, x2, y2);
  if (frame === null) return { x1, y1, x2, y2 };
  const { n } = frame;
  return { x1: x1 + d * n.x, y1: y1 + d * n.y, x2: x2 + d * n.x, y2: y2 + d * n.y };
}

function strandOffsets(count: number): number[] {
  if (count === 2) return [-LINK.strandSpacing / 2, LINK.strandSpacing / 2];
  if (count >= 3) return [-LINK.strandSpacing, 0, LINK.strandSpacing];
  return [0];
}

/** Two strands at ±2, three at −4, 0, +4 along the normal. */
export function parallelStrands(segment: Segment, count: number): Segment[] {
  if (count <= 1) return [segment];
  return strandOffsets(count).map((d) => {
    const s = offsetSegment(segment.x1, segment.y1, segment.x2, segment.y2, d);
    return { x1: round2(s.x1), y1: round2(s.y1), x2: round2(s.x2), y2: round2(s.y2) };
  });
}

function middleOf(segment: Segment): Point {
  return { x: (segment.x1 + segment.x2) / 2, y: (segment.y1 + segment.y2) / 2 };
}

function along(p: Point, direction: Point, distance: number): Point {
  return { x: p.x + direction.x * distance, y: p.y + direction.y * distance };
}

/** The line broken by a gap of 5 at its middle. */
export function cutSegments(segment: Segment): Segment[] {
  const frame = unitFrame(segment.x1, segment.y1, segment.x2, segment.y2);
  if (frame === null) return [segment];
  const m = middleOf(segment);
  const a = along(m, frame.u, -LINK.cutGap / 2);
  const b = along(m, frame.u, LINK.cutGap / 2);
  return [
    { x1: segment.x1, y1: segment.y1, x2: a.x, y2: a.y },
    { x1: b.x, y1: b.y, x2: segment.x2, y2: segment.y2 },
  ];
}

/** Two bars 9 long across the cut, at the two edges of the gap. */
export function cutBars(segment: Segment): Segment[] {
  const frame = unitFrame(segment.x1, segment.y1, segment.x2, segment.y2);
  if (frame === null) return [];
  const m = middleOf(segment);
  const half = LINK.cutBarLength / 2;
  return [-LINK.cutGap / 2, LINK.cutGap / 2].map((t) => {
    const c = along(m, frame.u, t);
    const from = along(c, frame.n, -half);
    const to = along(c, frame.n, half);
    return { x1: from.x, y1: from.y, x2: to.x, y2: to.y };
  });
}

export interface QuadCurve {
  readonly from: Point;
  readonly control: Point;
  readonly to: Point;
}

/** The arc over a repaired cut: 9 wide, control point 18 off the line (above a line drawn left to right). */
export function repairBridge(segment: Segment): QuadCurve | null {
  const frame = unitFrame(segment.x1, segment.y1, segment.x2, segment.y2);
  if (frame === null) return null;
  const m = middleOf(segment);
  return {
    from: along(m, frame.u, -LINK.bridgeWidth / 2),
    control: along(m, frame.n, -LINK.bridgeControl),
    to: along(m, frame.u, LINK.bridgeWidth / 2),
  };
}

/** Zigzag of amplitude 7: odd inner points moved by −7, even ones by +7, across the main direction. */
export function zigzagPath(x1: number, y1: number, x2: number, y2: number, steps: number): Point[] {
  const points: Point[] = [{ x: x1, y: y1 }];
  const sideways = Math.abs(y2 - y1) > Math.abs(x2 - x1);
  for (let k = 1; k < steps; k += 1) {
    const offset = k % 2 === 1 ? -LINK.zigzagAmplitude : LINK.zigzagAmplitude;
    const px = x1 + ((x2 - x1) * k) / steps;
    const py = y1 + ((y2 - y1) * k) / steps;
    points.push(sideways ? { x: px + offset, y: py } : { x: px, y: py + offset });
  }
  points.push({ x: x2, y: y2 });
  return points;
}

export function twinApex(x1: number, y1: number, x2: number, y2: number): Point {
  return { x: (x1 + x2) / 2, y: Math.min(y1, y2) - LINK.twinApex };
}

/** The bar of identical twins, joining the two legs at 0.55 of their length from the apex. */
export function monozygoticBar(ends: readonly [Point, Point], apex: Point): Segment {
  const t = LINK.monozygoticBar;
  return {
    x1: apex.x + t * (ends[0].x - apex.x),
    y1: apex.y + t * (ends[0].y - apex.y),
    x2: apex.x + t * (ends[1].x - apex.x),
    y2: apex.y + t * (ends[1].y - apex.y),
  };
}

/** One slash for a separation, two 11 apart for a divorce. */
export function separationMarks(kind: string, x: number, y: number): Segment[] {
  const slash = (cx: number): Segment => ({
    x1: cx - LINK.slashHalfX,
    y1: y - LINK.slashHalfY,
    x2: cx + LINK.slashHalfX,
    y2: y + LINK.slashHalfY,
  });
  if (kind === 'single') return [slash(x)];
  if (kind === 'double') return [slash(x - LINK.divorceSlashShift), slash(x + LINK.divorceSlashShift)];
  return [];
}

/** The middle of the gap between two partners' boxes (x1, x2 are box corners); the fallback when not level. */
export function coupleMarkX(
  x1: number | null | undefined,
  x2: number | null | undefined,
  fallback: number,
  notLevel: boolean,
): number {
  if (notLevel || x1 == null || x2 == null || !Number.isFinite(x1) || !Number.isFinite(x2)) return fallback;
  return (Math.min(x1, x2) + box + Math.max(x1, x2)) / 2;
}
