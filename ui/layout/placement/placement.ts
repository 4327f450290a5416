/**
 * Coordinates from an order: rows 230 apart, union points between their partners, children centred under their
 * parents, the patient's conjugal family mirrored to the left, other families pulled toward the patient, split
 * sibships regrouped, pinned persons kept where the user put them with room around them, and union points
 * staggered upward where the lines of two couples of one row would overlap (two unions of one person, or a couple
 * standing under another couple's line).
 *
 * When the index patient is pinned, the whole layout is computed around the patient at 0 and then moved onto the
 * patient's pinned x, before pinned persons are applied, so the patient's family stays around the patient.
 *
 * The steps work over node numbers (see placement-rules.ts). An order that names an id the run does not know, or
 * one id twice, is first made placeable (placeable-order.ts); a record of the node list that the run does not know
 * is no node of the drawing and stands at x 0 on its generation's row.
 *
 * This folder is the placement stage. The rules' steps are this file and the larger ones beside it (compact.ts,
 * regroup-siblings.ts, clear-pinned-obstacles.ts), over the distances and run facts of placement-rules.ts. After
 * them come passes that keep each row's order and every least spacing: two-way-balancing.ts and balancing.ts move
 * parents over their children as well as children under their parents, and readable-placement.ts makes room for
 * what would otherwise mislead (texts over texts, frames around non-members, families strung out in one row).
 */
import { clearPinnedObstacles } from './clear-pinned-obstacles.ts';
import { compactTowardPatient } from './compact.ts';
import { lowerBoundIn, sortByKey, sortByKeyAndPlace, upperBoundIn } from '../sorting/dense-sort.ts';
import type { LayoutNode, NodeId } from '../graph.ts';
import type { LayoutOrder, LayoutStructure } from '../order/layout-order.ts';
import { type NodePositions, placedNodes } from '../positions.ts';
import { placeableOrder } from './placeable-order.ts';
import {
  CENTRING_OFFSET,
  CHILD_SNAP,
  PERSON_BOX,
  type Placement,
  type PlacementBasis,
  ROW_PITCH,
  STAGGER_BUMPS,
  STAGGER_STEP,
  UNION_LEVEL,
  UNION_ON_PARTNER,
  UNION_SIZE,
  PERSONS_LEAST,
  placementBasis,
  placementOf,
} from './placement-rules.ts';
import { regroupSiblings } from './regroup-siblings.ts';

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

export function placePositions(
  nodes: readonly LayoutNode[],
  nodeById: ReadonlyMap<NodeId, LayoutNode>,
  patientId: NodeId | null | undefined,
  generations: ReadonlyMap<NodeId, number>,
  order: LayoutOrder,
  structure: LayoutStructure,
): NodePositions {
  const p = placementOf(placementBasis(nodeById, patientId, generations, structure));
  const facts = nodeFacts(p, nodes);
  if (!p.begin(order)) p.begin(placeableOrder(order, p.d.indexOf));
  const s = scratchOf(p);
  placeRows(p, s);
  centreOnPatient(p);
  compactTowardPatient(p);
  regroupSiblings(p);
  applyPinned(p, s);
  separateNeighbours(p, s);
  recentreOnUnpinnedPatient(p);
  centreUnions(p, s, facts.unionNodes);
  snapOnlyChildren(p, s, facts.unionNodes);
  clearPinnedObstacles(p);
  if (separateOverlappingPersons(p, s)) centreUnions(p, s, facts.unionNodes);
  staggerLevels(p, s);
  staggerCoupleLines(p, s, facts.unionNodes);
  unionHeights(p, s, facts.unionNodes);
  const positions: NodePositions = {
    x: new Float64Array(nodes.length),
    y: new Float64Array(nodes.length),
    pinned: new Uint8Array(nodes.length),
  };
  positions.pinned.set(facts.pinned);
  const { x, has } = p;
  for (let i = 0; i < nodes.length; i++) {
    if (facts.pinned[i]) {
      positions.x[i] = nodes[i].position.x;
      positions.y[i] = nodes[i].position.y;
      continue;
    }
    const j = facts.number[i];
    positions.x[i] = (j >= 0 && has[j] ? x[j] : 0) + 0; // no negative zero from mirroring
    positions.y[i] = facts.union[i] ? s.height[j] : facts.rowY[i];
  }
  return positions;
}

