// Drawing primitives: what a person or a link looks like, computed once and drawn by both the canvas and the SVG
// document. Coordinates are canvas units (or local to a group); no primitive knows how it will be drawn.

import type { Point } from './types.ts';

export interface StrokeStyle {
  readonly stroke?: string;
  readonly strokeWidth?: number;
  /** Dash pattern as written in SVG ("3,4"); none for a solid line. */
  readonly dash?: string;
  /** `none` or a colour; missing means no fill for lines and paths. */
  readonly fill?: string;
  readonly opacity?: number;
  /** Marker id drawn at the start / end of the stroke (arrowheads). */
  readonly markerStart?: string;
  readonly markerEnd?: string;
}

export interface RectPrimitive extends StrokeStyle {
  readonly kind: 'rect';
  readonly x: number;
  readonly y: number;
  readonly width: number;
  readonly height: number;
  readonly rx?: number;
}

export interface CirclePrimitive extends StrokeStyle {
  readonly kind: 'circle';
  readonly cx: number;
  readonly cy: number;
  readonly r: number;
}

export interface LinePrimitive extends StrokeStyle {
  readonly kind: 'line';
  readonly x1: number;
  readonly y1: number;
  readonly x2: number;
  readonly y2: number;
}

/** A closed polygon given by its points. */
export interface PolygonPrimitive extends StrokeStyle {
  readonly kind: 'polygon';
  readonly points: readonly Point[];
}

/** An open path through straight pieces. */
export interface PolylinePrimitive extends StrokeStyle {
  readonly kind: 'polyline';
  readonly points: readonly Point[];
}

/** A quadratic curve (the bridge over a repaired cut). */
export interface QuadPrimitive extends StrokeStyle {
  readonly kind: 'quad';
  readonly from: Point;
  readonly control: Point;
  readonly to: Point;
}

/** A path given as SVG path data (shapes with arcs, such as the non-binary symbol). */
export interface PathPrimitive extends StrokeStyle {
  readonly kind: 'path';
  readonly d: string;
}

export interface TextPrimitive {
  readonly kind: 'text';
  readonly x: number;
  /** Baseline of the last line; earlier lines stand `lineHeight` above each other. */
  readonly y: number;
  readonly lines: readonly string[];
  readonly lineHeight?: number;
  readonly size: number;
  readonly weight?: number | 'bold';
  readonly italic?: boolean;
  readonly fill: string;
  readonly anchor?: 'start' | 'middle' | 'end';
  /** Width of a white outline painted under the fill. */
  readonly halo?: number;
  readonly letterSpacing?: number;
  /** Squeeze the text to this length (spacing and glyphs). */
  readonly textLength?: number;
}

export interface GroupPrimitive {
  readonly kind: 'group';
  readonly translate?: Point;
  readonly scale?: number;
  /** Id of a clip path defined by a `clip` primitive. */
  readonly clipPath?: string;
  readonly opacity?: number;
  /** Data attributes written on the group (`data-edge`, `data-edge-decor`). */
  readonly attributes?: Readonly<Record<string, string>>;
  readonly children: readonly Primitive[];
}

/** A clip path definition; its children are the clipping shape. */
export interface ClipPrimitive {
  readonly kind: 'clip';
  readonly id: string;
  readonly children: readonly Primitive[];
}

/** An arrowhead marker definition (referenced by id from `markerStart` / `markerEnd`). */
export interface MarkerPrimitive {
  readonly kind: 'marker';
  readonly id: string;
  /** Width and height in line widths. */
  readonly size: number;
  readonly fill: string;
}

export type ShapePrimitive =
  | RectPrimitive
  | CirclePrimitive
  | LinePrimitive
  | PolygonPrimitive
  | PolylinePrimitive
  | QuadPrimitive
  | PathPrimitive;

export type Primitive = ShapePrimitive | TextPrimitive | GroupPrimitive | ClipPrimitive | MarkerPrimitive;
