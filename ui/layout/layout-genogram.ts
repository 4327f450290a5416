/**
 * The automatic layout, and where a reader of it starts. A run goes through three stages, each in its folder:
 *
 * - order/: every node gets a generation (its row; the model numbers generations) and each row a first
 *   left-to-right order, from a traversal of the family that starts at the index patient, together with the family
 *   maps the other stages read (layout-order.ts);
 * - placement/: coordinates from an order by fixed rules (rows 230 apart, union points between the partners,
 *   children under their parents, least spacings, pinned persons kept), then passes that move parents over their
 *   children as well, and make room for what the drawing writes and frames (placement.ts);
 * - search/: other orders made by moves, within budgets counted in evaluations, each one placed and scored by its
 *   faults; the best is kept (layout-search.ts). The crossing count, the costliest part of the score, has its own
 *   folder, crossings/.
 *
 * This file runs them. Every candidate of the search is balanced both ways before it is scored, so that the search
 * looks for the order that draws best once balanced. The order the user saw last then stays unless the winner is
 * clearly better, and the chosen order as the rules alone place it is kept unless the balanced placement beats it
 * by the margin: a small family the rules already draw at its best keeps exactly their drawing.
 *
 * layout-triggers.ts says when a run is due and how its result is applied; layout-client.ts and layout.worker.ts
 * run it away from the interface thread; graph.ts and positions.ts name what every stage reads and writes.
 */
import { type LayoutLink, type LayoutNode, type NodeId } from './graph.ts';
import { placedNodes } from './positions.ts';
import { applyStoredOrder, orderToRecord } from './order/stored-order.ts';
import type { LayoutScore } from './search/score.ts';
import { BALANCING_SWEEPS, betterBeyondMargin, keepsRememberedOrder, plainSearch, prepareLayout, readsBetter, searchOrders } from './search/layout-search.ts';

export { keepsRememberedOrder, prepareLayout } from './search/layout-search.ts';

export interface LayoutResult {
  /** The positioned nodes, in input order. */
  readonly places: LayoutNode[];
  /** The chosen order, as the document stores it. */
  readonly ordre: Record<string, NodeId[]>;
  /** The winner's score (for diagnostics and benchmarks). */
  readonly score?: LayoutScore;
  /** Persons standing between two partners or between twins in the chosen drawing (for diagnostics and tests). */
  readonly misleading?: number;
}

export function layoutGenogram(
  nodes: readonly LayoutNode[],
  links: readonly LayoutLink[],
  remembered?: unknown,
): LayoutResult {
  if (nodes.length === 0) return { places: [], ordre: {} };
  const search = prepareLayout(nodes, links);
  search.setBalancing(0);
  // The search as the plain rules run it: from the first order, every candidate placed by the rules alone. The
  // layout never draws worse than its outcome: what follows replaces it only by an order that reads better.
  const plain = plainSearch(search);
  // Then the search again with every candidate balanced both ways, so that it looks for the order that reads best
  // once balanced. In the largest documents that second search costs more than a run may take: the plain search's
  // outcome is balanced instead.
  search.setBalancing(BALANCING_SWEEPS);
  const balanced = search.searchesBalanced ? searchOrders(search) : search.evaluate(plain.order, plain);
  let winner = readsBetter(balanced, plain) ? balanced : plain;
  const rememberedOrder = applyStoredOrder(remembered, search.structure.order);
  let rememberedKept = false;
  if (rememberedOrder) {
    const kept = search.evaluate(rememberedOrder, winner);
    rememberedKept = kept.misleading <= winner.misleading && keepsRememberedOrder(winner.value, kept.value);
    if (rememberedKept) winner = kept;
  }
  // The chosen order as the placement rules alone place it stays unless the balanced placement is better by the
  // margin, so a small family drawn at its best by the rules does not shift by a few units.
  search.setBalancing(0);
  const byRules = search.balanced(search.evaluate(winner.order));
  if (!betterBeyondMargin(winner, byRules)) winner = byRules;
  // Within that margin the rules' placement may score a little worse than the plain search's own outcome.
  if (!rememberedKept && readsBetter(plain, winner)) winner = plain;
  return {
    places: placedNodes(nodes, winner.positions),
    ordre: orderToRecord(winner.order),
    score: winner.score,
    misleading: winner.misleading,
  };
}