/** Scratch columns of the steps below, one per run, reused for every order. */
interface Scratch {
  /** Node numbers: a row's ids, a queue, … */
  readonly list: Int32Array;
  readonly list2: Int32Array;
  readonly sortScratch: Int32Array;
  readonly key: Float64Array;
  readonly markA: Int32Array;
  readonly markB: Int32Array;
  readonly markC: Int32Array;
  readonly markD: Int32Array;
  readonly markE: Int32Array;
  /** Per row: built for the current snapping pass when it holds that pass's stamp. */
  rowBuilt: Int32Array;
  /** The stamp marking the levels set by the current stagger pass. */
  levelStamp: number;
  readonly first: Int32Array;
  readonly last: Int32Array;
  readonly count: Int32Array;
  readonly wanted: Float64Array;
  readonly level: Int32Array;
  readonly height: Float64Array;
  readonly lo: Float64Array;
  readonly hi: Float64Array;
  readonly deltas: Float64Array;
  readonly flag: Uint8Array;
}

const scratches = new WeakMap<Placement, Scratch>();

function scratchOf(p: Placement): Scratch {
  let s = scratches.get(p);
  if (s) return s;
  const n = p.d.size;
  s = {
    list: new Int32Array(n + 1),
    list2: new Int32Array(n + 1),
    sortScratch: new Int32Array(n + 1),
    key: new Float64Array(n),
    markA: new Int32Array(n),
    markB: new Int32Array(n),
    markC: new Int32Array(n),
    markD: new Int32Array(n),
    markE: new Int32Array(n),
    rowBuilt: new Int32Array(8),
    levelStamp: 0,
    first: new Int32Array(n),
    last: new Int32Array(n),
    count: new Int32Array(n),
    wanted: new Float64Array(n),
    level: new Int32Array(n),
    height: new Float64Array(n),
    lo: new Float64Array(n),
    hi: new Float64Array(n),
    deltas: new Float64Array(n),
    flag: new Uint8Array(n),
  };
  scratches.set(p, s);
  return s;
}

/** What the last steps read of each node of the input list, the same for every order of one run. */
interface NodeFacts {
  /** Node number of each record (its id's number). */
  readonly number: Int32Array;
  /** Numbers of the union records, in input order (an id listed twice comes twice). */
  readonly unionNodes: Int32Array;
  readonly union: Uint8Array;
  readonly pinned: Uint8Array;
  /** y of the node's row. */
  readonly rowY: Float64Array;
}

const nodeFactsCache = new WeakMap<readonly LayoutNode[], { basis: PlacementBasis; facts: NodeFacts }>();

/** The facts of each record; a record whose id the run does not know (no node map entry, no link) has number −1. */
function nodeFacts(p: Placement, nodes: readonly LayoutNode[]): NodeFacts {
  const known = nodeFactsCache.get(nodes);
  if (known && known.basis === p.basis) return known.facts;
  const { indexOf, union, pinned, generation } = p.d;
  const count = nodes.length;
  const number = new Int32Array(count);
  const unionFlags = new Uint8Array(count);
  const pinnedFlags = new Uint8Array(count);
  const rowY = new Float64Array(count);
  let unionCount = 0;
  for (let i = 0; i < count; i++) {
    const j = indexOf.get(nodes[i].id);
    if (j === undefined) {
      number[i] = -1;
      rowY[i] = (p.basis.generations.get(nodes[i].id) ?? 0) * ROW_PITCH;
      continue;
    }
    number[i] = j;
    unionFlags[i] = union[j];
    pinnedFlags[i] = pinned[j];
    rowY[i] = generation[j] * ROW_PITCH;
    unionCount += union[j];
  }
  const unionNodes = new Int32Array(unionCount);
  for (let i = 0, k = 0; i < count; i++) if (unionFlags[i]) unionNodes[k++] = number[i];
  const facts: NodeFacts = { number, unionNodes, union: unionFlags, pinned: pinnedFlags, rowY };
  nodeFactsCache.set(nodes, { basis: p.basis, facts });
  return facts;
}

