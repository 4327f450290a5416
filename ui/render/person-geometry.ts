// Where lines meet a person symbol. These anchors are the only knowledge of a symbol's outline that link drawing
// (and through it the layout's crossing count) has.

import { SYMBOL } from './constants.ts';
import { formatNumber, round2 } from './numbers.ts';
import type { CirclePrimitive, PathPrimitive, PolygonPrimitive, RectPrimitive } from './primitives.ts';
import type { Point } from './types.ts';

export type Side = 'left' | 'right';
export type GenderShape = RectPrimitive | CirclePrimitive | PathPrimitive | PolygonPrimitive;

const { box, centre, shapeInset, halfSize, unionLevel } = SYMBOL;

/** The outline of a gender inside the 60 by 60 box, drawn `inset` from the box edges; styles are added by callers. */
export function genderShape(gender: string | undefined, inset: number): GenderShape {
  const far = box - inset;
  const r = centre - inset;
  switch (gender) {
    case 'homme':
      return { kind: 'rect', x: inset, y: inset, width: box - 2 * inset, height: box - 2 * inset };
    case 'femme':
      return { kind: 'circle', cx: centre, cy: centre, r };
    case 'non-binaire': {
      const [i, f, rr, c] = [inset, far, r, centre].map(formatNumber);
      return { kind: 'path', d: `M ${i} ${c} A ${rr} ${rr} 0 0 1 ${f} ${c} L ${f} ${f} L ${i} ${f} Z` };
    }
    default:
      return {
        kind: 'polygon',
        points: [
          { x: centre, y: inset },
          { x: far, y: centre },
          { x: centre, y: far },
          { x: inset, y: centre },
        ],
      };
  }
}

/** Half-width of the inset-5 shape at `dy` below the centre; null beyond the shape's height. */
export function shapeHalfWidth(gender: string | undefined, dy: number): number | null {
  if (Math.abs(dy) > halfSize) return null;
  const circular = Math.sqrt(halfSize * halfSize - dy * dy);
  switch (gender) {
    case 'homme':
      return halfSize;
    case 'femme':
      return round2(circular);
    case 'non-binaire':
      return dy >= 0 ? halfSize : round2(circular);
    default:
      return round2(halfSize - Math.abs(dy));
  }
}

function hasLifeSymbol(lifeSymbol: string | undefined): boolean {
  return typeof lifeSymbol === 'string' && lifeSymbol !== '';
}

/** Where a line at `dy` from the centre meets the left or right outline of the person whose box starts at x. */
export function sideAnchorX(
  x: number,
  gender: string | undefined,
  side: Side,
  dy: number,
  lifeSymbol?: string,
): number {
  const w = hasLifeSymbol(lifeSymbol) ? null : shapeHalfWidth(gender, dy);
  if (w === null) return side === 'left' ? x : x + box;
  return round2(side === 'left' ? x + centre - w : x + centre + w);
}

export function topAnchor(x: number, y: number, lifeSymbol?: string): Point {
  return { x: x + centre, y: hasLifeSymbol(lifeSymbol) ? y : y + shapeInset };
}

export function bottomAnchor(x: number, y: number, lifeSymbol?: string): Point {
  return { x: x + centre, y: hasLifeSymbol(lifeSymbol) ? y + box : y + box - shapeInset };
}

export function sideFacing(x: number, targetX: number): Side {
  return targetX < x + centre ? 'left' : 'right';
}

/** Distance from the union level beyond which a union belongs to another generation. */
const OTHER_GENERATION = 115;

/**
 * Height at which a partner line leaves the person whose box top is y. A union raised above the union level (or
 * lowered by less than 115) pulls the leaving point up by the difference, never above the shape's top.
 */
export function unionAttachY(y: number, unionCentreY: number, shift = 0): number {
  const r = y + unionLevel;
  const d = Math.abs(unionCentreY - r);
  const attach = d >= OTHER_GENERATION ? r + shift : r - d + shift;
  return Math.max(attach, y + shapeInset);
}

export function attachXToward(
  x: number,
  y: number,
  gender: string | undefined,
  lifeSymbol: string | undefined,
  unionCentreX: number,
  attachY: number,
): number {
  return sideAnchorX(x, gender, sideFacing(x, unionCentreX), attachY - (y + centre), lifeSymbol);
}
