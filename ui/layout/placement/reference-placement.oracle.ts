/**
 * The placement written plainly over maps and sets keyed by node id, step by step as the placement performs them:
 * the tests' oracle. The placement works over node numbers in typed arrays for speed; the tests check that it
 * places every order of every family exactly as this plain version does. Only tests import this file.
 */
import type { LayoutNode, NodeId } from '../graph.ts';
import type { LayoutOrder, LayoutStructure } from '../order/layout-order.ts';
import type { NodePositions } from '../positions.ts';
import {
  CENTRING_OFFSET,
  CHILD_SNAP,
  PERSON_BOX,
  PINNED_CLEARANCE,
  PINNED_ROW_TOLERANCE,
  type PlacementBasis,
  ROW_PITCH,
  SIBLING_SPACING,
  STAGGER_BUMPS,
  STAGGER_STEP,
  STRANGER_SPACING,
  UNION_LEVEL,
  UNION_ON_PARTNER,
  UNION_SIZE,
  UNION_SPACING,
  placementBasis,
  spacingBetween,
} from './placement-rules.ts';
import { lowerBound, upperBound } from '../sorting/sorted-search.ts';
import { sortedByKey } from './stable-order.oracle.ts';

export function referencePlacePositions(
  nodes: readonly LayoutNode[],
  nodeById: ReadonlyMap<NodeId, LayoutNode>,
  patientId: NodeId | null | undefined,
  generations: ReadonlyMap<NodeId, number>,
  order: LayoutOrder,
  structure: LayoutStructure,
): NodePositions {
  const p = new ReferencePlacement(placementBasis(nodeById, patientId, generations, structure), order);
  placeRows(p);
  centreOnPatient(p);
  compactTowardPatient(p);
  regroupSiblings(p);
  applyPinned(p);
  separateNeighbours(p);
  recentreOnUnpinnedPatient(p);
  const facts = nodeFacts(p, nodes);
  centreUnions(p, facts.unionIds);
  snapOnlyChildren(p, facts.unionIds);
  clearPinnedObstacles(p);
  if (keepPersonsApart(p)) centreUnions(p, facts.unionIds);
  const heights = unionHeights(p, facts.unionIds, staggerCoupleLines(p, facts.unionIds, staggerLevels(p)));
  const positions: NodePositions = {
    x: new Float64Array(nodes.length),
    y: new Float64Array(nodes.length),
    pinned: new Uint8Array(nodes.length),
  };
  positions.pinned.set(facts.pinned);
  for (let i = 0; i < nodes.length; i++) {
    if (facts.pinned[i]) {
      positions.x[i] = nodes[i].position.x;
      positions.y[i] = nodes[i].position.y;
      continue;
    }
    const id = nodes[i].id;
    positions.x[i] = (p.x.get(id) ?? 0) + 0; // no negative zero from mirroring
    positions.y[i] = facts.union[i] ? heights.get(id)! : facts.rowY[i];
  }
  return positions;
}

/** What the last steps read of each node of the input list, the same for every order of one run. */
interface NodeFacts {
  /** Ids of the union nodes, in input order. */
  readonly unionIds: readonly NodeId[];
  readonly union: Uint8Array;
  readonly pinned: Uint8Array;
  /** y of the node's row. */
  readonly rowY: Float64Array;
}

const nodeFactsCache = new WeakMap<readonly LayoutNode[], { basis: PlacementBasis; facts: NodeFacts }>();

function nodeFacts(p: ReferencePlacement, nodes: readonly LayoutNode[]): NodeFacts {
  const known = nodeFactsCache.get(nodes);
  if (known && known.basis === p.basis) return known.facts;
  const facts: NodeFacts = {
    unionIds: nodes.filter((node) => p.isUnion(node.id)).map((node) => node.id),
    union: Uint8Array.from(nodes, (node) => (p.isUnion(node.id) ? 1 : 0)),
    pinned: Uint8Array.from(nodes, (node) => (p.isPinned(node.id) ? 1 : 0)),
    rowY: Float64Array.from(nodes, (node) => p.generationOf(node.id) * ROW_PITCH),
  };
  nodeFactsCache.set(nodes, { basis: p.basis, facts });
  return facts;
}

