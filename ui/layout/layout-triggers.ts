/**
 * When the workspace runs the layout, and how it applies the result.
 *
 * The layout runs when a record is opened and whenever the structural signature (id and structural type of every
 * partner and filiation link, in link order) or the number of nodes changes. Editing names, dates or emotional
 * links leaves both alone, so it never moves anyone.
 */
import { type LayoutLink, type LayoutNode, isFiliationLink, isPartnerLink, structuralTypeOf } from './graph.ts';
import type { LayoutResult } from './layout-genogram.ts';

/** Least move, in x or y, that makes a run's positions worth applying. */
export const POSITION_TOLERANCE = 0.5;

export function structuralSignature(links: readonly LayoutLink[]): string {
  const parts: string[] = [];
  for (const link of links) {
    if (isPartnerLink(link) || isFiliationLink(link)) parts.push(`${link.id}:${structuralTypeOf(link)}`);
  }
  return parts.join('|');
}

/** Changes exactly when the layout must run again. */
export function layoutKey(nodes: readonly LayoutNode[], links: readonly LayoutLink[]): string {
  return `${nodes.length}#${structuralSignature(links)}`;
}

/** Whether some node moved by 0.5 or more in x or in y, comparing node by node in list order. */
export function positionsMoved(current: readonly LayoutNode[], places: readonly LayoutNode[]): boolean {
  if (current.length !== places.length) return true;
  for (let i = 0; i < current.length; i++) {
    const a = current[i].position;
    const b = places[i].position;
    if (Math.abs(a.x - b.x) >= POSITION_TOLERANCE || Math.abs(a.y - b.y) >= POSITION_TOLERANCE) return true;
    // A position that is not a number can never compare as close.
    if (!Number.isFinite(a.x) || !Number.isFinite(a.y)) return true;
  }
  return false;
}

interface LaidOutDocument<N extends LayoutNode> {
  readonly nodes: readonly N[];
  readonly ordreDisposition?: unknown;
}

/**
 * A document with a run's result applied: the order is always rewritten; the positions only when some node moved
 * by 0.5 or more, so a run that changes nothing visible keeps the very same node array.
 */
export function applyLayoutResult<N extends LayoutNode, D extends LaidOutDocument<N>>(doc: D, result: LayoutResult): D {
  const moved = positionsMoved(doc.nodes, result.places);
  return {
    ...doc,
    nodes: moved ? (result.places as unknown as readonly N[]) : doc.nodes,
    ordreDisposition: result.ordre,
  };
}

/** The order and positions a user's "Réorganiser" applies: both replaced, whatever moved. */
export function applyReorganisation<N extends LayoutNode, D extends LaidOutDocument<N>>(doc: D, result: LayoutResult): D {
  return { ...doc, nodes: result.places as unknown as readonly N[], ordreDisposition: result.ordre };
}
