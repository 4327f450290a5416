// Routes of direct links (emotional and sibling lines) that would otherwise be drawn through the symbol of a person
// they do not join: a line through a third person reads as reaching that person. A line along one row goes around
// the row; a line between rows bends aside. Computed with the other derived offsets, so that the canvas and the
// document draw the same route.

import { SYMBOL } from './constants.ts';
import { handlePoint, offsetSegment } from './link-geometry.ts';
import {
  isPartnerLinkView,
  isPersonNodeView,
  isUnionNode,
  personIdentity,
  roleOf,
  structuralTypeOfView,
  unionCentre,
  type DrawingIndex,
} from './link-roles.ts';
import { sideAnchorX, topAnchor } from './person-geometry.ts';
import type { LinkView, NodeView, Point } from './types.ts';

/**
 * How far above the row's tops a line drawn around the row runs: clear of the dates over the symbols and of the
 * title of a household frame drawn around them.
 */
export const DETOUR_RISE = 46;
/** Lines drawn around one row whose runs overlap stand this far apart, the shorter nearer the row. */
export const DETOUR_STEP = 10;
/** A run across keeps at least this far from a children bar it passes along, taking the next height if need be. */
const DETOUR_BAR_CLEARANCE = 5;
/** Legs of lines drawn around a row between the same two persons stand this far apart. */
const DETOUR_LEG_STEP = 6;
/** A line passing this close inside a symbol's edge only grazes it. */
const DETOUR_GRAZE = 3;
/**
 * The sideways bends tried, smallest first: up to a third of the line's length, at least up to 300, never beyond
 * 600 (past that the bend would read as a line to somewhere else).
 */
export const BENDS = [20, 40, 60, 80, 100, 130, 160, 200, 250, 300, 375, 450, 525, 600] as const;
const BEND_LEAST_MAX = 300;
/** Where the two bend points of a two-bend route stand along the straight line. */
const BEND_TWO_AT = 0.25;
/** A step out of an end's row into the space between rows goes this much further up or down at each try… */
const STEP_OUT = 20;
const STEP_OUT_MAX = 100;
/** …sideways by these multiples of its height. */
const STEP_OUT_SLANTS = [0.5, 1, 2];

/** How far a box reaches out of a symbol's 60 × 60 box on each side (negative: inside it). */
interface Reach {
  readonly left: number;
  readonly top: number;
  readonly right: number;
  readonly bottom: number;
}

/** The symbol itself, less the grazing margin: what a line must not pass through. */
const SYMBOL_REACH: Reach = { left: -DETOUR_GRAZE, top: -DETOUR_GRAZE, right: -DETOUR_GRAZE, bottom: -DETOUR_GRAZE };
/**
 * The symbol with its dates above and its name below: a bent line keeps clear of these too when it can, so that it
 * neither runs through a name nor skims a symbol.
 */
const TEXTS_REACH: Reach = { left: 8, top: 18, right: 8, bottom: 22 };
/** The name under a line's own person and the dates over it: a bent line leaves its own person clear of them too. */
const OWN_NAME_REACH: Reach = { left: 8, top: -62, right: 8, bottom: 22 };
const OWN_DATES_REACH: Reach = { left: 8, top: 18, right: 8, bottom: -58 };
/** The symbol with a little room around it: a bent line that cannot keep clear of names at least does not skim it. */
const ROOM_REACH: Reach = { left: 4, top: 4, right: 4, bottom: 4 };

/**
 * Person symbols grouped by row (one top), each row sorted by its left edges: a segment looks only at the rows its
 * height range meets and, in each, at the symbols its width range there meets.
 */
export class SymbolRows {
  private readonly tops: number[] = [];
  private readonly rows: { readonly xs: number[]; readonly ids: string[] }[] = [];