/** Step 1: each row from its order, children wanting their parents' place, unions between their partners. */
function placeRows(p: ReferencePlacement): void {
  const { childOfUnion, parentUnionOfPerson, childrenByUnion, parentsByUnion } = p.basis.structure;
  for (const generation of p.generations()) {
    const row = p.order.get(generation)!;

    const positionsByParent = new Map<NodeId, number[]>();
    row.forEach((id, i) => {
      if (p.isUnion(id) || !childOfUnion.has(id)) return;
      const parent = parentUnionOfPerson.get(id);
      if (parent === undefined || !p.x.has(parent)) return;
      const list = positionsByParent.get(parent);
      if (list) list.push(i);
      else positionsByParent.set(parent, [i]);
    });
    const wanted = new Map<NodeId, number>();
    const inBlock = new Set<NodeId>();
    if (positionsByParent.size > 0) {
      const inRow = new Set(row);
      for (const [parent, positions] of positionsByParent) {
        const present = new Set((childrenByUnion.get(parent) ?? []).filter((c) => inRow.has(c))).size;
        const consecutive = positions.every((pos, k) => k === 0 || pos === positions[k - 1] + 1);
        if (!consecutive || positions.length !== present) continue;
        let width = 0;
        for (let k = 1; k < positions.length; k++) width += p.spacing(row[positions[k - 1]], row[positions[k]]);
        for (const pos of positions) inBlock.add(row[pos]);
        wanted.set(row[positions[0]], p.x.get(parent)! + CENTRING_OFFSET - width / 2);
      }
    }

    let previous: NodeId | undefined;
    for (const id of row) {
      let want = wanted.get(id);
      if (want === undefined && !inBlock.has(id) && childOfUnion.has(id)) {
        const parent = parentUnionOfPerson.get(id);
        if (parent !== undefined) want = p.x.get(parent);
      }
      const least = previous === undefined ? undefined : p.x.get(previous)! + p.spacing(previous, id);
      p.x.set(id, want === undefined ? (least ?? 0) : least === undefined ? want : Math.max(want, least));
      previous = id;
    }

    for (const id of row) {
      if (!p.isUnion(id)) continue;
      const partners = parentsByUnion.get(id) ?? [];
      if (partners.length === 0 || !partners.every((q) => p.x.has(q))) continue;
      p.x.set(id, average(partners.map((q) => p.x.get(q)!)) + UNION_ON_PARTNER);
    }

    for (let i = 1; i < row.length; i++) {
      const least = p.x.get(row[i - 1])! + p.spacing(row[i - 1], row[i]);
      if (p.x.get(row[i])! < least) p.x.set(row[i], least);
    }
  }
}

/** Step 2: the patient at 0 (or at its pinned x) and its conjugal side mirrored to the left. */
function centreOnPatient(p: ReferencePlacement): void {
  const patient = p.basis.patientId;
  const origin = patient === undefined ? undefined : p.x.get(patient);
  if (origin !== undefined && origin !== 0) for (const [id, x] of p.x) p.x.set(id, x - origin);
  for (const id of p.basis.structure.mirrorSet) {
    const x = p.x.get(id);
    if (x !== undefined) p.x.set(id, -x);
  }
  if (patient !== undefined && p.isPinned(patient) && p.x.has(patient)) {
    const pinnedX = p.storedX(patient);
    if (pinnedX !== 0) for (const [id, x] of p.x) p.x.set(id, x + pinnedX);
  }
}

