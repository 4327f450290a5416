/**
 * Brings siblings that the placement left apart back together under their parents.
 *
 * Unmarried sibships with something foreign between them and their parents are laid out again under the parents,
 * 130 apart, when that place is free. In a sibship with married members, single siblings cut off from every married
 * sibling are moved next to the married block, on the side that crosses fewer foreign families on the way to the
 * parents.
 */
import type { NodeId } from './graph.ts';
import { CENTRING_OFFSET, type Placement, type PlacementBasis, SIBLING_SPACING } from './placement-rules.ts';
import { sortedByKey } from './stable-order.ts';

interface Obstacle {
  readonly at: number;
  /** The filiation source the obstacle stands for: a child's parent, or the source itself. */
  readonly owner: NodeId;
}

interface RowView {
  /** Existing nodes of the row, in row order. */
  readonly ids: readonly NodeId[];
  readonly indexOf: ReadonlyMap<NodeId, number>;
  /** Obstacles of the row, sorted by position; kept sorted as persons move. */
  readonly obstacles: Obstacle[];
  /** Where each node with an x stands for the free-place test (a union by its centring position), sorted. */
  readonly standing: number[];
  /** Node ids with an x, sorted by x, and their x. */
  readonly byX: NodeId[];
  readonly byXValues: number[];
}

/** What regrouping needs of each filiation source that does not depend on the order being placed. */
interface SourceInfo {
  readonly source: NodeId;
  /** Existing children, without repeats, in child order. */
  readonly children: readonly NodeId[];
  readonly isChild: ReadonlySet<NodeId>;
  readonly married: readonly NodeId[];
  readonly isMarried: ReadonlySet<NodeId>;
  /** The married children, their unions and those unions' partners. */
  readonly block: ReadonlySet<NodeId>;
}

interface SourceTable {
  readonly sources: readonly SourceInfo[];
  readonly sourcesByGeneration: ReadonlyMap<number, readonly NodeId[]>;
}

const tables = new WeakMap<PlacementBasis, SourceTable>();

function sourceTable(p: Placement): SourceTable {
  const known = tables.get(p.basis);
  if (known) return known;
  const { childrenByUnion, unionsByPerson, parentsByUnion } = p.basis.structure;
  const { nodeById } = p.basis;
  const sources: SourceInfo[] = [];
  const sourcesByGeneration = new Map<number, NodeId[]>();
  for (const [source, allChildren] of childrenByUnion) {
    const children = [...new Set(allChildren)].filter((c) => nodeById.has(c));
    const seen = new Set<number>();
    for (const c of children) {
      const g = p.generationOf(c);
      if (seen.has(g)) continue;
      seen.add(g);
      const list = sourcesByGeneration.get(g);
      if (list) list.push(source);
      else sourcesByGeneration.set(g, [source]);
    }
    if (children.length === 0) continue;
    const married = children.filter((c) => (unionsByPerson.get(c)?.length ?? 0) > 0);
    const block = new Set<NodeId>(married);
    for (const m of married) {
      for (const u of unionsByPerson.get(m) ?? []) {
        block.add(u);
        for (const q of parentsByUnion.get(u) ?? []) block.add(q);
      }
    }
    sources.push({ source, children, isChild: new Set(children), married, isMarried: new Set(married), block });
  }
  const table = { sources, sourcesByGeneration };
  tables.set(p.basis, table);
  return table;
}

