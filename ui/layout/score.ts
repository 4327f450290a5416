/**
 * The faults of a placement, each counted on its own, and their weighted sum. Lower is better.
 */
import { structuralCrossings } from './crossings.ts';
import { type LayoutNode, type NodeId, isPersonNode, isUnplaced } from './graph.ts';
import type { LayoutStructure } from './layout-order.ts';
import type { LayoutLink } from './graph.ts';
import { lowerBound } from './sorted-search.ts';

export interface LayoutScore {
  /** Crossings between two structural lines of which neither is a couple line. */
  readonly fil: number;
  /** Crossings in which at least one line is a couple line. */
  readonly conj: number;
  /** Persons standing between the two partners of a couple, in their row. */
  readonly enj: number;
  /** Strangers standing between siblings in their row. */
  readonly fra: number;
  /** How far sibships are stretched beyond 110 per gap, in units of 110. */
  readonly etr: number;
  /** Width of the whole drawing in units of 110. */
  readonly larg: number;
  /** Pairs of persons whose left-right order is the reverse of their order before the layout. */
  readonly inv: number;
}

/** Unit of width and stretch. */
const WIDTH_UNIT = 110;
/** A person counts between two partners when its y is within this of the first partner's. */
const SAME_ROW = 40;
const PERSON_CENTRE = 30;
export const INVERSION_WEIGHT = 3;
const CROSSING_WEIGHT = 3;
const INTRUDER_WEIGHT = 2;
const WIDTH_WEIGHT = 2;

export function scoreValue(s: LayoutScore): number {
  return (
    CROSSING_WEIGHT * (s.fil + s.conj) +
    s.enj +
    INTRUDER_WEIGHT * s.fra +
    s.etr +
    WIDTH_WEIGHT * s.larg +
    INVERSION_WEIGHT * s.inv
  );
}

/** Person x positions grouped by exact y, each sorted: the rows the score parts count in. */
class PersonRows {
  private readonly rows = new Map<number, number[]>();
  private readonly ys: number[];

  constructor(persons: readonly LayoutNode[]) {
    for (const p of persons) {
      const list = this.rows.get(p.position.y);
      if (list) list.push(p.position.x);
      else this.rows.set(p.position.y, [p.position.x]);
    }
    for (const list of this.rows.values()) list.sort((a, b) => a - b);
    this.ys = [...this.rows.keys()].sort((a, b) => a - b);
  }

  /** Persons of exactly this y whose x lies strictly between lo and hi. */
  countAt(y: number, lo: number, hi: number): number {
    const row = this.rows.get(y);
    return row ? countStrictlyInside(row, lo, hi) : 0;
  }

  /** Persons whose y is within `tolerance` of y and whose x lies strictly between lo and hi. */
  countNear(y: number, tolerance: number, lo: number, hi: number): number {
    let n = 0;
    for (let i = lowerBound(this.ys, y - tolerance); i < this.ys.length && this.ys[i] <= y + tolerance; i++) {
      n += countStrictlyInside(this.rows.get(this.ys[i])!, lo, hi);
    }
    return n;
  }
}

function positionsById(placed: readonly LayoutNode[]): Map<NodeId, LayoutNode> {
  const map = new Map<NodeId, LayoutNode>();
  for (const node of placed) map.set(node.id, node);
  return map;
}

/** `enj`: persons whose centre stands strictly inside the span of a couple's partners, in the partners' row. */
export function spannedPersons(placed: readonly LayoutNode[], structure: LayoutStructure): number {
  return countSpanned(positionsById(placed), new PersonRows(placed.filter(isPersonNode)), structure);
}

/** What the score parts read of the layout structure, without repeats, worked out once per structure. */
interface StructureLists {
  /** Each union's partners, without repeats. */
  readonly partners: readonly (readonly NodeId[])[];
  /** Each filiation source's children, without repeats. */
  readonly children: readonly (readonly NodeId[])[];
}

const structureLists = new WeakMap<LayoutStructure, StructureLists>();

