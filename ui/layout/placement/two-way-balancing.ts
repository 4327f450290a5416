/**
 * Two-way balancing: parents over their children and children under their parents, in every row at once.
 *
 * The placement goes top-down: each row is placed from the row above, and children pushed right by their
 * neighbours pull nothing back, so a couple often stands far to one side of its children, their bar stretching over
 * the families beside it, where it crosses their lines. This pass keeps every row's left-to-right order and never
 * brings two neighbours closer than their least spacing (60 beside a union point, 130 between children of one
 * parent, 240 otherwise; a gap the placement left narrower is never narrowed further), and within those limits
 * moves every node so that each children's line hangs as straight as it can: it minimises the sum, over every
 * filiation link, of the squared horizontal distance between the parent's centre and the child's centre (and over
 * partner links between two rows, between the union point and that partner).
 *
 * The problem is convex, and is solved row by row, rows taken down then up, a few times over: with the other rows
 * held, the best places of one row are a weighted isotonic regression under the spacing constraints, which the
 * pool-adjacent-violators method solves exactly in one pass over the row. A couple moves as one piece (its partners
 * and union point keep their offsets, so the union point stays centred and the couple's dates keep their room);
 * nodes with no line to another row keep their place unless a neighbour pushes them.
 *
 * Pinned persons never move; they stand in the row at whose height they are, and keep room around them. When there
 * is no pinned person, the drawing is moved back at the end so that the index patient stands where it stood (the
 * origin of every automatic layout); otherwise the index patient's couple is held in place.
 */
import { sortByKey } from '../sorting/dense-sort.ts';
import type { NodePositions } from '../positions.ts';
import {
  PERSON_BOX,
  PINNED_CLEARANCE,
  PINNED_ROW_TOLERANCE,
  SIBLING_SPACING,
  STRANGER_SPACING,
  UNION_SIZE,
  UNION_SPACING,
} from './placement-rules.ts';

export interface TwoWayBasis {
  /** Node numbers of each row, any order. */
  readonly rows: readonly Int32Array[];
  readonly isUnion: Uint8Array;
  /** The partners of each union, by node number. */
  readonly partnersOf: ReadonlyMap<number, readonly number[]>;
  readonly childrenOf: ReadonlyMap<number, readonly number[]>;
  /** The filiation source of each child. */
  readonly parentOf: ReadonlyMap<number, number>;
  /** The generation of each node. */
  readonly rowOf: Int32Array;
  /** The index patient. */
  readonly patient: number | undefined;
}

/** Weight keeping a node without lines to other rows near its place. */
const ANCHOR = 1e-3;

/** Pulls on each node: toward another node's x plus an offset, with a weight. */
interface Pulls {
  readonly start: Int32Array;
  readonly other: Int32Array;
  readonly offset: Float64Array;
}

const pullsCache = new WeakMap<TwoWayBasis, Pulls>();

function centreOffset(basis: TwoWayBasis, id: number): number {
  return basis.isUnion[id] ? UNION_SIZE / 2 : PERSON_BOX / 2;
}

function pullsOf(basis: TwoWayBasis): Pulls {
  const known = pullsCache.get(basis);
  if (known) return known;
  const n = basis.isUnion.length;
  const pairs: [number, number][] = [];
  for (const [source, children] of basis.childrenOf) {
    for (const c of children) if (c !== source && basis.rowOf[c] !== basis.rowOf[source]) pairs.push([source, c]);
  }
  for (const [u, partners] of basis.partnersOf) {
    for (const p of partners) if (basis.rowOf[p] !== basis.rowOf[u]) pairs.push([u, p]);
  }
  const count = new Int32Array(n + 1);
  for (const [a, b] of pairs) {
    count[a + 1]++;
    count[b + 1]++;
  }
  for (let i = 0; i < n; i++) count[i + 1] += count[i];
  const start = Int32Array.from(count);
  const fill = Int32Array.from(count);
  const other = new Int32Array(pairs.length * 2);
  const offset = new Float64Array(pairs.length * 2);
  for (const [a, b] of pairs) {
    // x_a + centre(a) = x_b + centre(b): a wants x_b + centre(b) − centre(a), and b the reverse.
    const d = centreOffset(basis, b) - centreOffset(basis, a);
    other[fill[a]] = b;
    offset[fill[a]++] = d;
    other[fill[b]] = a;
    offset[fill[b]++] = -d;
  }
  const pulls = { start, other, offset };
  pullsCache.set(basis, pulls);
  return pulls;
}

