/**
 * Distances of the placement and the small facts every placement step reads: node kinds, pinned persons,
 * stored positions and the running x of each node. The steps run many times per layout, so the facts are held
 * once per run over dense node numbers (one number per id) in typed arrays, and the running x in a typed array.
 */
import { type LayoutNode, type NodeId, isPinned, isUnionNode, isUnplaced } from '../graph.ts';
import type { LayoutOrder, LayoutStructure } from '../order/layout-order.ts';

/** y of a person = generation × row pitch; the index patient's row is y 0. */
export const ROW_PITCH = 230;
/** A union point's centre lies this far below its row's top when not raised. */
export const UNION_LEVEL = 46;
/** Union node box; its centre is half of it right of and below its position. */
export const UNION_SIZE = 24;
/** Person node box; its centre is half of it right of its position. */
export const PERSON_BOX = 60;
/** Least distance between neighbours when either is a union. */
export const UNION_SPACING = 60;
/** Two persons of a row stand at least this far apart: the least there is across a couple's union point. */
export const PERSONS_LEAST = 2 * UNION_SPACING;
/** Least distance between two related persons. */
export const SIBLING_SPACING = 130;
/** Least distance between unrelated neighbours, whatever their types. */
export const STRANGER_SPACING = 240;
/** A union point rises this much per stagger level. */
export const STAGGER_STEP = 16;
/** Extra levels tried to separate union points standing at the same place. */
export const STAGGER_BUMPS = 8;
/** Free space kept on each side of a pinned person. */
export const PINNED_CLEARANCE = 20;
/** A pinned person acts on the rows whose y is within this distance of its own. */
export const PINNED_ROW_TOLERANCE = 60;
/** An only child is snapped under its parents when off by at most this. */
export const CHILD_SNAP = 24;

/** Separate family groups are packed side by side in rows this wide; lined up wider, they read as strung out. */
export const COMPACT_ROW_WIDTH = 2400;

const HALF_UNION = UNION_SIZE / 2;
const HALF_PERSON = PERSON_BOX / 2;
/** A person stands centred under a filiation source s when its x is x(s) + this. */
export const CENTRING_OFFSET = HALF_UNION - HALF_PERSON;
/** A union stands centred on a partner when its x is x(partner) + this. */
export const UNION_ON_PARTNER = HALF_PERSON - HALF_UNION;

export function spacingBetween(aIsUnion: boolean, bIsUnion: boolean, related: boolean): number {
  const base = aIsUnion || bIsUnion ? UNION_SPACING : SIBLING_SPACING;
  return related ? base : Math.max(base, STRANGER_SPACING);
}

/** What stays the same for every candidate order of one layout run. */
export interface PlacementBasis {
  readonly nodeById: ReadonlyMap<NodeId, LayoutNode>;
  readonly unions: ReadonlySet<NodeId>;
  readonly pinned: ReadonlySet<NodeId>;
  /** Stored position of each pinned person, brought within reach (see `placedPinPosition`). */
  readonly pinnedX: ReadonlyMap<NodeId, number>;
  readonly pinnedY: ReadonlyMap<NodeId, number>;
  readonly structure: LayoutStructure;
  readonly generations: ReadonlyMap<NodeId, number>;
  readonly patientId: NodeId | undefined;
  /** The same facts over node numbers. */
  readonly dense: DenseBasis;
}

/**
 * A pinned person's stored coordinate as the placement computes with it. A file may hold a pin far beyond any
 * drawing (the record is kept as it is); the steps compute with it brought back to this bound, where it still lies
 * beyond every other node, so their sums and differences stay exact finite numbers.
 */
const FARTHEST_PIN = 1e12;

export function placedPinPosition(v: number): number {
  return Math.max(-FARTHEST_PIN, Math.min(FARTHEST_PIN, v));
}

/** Lists per node number: the items of node i are items[start[i]] … items[start[i + 1] − 1]. */
export interface NumberLists {
  readonly start: Int32Array;
  readonly items: Int32Array;
}