export function regroupSiblings(p: Placement): void {
  const { childrenByUnion, parentUnionOfPerson } = p.basis.structure;
  const { nodeById } = p.basis;
  const x = (id: NodeId) => p.effectiveX(id);
  const { sources, sourcesByGeneration } = sourceTable(p);

  const views = new Map<number, RowView>();
  const viewOf = (generation: number): RowView => {
    const known = views.get(generation);
    if (known) return known;
    const ids = (p.order.get(generation) ?? []).filter((id) => nodeById.has(id));
    const indexOf = new Map<NodeId, number>();
    ids.forEach((id, i) => indexOf.set(id, i));
    const obstacles: Obstacle[] = [];
    const standing: number[] = [];
    const byX: NodeId[] = [];
    for (const id of ids) {
      const at = x(id);
      if (at === undefined) continue;
      byX.push(id);
      standing.push(p.isUnion(id) ? at + CENTRING_OFFSET : at);
      const parent = p.isUnion(id) ? undefined : parentUnionOfPerson.get(id);
      if (parent !== undefined) obstacles.push({ at, owner: parent });
    }
    for (const source of sourcesByGeneration.get(generation) ?? []) {
      const at = x(source);
      if (at !== undefined) obstacles.push({ at: at + CENTRING_OFFSET, owner: source });
    }
    obstacles.sort((a, b) => a.at - b.at);
    standing.sort((a, b) => a - b);
    const withX = sortedByKey(
      byX.map((id) => [x(id)!, id] as const),
      (e) => e[0],
    );
    const view: RowView = {
      ids,
      indexOf,
      obstacles,
      standing,
      byX: withX.map((e) => e[1]),
      byXValues: withX.map((e) => e[0]),
    };
    views.set(generation, view);
    return view;
  };
  /** Moves a person and keeps the sorted rows already built in step with it. */
  const moveTo = (id: NodeId, to: number) => {
    const from = p.x.get(id);
    if (from === undefined || from === to || p.isPinned(id)) return;
    p.x.set(id, to);
    const own = views.get(p.generationOf(id));
    if (own) {
      const parent = parentUnionOfPerson.get(id);
      if (parent !== undefined) moveObstacle(own.obstacles, from, to, parent);
      moveValue(own.standing, from, to);
      const at = indexOfId(own.byXValues, own.byX, from, id);
      if (at >= 0) {
        own.byX.splice(at, 1);
        own.byXValues.splice(at, 1);
        const into = upperBound(own.byXValues, to, (v) => v);
        own.byX.splice(into, 0, id);
        own.byXValues.splice(into, 0, to);
      }
    }
    // As a single parent, the person also stands as an obstacle in its children's row.
    const generations = new Set((childrenByUnion.get(id) ?? []).filter((c) => nodeById.has(c)).map((c) => p.generationOf(c)));
    for (const g of generations) {
      const view = views.get(g);
      if (view) moveObstacle(view.obstacles, from + CENTRING_OFFSET, to + CENTRING_OFFSET, id);
    }
  };

  for (const { source, children, isChild, married, isMarried, block } of sources) {
    const sourceX = x(source);
    if (sourceX === undefined) continue;
    const b = sourceX + CENTRING_OFFSET;
    const generation = p.generationOf(children[0]);
    const row = viewOf(generation);

    /** Foreign obstacles strictly between two positions. */
    const between = (from: number, to: number): number => {
      const lo = Math.min(from, to);
      const hi = Math.max(from, to);
      let count = countInside(row.obstacles, lo, hi, (o) => o.at);
      for (const c of children) {
        const at = x(c);
        if (at !== undefined && row.indexOf.has(c) && parentUnionOfPerson.get(c) === source && lo < at && at < hi) {
          count--;
        }
      }
      // The source's own place under itself was counted among the obstacles of this row.
      if (lo < b && b < hi) count--;
      return count;
    };

    if (married.length === 0) {
      const placed = children.filter((c) => row.indexOf.has(c) && x(c) !== undefined);
      if (placed.length === 0) continue;
      const xs = placed.map((c) => x(c)!);
      if (between(Math.min(b, ...xs), Math.max(b, ...xs)) === 0) continue;
      placed.sort((c1, c2) => x(c1)! - x(c2)!);
      const first = b - ((placed.length - 1) * SIBLING_SPACING) / 2;
      const last = first + (placed.length - 1) * SIBLING_SPACING;
      const lo = first - SIBLING_SPACING;
      const hi = last + SIBLING_SPACING;
      let others = countInside(row.standing, lo, hi, (v) => v);
      for (const c of placed) if (lo < x(c)! && x(c)! < hi) others--;
      if (others > 0) continue;
      placed.forEach((c, k) => moveTo(c, first + k * SIBLING_SPACING));
      continue;
    }

    if (children.length < 2 || married.length === children.length) continue;
    const reachesMarried = (start: number, step: number): boolean => {
      for (let i = start + step; i >= 0 && i < row.ids.length; i += step) {
        const id = row.ids[i];
        if (!isChild.has(id)) return false;
        if (isMarried.has(id)) return true;
      }
      return false;
    };
    const loose = children.filter((c) => {
      if (isMarried.has(c)) return false;
      const i = row.indexOf.get(c);
      return i !== undefined && !reachesMarried(i, -1) && !reachesMarried(i, 1);
    });
    if (loose.length === 0) continue;
    const isLoose = new Set(loose);

    let start: NodeId | undefined;
    for (const m of married) {
      const at = x(m);
      if (at !== undefined && (start === undefined || Math.abs(at - b) < Math.abs(x(start)! - b))) start = m;
    }
    if (start === undefined) continue;
    const sorted = row.byX;
    const startIndex = indexOfId(row.byXValues, row.byX, x(start)!, start);
    if (startIndex < 0) continue;
    const joins = (id: NodeId) => (block.has(id) || isChild.has(id)) && !isLoose.has(id);
    let lo = startIndex;
    while (lo > 0 && joins(sorted[lo - 1])) lo--;
    let hi = startIndex;
    while (hi < sorted.length - 1 && joins(sorted[hi + 1])) hi++;
    const n = x(sorted[lo])!;
    const pEnd = x(sorted[hi])!;

    const count = loose.length;
    const leftNearest = n - SIBLING_SPACING;
    const rightNearest = pEnd + SIBLING_SPACING;
    const leftObstacles = between(leftNearest, b);
    const rightObstacles = between(rightNearest, b);
    const goLeft =
      leftObstacles !== rightObstacles
        ? leftObstacles < rightObstacles
        : Math.abs(leftNearest - b) <= Math.abs(rightNearest - b);
    loose.forEach((c, t) =>
      moveTo(c, goLeft ? n - (count - t) * SIBLING_SPACING : pEnd + (t + 1) * SIBLING_SPACING),
    );
  }
}

