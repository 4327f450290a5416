/**
 * The few facts about nodes and links that the layout reads. The layout accepts any record of the document's shape:
 * these interfaces name only the fields it looks at, so documents of the model pass in unchanged.
 */

import type { LinkDataView } from '../render/types.ts';

export type NodeId = string;

export interface LayoutPoint {
  readonly x: number;
  readonly y: number;
}

export interface LayoutNode {
  readonly id: NodeId;
  readonly type: string;
  readonly position: LayoutPoint;
  readonly data?: {
    readonly metadata?: {
      readonly isPatient?: boolean;
      readonly pinned?: boolean;
      readonly identity?: { readonly birthDate?: string };
    };
  };
}

export interface LayoutLink {
  readonly id: string;
  readonly source: NodeId;
  readonly target: NodeId;
  readonly sourceHandle?: string | null;
  readonly targetHandle?: string | null;
  readonly data?: LayoutLinkData;
}

export interface LayoutLinkData extends LinkDataView {
  readonly timeline?: readonly { readonly date?: string }[] | unknown;
}

export const UNION_TYPE = 'union';
export const PERSON_TYPE = 'genogram';

export function isUnionNode(node: LayoutNode | undefined): boolean {
  return node !== undefined && node.type === UNION_TYPE;
}

export function isPersonNode(node: LayoutNode | undefined): boolean {
  return node !== undefined && node.type === PERSON_TYPE;
}

export function structuralTypeOf(link: LayoutLink): string {
  const type = link.data?.structuralType;
  return typeof type === 'string' && type !== '' ? type : 'normal';
}

/** A partner link ends on one side of a union, whatever its structural type says. */
export function isPartnerLink(link: LayoutLink): boolean {
  return link.targetHandle === 'union-left' || link.targetHandle === 'union-right';
}

/** Any link that is not a partner link and whose structural type is `filiation`. */
export function isFiliationLink(link: LayoutLink): boolean {
  return !isPartnerLink(link) && structuralTypeOf(link) === 'filiation';
}

/**
 * A person pinned where the user put it. A pin whose stored position is not a finite number pins nothing: there is
 * no place to keep the person at, so it is placed like the others and gets a position it can be drawn at.
 */
export function isPinned(node: LayoutNode | undefined): boolean {
  if (!isPersonNode(node) || node!.data?.metadata?.pinned !== true) return false;
  const p = node!.position;
  return p !== undefined && Number.isFinite(p.x) && Number.isFinite(p.y);
}

/** The first person node flagged as index patient, if any. */
export function findPatientId(nodes: readonly LayoutNode[]): NodeId | undefined {
  for (const node of nodes) {
    if (isPersonNode(node) && node.data?.metadata?.isPatient === true) return node.id;
  }
  return undefined;
}

/** Unplaced means no usable position yet: missing, not finite, or exactly the origin. */
export function isUnplaced(node: LayoutNode): boolean {
  const p = node.position;
  if (!p || !Number.isFinite(p.x) || !Number.isFinite(p.y)) return true;
  return p.x === 0 && p.y === 0;
}

/** Groups of nodes joined by any link. */
export function connectedGroups(nodes: readonly LayoutNode[], links: readonly LayoutLink[]): number[] {
  const index = new Map<string, number>();
  nodes.forEach((n, i) => {
    if (!index.has(n.id)) index.set(n.id, i);
  });
  const parent = nodes.map((_, i) => i);
  const find = (i: number): number => {
    while (parent[i] !== i) {
      parent[i] = parent[parent[i]];
      i = parent[i];
    }
    return i;
  };
  for (const link of links) {
    const a = index.get(link.source);
    const b = index.get(link.target);
    if (a === undefined || b === undefined) continue;
    const ra = find(a);
    const rb = find(b);
    if (ra !== rb) parent[Math.max(ra, rb)] = Math.min(ra, rb);
  }
  return nodes.map((_, i) => find(i));
}