/** Step 5: pinned persons at their stored x; their new descendants follow them. */
function applyPinned(p: ReferencePlacement): void {
  const deltas = new Map<NodeId, number>();
  for (const id of p.basis.pinned) {
    const computed = p.x.get(id);
    if (computed === undefined) continue;
    const stored = p.storedX(id);
    if (stored !== computed) deltas.set(id, stored - computed);
    p.x.set(id, stored);
  }
  if (deltas.size === 0) return;
  const { nodeById } = p.basis;
  let somePlaced = false;
  for (const node of nodeById.values()) {
    if (!p.isPinned(node.id) && !isUnplacedNode(node)) {
      somePlaced = true;
      break;
    }
  }
  if (!somePlaced) return;
  const { unionsByPerson, childrenByUnion } = p.basis.structure;
  const met = new Set<NodeId>();
  for (const [pinnedId, delta] of deltas) {
    const queue: NodeId[] = [pinnedId];
    for (let head = 0; head < queue.length; head++) {
      for (const union of unionsByPerson.get(queue[head]) ?? []) {
        for (const c of childrenByUnion.get(union) ?? []) {
          if (met.has(c)) continue;
          met.add(c);
          const node = nodeById.get(c);
          if (!node || p.isPinned(c) || !isUnplacedNode(node)) continue;
          const x = p.x.get(c);
          if (x !== undefined) p.x.set(c, x + delta);
          queue.push(c);
        }
      }
    }
  }
}

function isUnplacedNode(node: LayoutNode): boolean {
  const pos = node.position;
  if (!pos || !Number.isFinite(pos.x) || !Number.isFinite(pos.y)) return true;
  return pos.x === 0 && pos.y === 0;
}

/** Step 6: in each row, by x, nothing closer to its left neighbour than 60 or 130; pinned persons stay. */
function separateNeighbours(p: ReferencePlacement): void {
  for (const generation of p.generations()) {
    const row = sortedByKey(
      p.order.get(generation)!.filter((id) => p.x.has(id)),
      (id) => p.x.get(id)!,
    );
    for (let i = 1; i < row.length; i++) {
      if (p.isPinned(row[i])) continue;
      const least = p.x.get(row[i - 1])! + p.spacing(row[i - 1], row[i], true);
      if (p.x.get(row[i])! < least) p.x.set(row[i], least);
    }
  }
}

/** Last guard: persons of a row at least two union spacings apart, the one after moving right (or, pinned, the one before left). */
function keepPersonsApart(p: ReferencePlacement): boolean {
  let moved = false;
  for (const generation of p.generations()) {
    const row = sortedByKey(
      p.order.get(generation)!.filter((id) => p.x.has(id)),
      (id) => p.x.get(id)!,
    );
    let person: NodeId | null = null;
    row.forEach((id, i) => {
      if (p.isUnion(id)) return;
      const deficit = person === null ? 0 : p.x.get(person)! + 2 * UNION_SPACING - p.x.get(id)!;
      if (deficit > 0 && !p.isPinned(id)) {
        for (const other of row.slice(i)) if (!p.isPinned(other)) p.x.set(other, p.x.get(other)! + deficit);
        moved = true;
      } else if (deficit > 0 && !p.isPinned(person!)) {
        for (const other of row.slice(0, i)) if (!p.isPinned(other)) p.x.set(other, p.x.get(other)! - deficit);
        moved = true;
      }
      person = id;
    });
  }
  return moved;
}

/** Step 7: an unpinned patient back at 0. A pinned patient was settled in step 2. */
function recentreOnUnpinnedPatient(p: ReferencePlacement): void {
  const patient = p.basis.patientId;
  if (patient === undefined || p.isPinned(patient)) return;
  const offset = p.x.get(patient);
  if (offset === undefined || offset === 0) return;
  for (const [id, x] of p.x) if (!p.isPinned(id)) p.x.set(id, x - offset);
}

/** Step 8: unions between their partners; a single parent's first one-partner union on that parent's centre. */
function centreUnions(p: ReferencePlacement, unionIds: readonly NodeId[]): void {
  const { parentsByUnion } = p.basis.structure;
  const centredOn = new Set<NodeId>();
  for (const id of unionIds) {
    const partners = (parentsByUnion.get(id) ?? []).filter((q) => p.x.has(q));
    if (partners.length >= 2) {
      p.x.set(id, average(partners.map((q) => p.x.get(q)!)) + UNION_ON_PARTNER);
    } else if (partners.length === 1 && !centredOn.has(partners[0])) {
      centredOn.add(partners[0]);
      p.x.set(id, p.x.get(partners[0])! + UNION_ON_PARTNER);
    }
  }
}