/** A row's nodes in x order, cut into runs that move as one piece ("atoms"). */
interface RowAtoms {
  /** The row's nodes, by x. */
  readonly ids: Int32Array;
  /** Atom a holds ids[atomStart[a]] … ids[atomStart[a + 1] − 1]. */
  readonly atomStart: Int32Array;
  /** Each node's offset from its atom's first node. */
  readonly offset: Float64Array;
  readonly fixed: Uint8Array;
  /** Least distance from each atom's first node to the next atom's first node. */
  readonly gap: Float64Array;
}

/** Columns reused by every row solve of one document. */
interface Scratch {
  readonly place: Int32Array;
  /** Each node's filiation source, or −1. */
  readonly parent: Int32Array;
  /** Partners of each union: partnerItems[partnerStart[u]] … partnerItems[partnerStart[u + 1] − 1]. */
  readonly partnerStart: Int32Array;
  readonly partnerItems: Int32Array;
  /** Each row's nodes in the x order of the last pass, a near order for the next sort. */
  readonly lastOrder: Map<Int32Array, Int32Array>;
  readonly weight: Float64Array;
  readonly wanted: Float64Array;
  readonly shift: Float64Array;
  readonly blockValue: Float64Array;
  readonly blockWeight: Float64Array;
  readonly blockEnd: Int32Array;
  readonly sortScratch: Int32Array;
}

const scratchCache = new WeakMap<TwoWayBasis, Scratch>();

function scratchOf(basis: TwoWayBasis): Scratch {
  let s = scratchCache.get(basis);
  if (!s) {
    const n = basis.isUnion.length + 1;
    const parent = new Int32Array(n).fill(-1);
    for (const [child, source] of basis.parentOf) parent[child] = source;
    const partnerStart = new Int32Array(n + 1);
    for (const [u, partners] of basis.partnersOf) partnerStart[u + 1] = partners.length;
    for (let i = 0; i < n; i++) partnerStart[i + 1] += partnerStart[i];
    const partnerItems = new Int32Array(partnerStart[n]);
    for (const [u, partners] of basis.partnersOf) partnerItems.set(partners, partnerStart[u]);
    s = {
      place: new Int32Array(n).fill(-1),
      parent,
      partnerStart,
      partnerItems,
      lastOrder: new Map(),
      weight: new Float64Array(n),
      wanted: new Float64Array(n),
      shift: new Float64Array(n),
      blockValue: new Float64Array(n),
      blockWeight: new Float64Array(n),
      blockEnd: new Int32Array(n),
      sortScratch: new Int32Array(n),
    };
    scratchCache.set(basis, s);
  }
  return s;
}

function leastSpacing(basis: TwoWayBasis, scratch: Scratch, a: number, b: number, pinned: Uint8Array): number {
  let least: number;
  if (basis.isUnion[a] || basis.isUnion[b]) least = UNION_SPACING;
  else {
    const pa = scratch.parent[a];
    least = pa !== -1 && pa === scratch.parent[b] ? SIBLING_SPACING : STRANGER_SPACING;
  }
  // A pinned person keeps a clear space on each side, whatever stands beside it.
  if (pinned[a] || pinned[b]) least = Math.max(least, PERSON_BOX + PINNED_CLEARANCE);
  return least;
}