/** Step 1: each row from its order, children wanting their parents' place, unions between their partners. */
function placeRows(p: Placement, s: Scratch): void {
  const { x, has, rowIds, rowStart } = p;
  const { union, childOfUnion, parentUnion, parents, children } = p.d;
  // Per row: the parents met (in first-appearance order), each one's first and last place and count, whether its
  // places follow each other; the block members and the wanted x of each block's first member.
  const parentMark = s.markA;
  const inRow = s.markB;
  const inBlock = s.markC;
  const hasWanted = s.markD;
  const counted = s.markE;
  const { first, last, count, wanted } = s;
  const consecutive = s.flag;
  const parentList = s.list;
  for (let r = 0; r < p.generations.length; r++) {
    const start = rowStart[r];
    const end = rowStart[r + 1];
    const stamp = p.stamp();

    let parentCount = 0;
    for (let k = start; k < end; k++) {
      const id = rowIds[k];
      if (union[id] || !childOfUnion[id]) continue;
      const parent = parentUnion[id];
      if (parent === -1 || !has[parent]) continue;
      const place = k - start;
      if (parentMark[parent] !== stamp) {
        parentMark[parent] = stamp;
        parentList[parentCount++] = parent;
        first[parent] = place;
        count[parent] = 1;
        consecutive[parent] = 1;
      } else {
        if (place !== last[parent] + 1) consecutive[parent] = 0;
        count[parent]++;
      }
      last[parent] = place;
    }
    if (parentCount > 0) {
      for (let k = start; k < end; k++) inRow[rowIds[k]] = stamp;
      for (let g = 0; g < parentCount; g++) {
        const parent = parentList[g];
        if (!consecutive[parent]) continue;
        // The parent's children present in the row, each counted once.
        const mark = p.stamp();
        let present = 0;
        for (let c = children.start[parent]; c < children.start[parent + 1]; c++) {
          const child = children.items[c];
          if (inRow[child] !== stamp || counted[child] === mark) continue;
          counted[child] = mark;
          present++;
        }
        if (count[parent] !== present) continue;
        const from = start + first[parent];
        let width = 0;
        for (let k = 1; k < count[parent]; k++) width += p.spacing(rowIds[from + k - 1], rowIds[from + k]);
        for (let k = 0; k < count[parent]; k++) inBlock[rowIds[from + k]] = stamp;
        hasWanted[rowIds[from]] = stamp;
        wanted[rowIds[from]] = x[parent] + CENTRING_OFFSET - width / 2;
      }
    }

    let previous = -1;
    for (let k = start; k < end; k++) {
      const id = rowIds[k];
      let want = 0;
      let wants = false;
      if (hasWanted[id] === stamp) {
        want = wanted[id];
        wants = true;
      } else if (inBlock[id] !== stamp && childOfUnion[id]) {
        const parent = parentUnion[id];
        if (parent !== -1 && has[parent]) {
          want = x[parent];
          wants = true;
        }
      }
      if (previous === -1) x[id] = wants ? want : 0;
      else {
        const least = x[previous] + p.spacing(previous, id);
        x[id] = wants ? Math.max(want, least) : least;
      }
      has[id] = 1;
      previous = id;
    }

    for (let k = start; k < end; k++) {
      const id = rowIds[k];
      if (!union[id]) continue;
      const from = parents.start[id];
      const to = parents.start[id + 1];
      if (to === from) continue;
      let all = true;
      for (let q = from; q < to; q++) if (!has[parents.items[q]]) all = false;
      if (!all) continue;
      let sum = 0;
      for (let q = from; q < to; q++) sum += x[parents.items[q]];
      x[id] = sum / (to - from) + UNION_ON_PARTNER;
    }

    for (let k = start + 1; k < end; k++) {
      const least = x[rowIds[k - 1]] + p.spacing(rowIds[k - 1], rowIds[k]);
      if (x[rowIds[k]] < least) x[rowIds[k]] = least;
    }
  }
}