  constructor(nodes: readonly NodeView[]) {
    const byTop = new Map<number, { x: number; id: string }[]>();
    for (const node of nodes) {
      if (!isPersonNodeView(node)) continue;
      const list = byTop.get(node.position.y);
      const item = { x: node.position.x, id: node.id };
      if (list) list.push(item);
      else byTop.set(node.position.y, [item]);
    }
    for (const top of [...byTop.keys()].sort((p, q) => p - q)) {
      const row = byTop.get(top)!.sort((p, q) => p.x - q.x);
      this.tops.push(top);
      this.rows.push({ xs: row.map((r) => r.x), ids: row.map((r) => r.id) });
    }
  }

  /**
   * Adds to `out` the persons whose box (the symbol grown by `reach`) the segment a–b passes through, stopping once
   * `out` holds `enough`.
   */
  crossed(a: Point, b: Point, reach: Reach, skip: (id: string) => boolean, out: Set<string>, enough = Infinity): void {
    const yLo = Math.min(a.y, b.y);
    const yHi = Math.max(a.y, b.y);
    // Rows whose band [top − reach.top, top + box + reach.bottom] meets [yLo, yHi].
    let k = lowerBound(this.tops, yLo - SYMBOL.box - reach.bottom);
    for (; k < this.tops.length && this.tops[k] - reach.top <= yHi; k++) {
      const top = this.tops[k] - reach.top;
      const bottom = this.tops[k] + SYMBOL.box + reach.bottom;
      const span = xSpanWithin(a, b, top, bottom);
      if (span === null) continue;
      const { xs, ids } = this.rows[k];
      // Within the row's band the segment covers the open x range of the span: every box whose open x range meets
      // it is crossed.
      for (let i = lowerBound(xs, span.lo - SYMBOL.box - reach.right); i < xs.length && xs[i] - reach.left < span.hi; i++) {
        if (xs[i] + SYMBOL.box + reach.right <= span.lo) continue;
        const id = ids[i];
        if (out.has(id) || skip(id)) continue;
        out.add(id);
        if (out.size >= enough) return;
      }
    }
  }
}