/** The rows as atoms, built from the positions the pass starts from. */
function atomsOfRows(basis: TwoWayBasis, positions: NodePositions, holdPatient: boolean, scratch: Scratch): RowAtoms[] {
  const { x, y, pinned } = positions;
  const { place } = scratch;
  const pinnedIds: number[] = [];
  for (let i = 0; i < pinned.length; i++) if (pinned[i]) pinnedIds.push(i);
  const result: RowAtoms[] = [];
  for (const row of basis.rows) {
    let top: number | null = null;
    for (const id of row) {
      if (!basis.isUnion[id] && !pinned[id]) {
        top = y[id];
        break;
      }
    }
    let count = 0;
    const ids = new Int32Array(row.length + pinnedIds.length);
    // Starting from the row's last x order, the sort meets a nearly sorted list; nodes at one x are then put in
    // node order, so that the outcome never depends on the lists sorted before.
    const last = scratch.lastOrder.get(row);
    for (const id of last ?? row) if (!pinned[id]) ids[count++] = id;
    if (top !== null) for (const p of pinnedIds) if (Math.abs(y[p] - top) < PINNED_ROW_TOLERANCE) ids[count++] = p;
    if (count === 0) continue;
    sortByKey(ids, count, x, scratch.sortScratch);
    for (let k = 1; k < count; k++) {
      const id = ids[k];
      let j = k - 1;
      while (j >= 0 && x[ids[j]] === x[id] && ids[j] > id) {
        ids[j + 1] = ids[j];
        j--;
      }
      ids[j + 1] = id;
    }
    scratch.lastOrder.set(row, ids.slice(0, count));
    for (let k = 0; k < count; k++) place[ids[k]] = k;
    // A couple is one piece: from its first partner to its last, with its union point. A pinned partner stands
    // where the user put it, perhaps far from the other: the rest of the couple moves on its own.
    const reach = new Int32Array(count);
    for (let k = 0; k < count; k++) reach[k] = k;
    for (let k = 0; k < count; k++) {
      const id = ids[k];
      if (!basis.isUnion[id]) continue;
      let lo = k;
      let hi = k;
      for (let q = scratch.partnerStart[id]; q < scratch.partnerStart[id + 1]; q++) {
        const p = scratch.partnerItems[q];
        const at = place[p];
        if (at < 0 || pinned[p] || ids[at] !== p) continue;
        if (at < lo) lo = at;
        if (at > hi) hi = at;
      }
      if (hi > reach[lo]) reach[lo] = hi;
    }
    const starts: number[] = [];
    const offset = new Float64Array(count);
    let end = -1;
    for (let k = 0; k < count; k++) {
      if (k > end) starts.push(k);
      const first = ids[starts[starts.length - 1]];
      offset[k] = x[ids[k]] - x[first];
      if (reach[k] > end) end = reach[k];
    }
    starts.push(count);
    const atoms = starts.length - 1;
    const fixed = new Uint8Array(atoms);
    const gap = new Float64Array(atoms);
    for (let a = 0; a < atoms; a++) {
      for (let k = starts[a]; k < starts[a + 1]; k++) {
        if (pinned[ids[k]] || (holdPatient && ids[k] === basis.patient)) fixed[a] = 1;
      }
      if (a + 1 < atoms) {
        const last = ids[starts[a + 1] - 1];
        const next = ids[starts[a + 1]];
        const current = x[next] - x[last];
        gap[a] = offset[starts[a + 1] - 1] + Math.max(0, Math.min(leastSpacing(basis, scratch, last, next, pinned), current));
      }
    }
    for (let k = 0; k < count; k++) place[ids[k]] = -1;
    result.push({ ids: ids.subarray(0, count), atomStart: Int32Array.from(starts), offset, fixed, gap });
  }
  return result;
}

/**
 * The best places of one row's atoms with everything else held: weighted isotonic regression of the wanted
 * positions, shifted by the cumulated least gaps, between the fixed atoms that bound each stretch.
 */
