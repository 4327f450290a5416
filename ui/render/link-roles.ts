// Who a link joins and what part it plays, read from plain records (displayed copies, fixtures, imports alike).

import { SYMBOL } from './constants.ts';
import { isUnionNode, metadataOf } from './link-geometry.ts';
import type { LinkView, NodeView, Point } from './types.ts';

export type LinkRoleName = 'partner' | 'filiation' | 'direct';

export function isPartnerLinkView(link: LinkView): boolean {
  return link.targetHandle === 'union-left' || link.targetHandle === 'union-right';
}

export function structuralTypeOfView(link: LinkView): string {
  const type = link.data?.structuralType;
  return typeof type === 'string' && type !== '' ? type : 'normal';
}

export function roleOf(link: LinkView): LinkRoleName {
  if (isPartnerLinkView(link)) return 'partner';
  return structuralTypeOfView(link) === 'filiation' ? 'filiation' : 'direct';
}

export function isPersonNodeView(node: NodeView | undefined): boolean {
  return node !== undefined && node.type === 'genogram';
}

export function unionCentre(union: NodeView): Point {
  return { x: union.position.x + SYMBOL.unionNodeHalf, y: union.position.y + SYMBOL.unionNodeHalf };
}

export interface UnionPartners {
  readonly left?: LinkView;
  readonly right?: LinkView;
  /** Partner links ending on the union, in link order. */
  readonly links: readonly LinkView[];
}

/** The nodes and the partner links of every union, looked up once per drawing. */
export interface DrawingIndex {
  readonly nodes: ReadonlyMap<string, NodeView>;
  readonly partners: ReadonlyMap<string, UnionPartners>;
  /** The parents of each child: the partners of the union it comes from, or the one parent it comes from. */
  readonly parents: ReadonlyMap<string, readonly string[]>;
}

export function buildDrawingIndex(nodes: readonly NodeView[], links: readonly LinkView[]): DrawingIndex {
  const byId = new Map<string, NodeView>();
  for (const node of nodes) byId.set(node.id, node);
  const grouped = new Map<string, LinkView[]>();
  for (const link of links) {
    if (!isPartnerLinkView(link)) continue;
    const list = grouped.get(link.target);
    if (list) list.push(link);
    else grouped.set(link.target, [link]);
  }
  const partners = new Map<string, UnionPartners>();
  for (const [unionId, list] of grouped) {
    // The right link ends on `union-right`; when none does, the second in link order.
    const right = list.find((l) => l.targetHandle === 'union-right') ?? (list.length >= 2 ? list[1] : undefined);
    const left = list.find((l) => l !== right && l.targetHandle === 'union-left') ?? list.find((l) => l !== right);
    partners.set(unionId, { left, right, links: list });
  }
  const parents = new Map<string, readonly string[]>();
  for (const link of links) {
    if (roleOf(link) !== 'filiation') continue;
    const from = byId.get(link.source);
    const list = from !== undefined && isUnionNode(from) ? (grouped.get(link.source) ?? []).map((l) => l.source) : [link.source];
    parents.set(link.target, [...(parents.get(link.target) ?? []), ...list]);
  }
  return { nodes: byId, partners, parents };
}

export function personIdentity(node: NodeView): { gender?: string; lifeSymbol?: string } {
  return metadataOf(node).identity ?? {};
}

export { isUnionNode };