/** Step 2: the patient at 0 (or at its pinned x) and its conjugal side mirrored to the left. */
function centreOnPatient(p: Placement): void {
  const { x, has } = p;
  const { patient, mirror, pinned, pinnedX, size } = p.d;
  if (patient !== -1 && has[patient]) {
    const origin = x[patient];
    if (origin !== 0) for (let i = 0; i < size; i++) if (has[i]) x[i] = x[i] - origin;
  }
  for (let k = 0; k < mirror.length; k++) {
    const id = mirror[k];
    if (has[id]) x[id] = -x[id];
  }
  if (patient !== -1 && pinned[patient] && has[patient]) {
    const pinnedAt = pinnedX[patient];
    if (pinnedAt !== 0) for (let i = 0; i < size; i++) if (has[i]) x[i] = x[i] + pinnedAt;
  }
}

/** Step 5: pinned persons at their stored x; their new descendants follow them. */
function applyPinned(p: Placement, s: Scratch): void {
  const { x, has } = p;
  const { pinnedList, pinnedX, unionsOf, children, exists, pinned, unplaced } = p.d;
  const moved = s.list2;
  const deltas = s.deltas;
  let movedCount = 0;
  for (let k = 0; k < pinnedList.length; k++) {
    const id = pinnedList[k];
    if (!has[id]) continue;
    const computed = x[id];
    const stored = pinnedX[id];
    if (stored !== computed) {
      deltas[movedCount] = stored - computed;
      moved[movedCount++] = id;
    }
    x[id] = stored;
  }
  if (movedCount === 0 || !p.d.somePlaced) return;
  const met = s.markA;
  const stamp = p.stamp();
  const queue = s.list;
  for (let m = 0; m < movedCount; m++) {
    const delta = deltas[m];
    queue[0] = moved[m];
    let length = 1;
    for (let head = 0; head < length; head++) {
      const person = queue[head];
      for (let u = unionsOf.start[person]; u < unionsOf.start[person + 1]; u++) {
        const union = unionsOf.items[u];
        for (let c = children.start[union]; c < children.start[union + 1]; c++) {
          const child = children.items[c];
          if (met[child] === stamp) continue;
          met[child] = stamp;
          if (!exists[child] || pinned[child] || !unplaced[child]) continue;
          if (has[child]) x[child] = x[child] + delta;
          queue[length++] = child;
        }
      }
    }
  }
}

/** Step 6: in each row, by x, nothing closer to its left neighbour than 60 or 130; pinned persons stay. */
function separateNeighbours(p: Placement, s: Scratch): void {
  const { x, has, rowIds, rowStart } = p;
  const { pinned } = p.d;
  for (let r = 0; r < p.generations.length; r++) {
    const length = rowStart[r + 1] - rowStart[r];
    const row = p.sortedIds.subarray(rowStart[r], rowStart[r + 1]);
    sortByKeyAndPlace(row, length, x, p.nodePlace, s.sortScratch);
    for (let i = 1; i < length; i++) {
      if (pinned[row[i]]) continue;
      const least = x[row[i - 1]] + p.relatedSpacing(row[i - 1], row[i]);
      if (x[row[i]] < least) x[row[i]] = least;
    }
  }
}

/**
 * The last guard of a placement: where the steps above left two persons of a row closer than persons ever stand
 * (a sibling moved next to its sibship and a pinned person's neighbours pushed past it, in a few generated
 * families, drew two symbols over each other), the second and everything right of it in its row move right. In
 * every other drawing nothing moves. Returns whether something moved.
 */