/** Step 9: an only child a little off its parents' centre is snapped under it when its neighbours leave room. */
function snapOnlyChildren(p: ReferencePlacement, unionIds: readonly NodeId[]): void {
  const { childrenByUnion } = p.basis.structure;
  // Each row's nodes sorted by effective x, kept sorted as children move.
  const rows = new Map<number, { xs: number[]; ids: NodeId[] }>();
  const rowOf = (generation: number) => {
    let row = rows.get(generation);
    if (row) return row;
    const entries = sortedByKey(
      (p.order.get(generation) ?? [])
        .map((id) => [p.effectiveX(id), id] as const)
        .filter((e): e is readonly [number, NodeId] => e[0] !== undefined),
      (e) => e[0],
    );
    row = { xs: entries.map((e) => e[0]), ids: entries.map((e) => e[1]) };
    rows.set(generation, row);
    return row;
  };
  for (const unionId of unionIds) {
    const children = childrenByUnion.get(unionId);
    if (!children || new Set(children).size !== 1) continue;
    const c = children[0];
    const unionX = p.x.get(unionId);
    const childX = p.x.get(c);
    if (unionX === undefined || childX === undefined || p.isPinned(c)) continue;
    const target = unionX + CENTRING_OFFSET;
    const d = target - childX;
    if (d === 0 || Math.abs(d) > CHILD_SNAP) continue;
    const row = rowOf(p.generationOf(c));
    const own = indexOfEntry(row.xs, row.ids, childX, c);
    // The other node with the largest x ≤ target, and the one with the smallest x ≥ target.
    let left = upperBound(row.xs, target) - 1;
    if (left === own) left--;
    let right = lowerBound(row.xs, target);
    if (right === own) right++;
    const roomy = (i: number) =>
      i < 0 || i >= row.ids.length || Math.abs(target - row.xs[i]) >= p.spacing(row.ids[i], c);
    if (!roomy(left) || !roomy(right)) continue;
    p.x.set(c, target);
    if (own >= 0) {
      row.xs.splice(own, 1);
      row.ids.splice(own, 1);
      const at = upperBound(row.xs, target);
      row.xs.splice(at, 0, target);
      row.ids.splice(at, 0, c);
    }
  }
}

function indexOfEntry(xs: readonly number[], ids: readonly NodeId[], x: number, id: NodeId): number {
  for (let i = lowerBound(xs, x); i < xs.length && xs[i] === x; i++) if (ids[i] === id) return i;
  return -1;
}

/** Step 11: a union whose span overlaps an earlier union of the same person rises one level above it. */
function staggerLevels(p: ReferencePlacement): Map<NodeId, number> {
  const { unionsByPerson, parentsByUnion } = p.basis.structure;
  const levels = new Map<NodeId, number>();
  const centre = (id: NodeId) => {
    const x = p.effectiveX(id);
    if (x === undefined) return undefined;
    return x + (p.isUnion(id) ? UNION_SIZE / 2 : PERSON_BOX / 2);
  };
  for (const [person, unions] of unionsByPerson) {
    if (unions.length < 2) continue;
    const spans = unions.map((union) => {
      let lo = Infinity;
      let hi = -Infinity;
      for (const id of [person, union, ...(parentsByUnion.get(union) ?? [])]) {
        const c = centre(id);
        if (c === undefined) continue;
        if (c < lo) lo = c;
        if (c > hi) hi = c;
      }
      return [lo, hi] as const;
    });
    for (let i = 1; i < unions.length; i++) {
      let level = levels.get(unions[i]) ?? 0;
      for (let j = 0; j < i; j++) {
        if (spans[i][0] < spans[j][1] && spans[j][0] < spans[i][1]) {
          level = Math.max(level, (levels.get(unions[j]) ?? 0) + 1);
        }
      }
      levels.set(unions[i], level);
    }
  }
  return levels;
}