/** The run's facts per node number; −1 stands for "none" in the number-valued columns. */
export interface DenseBasis {
  readonly size: number;
  readonly indexOf: ReadonlyMap<NodeId, number>;
  readonly union: Uint8Array;
  readonly pinned: Uint8Array;
  /** Stored position of each pinned person (0 for the others). */
  readonly pinnedX: Float64Array;
  readonly pinnedY: Float64Array;
  /** In the node map. */
  readonly exists: Uint8Array;
  /** The node map's record has no usable position yet (1 as well when there is no record). */
  readonly unplaced: Uint8Array;
  readonly generation: Float64Array;
  readonly root: Int32Array;
  readonly parentUnion: Int32Array;
  readonly childOfUnion: Uint8Array;
  /** The mirror set's members. */
  readonly mirror: Int32Array;
  readonly patient: number;
  /** Partners of each union, children of each filiation source, unions of each person: as the structure lists them. */
  readonly parents: NumberLists;
  readonly children: NumberLists;
  readonly unionsOf: NumberLists;
  /** The persons that have a list of unions, in the structure's order. */
  readonly personsWithUnions: Int32Array;
  /** The child of a source whose children are one person (however often listed), else −1. */
  readonly onlyChild: Int32Array;
  /** Pinned persons in node map order. */
  readonly pinnedList: Int32Array;
  /** Some unpinned node of the node map already has a position. */
  readonly somePlaced: boolean;
}

const bases = new WeakMap<LayoutStructure, Map<ReadonlyMap<NodeId, LayoutNode>, PlacementBasis>>();


export function placementBasis(
  nodeById: ReadonlyMap<NodeId, LayoutNode>,
  patientId: NodeId | null | undefined,
  generations: ReadonlyMap<NodeId, number>,
  structure: LayoutStructure,
): PlacementBasis {
  let byNodes = bases.get(structure);
  if (!byNodes) bases.set(structure, (byNodes = new Map()));
  const known = byNodes.get(nodeById);
  if (known && known.generations === generations && known.patientId === (patientId ?? undefined)) return known;
  const unions = new Set<NodeId>();
  const pinned = new Set<NodeId>();
  const pinnedX = new Map<NodeId, number>();
  const pinnedY = new Map<NodeId, number>();
  for (const node of nodeById.values()) {
    if (isUnionNode(node)) unions.add(node.id);
    else if (isPinned(node)) {
      pinned.add(node.id);
      pinnedX.set(node.id, placedPinPosition(node.position.x));
      pinnedY.set(node.id, placedPinPosition(node.position.y));
    }
  }
  const facts = { nodeById, unions, pinned, pinnedX, pinnedY, structure, generations, patientId: patientId ?? undefined };
  const basis: PlacementBasis = { ...facts, dense: denseBasis(facts) };
  byNodes.set(nodeById, basis);
  return basis;
}