function moveObstacle(obstacles: Obstacle[], from: number, to: number, owner: NodeId): void {
  for (let i = lowerBound(obstacles, from, (o) => o.at); i < obstacles.length && obstacles[i].at === from; i++) {
    if (obstacles[i].owner !== owner) continue;
    obstacles.splice(i, 1);
    obstacles.splice(upperBound(obstacles, to, (o) => o.at), 0, { at: to, owner });
    return;
  }
}

function moveValue(values: number[], from: number, to: number): void {
  const i = lowerBound(values, from, (v) => v);
  if (i >= values.length || values[i] !== from) return;
  values.splice(i, 1);
  values.splice(upperBound(values, to, (v) => v), 0, to);
}

function indexOfId(values: readonly number[], ids: readonly NodeId[], x: number, id: NodeId): number {
  for (let i = lowerBound(values, x, (v) => v); i < values.length && values[i] === x; i++) if (ids[i] === id) return i;
  return -1;
}

/** How many sorted values lie strictly between lo and hi. */
function countInside<T>(sorted: readonly T[], lo: number, hi: number, valueOf: (item: T) => number): number {
  if (!(lo < hi)) return 0;
  return lowerBound(sorted, hi, valueOf) - upperBound(sorted, lo, valueOf);
}

/** First index whose value is ≥ v. */
function lowerBound<T>(sorted: readonly T[], v: number, valueOf: (item: T) => number): number {
  let lo = 0;
  let hi = sorted.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (valueOf(sorted[mid]) < v) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

/** First index whose value is > v. */
function upperBound<T>(sorted: readonly T[], v: number, valueOf: (item: T) => number): number {
  let lo = 0;
  let hi = sorted.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (valueOf(sorted[mid]) <= v) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}