/** Step 11b: of two couples of one row whose lines would overlap at one height, the one with the longer line rises. */
function staggerCoupleLines(p: ReferencePlacement, unionIds: readonly NodeId[], levels: Map<NodeId, number>): Map<NodeId, number> {
  const { parentsByUnion } = p.basis.structure;
  const spans: { u: NodeId; g: number; lo: number; hi: number; k: number }[] = [];
  const seen = new Set<NodeId>();
  unionIds.forEach((u, k) => {
    const partners = parentsByUnion.get(u) ?? [];
    const at = p.effectiveX(u);
    if (seen.has(u) || at === undefined || partners.length < 2) return;
    seen.add(u);
    let lo = at + UNION_SIZE / 2;
    let hi = lo;
    for (const id of partners) {
      const x = p.effectiveX(id);
      if (x === undefined || p.generationOf(id) !== p.generationOf(u)) continue;
      lo = Math.min(lo, x + PERSON_BOX / 2);
      hi = Math.max(hi, x + PERSON_BOX / 2);
    }
    if (hi > lo) spans.push({ u, g: p.generationOf(u), lo, hi, k });
  });
  spans.sort((a, b) => a.g - b.g || a.hi - a.lo - (b.hi - b.lo) || a.lo - b.lo || a.k - b.k);
  spans.forEach((span, i) => {
    const overlapping = spans.slice(0, i).filter((other) => other.g === span.g && other.hi > span.lo && span.hi > other.lo);
    let level = levels.get(span.u) ?? 0;
    while (overlapping.some((other) => (levels.get(other.u) ?? 0) === level)) level++;
    if (level !== (levels.get(span.u) ?? 0)) levels.set(span.u, level);
  });
  return levels;
}

/** Step 12: union heights from their stagger levels, two union points of one row at one x kept 16 apart. */
function unionHeights(p: ReferencePlacement, unionIds: readonly NodeId[], levels: ReadonlyMap<NodeId, number>) {
  const heights = new Map<NodeId, number>();
  // Heights already taken at each x.
  const taken = new Map<number, Set<number>>();
  const isTaken = (x: number, y: number) => taken.get(x)?.has(y) === true;
  for (const id of unionIds) {
    const x = p.x.get(id) ?? 0;
    const base = p.generationOf(id) * ROW_PITCH + UNION_LEVEL - UNION_SIZE / 2;
    let k = levels.get(id) ?? 0;
    let y = base - STAGGER_STEP * k;
    for (let steps = 0; steps < STAGGER_BUMPS && isTaken(x, y); steps++) {
      k++;
      y = base - STAGGER_STEP * k;
    }
    const atX = taken.get(x);
    if (atX) atX.add(y);
    else taken.set(x, new Set([y]));
    heights.set(id, y);
  }
  return heights;
}

function average(values: readonly number[]): number {
  let sum = 0;
  for (const v of values) sum += v;
  return sum / values.length;
}

/** The running state of one placement: the basis, the order being placed and the x computed so far. */
class ReferencePlacement {
  readonly x = new Map<NodeId, number>();

  constructor(
    readonly basis: PlacementBasis,
    readonly order: LayoutOrder,
  ) {}

  isUnion(id: NodeId): boolean {
    return this.basis.unions.has(id);
  }

  isPinned(id: NodeId): boolean {
    return this.basis.pinned.has(id);
  }

  generationOf(id: NodeId): number {
    return this.basis.generations.get(id) ?? 0;
  }

  storedX(id: NodeId): number {
    return this.basis.pinnedX.get(id) ?? this.basis.nodeById.get(id)?.position.x ?? 0;
  }

  /** A pinned person's stored x, otherwise the x computed so far. */
  effectiveX(id: NodeId): number | undefined {
    const stored = this.basis.pinnedX.get(id);
    return stored !== undefined ? stored : this.x.get(id);
  }

  sameFamily(a: NodeId, b: NodeId): boolean {
    const { rootOf, parentUnionOfPerson } = this.basis.structure;
    const ra = rootOf.get(a);
    if (ra !== undefined && ra === rootOf.get(b)) return true;
    const pa = parentUnionOfPerson.get(a);
    return pa !== undefined && pa === parentUnionOfPerson.get(b);
  }

  spacing(a: NodeId, b: NodeId, related = this.sameFamily(a, b)): number {
    return spacingBetween(this.isUnion(a), this.isUnion(b), related);
  }

  /** Generations in ascending order. */
  generations(): number[] {
    return [...this.order.keys()].sort((a, b) => a - b);
  }
}

const COMPACT_PASSES = 2;