function denseBasis(basis: Omit<PlacementBasis, 'dense'>): DenseBasis {
  const { nodeById, structure, generations, patientId } = basis;
  const indexOf = new Map<NodeId, number>();
  const add = (id: NodeId) => {
    if (!indexOf.has(id)) indexOf.set(id, indexOf.size);
  };
  const addAll = (ids: Iterable<NodeId>) => {
    for (const id of ids) add(id);
  };
  addAll(nodeById.keys());
  for (const row of structure.order.values()) addAll(row);
  for (const map of [structure.parentsByUnion, structure.childrenByUnion, structure.unionsByPerson]) {
    for (const [key, list] of map) {
      add(key);
      addAll(list);
    }
  }
  for (const [key, value] of structure.parentUnionOfPerson) {
    add(key);
    add(value);
  }
  for (const [key, value] of structure.rootOf) {
    add(key);
    add(value);
  }
  addAll(structure.childOfUnion);
  addAll(structure.mirrorSet);
  if (patientId !== undefined) add(patientId);

  const size = indexOf.size;
  const numberOf = (id: NodeId | undefined) => (id === undefined ? -1 : indexOf.get(id)!);
  const union = new Uint8Array(size);
  const pinned = new Uint8Array(size);
  const pinnedX = new Float64Array(size);
  const pinnedY = new Float64Array(size);
  const exists = new Uint8Array(size);
  const unplaced = new Uint8Array(size).fill(1);
  const generation = new Float64Array(size);
  const root = new Int32Array(size).fill(-1);
  const parentUnion = new Int32Array(size).fill(-1);
  const childOfUnion = new Uint8Array(size);
  const pinnedList: number[] = [];
  let somePlaced = false;
  for (const [id, i] of indexOf) {
    generation[i] = generations.get(id) ?? 0;
    root[i] = numberOf(structure.rootOf.get(id));
    parentUnion[i] = numberOf(structure.parentUnionOfPerson.get(id));
    childOfUnion[i] = structure.childOfUnion.has(id) ? 1 : 0;
    const node = nodeById.get(id);
    if (!node) continue;
    exists[i] = 1;
    unplaced[i] = isUnplaced(node) ? 1 : 0;
    union[i] = basis.unions.has(id) ? 1 : 0;
    if (basis.pinned.has(id)) {
      pinned[i] = 1;
      pinnedX[i] = basis.pinnedX.get(id)!;
      pinnedY[i] = basis.pinnedY.get(id)!;
      pinnedList.push(i);
    } else if (!unplaced[i]) somePlaced = true;
  }
  const children = numberLists(size, structure.childrenByUnion, indexOf);
  const onlyChild = new Int32Array(size).fill(-1);
  for (const [source, list] of structure.childrenByUnion) {
    const distinct = new Set(list);
    if (distinct.size === 1) onlyChild[indexOf.get(source)!] = indexOf.get(list[0])!;
  }
  return {
    size,
    indexOf,
    union,
    pinned,
    pinnedX,
    pinnedY,
    exists,
    unplaced,
    generation,
    root,
    parentUnion,
    childOfUnion,
    mirror: numbersOf(structure.mirrorSet, indexOf),
    patient: numberOf(patientId),
    parents: numberLists(size, structure.parentsByUnion, indexOf),
    children,
    unionsOf: numberLists(size, structure.unionsByPerson, indexOf),
    personsWithUnions: numbersOf(structure.unionsByPerson.keys(), indexOf),
    onlyChild,
    pinnedList: Int32Array.from(pinnedList),
    somePlaced,
  };
}

function numbersOf(ids: Iterable<NodeId>, indexOf: ReadonlyMap<NodeId, number>): Int32Array {
  const numbers: number[] = [];
  for (const id of ids) numbers.push(indexOf.get(id)!);
  return Int32Array.from(numbers);
}

function numberLists(
  size: number,
  lists: ReadonlyMap<NodeId, readonly NodeId[]>,
  indexOf: ReadonlyMap<NodeId, number>,
): NumberLists {
  const start = new Int32Array(size + 1);
  for (const [key, list] of lists) start[indexOf.get(key)! + 1] = list.length;
  for (let i = 0; i < size; i++) start[i + 1] += start[i];
  const items = new Int32Array(start[size]);
  for (const [key, list] of lists) {
    let at = start[indexOf.get(key)!];
    for (const id of list) items[at++] = indexOf.get(id)!;
  }
  return { start, items };
}

/**
 * The running state of one placement: the run's facts, the order being placed by node numbers, the x computed so
 * far, and scratch arrays the steps reuse from one order to the next. One per run, reused for every order.
 */
export class Placement {
  readonly d: DenseBasis;
  readonly x: Float64Array;
  /** Whether the node has an x yet. */
  readonly has: Uint8Array;
  order: LayoutOrder = new Map();
  /** Generations of the order, ascending; row r holds rowIds[rowStart[r]] … rowIds[rowStart[r + 1] − 1]. */
  generations: number[] = [];
  rowStart = new Int32Array(8);
  readonly rowIds: Int32Array;
  /** Row of a node in the order being placed (valid when loadedAt[i] is the current load), and place in it. */
  readonly nodeRow: Int32Array;
  readonly nodePlace: Int32Array;
  /**
   * Each row's nodes (row r from rowStart[r]) in the last x order a step found, the row order at first. Every row
   * node has an x from the first step on, and the steps sort rows by x then row place, which gives the same order
   * from any start: they start from this one, nearly in order already.
   */
  readonly sortedIds: Int32Array;
  private readonly loadedAt: Int32Array;
  private readonly rowByGeneration = new Map<number, number>();
  private readonly rows = new WeakMap<readonly NodeId[], { ids: readonly NodeId[]; numbers: Int32Array }>();
  private load = 0;
  private stamps = 0;

