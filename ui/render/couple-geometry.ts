// Couple lines: from each partner's outline, at the height the union asks for, to the union point.

import { LINK, SYMBOL } from './constants.ts';
import { coupleMarkX, elbowPath, offsetElbow } from './link-geometry.ts';
import { personIdentity, unionCentre, type DrawingIndex } from './link-roles.ts';
import { attachXToward, unionAttachY } from './person-geometry.ts';
import type { CoupleMark, LinkView, NodeView, Point } from './types.ts';

export interface CouplePolyline {
  /** Height at which the line leaves the partner (before any strand shift). */
  readonly attachY: number;
  readonly points: readonly Point[];
}

/** The couple line of one partner: one polyline, or two strands 5 apart for a consanguineous couple. */
export function coupleLinePoints(person: NodeView, union: NodeView, consanguineous: boolean): CouplePolyline[] {
  const { x, y } = person.position;
  const { gender, lifeSymbol } = personIdentity(person);
  const c = unionCentre(union);
  const shifts = consanguineous ? [-LINK.consanguinityGap, LINK.consanguinityGap] : [0];
  return shifts.map((s) => {
    const h = unionAttachY(y, c.y, s);
    const a = attachXToward(x, y, gender, lifeSymbol, c.x, h);
    const path = elbowPath(a, h, c.x, c.y + s);
    return { attachY: h, points: s === 0 ? path : offsetElbow(path, s) };
  });
}

/** The default couple mark of a union: the middle of the gap between the partners when level, else the union. */
export function defaultCoupleMark(unionId: string, index: DrawingIndex): CoupleMark | null {
  const union = index.nodes.get(unionId);
  if (!union) return null;
  const c = unionCentre(union);
  const partners = index.partners.get(unionId);
  const right = partners?.right ? index.nodes.get(partners.right.source) : undefined;
  const left = partners?.left ? index.nodes.get(partners.left.source) : undefined;
  const notLevel = right === undefined || c.y !== right.position.y + SYMBOL.unionLevel;
  return { x: coupleMarkX(right?.position.x, left?.position.x, c.x, notLevel), y: c.y };
}

/** The couple mark actually used: the derived one carried by the link, else the default. */
export function coupleMarkOf(link: LinkView, index: DrawingIndex): CoupleMark | null {
  const carried = link.data?.marqueCouple;
  if (carried && Number.isFinite(carried.x) && Number.isFinite(carried.y)) return carried;
  return defaultCoupleMark(link.target, index);
}