function listsOf(structure: LayoutStructure): StructureLists {
  let lists = structureLists.get(structure);
  if (!lists) {
    lists = {
      partners: [...structure.parentsByUnion.values()].map((ids) => [...new Set(ids)]),
      children: [...structure.childrenByUnion.values()].map((ids) => [...new Set(ids)]),
    };
    structureLists.set(structure, lists);
  }
  return lists;
}

function countSpanned(byId: ReadonlyMap<NodeId, LayoutNode>, rows: PersonRows, structure: LayoutStructure): number {
  let count = 0;
  for (const partnerIds of listsOf(structure).partners) {
    const partners = partnerIds.map((id) => byId.get(id)).filter((n) => n !== undefined && isPersonNode(n));
    if (partners.length < 2) continue;
    const y = partners[0]!.position.y;
    let lo = Infinity;
    let hi = -Infinity;
    for (const p of partners) {
      lo = Math.min(lo, p!.position.x + PERSON_CENTRE);
      hi = Math.max(hi, p!.position.x + PERSON_CENTRE);
    }
    // Centres strictly inside (lo, hi) are x strictly inside (lo − 30, hi − 30).
    count += rows.countNear(y, SAME_ROW, lo - PERSON_CENTRE, hi - PERSON_CENTRE);
    for (const p of partners) {
      const c = p!.position.x + PERSON_CENTRE;
      if (Math.abs(p!.position.y - y) <= SAME_ROW && lo < c && c < hi) count--;
    }
  }
  return count;
}

/** Children of each filiation source grouped by exact y, groups of two or more only. */
function sibshipGroups(byId: ReadonlyMap<NodeId, LayoutNode>, structure: LayoutStructure): LayoutNode[][] {
  const groups: LayoutNode[][] = [];
  for (const children of listsOf(structure).children) {
    const byY = new Map<number, LayoutNode[]>();
    for (const id of children) {
      const node = byId.get(id);
      if (!node) continue;
      const list = byY.get(node.position.y);
      if (list) list.push(node);
      else byY.set(node.position.y, [node]);
    }
    for (const group of byY.values()) if (group.length >= 2) groups.push(group);
  }
  return groups;
}

/** `fra`: for each pair of neighbouring siblings, the persons of their row standing between them who are neither
 * siblings nor partners of a sibling. */
export function sibshipIntruders(placed: readonly LayoutNode[], structure: LayoutStructure): number {
  const byId = positionsById(placed);
  return countIntruders(byId, new PersonRows(placed.filter(isPersonNode)), sibshipGroups(byId, structure), structure);
}

function countIntruders(
  byId: ReadonlyMap<NodeId, LayoutNode>,
  rows: PersonRows,
  groups: readonly LayoutNode[][],
  structure: LayoutStructure,
): number {
  let count = 0;
  for (const group of groups) {
    const y = group[0].position.y;
    const siblings = new Set(group.map((n) => n.id));
    const partnerXs: number[] = [];
    const seenPartners = new Set<NodeId>();
    for (const c of group) {
      for (const u of structure.unionsByPerson.get(c.id) ?? []) {
        for (const q of structure.parentsByUnion.get(u) ?? []) {
          if (siblings.has(q) || seenPartners.has(q)) continue;
          seenPartners.add(q);
          const node = byId.get(q);
          if (node && isPersonNode(node) && node.position.y === y) partnerXs.push(node.position.x);
        }
      }
    }
    const xs = group.map((n) => n.position.x).sort((a, b) => a - b);
    for (let i = 1; i < xs.length; i++) {
      if (!(xs[i - 1] < xs[i])) continue;
      count += rows.countAt(y, xs[i - 1], xs[i]);
      for (const px of partnerXs) if (xs[i - 1] < px && px < xs[i]) count--;
    }
  }
  return count;
}

/** `etr`: how far each group of siblings spreads beyond 110 per gap, in units of 110. */
export function sibshipStretch(placed: readonly LayoutNode[], structure: LayoutStructure): number {
  return stretchOf(sibshipGroups(positionsById(placed), structure));
}

function stretchOf(groups: readonly LayoutNode[][]): number {
  let stretch = 0;
  for (const group of groups) {
    let lo = Infinity;
    let hi = -Infinity;
    for (const n of group) {
      lo = Math.min(lo, n.position.x);
      hi = Math.max(hi, n.position.x);
    }
    const excess = hi - lo - (group.length - 1) * WIDTH_UNIT;
    if (excess > 0) stretch += excess / WIDTH_UNIT;
  }
  return stretch;
}

