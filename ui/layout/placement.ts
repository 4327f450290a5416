/**
 * Coordinates from an order: rows 230 apart, union points between their partners, children centred under their
 * parents, the patient's conjugal family mirrored to the left, other families pulled toward the patient, split
 * sibships regrouped, pinned persons kept where the user put them with room around them, and union points of one
 * person staggered upward where their lines would overlap.
 *
 * When the index patient is pinned, the whole layout is computed around the patient at 0 and then moved onto the
 * patient's pinned x, before pinned persons are applied, so the patient's family stays around the patient.
 */
import { clearPinnedObstacles } from './clear-pinned-obstacles.ts';
import { compactTowardPatient } from './compact.ts';
import type { LayoutNode, NodeId } from './graph.ts';
import type { LayoutOrder, LayoutStructure } from './layout-order.ts';
import {
  CENTRING_OFFSET,
  CHILD_SNAP,
  PERSON_BOX,
  Placement,
  ROW_PITCH,
  STAGGER_BUMPS,
  STAGGER_STEP,
  UNION_LEVEL,
  UNION_ON_PARTNER,
  UNION_SIZE,
  placementBasis,
} from './placement-rules.ts';
import { regroupSiblings } from './regroup-siblings.ts';
import { sortedByKey } from './stable-order.ts';
import { lowerBound, upperBound } from './sorted-search.ts';

export function placeNodes(
  nodes: readonly LayoutNode[],
  nodeById: ReadonlyMap<NodeId, LayoutNode>,
  patientId: NodeId | null | undefined,
  generations: ReadonlyMap<NodeId, number>,
  order: LayoutOrder,
  structure: LayoutStructure,
): LayoutNode[] {
  return placedNodes(nodes, placePositions(nodes, nodeById, patientId, generations, order, structure));
}

/**
 * Where each node of the input list stands after placement, pinned persons at their stored position; `pinned`
 * marks the records `placedNodes` keeps as they are.
 */
export interface NodePositions {
  readonly x: Float64Array;
  readonly y: Float64Array;
  readonly pinned: Uint8Array;
}

/** The positioned nodes: each unpinned node a new record with its new position, pinned persons unchanged. */
export function placedNodes(nodes: readonly LayoutNode[], positions: NodePositions): LayoutNode[] {
  return nodes.map((node, i) =>
    positions.pinned[i] ? node : { ...node, position: { x: positions.x[i], y: positions.y[i] } },
  );
}

/**
 * The same positions as light records holding only what the score reads (id, type, position, data); the search
 * scores many placements and keeps one, so only the winner is copied in full.
 */
export function scoredNodes(nodes: readonly LayoutNode[], positions: NodePositions): LayoutNode[] {
  const views = new Array<LayoutNode>(nodes.length);
  for (let i = 0; i < nodes.length; i++) {
    const node = nodes[i];
    views[i] = positions.pinned[i]
      ? node
      : { id: node.id, type: node.type, position: { x: positions.x[i], y: positions.y[i] }, data: node.data };
  }
  return views;
}

export function placePositions(
  nodes: readonly LayoutNode[],
  nodeById: ReadonlyMap<NodeId, LayoutNode>,
  patientId: NodeId | null | undefined,
  generations: ReadonlyMap<NodeId, number>,
  order: LayoutOrder,
  structure: LayoutStructure,
): NodePositions {
  const p = new Placement(placementBasis(nodeById, patientId, generations, structure), order);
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
  const heights = unionHeights(p, facts.unionIds, staggerLevels(p));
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

const nodeFactsCache = new WeakMap<readonly LayoutNode[], { basis: Placement['basis']; facts: NodeFacts }>();

function nodeFacts(p: Placement, nodes: readonly LayoutNode[]): NodeFacts {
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
function placeRows(p: Placement): void {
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
function centreOnPatient(p: Placement): void {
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
function applyPinned(p: Placement): void {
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
function separateNeighbours(p: Placement): void {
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

/** Step 7: an unpinned patient back at 0. A pinned patient was settled in step 2. */
function recentreOnUnpinnedPatient(p: Placement): void {
  const patient = p.basis.patientId;
  if (patient === undefined || p.isPinned(patient)) return;
  const offset = p.x.get(patient);
  if (offset === undefined || offset === 0) return;
  for (const [id, x] of p.x) if (!p.isPinned(id)) p.x.set(id, x - offset);
}

/** Step 8: unions between their partners; a single parent's first one-partner union on that parent's centre. */
function centreUnions(p: Placement, unionIds: readonly NodeId[]): void {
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
function snapOnlyChildren(p: Placement, unionIds: readonly NodeId[]): void {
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
function staggerLevels(p: Placement): Map<NodeId, number> {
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

/** Step 12: union heights from their stagger levels, two union points of one row at one x kept 16 apart. */
function unionHeights(p: Placement, unionIds: readonly NodeId[], levels: ReadonlyMap<NodeId, number>) {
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