/**
 * Pulls the families that other traversal roots placed toward the patient, each as far as its nearest neighbour
 * in the pulling direction allows (130 from kin, 240 from strangers). Families holding a pinned person stay.
 * Rows are sorted once; the neighbours found then serve both passes.
 */
function compactTowardPatient(p: ReferencePlacement): void {
  const patient = p.basis.patientId;
  if (patient === undefined) return;
  const { rootOf } = p.basis.structure;
  const patientRoot = rootOf.get(patient);
  if (patientRoot === undefined) return;
  // A pinned patient's family was moved onto the patient, so its effective x is where the family stands.
  const c = p.effectiveX(patient) ?? 0;

  const groups = new Map<NodeId, NodeId[]>();
  for (const generation of p.generations()) {
    for (const id of p.order.get(generation)!) {
      if (!p.x.has(id) && !p.isPinned(id)) continue;
      const root = rootOf.get(id);
      if (root === undefined || root === patientRoot) continue;
      const members = groups.get(root);
      if (members) members.push(id);
      else groups.set(root, [id]);
    }
  }
  if (groups.size === 0) return;

  // Each node's neighbours in its row sorted by effective x.
  const left = new Map<NodeId, NodeId>();
  const right = new Map<NodeId, NodeId>();
  for (const generation of p.generations()) {
    const row = sortedByKey(
      p.order.get(generation)!.filter((id) => p.effectiveX(id) !== undefined),
      (id) => p.effectiveX(id)!,
    );
    for (let i = 1; i < row.length; i++) {
      left.set(row[i], row[i - 1]);
      right.set(row[i - 1], row[i]);
    }
  }

  const movable = [...groups.entries()].filter(([, members]) => !members.some((id) => p.isPinned(id)));
  for (let pass = 0; pass < COMPACT_PASSES; pass++) {
    const ranked = movable.map(([root, members]) => {
      let distance = Infinity;
      let nearest = members[0];
      for (const id of members) {
        const d = Math.abs(p.effectiveX(id)! - c);
        if (d < distance) {
          distance = d;
          nearest = id;
        }
      }
      return { root, members, distance, nearest };
    });
    ranked.sort((a, b) => a.distance - b.distance);
    for (const { root, members, nearest } of ranked) {
      const s = Math.sign(c - p.effectiveX(nearest)!);
      if (s === 0) continue;
      let room = Infinity;
      for (const id of members) {
        const other = s > 0 ? right.get(id) : left.get(id);
        if (other === undefined || rootOf.get(other) === root) continue;
        const gap = (p.effectiveX(other)! - p.effectiveX(id)!) * s;
        if (gap < 0) continue;
        const limit = p.sameFamily(id, other) ? SIBLING_SPACING : STRANGER_SPACING;
        room = Math.min(room, gap - limit);
      }
      if (!Number.isFinite(room) || room <= 0) continue;
      for (const id of members) p.x.set(id, p.x.get(id)! + s * room);
    }
  }
}

/**
 * Brings siblings that the placement left apart back together under their parents.
 *
 * Unmarried sibships with something foreign between them and their parents are laid out again under the parents,
 * 130 apart, when that place is free. In a sibship with married members, single siblings cut off from every married
 * sibling are moved next to the married block, on the side that crosses fewer foreign families on the way to the
 * parents.
 */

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

