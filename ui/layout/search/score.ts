/**
 * The faults of a placement, each counted on its own, and their weighted sum. Lower is better.
 */
import { structuralCrossings } from '../crossings/crossings.ts';
import { insertionSortValues } from '../sorting/dense-sort.ts';
import { type LayoutNode, type NodeId, isPersonNode, isUnplaced } from '../graph.ts';
import type { LayoutStructure } from '../order/layout-order.ts';
import type { LayoutLink } from '../graph.ts';
import { lowerBound, upperBound } from '../sorting/sorted-search.ts';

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
    // Every person's centre is 30 right of its x, so centres strictly inside the partners' span are x strictly
    // inside the span of their x; comparing the x themselves keeps a partner at a fractional x from counting
    // itself through rounding.
    for (const p of partners) {
      lo = Math.min(lo, p!.position.x);
      hi = Math.max(hi, p!.position.x);
    }
    count += rows.countNear(y, SAME_ROW, lo, hi);
    for (const p of partners) {
      const c = p!.position.x;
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
    const values = list.map((pair) => pair[1]);
    count += inversionsInPlace(values, new Array<number>(values.length), 0, values.length);
  }
  return count;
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
  return lo < hi ? lowerBound(sorted, hi) - upperBound(sorted, lo) : 0;
}

/**
 * What the score parts read of one run, worked out once: the record each id stands for, the partners of each couple
 * and the children of each source as indices into the node list, and the persons placed before the layout grouped
 * by their old row. Only the positions change from one evaluation to the next.
 */
export interface ScoreBasis {
  readonly nodes: readonly LayoutNode[];
  readonly links: readonly LayoutLink[];
  readonly structure: LayoutStructure;
  readonly before: BeforePositions;
  /** The record each id stands for: the last one of that id. */
  readonly recordOf: ReadonlyMap<NodeId, number>;
  /** Indices of the person records. */
  readonly persons: Int32Array;
  /** For each couple with two or more partners on the drawing: their records, in partner order. */
  readonly couples: readonly Int32Array[];
  readonly sibships: readonly SibshipBasis[];
  /** Persons placed before the layout, one group per old row, each sorted by old x. */
  readonly oldRows: readonly OldRow[];
  /** Room for the xs of the largest sibship. */
  readonly scratch: Float64Array;
  /** The person records by y then x in the last positions scored (kept between evaluations). */
  readonly personOrder: Int32Array;
  /** Records whose stored position holds something other than two numbers (a kept pinned record is scored as is). */
  readonly oddPositions: Int32Array;
}

interface SibshipBasis {
  /** The children's records, in the source's child order. */
  readonly children: Int32Array;
  /** Partners of the children that are persons and not children themselves, when all children share a row. */
  readonly partners: Int32Array;
}

interface OldRow {
  readonly records: Int32Array;
  readonly oldX: Float64Array;
}

export function scoreBasis(
  nodes: readonly LayoutNode[],
  links: readonly LayoutLink[],
  structure: LayoutStructure,
  before: BeforePositions,
): ScoreBasis {
  // The score parts look nodes up by id; the last record of an id is the one they see.
  const recordOf = new Map<NodeId, number>();
  nodes.forEach((node, i) => recordOf.set(node.id, i));
  const isPersonRecord = (i: number | undefined): i is number => i !== undefined && isPersonNode(nodes[i]);
  const persons: number[] = [];
  nodes.forEach((node, i) => {
    if (isPersonNode(node)) persons.push(i);
  });

  const { partners: partnerLists, children: childLists } = listsOf(structure);
  const couples: Int32Array[] = [];
  for (const ids of partnerLists) {
    const records = ids.map((id) => recordOf.get(id)).filter(isPersonRecord);
    if (records.length >= 2) couples.push(Int32Array.from(records));
  }

  const sibships: SibshipBasis[] = [];
  for (const ids of childLists) {
    const present = ids.filter((id) => recordOf.has(id));
    if (present.length < 2) continue;
    const siblings = new Set(present);
    const seen = new Set<NodeId>();
    const partners: number[] = [];
    for (const c of present) {
      for (const u of structure.unionsByPerson.get(c) ?? []) {
        for (const q of structure.parentsByUnion.get(u) ?? []) {
          if (siblings.has(q) || seen.has(q)) continue;
          seen.add(q);
          const record = recordOf.get(q);
          if (isPersonRecord(record)) partners.push(record);
        }
      }
    }
    sibships.push({
      children: Int32Array.from(present, (id) => recordOf.get(id)!),
      partners: Int32Array.from(partners),
    });
  }

  const byOldRow = new Map<number, { record: number; x: number }[]>();
  nodes.forEach((node, i) => {
    const old = before.get(node.id);
    if (!old || !isPersonNode(node)) return;
    const row = byOldRow.get(old.y);
    if (row) row.push({ record: i, x: old.x });
    else byOldRow.set(old.y, [{ record: i, x: old.x }]);
  });
  const oldRows: OldRow[] = [];
  for (const row of byOldRow.values()) {
    if (row.length < 2) continue;
    row.sort((a, b) => a.x - b.x);
    oldRows.push({ records: Int32Array.from(row, (e) => e.record), oldX: Float64Array.from(row, (e) => e.x) });
  }
  let largest = 0;
  for (const sibship of sibships) largest = Math.max(largest, sibship.children.length);
  return {
    nodes,
    links,
    structure,
    before,
    recordOf,
    persons: Int32Array.from(persons),
    couples,
    sibships,
    oldRows,
    scratch: new Float64Array(largest),
    personOrder: Int32Array.from(persons),
    oddPositions: Int32Array.from(
      nodes.flatMap((node, i) =>
        typeof node.position?.x === 'number' && typeof node.position?.y === 'number' ? [] : [i],
      ),
    ),
  };
}