function separateOverlappingPersons(p: Placement, s: Scratch): boolean {
  const { x, rowStart } = p;
  const { pinned, union } = p.d;
  let moved = false;
  for (let r = 0; r < p.generations.length; r++) {
    const length = rowStart[r + 1] - rowStart[r];
    const row = p.sortedIds.subarray(rowStart[r], rowStart[r + 1]);
    sortByKeyAndPlace(row, length, x, p.nodePlace, s.sortScratch);
    let person = -1;
    for (let i = 0; i < length; i++) {
      const id = row[i];
      if (union[id] === 1) continue;
      const deficit = person === -1 ? 0 : x[person] + PERSONS_LEAST - x[id];
      if (deficit > 0 && !pinned[id]) {
        for (let k = i; k < length; k++) if (!pinned[row[k]]) x[row[k]] += deficit;
        moved = true;
      } else if (deficit > 0 && !pinned[person]) {
        // A pinned person stays where it was put: the one before it, and everything left of that, move left.
        for (let k = 0; k < i; k++) if (!pinned[row[k]]) x[row[k]] -= deficit;
        moved = true;
      }
      person = id;
    }
  }
  return moved;
}

/** Step 7: an unpinned patient back at 0. A pinned patient was settled in step 2. */
function recentreOnUnpinnedPatient(p: Placement): void {
  const { x, has } = p;
  const { patient, pinned, size } = p.d;
  if (patient === -1 || pinned[patient] || !has[patient]) return;
  const offset = x[patient];
  if (offset === 0) return;
  for (let i = 0; i < size; i++) if (has[i] && !pinned[i]) x[i] = x[i] - offset;
}

/** Step 8: unions between their partners; a single parent's first one-partner union on that parent's centre. */
function centreUnions(p: Placement, s: Scratch, unionNodes: Int32Array): void {
  const { x, has } = p;
  const { parents } = p.d;
  const centredOn = s.markA;
  const stamp = p.stamp();
  for (let k = 0; k < unionNodes.length; k++) {
    const id = unionNodes[k];
    let placed = 0;
    let sum = 0;
    let only = -1;
    for (let q = parents.start[id]; q < parents.start[id + 1]; q++) {
      const partner = parents.items[q];
      if (!has[partner]) continue;
      placed++;
      sum += x[partner];
      only = partner;
    }
    if (placed >= 2) {
      x[id] = sum / placed + UNION_ON_PARTNER;
      has[id] = 1;
    } else if (placed === 1 && centredOn[only] !== stamp) {
      centredOn[only] = stamp;
      x[id] = x[only] + UNION_ON_PARTNER;
      has[id] = 1;
    }
  }
}

/** Step 9: an only child a little off its parents' centre is snapped under it when its neighbours leave room. */
function snapOnlyChildren(p: Placement, s: Scratch, unionNodes: Int32Array): void {
  const { x, has, rowIds, rowStart } = p;
  const { onlyChild, pinned, generation } = p.d;
  // Each row's nodes sorted by effective x, kept sorted as children move: row r's entries stand at
  // rowStart[r] … rowStart[r] + rowLength[r] − 1 of ids and xs, built when first needed.
  const ids = s.list;
  const xs = s.lo;
  const key = s.key;
  const rowLength = s.count;
  if (s.rowBuilt.length < p.generations.length) s.rowBuilt = new Int32Array(p.generations.length);
  const builtMark = s.rowBuilt;
  const stamp = p.stamp();
  for (let k = 0; k < unionNodes.length; k++) {
    const unionId = unionNodes[k];
    const c = onlyChild[unionId];
    if (c === -1 || !has[unionId] || !has[c] || pinned[c]) continue;
    const childX = x[c];
    const target = x[unionId] + CENTRING_OFFSET;
    const d = target - childX;
    if (d === 0 || Math.abs(d) > CHILD_SNAP) continue;
    const r = p.rowOf(generation[c]);
    let from = 0;
    let to = 0;
    if (r !== -1) {
      from = rowStart[r];
      if (builtMark[r] !== stamp) {
        builtMark[r] = stamp;
        const length = rowStart[r + 1] - rowStart[r];
        for (let j = 0; j < length; j++) {
          const id = p.sortedIds[from + j];
          key[id] = p.effectiveX(id);
          ids[from + j] = id;
        }
        const row = ids.subarray(from, from + length);
        sortByKeyAndPlace(row, length, key, p.nodePlace, s.sortScratch);
        for (let j = 0; j < length; j++) xs[from + j] = key[row[j]];
        rowLength[r] = length;
      }
      to = from + rowLength[r];
    }
    let own = -1;
    for (let j = lowerBoundIn(xs, from, to, childX); j < to && xs[j] === childX; j++) {
      if (ids[j] === c) {
        own = j;
        break;
      }
    }
    // The other node with the largest x ≤ target, and the one with the smallest x ≥ target.
    let left = upperBoundIn(xs, from, to, target) - 1;
    if (left === own) left--;
    let right = lowerBoundIn(xs, from, to, target);
    if (right === own) right++;
    if (left >= from && !(Math.abs(target - xs[left]) >= p.spacing(ids[left], c))) continue;
    if (right < to && !(Math.abs(target - xs[right]) >= p.spacing(ids[right], c))) continue;
    x[c] = target;
    if (own >= 0) {
      ids.copyWithin(own, own + 1, to);
      xs.copyWithin(own, own + 1, to);
      const at = upperBoundIn(xs, from, to - 1, target);
      ids.copyWithin(at + 1, at, to - 1);
      xs.copyWithin(at + 1, at, to - 1);
      ids[at] = c;
      xs[at] = target;
    }
  }
}

