/**
 * The search with nothing added to it, written out plainly for the tests to compare the layout with: from the first
 * order only, moves kept when their score is strictly lower, within the plain budgets, every candidate placed by the
 * placement rules alone (no starting sweeps, no balancing, no preference for orders that mislead less). Candidates
 * are evaluated by the layout's own evaluation in its plain mode: the placement the layout would draw of that order
 * (twins side by side, room made for what would otherwise mislead) and its score. Only tests import this file.
 */
import type { LayoutOrder } from '../order/layout-order.ts';
import { type Evaluation, type LayoutSearch } from './layout-search.ts';
import {
  blockSwapCandidates,
  flankPartners,
  gatherAllSibships,
  gatherSibship,
  partnerSwapCandidates,
  sortFreeAndMirrorRuns,
  splitSibships,
  swapBlocks,
  swapPartners,
} from './order-moves.ts';

export function plainSearchOracle(search: LayoutSearch): Evaluation {
  search.setBalancing(0);
  const ctx = search.moves;
  const { nodes } = search;
  const evaluate = (order: LayoutOrder) => search.evaluate(order);
  const xOf = (e: Evaluation) => {
    const xs = new Map(nodes.map((n, i) => [n.id, e.positions.pinned[i] ? n.position.x : e.positions.x[i]]));
    return (id: string) => xs.get(id);
  };

  const improveOrder = (start: Evaluation): Evaluation => {
    let best = start;
    for (let sweep = 0; sweep < 3; sweep++) {
      let accepted = false;
      const attempt = (next: LayoutOrder) => {
        if (next === best.order) return;
        const candidate = evaluate(next);
        if (candidate.value < best.value) {
          best = candidate;
          accepted = true;
        }
      };
      const splits = splitSibships(best.order, ctx).slice(0, 4);
      attempt(sortFreeAndMirrorRuns(best.order, xOf(best), ctx));
      for (const split of splits) attempt(gatherSibship(best.order, split.gen, split.cle, ctx));
      attempt(gatherAllSibships(best.order, ctx));
      if (!accepted) break;
    }
    return best;
  };

  const firstBetterSweeps = (start: Evaluation, sweeps: number, budget: number, candidates: (o: LayoutOrder) => LayoutOrder[]) => {
    let best = start;
    let spent = 0;
    for (let sweep = 0; sweep < sweeps && spent < budget; sweep++) {
      let accepted = false;
      for (const next of candidates(best.order)) {
        if (spent >= budget) break;
        if (next === best.order) continue;
        spent++;
        const candidate = evaluate(next);
        if (candidate.value < best.value) {
          best = candidate;
          accepted = true;
          break;
        }
      }
      if (!accepted) break;
    }
    return best;
  };

  const refineOrder = (start: Evaluation): Evaluation => {
    let best = start;
    const faults = (e: Evaluation) => e.score.fil + e.score.conj + e.score.enj;
    // Partner swaps: the current order's candidates in turn, again from the new order while one was kept.
    let swaps = 0;
    let kept = true;
    while (kept && faults(best) > 0 && swaps < 12) {
      kept = false;
      for (const c of partnerSwapCandidates(best.order, ctx)) {
        if (swaps >= 12 || faults(best) === 0) break;
        swaps++;
        const candidate = evaluate(swapPartners(best.order, c.gen, c.i));
        if (candidate.value < best.value) {
          best = candidate;
          kept = true;
        }
      }
    }
    if (faults(best) > 0) {
      const flanked = flankPartners(best.order, ctx);
      if (flanked !== best.order) {
        const outcome = improveOrder(evaluate(flanked));
        if (outcome.value < best.value) best = outcome;
      }
    }
    best = firstBetterSweeps(best, 4, 8, (order) => splitSibships(order, ctx).map((s) => gatherSibship(order, s.gen, s.cle, ctx)));
    best = firstBetterSweeps(best, 6, search.isLarge ? 6 : 20, (order) =>
      blockSwapCandidates(order, ctx).map((c) => swapBlocks(order, c.gen, c.i, ctx)),
    );
    return best;
  };

  const first = evaluate(search.structure.order);
  const a = improveOrder(first);
  const flanked = flankPartners(first.order, ctx);
  const b = flanked === first.order ? null : improveOrder(evaluate(flanked));
  let winner = refineOrder(a);
  if (b) {
    const refined = refineOrder(b);
    if (refined.value < winner.value) winner = refined;
  }
  return winner;
}