/**
 * Sorts records by y then x, by insertion from the order they are in; when that would move too many, by a
 * comparing sort.
 */
function sortByRowThenX(order: Int32Array, x: Float64Array, y: Float64Array): void {
  const n = order.length;
  let budget = 8 * n;
  for (let k = 1; k < n; k++) {
    const i = order[k];
    const yi = y[i];
    const xi = x[i];
    let j = k - 1;
    while (j >= 0 && (y[order[j]] > yi || (y[order[j]] === yi && x[order[j]] > xi))) {
      order[j + 1] = order[j];
      j--;
      if (--budget === 0) {
        order[j + 1] = i;
        order.sort((a, b) => y[a] - y[b] || x[a] - x[b]);
        return;
      }
    }
    order[j + 1] = i;
  }
}

/** Person x positions grouped by exact y, each group sorted, as flat typed columns. */
class PositionRows {
  /** Distinct ys, ascending. */
  readonly ys: Float64Array;
  /** Row r's xs are xs[start[r]] … xs[start[r + 1] − 1], ascending. */
  readonly start: Int32Array;
  readonly xs: Float64Array;

  /**
   * `order` lists the records by y then x as the last evaluation left them; it is sorted again from there, which
   * costs little since most candidates move few persons.
   */
  constructor(order: Int32Array, x: Float64Array, y: Float64Array) {
    const n = order.length;
    sortByRowThenX(order, x, y);
    let distinct = 0;
    for (let k = 0; k < n; k++) if (k === 0 || y[order[k]] !== y[order[k - 1]]) distinct++;
    this.ys = new Float64Array(distinct);
    this.start = new Int32Array(distinct + 1);
    this.xs = new Float64Array(n);
    let r = -1;
    for (let k = 0; k < n; k++) {
      const i = order[k];
      if (k === 0 || y[i] !== y[order[k - 1]]) {
        r++;
        this.ys[r] = y[i];
        this.start[r] = k;
      }
      this.xs[k] = x[i];
    }
    this.start[distinct] = n;
  }

  private countInRow(r: number, lo: number, hi: number): number {
    if (!(lo < hi)) return 0;
    const from = this.start[r];
    const to = this.start[r + 1];
    let a = from;
    let b = to;
    while (a < b) {
      const mid = (a + b) >> 1;
      if (this.xs[mid] <= lo) a = mid + 1;
      else b = mid;
    }
    const first = a;
    b = to;
    while (a < b) {
      const mid = (a + b) >> 1;
      if (this.xs[mid] < hi) a = mid + 1;
      else b = mid;
    }
    return a - first;
  }

  countAt(y: number, lo: number, hi: number): number {
    const r = lowerBound(this.ys, y);
    return r < this.ys.length && this.ys[r] === y ? this.countInRow(r, lo, hi) : 0;
  }

