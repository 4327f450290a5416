/**
 * The search: which left-to-right order of each generation draws best.
 *
 * The first order (the traversal of the family, see ../order/) is only a start. The search makes other orders from
 * it by moves, places each one (../placement/), scores the placement by its faults (crossing lines, persons
 * between partners, split and stretched sibships, width, changes of left-right order since the last drawing:
 * score.ts) and keeps the best. It runs in stages, each within a budget counted in evaluations (one evaluation is
 * one full placement and one full score), so that a run stays short whatever the family:
 *
 * 1. starting orders aimed at crossings: barycentre and median sweeps over the generations (crossing-sweeps.ts);
 *    the best of them and the first order is where the moves start;
 * 2. the sibship moves: free and mirrored runs sorted by x, split sibships gathered (order-moves.ts);
 * 3. the refinements: partners swapped or put on each side of a person, sibships gathered again, neighbouring
 *    blocks swapped.
 *
 * The same stages run a second time from the order with every person's partners on each side, and the better
 * outcome wins. A candidate is kept only when it scores strictly better and misleads no more (twins apart,
 * persons between partners), so a family already at its best does not move. Crossings are counted from the
 * drawing of the order a candidate came from when few lines changed (../crossings/).
 *
 * faults.ts counts, on a finished drawing, the readings a clinician would take for false; the tests and the bench
 * judge drawings by it.
 */