/** Step 11: a union whose span overlaps an earlier union of the same person rises one level above it. */
function staggerLevels(p: Placement, s: Scratch): void {
  const { personsWithUnions, unionsOf, parents, union } = p.d;
  const { level, lo, hi } = s;
  const levelMark = s.markA;
  const stamp = p.stamp();
  // Levels read later by union heights: 0 unless set here.
  const levelOf = (u: number) => (levelMark[u] === stamp ? level[u] : 0);
  const centre = (id: number) => p.effectiveX(id) + (union[id] ? UNION_SIZE / 2 : PERSON_BOX / 2);
  for (let k = 0; k < personsWithUnions.length; k++) {
    const person = personsWithUnions[k];
    const from = unionsOf.start[person];
    const to = unionsOf.start[person + 1];
    if (to - from < 2) continue;
    for (let i = from; i < to; i++) {
      const u = unionsOf.items[i];
      let low = Infinity;
      let high = -Infinity;
      for (let q = -2; q < parents.start[u + 1] - parents.start[u]; q++) {
        const id = q === -2 ? person : q === -1 ? u : parents.items[parents.start[u] + q];
        if (!p.hasEffectiveX(id)) continue;
        const c = centre(id);
        if (c < low) low = c;
        if (c > high) high = c;
      }
      lo[i - from] = low;
      hi[i - from] = high;
    }
    for (let i = 1; i < to - from; i++) {
      const u = unionsOf.items[from + i];
      let value = levelOf(u);
      for (let j = 0; j < i; j++) {
        if (lo[i] < hi[j] && lo[j] < hi[i]) value = Math.max(value, levelOf(unionsOf.items[from + j]) + 1);
      }
      level[u] = value;
      levelMark[u] = stamp;
    }
  }
  s.levelStamp = stamp;
}

/**
 * Step 11b: two couples of one row whose lines would lie over each other at one height (a couple standing under
 * the long line of another, or two interleaved couples) cannot be told apart: of two such union points, the one
 * with the longer line rises one level above the other (a line raised more than two levels is drawn from the top
 * of the symbols, so the short couples under a long line keep their heights). Levels set by step 11 are only ever
 * raised, so a row without such couples keeps its heights.
 */