  countNear(y: number, tolerance: number, lo: number, hi: number): number {
    let n = 0;
    for (let r = lowerBound(this.ys, y - tolerance); r < this.ys.length && this.ys[r] <= y + tolerance; r++) {
      n += this.countInRow(r, lo, hi);
    }
    return n;
  }
}

/**
 * The score of positions given as columns aligned with the basis's node list (pinned persons at their stored
 * place), equal to `scorePlacement` of the same placed nodes. `crossings` counts the structural crossings of those
 * positions. `pinned` marks the records placed as they are stored (as `NodePositions` does): those are scored from
 * their own position, which the number columns may not hold exactly (a stored x of "120" is not the number 120).
 */
export function scorePositions(
  basis: ScoreBasis,
  x: Float64Array,
  y: Float64Array,
  crossings: () => { fil: number; conj: number },
  pinned?: Uint8Array,
): LayoutScore {
  const { nodes } = basis;
  if (pinned) {
    // A pinned record stays as it is, and the columns hold its position only as a number.
    for (const i of basis.oddPositions) if (pinned[i]) return scoreWithRecords(basis, x, y, pinned);
  }
  for (let i = 0; i < nodes.length; i++) {
    // Rows are found by exact y in sorted columns, where a value that is not a number has no place.
    if (Number.isNaN(x[i]) || Number.isNaN(y[i])) return scoreWithRecords(basis, x, y, pinned);
  }
  const { fil, conj } = crossings();
  const rows = new PositionRows(basis.personOrder, x, y);

  let enj = 0;
  for (const couple of basis.couples) {
    const rowY = y[couple[0]];
    let lo = Infinity;
    let hi = -Infinity;
    // As in `countSpanned`: compared on x, not on centres, so that rounding cannot count a partner.
    for (let k = 0; k < couple.length; k++) {
      lo = Math.min(lo, x[couple[k]]);
      hi = Math.max(hi, x[couple[k]]);
    }
    enj += rows.countNear(rowY, SAME_ROW, lo, hi);
    for (let k = 0; k < couple.length; k++) {
      const c = x[couple[k]];
      if (Math.abs(y[couple[k]] - rowY) <= SAME_ROW && lo < c && c < hi) enj--;
    }
  }

  let fra = 0;
  let etr = 0;
  const scratch = basis.scratch;
  for (const sibship of basis.sibships) {
    const { children } = sibship;
    const rowY = y[children[0]];
    let oneRow = true;
    for (let k = 1; k < children.length; k++) if (y[children[k]] !== rowY) oneRow = false;
    if (oneRow) {
      const n = children.length;
      for (let k = 0; k < n; k++) scratch[k] = x[children[k]];
      etr += stretchOfFirst(scratch, n);
      // Sibships are small, where insertion beats a native sort call.
      insertionSortValues(scratch, n);
      fra += intrudersBetween(scratch, n, rowY, rows, sibship.partners, x, y);
      continue;
    }
    for (const group of rowGroups(children, y)) {
      const xs = Float64Array.from(group, (i) => x[i]);
      etr += stretchOfFirst(xs, xs.length);
      const partners = partnersOfGroup(basis, group);
      fra += intrudersBetween(xs.sort(), xs.length, y[group[0]], rows, partners, x, y);
    }
  }

  let larg = 0;
  if (nodes.length > 0) {
    let lo = Infinity;
    let hi = -Infinity;
    for (let i = 0; i < nodes.length; i++) {
      lo = Math.min(lo, x[i]);
      hi = Math.max(hi, x[i]);
    }
    larg = (hi - lo) / WIDTH_UNIT;
  }

  let inv = 0;
  for (const row of basis.oldRows) inv += oldRowInversions(row, x, y);
  return { fil, conj, enj, fra, etr, larg, inv };
}

/** The same score through the record-based parts, for positions the typed path does not take. */
function scoreWithRecords(basis: ScoreBasis, x: Float64Array, y: Float64Array, pinned?: Uint8Array): LayoutScore {
  const placed = basis.nodes.map((node, i) => (pinned?.[i] ? node : { ...node, position: { x: x[i], y: y[i] } }));
  return scorePlacement(placed, basis.links, basis.structure, basis.before);
}