  constructor(readonly basis: PlacementBasis) {
    const d = basis.dense;
    this.d = d;
    this.x = new Float64Array(d.size);
    this.has = new Uint8Array(d.size);
    this.rowIds = new Int32Array(d.size);
    this.nodeRow = new Int32Array(d.size);
    this.nodePlace = new Int32Array(d.size);
    this.loadedAt = new Int32Array(d.size);
    this.sortedIds = new Int32Array(d.size);
  }

  /** Takes the order to place, with no x yet; false when the order names an unknown id or one id twice. */
  begin(order: LayoutOrder): boolean {
    this.order = order;
    this.generations = [...order.keys()].sort((a, b) => a - b);
    const rows = this.generations.length;
    if (this.rowStart.length < rows + 1) this.rowStart = new Int32Array(rows + 1);
    const load = ++this.load;
    this.rowByGeneration.clear();
    let k = 0;
    for (let r = 0; r < rows; r++) {
      const generation = this.generations[r];
      this.rowByGeneration.set(generation, r);
      this.rowStart[r] = k;
      const row = order.get(generation)!;
      const numbers = this.numbersOf(row);
      if (!numbers) return false;
      for (let place = 0; place < row.length; place++) {
        const i = numbers[place];
        if (this.loadedAt[i] === load) return false;
        this.loadedAt[i] = load;
        this.nodeRow[i] = r;
        this.nodePlace[i] = place;
        this.rowIds[k++] = i;
      }
    }
    this.rowStart[rows] = k;
    this.sortedIds.set(this.rowIds.subarray(0, k));
    this.has.fill(0);
    return true;
  }

  /**
   * The numbers of a row's ids, or null when one is unknown. Candidate orders share most rows with the order they
   * came from, so each row array's numbers are kept, with a copy of its ids to check it was not changed since.
   */
  private numbersOf(row: readonly NodeId[]): Int32Array | null {
    const known = this.rows.get(row);
    if (known && sameIds(known.ids, row)) return known.numbers;
    const { indexOf } = this.d;
    const numbers = new Int32Array(row.length);
    for (let k = 0; k < row.length; k++) {
      const i = indexOf.get(row[k]);
      if (i === undefined) return null;
      numbers[k] = i;
    }
    this.rows.set(row, { ids: [...row], numbers });
    return numbers;
  }

  /** The row of the order being placed that holds generation g, or −1. */
  rowOf(generation: number): number {
    return this.rowByGeneration.get(generation) ?? -1;
  }

  /** The row of the order being placed that holds node i, or −1. */
  rowOfNode(i: number): number {
    return this.loadedAt[i] === this.load ? this.nodeRow[i] : -1;
  }

  /** A number not handed out before, for marking nodes in a stamp array without clearing it. */
  stamp(): number {
    return ++this.stamps;
  }

  /** Whether a pinned person's stored x or the x computed so far exists. */
  hasEffectiveX(i: number): boolean {
    return this.d.pinned[i] === 1 || this.has[i] === 1;
  }

  /** A pinned person's stored x, otherwise the x computed so far (read after hasEffectiveX). */
  effectiveX(i: number): number {
    return this.d.pinned[i] === 1 ? this.d.pinnedX[i] : this.x[i];
  }

  sameFamily(a: number, b: number): boolean {
    const { root, parentUnion } = this.d;
    const ra = root[a];
    if (ra !== -1 && ra === root[b]) return true;
    const pa = parentUnion[a];
    return pa !== -1 && pa === parentUnion[b];
  }

  spacing(a: number, b: number): number {
    return spacingBetween(this.d.union[a] === 1, this.d.union[b] === 1, this.sameFamily(a, b));
  }

  relatedSpacing(a: number, b: number): number {
    return spacingBetween(this.d.union[a] === 1, this.d.union[b] === 1, true);
  }
}

function sameIds(a: readonly NodeId[], b: readonly NodeId[]): boolean {
  if (a.length !== b.length) return false;
  for (let k = 0; k < a.length; k++) if (a[k] !== b[k]) return false;
  return true;
}

const placements = new WeakMap<PlacementBasis, Placement>();

/** The run's reusable placement state. */
export function placementOf(basis: PlacementBasis): Placement {
  let p = placements.get(basis);
  if (!p) placements.set(basis, (p = new Placement(basis)));
  return p;
}