import { assignGenerations } from '../../model/generations.ts';
import { type LayoutLink, type LayoutNode, type NodeId, findPatientId, isPersonNode } from '../graph.ts';
import { type LayoutOrder, type LayoutStructure, orderByGenerations } from '../order/layout-order.ts';
import {
  type MoveContext,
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
import type { NodePositions } from '../positions.ts';
import { placePositions } from '../placement/placement.ts';
import { ROW_PITCH, placementBasis } from '../placement/placement-rules.ts';
import { type CountedDrawing, SearchDrawings } from '../crossings/search-drawing.ts';
import {
  type BeforePositions,
  type LayoutScore,
  type ScoreBasis,
  beforePositions,
  scoreBasis,
  scorePositions,
  scoreValue,
} from './score.ts';
import { type TwinBasis, keepTwinsTogether, twinBasis } from '../order/readable-order.ts';
import { ReadingBasis } from '../placement/readable-placement.ts';
import { type SweepDirection, type SweepMeasure, sweepOrders } from './crossing-sweeps.ts';

export const IMPROVEMENT_SWEEPS = 3;
export const SIBSHIP_MOVES_PER_SWEEP = 4;
export const PARTNER_SWAPS = 12;
export const GATHERING_EVALUATIONS = 8;
export const GATHERING_SWEEPS = 4;
export const BLOCK_SWAPS = 20;
export const BLOCK_SWAPS_LARGE = 6;
export const BLOCK_SWAP_SWEEPS = 6;
/** Above this many persons a document gets the smaller block-swap budget. */
export const LARGE_DOCUMENT = 120;
/** Sweeps over the generations made from the first order, each one evaluated as a possible start. */
export const START_SWEEPS: readonly SweepDirection[] = ['down', 'up'];
export const START_MEASURES: readonly SweepMeasure[] = ['mean', 'median'];
/**
 * Documents up to this many persons are searched a second time with every candidate balanced; larger ones have the
 * plain search's outcome balanced instead, since a second search would double a run.
 */
export const BALANCED_SEARCH_LIMIT = 400;
/** A new order must beat the remembered one by at least this. */
export const REMEMBERED_ORDER_MARGIN = 1;
/** Sweeps of the two-way balancing over the rows, for each candidate placement. */
export const BALANCING_SWEEPS = 2;

export interface Evaluation {
  readonly order: LayoutOrder;
  /** Where each node of the input list stands; `placedNodes` gives the full records. */
  readonly positions: NodePositions;
  readonly score: LayoutScore;
  readonly value: number;
  /**
   * Misleading readings an order can cause: persons standing between two partners (the couple line then runs
   * through them and reads as another marriage) and persons standing between twins.
   */
  readonly misleading: number;
  /** The structural lines of the placement, kept while the evaluation may serve as a base for the next ones. */
  readonly lines?: CountedDrawing;
}

/** Everything a run evaluates candidates against. */
export class LayoutSearch {
  readonly moves: MoveContext;
  private readonly nodeById: Map<NodeId, LayoutNode>;
  private readonly personCount: number;
  private readonly scoring: ScoreBasis;
  private readonly twins: TwinBasis;
  private readonly readings: ReadingBasis;
  private readonly twinIndices: readonly (readonly [number, number])[];
  /** Members of each household of two persons or more, and the household of each of them. */
  private readonly householdIndices: readonly (readonly number[])[];
  private readonly householdOf: ReadonlyMap<number, number>;
  /** Persons by the row they are placed in (unpinned), for the twins' and households' checks. */
  private readonly personsOfRow = new Map<number, number[]>();
  /** Candidate orders met again (the two branches of the search often try the same ones) are not placed twice. */
  private seen = new Map<string, Evaluation>();
  private readonly seenByMode = new Map<number, Map<string, Evaluation>>();
  private searchDrawings: SearchDrawings | undefined;
  evaluations = 0;
  /** Sweeps of the two-way balancing given to every placement the search scores (0: the placement as it comes). */
  balancingSweeps = 0;
  /**
   * Moves are kept on their score alone, as the plain rules keep them, rather than only when they also mislead no
   * more (see `isBetter`).
   */
  plainRules = false;

  /** Whether a move's candidate is kept over the current best. */
  accepts(candidate: Evaluation, best: Evaluation): boolean {
    return this.plainRules ? candidate.value < best.value : isBetter(candidate, best);
  }

  /** Whether a finished outcome is preferred to another. */
  prefers(candidate: Evaluation, best: Evaluation): boolean {
    return this.plainRules ? candidate.value < best.value : readsBetter(candidate, best);
  }

  /** Places every later candidate with (sweeps > 0) or without the two-way balancing. */
  setBalancing(sweeps: number): void {
    this.seenByMode.set(this.balancingSweeps, this.seen);
    this.balancingSweeps = sweeps;
    this.seen = this.seenByMode.get(sweeps) ?? new Map();
  }

  constructor(
    readonly nodes: readonly LayoutNode[],
    readonly links: readonly LayoutLink[],
    readonly patientId: NodeId | undefined,
    readonly generations: ReadonlyMap<NodeId, number>,
    readonly structure: LayoutStructure,
    readonly before: BeforePositions,
  ) {
    this.nodeById = new Map();
    for (const node of nodes) if (!this.nodeById.has(node.id)) this.nodeById.set(node.id, node);
    const basis = placementBasis(this.nodeById, patientId, generations, structure);
    this.moves = { structure, pinned: basis.pinned, unions: basis.unions };
    this.personCount = nodes.filter(isPersonNode).length;
    this.scoring = scoreBasis(nodes, links, structure, before);
    this.twins = twinBasis(nodes, links, generations);
    const indexOf = new Map<NodeId, number>();
    nodes.forEach((n, i) => {
      if (!indexOf.has(n.id)) indexOf.set(n.id, i);
    });
    this.twinIndices = this.twins.pairs.flatMap(([a, b]) => {
      const i = indexOf.get(a);
      const j = indexOf.get(b);
      return i === undefined || j === undefined ? [] : [[i, j] as const];
    });
    const households = new Map<string, number[]>();
    for (let i = 0; i < nodes.length; i++) {
      if (!isPersonNode(nodes[i])) continue;
      const label = (nodes[i].data?.metadata as { household?: unknown } | undefined)?.household;
      if (typeof label !== 'string' || label.trim() === '') continue;
      const list = households.get(label.trim()) ?? [];
      list.push(i);
      households.set(label.trim(), list);
    }
    this.householdIndices = [...households.values()].filter((members) => members.length > 1);
    this.householdOf = new Map(this.householdIndices.flatMap((members, k) => members.map((m) => [m, k] as const)));
    for (let i = 0; i < nodes.length; i++) {
      if (!isPersonNode(nodes[i]) || (this.twinIndices.length === 0 && this.householdIndices.length === 0)) continue;
      const row = (generations.get(nodes[i].id) ?? 0) * ROW_PITCH;
      const list = this.personsOfRow.get(row) ?? [];
      list.push(i);
      this.personsOfRow.set(row, list);
    }
    this.readings = new ReadingBasis(nodes, links, generations, patientId ?? undefined);
  }

  /**
   * Places and scores an order. `base`, an evaluation the order differs little from, lets the crossings be counted
   * from its drawing when few lines changed.
   */
  evaluate(proposed: LayoutOrder, base?: Evaluation): Evaluation {
    // Every order is placed with its twins side by side, whichever move made it.
    const order = keepTwinsTogether(proposed, this.twins);
    const key = orderKey(order);
    const known = this.seen.get(key);
    if (known) return known.order === order ? known : { ...known, order };
    this.evaluations++;
    const positions = placePositions(this.nodes, this.nodeById, this.patientId, this.generations, order, this.structure);
    if (this.balancingSweeps > 0) this.readings.balanceBothWays(positions, this.balancingSweeps);
    this.readings.mend(positions);
    let lines: CountedDrawing | undefined;
    const score = scorePositions(this.scoring, positions.x, positions.y, () => {
      lines = this.drawings.count(positions, base?.lines);
      return lines.crossings;
    }, positions.pinned);
    const misleading = score.enj + this.twinsApart(positions) + this.householdsSplit(positions);
    const evaluation: Evaluation = { order, positions, score, value: scoreValue(score), misleading };
    // The cache keeps no lines: a run evaluates dozens of orders and only the best ones serve as bases.
    this.seen.set(key, evaluation);
    return lines ? { ...evaluation, lines } : evaluation;
  }

  /**
   * The evaluation's placement with couples moved over their children, when that scores strictly better and
   * misleads no more; otherwise the evaluation itself.
   */
  balanced(e: Evaluation): Evaluation {
    const positions: NodePositions = { x: Float64Array.from(e.positions.x), y: Float64Array.from(e.positions.y), pinned: e.positions.pinned };
    if (!this.readings.balance(positions)) return e;
    this.readings.mend(positions);
    this.evaluations++;
    const score = scorePositions(this.scoring, positions.x, positions.y, () => this.drawings.count(positions, e.lines).crossings, positions.pinned);
    const candidate: Evaluation = { order: e.order, positions, score, value: scoreValue(score), misleading: score.enj + this.twinsApart(positions) + this.householdsSplit(positions) };
    return isBetter(candidate, e) ? candidate : e;
  }

  /** Whether a second search, with every candidate balanced, fits in a run. */
  get searchesBalanced(): boolean {
    return this.personCount <= BALANCED_SEARCH_LIMIT;
  }

  /** Whether the document gets the smaller budgets of large documents. */
  get isLarge(): boolean {
    return this.personCount > LARGE_DOCUMENT;
  }

  /** Persons standing between two twins of their row. */
  private twinsApart(positions: NodePositions): number {
    let count = 0;
    for (const [a, b] of this.twinIndices) {
      if (positions.y[a] !== positions.y[b]) continue;
      const lo = Math.min(positions.x[a], positions.x[b]);
      const hi = Math.max(positions.x[a], positions.x[b]);
      for (const p of this.personsOfRow.get(positions.y[a]) ?? []) {
        if (p !== a && p !== b && positions.y[p] === positions.y[a] && positions.x[p] > lo && positions.x[p] < hi) count++;
      }
    }
    return count;
  }

  /**
   * Persons standing between two members of one household in their row, not living there: the frame can only leave
   * them out by following the members in pieces, which reads worse than members side by side.
   */
  private householdsSplit(positions: NodePositions): number {
    let count = 0;
    for (let k = 0; k < this.householdIndices.length; k++) {
      const span = new Map<number, { lo: number; hi: number }>();
      for (const m of this.householdIndices[k]) {
        const y = positions.y[m];
        const s = span.get(y);
        if (s) {
          s.lo = Math.min(s.lo, positions.x[m]);
          s.hi = Math.max(s.hi, positions.x[m]);
        } else span.set(y, { lo: positions.x[m], hi: positions.x[m] });
      }
      for (const [y, { lo, hi }] of span) {
        if (hi === lo) continue;
        for (const p of this.personsOfRow.get(y) ?? []) {
          if (positions.y[p] === y && positions.x[p] > lo && positions.x[p] < hi && this.householdOf.get(p) !== k) count++;
        }
      }
    }
    return count;
  }

  /** The drawing of placements, made when the first one is scored. */
  get drawings(): SearchDrawings {
    return (this.searchDrawings ??= new SearchDrawings(this.nodes, this.links));
  }

  /**
   * The best of the first order and the orders made from it by sweeps aimed at crossings; the search's moves then
   * start from it.
   */
  bestStart(first: Evaluation): Evaluation {
    let best = first;
    // In large documents the sweeps' orders, placed, have scored no better than the first order on the bench
    // families (the rows are long and the sweeps' guesses of where nodes will stand poor): they are not tried.
    if (this.isLarge) return best;
    for (const measure of START_MEASURES) {
      let from = first;
      for (const next of sweepOrders(first.order, xLookup(this.nodes, first.positions), this.moves, START_SWEEPS, measure)) {
        if (next === from.order) continue;
        const candidate = this.evaluate(next, from);
        from = candidate;
        if (isBetter(candidate, best)) best = candidate;
      }
    }
    return best;
  }

  /** Sweeps of the sibship moves; each accepted move changes the order the next one starts from. */
  improveOrder(start: Evaluation): Evaluation {
    let best = start;
    for (let sweep = 0; sweep < IMPROVEMENT_SWEEPS; sweep++) {
      let accepted = false;
      const attempt = (next: LayoutOrder) => {
        if (next === best.order) return;
        const candidate = this.evaluate(next, best);
        if (this.accepts(candidate, best)) {
          best = candidate;
          accepted = true;
        }
      };
      const splits = splitSibships(best.order, this.moves).slice(0, SIBSHIP_MOVES_PER_SWEEP);
      attempt(sortFreeAndMirrorRuns(best.order, xLookup(this.nodes, best.positions), this.moves));
      for (const split of splits) attempt(gatherSibship(best.order, split.gen, split.cle, this.moves));
      attempt(gatherAllSibships(best.order, this.moves));
      if (!accepted) break;
    }
    return best;
  }

  refineOrder(start: Evaluation): Evaluation {
    let best = start;
    const faults = (e: Evaluation) => e.score.fil + e.score.conj + e.score.enj;

    let swaps = 0;
    while (faults(best) > 0 && swaps < PARTNER_SWAPS) {
      let accepted = false;
      for (const c of partnerSwapCandidates(best.order, this.moves)) {
        if (swaps >= PARTNER_SWAPS || faults(best) === 0) break;
        const next = swapPartners(best.order, c.gen, c.i);
        if (next === best.order) continue;
        swaps++;
        const candidate = this.evaluate(next, best);
        if (this.prefers(candidate, best)) {
          best = candidate;
          accepted = true;
        }
      }
      if (!accepted) break;
    }

    if (faults(best) > 0) {
      const flanked = flankPartners(best.order, this.moves);
      if (flanked !== best.order) {
        const outcome = this.improveOrder(this.evaluate(flanked, best));
        // Swapping partners and putting them on each side are the moves that take persons out from between two
        // partners: they are kept whenever they mislead less.
        if (this.prefers(outcome, best)) best = outcome;
      }
    }

    const moves = this.moves;
    best = this.firstBetterSweeps(best, GATHERING_SWEEPS, GATHERING_EVALUATIONS, function* (order) {
      for (const s of splitSibships(order, moves)) yield gatherSibship(order, s.gen, s.cle, moves);
    });

    const blockBudget = this.personCount > LARGE_DOCUMENT ? BLOCK_SWAPS_LARGE : BLOCK_SWAPS;
    best = this.firstBetterSweeps(best, BLOCK_SWAP_SWEEPS, blockBudget, function* (order) {
      for (const c of blockSwapCandidates(order, moves)) yield swapBlocks(order, c.gen, c.i, moves);
    });
    return best;
  }

  /**
   * Sweeps that take the first better candidate and start again, within a budget of evaluations. Candidates are
   * made one at a time, as the sweep reaches them: most of a long list lies beyond the budget.
   */
  private firstBetterSweeps(
    start: Evaluation,
    sweeps: number,
    budget: number,
    candidates: (order: LayoutOrder) => Iterable<LayoutOrder>,
  ): Evaluation {
    let best = start;
    let spent = 0;
    for (let sweep = 0; sweep < sweeps && spent < budget; sweep++) {
      let accepted = false;
      for (const next of candidates(best.order)) {
        if (spent >= budget) break;
        if (next === best.order) continue;
        spent++;
        const candidate = this.evaluate(next, best);
        if (this.accepts(candidate, best)) {
          best = candidate;
          accepted = true;
          break;
        }
      }
      if (!accepted) break;
    }
    return best;
  }
}

/**
 * A move is kept when its order scores strictly better and misleads no more: the score weighs what makes a
 * drawing hard to follow, but a narrower drawing is not worth a new false reading.
 */
export function isBetter(candidate: Evaluation, best: Evaluation): boolean {
  return candidate.misleading <= best.misleading && candidate.value < best.value;
}

/** Between finished results, the one that misleads less wins; on a tie, the better score. */
export function readsBetter(candidate: Evaluation, best: Evaluation): boolean {
  if (candidate.misleading !== best.misleading) return candidate.misleading < best.misleading;
  return candidate.value < best.value;
}

/** A placement other than the rules' own must read no worse and score better by the margin. */
export function betterBeyondMargin(candidate: Evaluation, best: Evaluation): boolean {
  if (candidate.misleading !== best.misleading) return candidate.misleading < best.misleading;
  return candidate.value <= best.value - REMEMBERED_ORDER_MARGIN;
}

/** The remembered order stays unless the search's winner beats it by the margin or more. */
export function keepsRememberedOrder(winnerValue: number, rememberedValue: number): boolean {
  return winnerValue > rememberedValue - REMEMBERED_ORDER_MARGIN;
}

function orderKey(order: LayoutOrder): string {
  const parts: string[] = [];
  for (const generation of [...order.keys()].sort((a, b) => a - b)) {
    const row = order.get(generation)!;
    parts.push(`\u0001${generation}:${row.length}`, rowKey(row));
  }
  return parts.join('\u0000');
}

// Moves copy only the rows they change, so most rows of a candidate are those of the order it came from.
const rowKeys = new WeakMap<readonly NodeId[], string>();

function rowKey(row: readonly NodeId[]): string {
  let key = rowKeys.get(row);
  if (key === undefined) rowKeys.set(row, (key = row.join('\u0000')));
  return key;
}

function xLookup(nodes: readonly LayoutNode[], positions: NodePositions): (id: NodeId) => number | undefined {
  const xs = new Map<NodeId, number>();
  for (let i = 0; i < nodes.length; i++) {
    xs.set(nodes[i].id, positions.pinned[i] ? nodes[i].position.x : positions.x[i]);
  }
  return (id) => xs.get(id);
}

/** Prepares a run: generations, the layout structure and the positions before the layout. */
export function prepareLayout(nodes: readonly LayoutNode[], links: readonly LayoutLink[]): LayoutSearch {
  const patientId = findPatientId(nodes);
  const generations = assignGenerations(nodes, links, patientId);
  const structure = orderByGenerations(nodes, links, generations, patientId);
  return new LayoutSearch(nodes, links, patientId, generations, structure, beforePositions(nodes));
}

/**
 * The search of one placement mode: starts (the sweeps' orders too, unless `sweeps` is false), the sibship moves,
 * then the refinements of both branches.
 */
export function searchOrders(search: LayoutSearch, sweeps = true): Evaluation {
  const start = (e: Evaluation) => (sweeps ? search.bestStart(e) : e);
  const first = search.evaluate(search.structure.order);
  const a = search.improveOrder(start(first));
  const flanked = flankPartners(first.order, search.moves);
  const flankedStart = flanked === first.order ? null : search.evaluate(flanked, first);
  const b = flankedStart === null ? null : search.improveOrder(start(flankedStart));
  let winner = search.refineOrder(a);
  if (b) {
    const refined = search.refineOrder(b);
    if (search.prefers(refined, winner)) winner = refined;
  }
  return winner;
}

/**
 * The search as the plain rules run it: from the first order (no sweeps), moves kept on their score alone, in
 * whatever placement mode the search is in.
 */
export function plainSearch(search: LayoutSearch): Evaluation {
  search.plainRules = true;
  try {
    return searchOrders(search, false);
  } finally {
    search.plainRules = false;
  }
}