/** Records grouped by exact y, groups of two or more, in order of first appearance. */
function rowGroups(records: Int32Array, y: Float64Array): number[][] {
  const byY = new Map<number, number[]>();
  for (const i of records) {
    const list = byY.get(y[i]);
    if (list) list.push(i);
    else byY.set(y[i], [i]);
  }
  return [...byY.values()].filter((group) => group.length >= 2);
}

/** Partners of some children of a source that are persons and not among those children, without repeats. */
function partnersOfGroup(basis: ScoreBasis, group: readonly number[]): Int32Array {
  const { nodes, structure, recordOf } = basis;
  const siblings = new Set(group.map((i) => nodes[i].id));
  const seen = new Set<NodeId>();
  const partners: number[] = [];
  for (const i of group) {
    for (const u of structure.unionsByPerson.get(nodes[i].id) ?? []) {
      for (const q of structure.parentsByUnion.get(u) ?? []) {
        if (siblings.has(q) || seen.has(q)) continue;
        seen.add(q);
        const record = recordOf.get(q);
        if (record !== undefined && isPersonNode(nodes[record])) partners.push(record);
      }
    }
  }
  return Int32Array.from(partners);
}

/** The stretch of the first n xs. */
function stretchOfFirst(xs: Float64Array, n: number): number {
  let lo = Infinity;
  let hi = -Infinity;
  for (let k = 0; k < n; k++) {
    lo = Math.min(lo, xs[k]);
    hi = Math.max(hi, xs[k]);
  }
  const excess = hi - lo - (n - 1) * WIDTH_UNIT;
  return excess > 0 ? excess / WIDTH_UNIT : 0;
}

/** Persons of the row strictly between neighbouring siblings (sorted xs), less the siblings' partners there. */
function intrudersBetween(
  xs: Float64Array,
  n: number,
  rowY: number,
  rows: PositionRows,
  partners: Int32Array,
  x: Float64Array,
  y: Float64Array,
): number {
  let count = 0;
  for (let k = 1; k < n; k++) {
    const lo = xs[k - 1];
    const hi = xs[k];
    if (!(lo < hi)) continue;
    count += rows.countAt(rowY, lo, hi);
    for (let m = 0; m < partners.length; m++) {
      const q = partners[m];
      if (y[q] === rowY && lo < x[q] && x[q] < hi) count--;
    }
  }
  return count;
}

/** Reversed pairs among the persons of one old row that share a new row. */
function oldRowInversions(row: OldRow, x: Float64Array, y: Float64Array): number {
  const { records, oldX } = row;
  const n = records.length;
  const newY = y[records[0]];
  let oneRow = true;
  for (let k = 1; k < n; k++) if (y[records[k]] !== newY) oneRow = false;
  if (!oneRow) {
    let count = 0;
    const byNewY = new Map<number, number[]>();
    for (let k = 0; k < n; k++) {
      const list = byNewY.get(y[records[k]]);
      if (list) list.push(k);
      else byNewY.set(y[records[k]], [k]);
    }
    for (const ks of byNewY.values()) {
      if (ks.length < 2) continue;
      count += inversionsOf(
        Float64Array.from(ks, (k) => oldX[k]),
        Float64Array.from(ks, (k) => x[records[k]]),
      );
    }
    return count;
  }
  const newX = new Float64Array(n);
  for (let k = 0; k < n; k++) newX[k] = x[records[k]];
  return inversionsOf(oldX, newX);
}

/**
 * Pairs whose old x are in one order and new x strictly in the other, with `oldX` ascending: equal old x are put
 * in ascending new x so that they never count.
 */
function inversionsOf(oldX: Float64Array, newX: Float64Array): number {
  const n = oldX.length;
  for (let start = 0; start < n; ) {
    let end = start + 1;
    while (end < n && oldX[end] === oldX[start]) end++;
    if (end - start > 1) newX.subarray(start, end).sort();
    start = end;
  }
  return inversionsInPlace(newX, new Float64Array(n), 0, n);
}

/** Numbers as the records hold them, or as columns. */
type NumberColumn = Float64Array | number[];

/** Pairs i < j with values[i] > values[j] within lo … hi − 1, sorting that range (merge sort). */
function inversionsInPlace(values: NumberColumn, buffer: NumberColumn, lo: number, hi: number): number {
  if (hi - lo < 2) return 0;
  const mid = (lo + hi) >> 1;
  let n = inversionsInPlace(values, buffer, lo, mid) + inversionsInPlace(values, buffer, mid, hi);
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
}