function solveRow(row: RowAtoms, x: Float64Array, pulls: Pulls, scratch: Scratch): void {
  const { ids, atomStart, offset, fixed } = row;
  const m = fixed.length;
  const { weight, wanted } = scratch;
  for (let a = 0; a < m; a++) {
    let w = ANCHOR;
    let sum = ANCHOR * x[ids[atomStart[a]]];
    for (let k = atomStart[a]; k < atomStart[a + 1]; k++) {
      const id = ids[k];
      for (let q = pulls.start[id]; q < pulls.start[id + 1]; q++) {
        w += 1;
        sum += x[pulls.other[q]] + pulls.offset[q] - offset[k];
      }
    }
    weight[a] = w;
    wanted[a] = sum / w;
  }
  // Stretches between fixed atoms.
  let from = 0;
  while (from < m) {
    if (fixed[from]) {
      from++;
      continue;
    }
    let to = from;
    while (to + 1 < m && !fixed[to + 1]) to++;
    const lower = from > 0 ? x[ids[atomStart[from - 1]]] + row.gap[from - 1] : -Infinity;
    const upperNext = to + 1 < m ? x[ids[atomStart[to + 1]]] : Infinity;
    solveStretch(row, from, to, lower, upperNext, x, scratch);
    from = to + 1;
  }
}

function solveStretch(row: RowAtoms, from: number, to: number, lower: number, upperNext: number, x: Float64Array, scratch: Scratch): void {
  const { ids, atomStart, offset, gap } = row;
  const { weight, wanted, shift, blockValue, blockWeight, blockEnd } = scratch;
  const n = to - from + 1;
  // shift[i]: the least distance from the stretch's first atom to atom i; positions minus shifts never decrease.
  shift[0] = 0;
  for (let i = 1; i < n; i++) shift[i] = shift[i - 1] + gap[from + i - 1];
  // Pool adjacent violators over the shifted wanted positions.
  let blocks = 0;
  for (let i = 0; i < n; i++) {
    let value = wanted[from + i] - shift[i];
    let w = weight[from + i];
    while (blocks > 0 && blockValue[blocks - 1] >= value) {
      const b = blocks - 1;
      value = (blockValue[b] * blockWeight[b] + value * w) / (blockWeight[b] + w);
      w += blockWeight[b];
      blocks--;
    }
    blockValue[blocks] = value;
    blockWeight[blocks] = w;
    blockEnd[blocks] = i;
    blocks++;
  }
  // Bounds: the fixed atoms on each side. Clamping the unbounded answer is the bounded answer for this problem.
  const hi = upperNext - gap[to] - shift[n - 1];
  let i = 0;
  for (let b = 0; b < blocks; b++) {
    let value = blockValue[b];
    if (value < lower) value = lower;
    if (value > hi) value = hi;
    for (; i <= blockEnd[b]; i++) {
      const a = from + i;
      const z = value + shift[i];
      for (let k = atomStart[a]; k < atomStart[a + 1]; k++) x[ids[k]] = z + offset[k];
    }
  }
}

/**
 * Moves every unpinned node toward straight children's lines, in place, keeping row orders and least spacings;
 * returns whether anything moved by half a unit or more.
 */
export function balanceBothWays(basis: TwoWayBasis, positions: NodePositions, sweeps: number): boolean {
  const { x, pinned } = positions;
  const somePinned = pinned.some((p) => p === 1);
  const patient = basis.patient;
  const scratch = scratchOf(basis);
  const atoms = atomsOfRows(basis, positions, somePinned, scratch);
  if (atoms.length === 0) return false;
  const pulls = pullsOf(basis);
  const before = Float64Array.from(x);
  const patientX = patient === undefined ? 0 : x[patient];
  // Rows in generation order, so that a sweep goes down the drawing and the next one back up.
  const order = atoms.map((_, r) => r).sort((a, b) => basis.rowOf[atoms[a].ids[0]] - basis.rowOf[atoms[b].ids[0]]);
  for (let s = 0; s < sweeps; s++) {
    const down = s % 2 === 0;
    for (let k = 0; k < order.length; k++) solveRow(atoms[order[down ? k : order.length - 1 - k]], x, pulls, scratch);
  }
  if (!somePinned && patient !== undefined && x[patient] !== patientX) {
    const shift = patientX - x[patient];
    for (let i = 0; i < x.length; i++) x[i] += shift;
  }
  let moved = false;
  for (let i = 0; i < x.length; i++) {
    if (pinned[i]) x[i] = before[i];
    else if (Math.abs(x[i] - before[i]) >= 0.5) moved = true;
  }
  return moved;
}