function sourceTable(p: ReferencePlacement): SourceTable {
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

function regroupSiblings(p: ReferencePlacement): void {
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
        const into = upperBoundBy(own.byXValues, to, (v) => v);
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
  for (let i = lowerBoundBy(obstacles, from, (o) => o.at); i < obstacles.length && obstacles[i].at === from; i++) {
    if (obstacles[i].owner !== owner) continue;
    obstacles.splice(i, 1);
    obstacles.splice(upperBoundBy(obstacles, to, (o) => o.at), 0, { at: to, owner });
    return;
  }
}

function moveValue(values: number[], from: number, to: number): void {
  const i = lowerBoundBy(values, from, (v) => v);
  if (i >= values.length || values[i] !== from) return;
  values.splice(i, 1);
  values.splice(upperBoundBy(values, to, (v) => v), 0, to);
}

function indexOfId(values: readonly number[], ids: readonly NodeId[], x: number, id: NodeId): number {
  for (let i = lowerBoundBy(values, x, (v) => v); i < values.length && values[i] === x; i++) if (ids[i] === id) return i;
  return -1;
}

/** How many sorted values lie strictly between lo and hi. */
function countInside<T>(sorted: readonly T[], lo: number, hi: number, valueOf: (item: T) => number): number {
  if (!(lo < hi)) return 0;
  return lowerBoundBy(sorted, hi, valueOf) - upperBoundBy(sorted, lo, valueOf);
}

/** First index whose value is ≥ v. */
function lowerBoundBy<T>(sorted: readonly T[], v: number, valueOf: (item: T) => number): number {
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
function upperBoundBy<T>(sorted: readonly T[], v: number, valueOf: (item: T) => number): number {
  let lo = 0;
  let hi = sorted.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (valueOf(sorted[mid]) <= v) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

const CLEARING_PASSES = 3;

type Interval = [lo: number, hi: number];

/**
 * Keeps 20 free on each side of every pinned person: an unpinned node standing inside that clearance goes to its
 * nearer edge, and the neighbours on that side are pushed along in turn (never into another clearance).
 */
function clearPinnedObstacles(p: ReferencePlacement): void {
  if (p.basis.pinned.size === 0) return;
  const pinned = [...p.basis.pinned].map((id) => ({
    x: p.storedX(id),
    y: p.basis.pinnedY.get(id)!,
  }));

  for (let pass = 0; pass < CLEARING_PASSES; pass++) {
    let moved = false;
    for (const generation of p.generations()) {
      const rowY = generation * ROW_PITCH;
      const acting = pinned.filter((q) => Math.abs(q.y - rowY) < PINNED_ROW_TOLERANCE);
      if (acting.length === 0) continue;
      const forbiddenFor = (width: number) =>
        merge(acting.map((q): Interval => [q.x - width - PINNED_CLEARANCE, q.x + PERSON_BOX + PINNED_CLEARANCE]));
      const forbidden = { union: forbiddenFor(UNION_SIZE), person: forbiddenFor(PERSON_BOX) };
      const intervalsOf = (id: NodeId) => (p.isUnion(id) ? forbidden.union : forbidden.person);

      const row = sortedByKey(
        p.order.get(generation)!.filter((id) => !p.isPinned(id) && p.x.has(id)),
        (id) => p.x.get(id)!,
      );
      const set = (id: NodeId, x: number) => {
        if (p.x.get(id) !== x) {
          p.x.set(id, x);
          moved = true;
        }
      };

      for (let i = 0; i < row.length; i++) {
        const x = p.x.get(row[i])!;
        const inside = intervalsOf(row[i]).find(([lo, hi]) => lo < x && x < hi);
        if (!inside) continue;
        const [lo, hi] = inside;
        if (x - lo <= hi - x) {
          set(row[i], lo);
          for (let j = i - 1; j >= 0; j--) {
            const limit = p.x.get(row[j + 1])! - p.spacing(row[j], row[j + 1], true);
            if (p.x.get(row[j])! <= limit) break;
            const into = intervalsOf(row[j]).find(([a, b]) => a < limit && limit < b);
            set(row[j], into ? into[0] : limit);
          }
        } else {
          set(row[i], hi);
          for (let j = i + 1; j < row.length; j++) {
            const limit = p.x.get(row[j - 1])! + p.spacing(row[j - 1], row[j], true);
            if (p.x.get(row[j])! >= limit) break;
            const into = intervalsOf(row[j]).find(([a, b]) => a < limit && limit < b);
            set(row[j], into ? into[1] : limit);
          }
        }
      }
    }
    if (!moved) break;
  }
}

function merge(intervals: Interval[]): Interval[] {
  intervals.sort((a, b) => a[0] - b[0]);
  const merged: Interval[] = [];
  for (const [lo, hi] of intervals) {
    const last = merged[merged.length - 1];
    if (last && lo <= last[1]) last[1] = Math.max(last[1], hi);
    else merged.push([lo, hi]);
  }
  return merged;
}