function staggerCoupleLines(p: Placement, s: Scratch, unionNodes: Int32Array): void {
  const { parents, generation } = p.d;
  const { level } = s;
  const levelMark = s.markA;
  const stamp = s.levelStamp;
  // Spans of the couple lines, in the order of the union records: union in list, ends in lo and hi.
  const { list: spanUnion, list2: order, lo, hi } = s;
  const seen = s.markB;
  const seenStamp = p.stamp();
  let count = 0;
  for (let k = 0; k < unionNodes.length; k++) {
    const u = unionNodes[k];
    if (seen[u] === seenStamp || !p.hasEffectiveX(u) || parents.start[u + 1] - parents.start[u] < 2) continue;
    seen[u] = seenStamp;
    let from = p.effectiveX(u) + UNION_SIZE / 2;
    let to = from;
    for (let q = parents.start[u]; q < parents.start[u + 1]; q++) {
      const id = parents.items[q];
      if (!p.hasEffectiveX(id) || generation[id] !== generation[u]) continue;
      const c = p.effectiveX(id) + PERSON_BOX / 2;
      if (c < from) from = c;
      if (c > to) to = c;
    }
    if (!(to > from)) continue;
    spanUnion[count] = u;
    lo[count] = from;
    hi[count] = to;
    order[count] = count;
    count++;
  }
  if (count < 2) return;
  const spans = order.subarray(0, count);
  // Row by row, shortest first: a long line rises over the short couples it spans, which keep their heights.
  spans.sort((a, b) => generation[spanUnion[a]] - generation[spanUnion[b]] || hi[a] - lo[a] - (hi[b] - lo[b]) || lo[a] - lo[b] || a - b);
  const levelOf = (u: number) => (levelMark[u] === stamp ? level[u] : 0);
  let rowStart = 0;
  for (let i = 0; i < count; i++) {
    const span = spans[i];
    const u = spanUnion[span];
    if (generation[u] !== generation[spanUnion[spans[rowStart]]]) rowStart = i;
    let value = levelOf(u);
    // Raised past every earlier overlapping couple of the row at its level, until none is left there.
    for (let moved = true; moved; ) {
      moved = false;
      for (let j = rowStart; j < i; j++) {
        if (hi[spans[j]] > lo[span] && hi[span] > lo[spans[j]] && levelOf(spanUnion[spans[j]]) === value) {
          value++;
          moved = true;
        }
      }
    }
    if (value !== levelOf(u)) {
      level[u] = value;
      levelMark[u] = stamp;
    }
  }
}

/** Step 12: union heights from their stagger levels, two union points of one row at one x kept 16 apart. */
function unionHeights(p: Placement, s: Scratch, unionNodes: Int32Array): void {
  const { x, has } = p;
  const { generation } = p.d;
  // Union points interfere only at the same x: group the union records by x, each group in input order.
  const count = unionNodes.length;
  // The columns below are indexed by union record; records outnumber node numbers only when ids repeat, and such
  // lists get columns of their own.
  const roomy = count <= s.lo.length;
  const places = roomy ? s.list : new Int32Array(count + 1);
  const key = roomy ? s.lo : new Float64Array(count);
  const sortScratch = roomy ? s.sortScratch : new Int32Array(count + 1);
  const takenY = roomy ? s.hi : new Float64Array(count);
  for (let k = 0; k < count; k++) {
    places[k] = k;
    const id = unionNodes[k];
    key[k] = has[id] ? x[id] : 0;
  }
  sortByKey(places, count, key, sortScratch);
  const levelMark = s.markA;
  const levelStamp = s.levelStamp;
  for (let g = 0; g < count; ) {
    let end = g + 1;
    while (end < count && key[places[end]] === key[places[g]]) end++;
    let takenCount = 0;
    for (let m = g; m < end; m++) {
      const id = unionNodes[places[m]];
      const base = generation[id] * ROW_PITCH + UNION_LEVEL - UNION_SIZE / 2;
      let k = levelMark[id] === levelStamp ? s.level[id] : 0;
      let y = base - STAGGER_STEP * k;
      for (let steps = 0; steps < STAGGER_BUMPS && isTaken(takenY, takenCount, y); steps++) {
        k++;
        y = base - STAGGER_STEP * k;
      }
      if (!isTaken(takenY, takenCount, y)) takenY[takenCount++] = y;
      s.height[id] = y;
    }
    g = end;
  }
}

function isTaken(takenY: Float64Array, count: number, y: number): boolean {
  for (let i = 0; i < count; i++) if (takenY[i] === y) return true;
  return false;
}