/** `larg`: the drawing's width in units of 110. */
export function drawingWidth(placed: readonly LayoutNode[]): number {
  if (placed.length === 0) return 0;
  let lo = Infinity;
  let hi = -Infinity;
  for (const n of placed) {
    lo = Math.min(lo, n.position.x);
    hi = Math.max(hi, n.position.x);
  }
  return (hi - lo) / WIDTH_UNIT;
}

/** The positions persons had before the layout, for those that were placed. */
export type BeforePositions = ReadonlyMap<NodeId, { readonly x: number; readonly y: number }>;

export function beforePositions(nodes: readonly LayoutNode[]): BeforePositions {
  const before = new Map<NodeId, { x: number; y: number }>();
  for (const node of nodes) {
    if (isPersonNode(node) && !isUnplaced(node)) before.set(node.id, { x: node.position.x, y: node.position.y });
  }
  return before;
}

/**
 * `inv`: pairs of persons sharing a row before and after whose left-right order reversed (both differences of x
 * non-zero). Counted per pair of rows by merge-sort inversions.
 */
export function orderInversions(placed: readonly LayoutNode[], before: BeforePositions): number {
  const groups = new Map<string, [oldX: number, newX: number][]>();
  for (const node of placed) {
    const old = before.get(node.id);
    if (!old || !isPersonNode(node)) continue;
    const key = `${old.y}|${node.position.y}`;
    const list = groups.get(key);
    if (list) list.push([old.x, node.position.x]);
    else groups.set(key, [[old.x, node.position.x]]);
  }
  let count = 0;
  for (const list of groups.values()) {
    if (list.length < 2) continue;
    // Equal old x sorted by new x ascending, so such pairs never count as inversions.
    list.sort((a, b) => a[0] - b[0] || a[1] - b[1]);
    count += strictInversions(list.map((pair) => pair[1]));
  }
  return count;
}

/** Pairs i < j with values[i] > values[j]. */
function strictInversions(values: number[]): number {
  const buffer = new Array<number>(values.length);
  const sort = (lo: number, hi: number): number => {
    if (hi - lo < 2) return 0;
    const mid = (lo + hi) >> 1;
    let n = sort(lo, mid) + sort(mid, hi);
    let i = lo;
    let j = mid;
    let k = lo;
    while (i < mid && j < hi) {
      if (values[j] < values[i]) {
        n += mid - i;
        buffer[k++] = values[j++];
      } else buffer[k++] = values[i++];
    }
    while (i < mid) buffer[k++] = values[i++];
    while (j < hi) buffer[k++] = values[j++];
    for (let t = lo; t < hi; t++) values[t] = buffer[t];
    return n;
  };
  return sort(0, values.length);
}

export function scorePlacement(
  placed: readonly LayoutNode[],
  links: readonly LayoutLink[],
  structure: LayoutStructure,
  before: BeforePositions,
): LayoutScore {
  const { fil, conj } = structuralCrossings(placed, links);
  // The parts share the index of nodes, the rows of persons and the groups of siblings.
  const byId = positionsById(placed);
  const rows = new PersonRows(placed.filter(isPersonNode));
  const groups = sibshipGroups(byId, structure);
  return {
    fil,
    conj,
    enj: countSpanned(byId, rows, structure),
    fra: countIntruders(byId, rows, groups, structure),
    etr: stretchOf(groups),
    larg: drawingWidth(placed),
    inv: orderInversions(placed, before),
  };
}


function countStrictlyInside(sorted: readonly number[], lo: number, hi: number): number {
  if (!(lo < hi)) return 0;
  let a = 0;
  let b = sorted.length;
  while (a < b) {
    const mid = (a + b) >> 1;
    if (sorted[mid] <= lo) a = mid + 1;
    else b = mid;
  }
  const start = a;
  b = sorted.length;
  while (a < b) {
    const mid = (a + b) >> 1;
    if (sorted[mid] < hi) a = mid + 1;
    else b = mid;
  }
  return a - start;
}