/** First index whose value is at least `value`. */
function lowerBound(sorted: readonly number[], value: number): number {
  let lo = 0;
  let hi = sorted.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (sorted[mid] < value) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

/**
 * The x range of the part of segment a–b lying strictly between heights top and bottom, or null when no piece of
 * it does (touching the band's edge is not entering it).
 */
function xSpanWithin(a: Point, b: Point, top: number, bottom: number): { lo: number; hi: number } | null {
  const dy = b.y - a.y;
  let t0 = 0;
  let t1 = 1;
  if (dy === 0) {
    if (a.y <= top || a.y >= bottom) return null;
  } else {
    const ta = (top - a.y) / dy;
    const tb = (bottom - a.y) / dy;
    t0 = Math.max(0, Math.min(ta, tb));
    t1 = Math.min(1, Math.max(ta, tb));
    if (t1 - t0 <= 1e-9) return null;
  }
  const x0 = a.x + (b.x - a.x) * t0;
  const x1 = a.x + (b.x - a.x) * t1;
  return { lo: Math.min(x0, x1), hi: Math.max(x0, x1) };
}

/**
 * The two ends of a direct link as drawn straight: sibling lines between side handles leave at the couple-line
 * height, raised by their stagger; duplicates between the same persons are moved apart sideways.
 */
export function directEnds(link: LinkView, source: NodeView, end: NodeView): [Point, Point] {
  const data = link.data ?? {};
  let a: Point;
  let b: Point;
  const sides = ['left', 'right'];
  if (structuralTypeOfView(link) === 'germain' && sides.includes(link.sourceHandle ?? '') && sides.includes(link.targetHandle ?? '')) {
    const s = data.siblingStagger ?? 0;
    const endOf = (node: NodeView, side: 'left' | 'right'): Point => {
      const { gender, lifeSymbol } = personIdentity(node);
      return {
        x: sideAnchorX(node.position.x, gender, side, SYMBOL.lineOffset - s, lifeSymbol),
        y: node.position.y + SYMBOL.unionLevel - s,
      };
    };
    a = endOf(source, link.sourceHandle as 'left' | 'right');
    b = endOf(end, link.targetHandle as 'left' | 'right');
  } else {
    a = handlePoint(source, link.sourceHandle);
    b = handlePoint(end, link.targetHandle);
  }
  const moved = offsetSegment(a.x, a.y, b.x, b.y, data.deportParallele ?? 0);
  return [
    { x: moved.x1, y: moved.y1 },
    { x: moved.x2, y: moved.y2 },
  ];
}

/** Whether two persons have a parent in common. */
function shareParent(index: DrawingIndex, p: string, q: string): boolean {
  const mine = index.parents.get(p);
  const theirs = index.parents.get(q);
  return mine !== undefined && theirs !== undefined && mine.some((parent) => theirs.includes(parent));
}

/**
 * The persons a direct link may pass over: its own two, and for a sibling line every brother or sister of both
 * (the longest of nested sibling lines runs along its own sibship and says nothing false).
 */
function passableFor(link: LinkView, index: DrawingIndex): (id: string) => boolean {
  const { source, target } = link;
  if (structuralTypeOfView(link) !== 'germain') return (id) => id === source || id === target;
  return (id) => id === source || id === target || (shareParent(index, id, source) && shareParent(index, id, target));
}

/** How many persons' boxes the path passes through, counted up to `enough`. */
function through(rows: SymbolRows, path: readonly Point[], reach: Reach, skip: (id: string) => boolean, enough = Infinity): number {
  const hit = new Set<string>();
  for (let i = 1; i < path.length && hit.size < enough; i++) rows.crossed(path[i - 1], path[i], reach, skip, hit, enough);
  return hit.size;
}

function isDirectLine(link: LinkView): boolean {
  if (isPartnerLinkView(link)) return false;
  const type = structuralTypeOfView(link);
  return type !== 'filiation' && type !== 'jumeaux' && type !== 'jumeaux-mono';
}

/**
 * The points between the two ends of a line between rows bent around the symbols it would cross. The bends tried:
 * a bend point moved sideways from the middle, or two moved sideways from a quarter and three quarters along, by
 * growing steps on either side; and, between rows, a step out of each end's row into the space between the rows
 * (down from the upper end, up into the lower one) with the run between them. The smallest bend (the least added
 * length; among equals the upper side first) that clears every symbol and every name and date (its own persons'
 * too) wins; failing that, the smallest clear of the others' names and dates, then the smallest that keeps a little
 * room around every symbol, then the smallest that clears every symbol; failing that, the one crossing fewest. Null when the straight line is clear or no bend crosses fewer.
 */
export function bentRoute(
  a: Point,
  b: Point,
  rows: SymbolRows,
  skip: (id: string) => boolean,
  ends: readonly [string, string],
): Point[] | null {
  const straight = through(rows, [a, b], SYMBOL_REACH, skip);
  if (straight === 0) return null;
  const dx = b.x - a.x;
  const dy = b.y - a.y;
  const length = Math.hypot(dx, dy);
  if (length < 1) return null;
  // The side normal pointing up (or left for a vertical line), whichever way the link runs.
  let n = { x: -dy / length, y: dx / length };
  if (n.y > 0 || (n.y === 0 && n.x > 0)) n = { x: -n.x, y: -n.y };
  const along = (t: number, d: number): Point => ({ x: round2(a.x + dx * t + n.x * d), y: round2(a.y + dy * t + n.y * d) });
  const candidates: { via: Point[]; extra: number }[] = [];
  const add = (via: Point[]) => candidates.push({ via, extra: pathLength([a, ...via, b]) - length });
  const most = Math.max(BEND_LEAST_MAX, length / 3);
  for (const step of BENDS) {
    if (step > most) break;
    for (const d of [step, -step]) {
      add([along(0.5, d)]);
      add([along(BEND_TWO_AT, d), along(1 - BEND_TWO_AT, d)]);
    }
  }
  const sx = dx < 0 ? -1 : 1;
  const sy = Math.sign(dy);
  if (sy !== 0) {
    for (let rise = STEP_OUT; rise <= STEP_OUT_MAX; rise += STEP_OUT) {
      for (const slant of STEP_OUT_SLANTS) {
        const run = rise * slant;
        // Both steps must leave room for the run between them.
        if (2 * run >= Math.abs(dx) || 2 * rise >= Math.abs(dy)) continue;
        add([
          { x: round2(a.x + sx * run), y: round2(a.y + sy * rise) },
          { x: round2(b.x - sx * run), y: round2(b.y - sy * rise) },
        ]);
      }
    }
  }
  // A stable sort: among bends of equal length the order of trying stands.
  candidates.sort((p, q) => p.extra - q.extra);
  const others = (id: string) => id !== ends[0] && id !== ends[1];
  const clearOfOwnTexts = (path: readonly Point[]) =>
    through(rows, path, OWN_NAME_REACH, others, 1) === 0 && through(rows, path, OWN_DATES_REACH, others, 1) === 0;
  let clearOfOthersTexts: Point[] | null = null;
  let withRoom: Point[] | null = null;
  let clearOfSymbols: Point[] | null = null;
  let fewest: { via: Point[]; hits: number } | null = null;
  for (const { via } of candidates) {
    const path = [a, ...via, b];
    // Once a bend clears every symbol, only a better one is worth counting, and one crossing is enough to refuse.
    const hits = through(rows, path, SYMBOL_REACH, skip, clearOfSymbols === null ? (fewest?.hits ?? straight) : 1);
    if (hits === 0) {
      clearOfSymbols ??= via;
      if (through(rows, path, ROOM_REACH, skip, 1) === 0) {
        withRoom ??= via;
        if (through(rows, path, TEXTS_REACH, skip, 1) === 0) {
          if (clearOfOwnTexts(path)) return via;
          clearOfOthersTexts ??= via;
        }
      }
    } else if (clearOfSymbols === null && hits < (fewest?.hits ?? straight)) {
      fewest = { via, hits };
    }
  }
  return clearOfOthersTexts ?? withRoom ?? clearOfSymbols ?? fewest?.via ?? null;
}

function pathLength(path: readonly Point[]): number {
  let sum = 0;
  for (let i = 1; i < path.length; i++) sum += Math.hypot(path[i].x - path[i - 1].x, path[i].y - path[i - 1].y);
  return sum;
}

function round2(v: number): number {
  return Math.round(v * 100) / 100;
}

/**
 * The route of every direct link that a straight line would draw through a third person's symbol, keyed by link
 * id: the points between its two ends. Links of one row go up, across above the symbols and their dates, and down;
 * such runs of one row that overlap take different heights, the shorter nearer the row, none along a children bar.
 * Links between rows bend aside (see `bentRoute`). Links drawn straight are absent.
 */
export function directRoutes(nodes: readonly NodeView[], links: readonly LinkView[], index: DrawingIndex): Map<string, Point[]> {
  const rows = new SymbolRows(nodes);
  const routes = new Map<string, Point[]>();
  const runs: { id: string; pair: string; row: number; lo: number; hi: number; a: Point; b: Point; offset: number }[] = [];
  // The children bars over each row (keyed by the children's tops): a run across must not lie along one.
  const bars = new Map<number, { y: number; lo: number; hi: number }[]>();
  for (const link of links) {
    if (roleOf(link) === 'filiation') {
      const source = index.nodes.get(link.source);
      const child = index.nodes.get(link.target);
      if (!source || !isPersonNodeView(child)) continue;
      const [s, bend, , t] = filiationPath(source, child!, link.data?.filiationStagger ?? 0);
      const row = Math.round(child!.position.y);
      const list = bars.get(row) ?? [];
      list.push({ y: bend.y, lo: Math.min(s.x, t.x), hi: Math.max(s.x, t.x) });
      bars.set(row, list);
      continue;
    }
    if (!isDirectLine(link)) continue;
    const source = index.nodes.get(link.source);
    const end = index.nodes.get(link.target);
    if (!isPersonNodeView(source) || !isPersonNodeView(end)) continue;
    const [a, b] = directEnds(link, source!, end!);
    const skip = passableFor(link, index);
    if (Math.abs(a.y - b.y) <= 0.5 && Math.abs(source!.position.y - end!.position.y) <= 0.5) {
      if (through(rows, [a, b], SYMBOL_REACH, skip) === 0) continue;
      // The run is measured between the undisplaced ends, so that duplicates share their run and stack.
      const plain = [handlePoint(source!, link.sourceHandle), handlePoint(end!, link.targetHandle)];
      runs.push({
        id: link.id,
        pair: link.source < link.target ? `${link.source}\u0000${link.target}` : `${link.target}\u0000${link.source}`,
        row: Math.round(Math.min(source!.position.y, end!.position.y)),
        lo: Math.min(plain[0].x, plain[1].x),
        hi: Math.max(plain[0].x, plain[1].x),
        a,
        b,
        offset: link.data?.deportParallele ?? 0,
      });
      continue;
    }
    const via = bentRoute(a, b, rows, skip, [link.source, link.target]);
    if (via) routes.set(link.id, via);
  }
  runs.sort((p, q) => p.row - q.row || p.hi - p.lo - (q.hi - q.lo) || p.lo - q.lo || (p.id < q.id ? -1 : p.id > q.id ? 1 : 0));
  const placed = new Map<number, { lo: number; hi: number; level: number }[]>();
  const lanes = new Map<string, number>();
  for (const run of runs) {
    const row = placed.get(run.row) ?? [];
    placed.set(run.row, row);
    const taken = new Set(row.filter((p) => p.lo < run.hi && run.lo < p.hi).map((p) => p.level));
    const under = (bars.get(run.row) ?? []).filter((bar) => bar.lo < run.hi && run.lo < bar.hi);
    const laneAt = (level: number) => run.row - DETOUR_RISE - level * DETOUR_STEP - Math.abs(run.offset);
    let level = 0;
    while (taken.has(level) || under.some((bar) => Math.abs(bar.y - laneAt(level)) < DETOUR_BAR_CLEARANCE)) level++;
    row.push({ lo: run.lo, hi: run.hi, level });
    lanes.set(run.id, laneAt(level));
  }
  // Lines between the same two persons rise from the same two points: the nearer the row a line runs across, the
  // further its legs stand in from those points, so that the legs stand apart and never cross another's run.
  const pairs = new Map<string, typeof runs>();
  for (const run of runs) {
    const list = pairs.get(run.pair);
    if (list) list.push(run);
    else pairs.set(run.pair, [run]);
  }
  for (const group of pairs.values()) {
    group.sort((p, q) => lanes.get(q.id)! - lanes.get(p.id)!);
    group.forEach((run, rank) => {
      const lane = lanes.get(run.id)!;
      const inward = (group.length - 1 - rank) * DETOUR_LEG_STEP * Math.sign(run.b.x - run.a.x);
      const legA = run.a.x + inward;
      const legB = run.b.x - inward;
      routes.set(
        run.id,
        inward === 0
          ? [
              { x: legA, y: lane },
              { x: legB, y: lane },
            ]
          : [
              { x: legA, y: run.a.y },
              { x: legA, y: lane },
              { x: legB, y: lane },
              { x: legB, y: run.b.y },
            ],
      );
    });
  }
  return routes;
}

/**
 * The path of a children's line: down from the union point (or the single parent's bottom) to the children bar,
 * along it, and down to the child's top.
 */
export function filiationPath(source: NodeView, child: NodeView, stagger: number): [Point, Point, Point, Point] {
  const s = isUnionNode(source) ? unionCentre(source) : handlePoint(source, 'bottom');
  const t = topAnchor(child.position.x, child.position.y, personIdentity(child).lifeSymbol);
  const bar = (s.y + t.y) / 2 + stagger;
  return [s, { x: s.x, y: bar }, { x: t.x, y: bar }, t];
}
