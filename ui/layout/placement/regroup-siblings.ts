/**
 * Brings siblings that the placement left apart back together under their parents.
 *
 * Unmarried sibships with something foreign between them and their parents are laid out again under the parents,
 * 130 apart, when that place is free. In a sibship with married members, single siblings cut off from every married
 * sibling are moved next to the married block, on the side that crosses fewer foreign families on the way to the
 * parents.
 */
import { insertionSortValues, lowerBoundIn, sortByKey, sortByKeyAndPlace, upperBoundIn } from '../sorting/dense-sort.ts';
import { CENTRING_OFFSET, type DenseBasis, type Placement, SIBLING_SPACING } from './placement-rules.ts';

/** What regrouping needs of each filiation source that does not depend on the order being placed. */
interface SourceTable {
  /** The sources with existing children, in the structure's order. */
  readonly sources: Int32Array;
  /** Per source number: existing children without repeats, in child order; the married ones; the married block. */
  readonly children: Lists;
  readonly married: Lists;
  /** The married children, their unions and those unions' partners. */
  readonly block: Lists;
  /** Sources (in the structure's order) that have an existing child in each generation. */
  readonly sourcesByGeneration: ReadonlyMap<number, Int32Array>;
  /** Per node number: the generations of its existing children when it is a source (a single parent moves). */
  readonly childGenerations: ReadonlyMap<number, readonly number[]>;
}

interface Lists {
  readonly start: Int32Array;
  readonly items: Int32Array;
}

const tables = new WeakMap<DenseBasis, SourceTable>();

function sourceTable(p: Placement): SourceTable {
  const known = tables.get(p.d);
  if (known) return known;
  const { indexOf, generation, exists, unionsOf, parents, size } = p.d;
  const childLists = p.d.children;
  const sources: number[] = [];
  const byGeneration = new Map<number, number[]>();
  const childGenerations = new Map<number, number[]>();
  const starts = { children: new Int32Array(size + 1), married: new Int32Array(size + 1), block: new Int32Array(size + 1) };
  const items = { children: [] as number[], married: [] as number[], block: [] as number[] };
  const seen = new Int32Array(size);
  let mark = 0;
  for (const sourceId of p.basis.structure.childrenByUnion.keys()) {
    const source = indexOf.get(sourceId)!;
    // Existing children without repeats, in child order.
    mark++;
    const existing: number[] = [];
    for (let k = childLists.start[source]; k < childLists.start[source + 1]; k++) {
      const c = childLists.items[k];
      if (seen[c] === mark) continue;
      seen[c] = mark;
      if (exists[c]) existing.push(c);
    }
    const generations: number[] = [];
    for (const c of existing) if (!generations.includes(generation[c])) generations.push(generation[c]);
    for (const g of generations) {
      const list = byGeneration.get(g);
      if (list) list.push(source);
      else byGeneration.set(g, [source]);
    }
    childGenerations.set(source, generations);
    if (existing.length === 0) continue;
    sources.push(source);
    starts.children[source + 1] = existing.length;
    items.children.push(...existing);
    mark++;
    let married = 0;
    let block = 0;
    for (const c of existing) {
      if (unionsOf.start[c + 1] === unionsOf.start[c]) continue;
      items.married.push(c);
      married++;
    }
    // The married children, their unions and those unions' partners, each once.
    const addToBlock = (id: number) => {
      if (seen[id] === mark) return;
      seen[id] = mark;
      items.block.push(id);
      block++;
    };
    for (let k = items.married.length - married; k < items.married.length; k++) addToBlock(items.married[k]);
    for (let k = items.married.length - married; k < items.married.length; k++) {
      const m = items.married[k];
      for (let u = unionsOf.start[m]; u < unionsOf.start[m + 1]; u++) {
        const union = unionsOf.items[u];
        addToBlock(union);
        for (let q = parents.start[union]; q < parents.start[union + 1]; q++) addToBlock(parents.items[q]);
      }
    }
    starts.married[source + 1] = married;
    starts.block[source + 1] = block;
  }
  // Each source's items were appended in source order; starts become prefix sums over node numbers, so the items
  // are laid out again by node number.
  const lists = (start: Int32Array, appended: number[]): Lists => {
    const counts = start.slice();
    for (let i = 0; i < size; i++) start[i + 1] += start[i];
    const laid = new Int32Array(start[size]);
    let from = 0;
    for (const source of sources) {
      const n = counts[source + 1];
      for (let k = 0; k < n; k++) laid[start[source] + k] = appended[from + k];
      from += n;
    }
    return { start, items: laid };
  };
  const sourcesByGeneration = new Map<number, Int32Array>();
  for (const [g, list] of byGeneration) sourcesByGeneration.set(g, new Int32Array(list));
  const table: SourceTable = {
    sources: new Int32Array(sources),
    children: lists(starts.children, items.children),
    married: lists(starts.married, items.married),
    block: lists(starts.block, items.block),
    sourcesByGeneration,
    childGenerations,
  };
  tables.set(p.d, table);
  return table;
}

/**
 * One row as regrouping sees it, built when first needed in a pass and kept in step as persons move. The arrays
 * have room for the whole row; the lengths say how much is in use.
 */
interface RowView {
  /** Pass stamp when built for the current pass. */
  built: number;
  /** The row of the order it shows, or −1 when the order has none for its generation. */
  row: number;
  /** Existing nodes of the row, in row order. */
  ids: Int32Array;
  idCount: number;
  /** Obstacles of the row (where they stand, and the source each stands for), sorted by position. */
  obstacleAt: Float64Array;
  obstacleOwner: Int32Array;
  obstacleCount: number;
  /** Where each node with an x stands for the free-place test (a union by its centring position), sorted. */
  standing: Float64Array;
  standingCount: number;
  /** Nodes with an x, sorted by x, and their x. */
  byX: Int32Array;
  byXValues: Float64Array;
  byXCount: number;
}

/** The regrouping of one run: its tables, scratch columns and row views, reused for every order. */
class Regrouping {
  private readonly table: SourceTable;
  private readonly views = new Map<number, RowView>();
  /** Place of each node in its view's ids. */
  private readonly viewPlace: Int32Array;
  private readonly childMark: Int32Array;
  private readonly marriedMark: Int32Array;
  private readonly blockMark: Int32Array;
  private readonly looseMark: Int32Array;
  private readonly list: Int32Array;
  private readonly loose: Int32Array;
  private readonly key: Float64Array;
  private readonly sortScratch: Int32Array;
  /** Entry numbers and their keys, to sort a view's obstacles. */
  private readonly entries: Int32Array;
  private readonly entryKey: Float64Array;
  private readonly entryOwner: Int32Array;
  /** Stamp of the current pass: views built in it hold it. */
  private pass = 0;
  /** Stamp marking the current source's children, married children, block and loose children. */
  private mark = 0;

  constructor(private readonly p: Placement) {
    const n = p.d.size;
    this.table = sourceTable(p);
    this.viewPlace = new Int32Array(n);
    this.childMark = new Int32Array(n);
    this.marriedMark = new Int32Array(n);
    this.blockMark = new Int32Array(n);
    this.looseMark = new Int32Array(n);
    this.list = new Int32Array(n);
    this.loose = new Int32Array(n);
    this.key = new Float64Array(n);
    this.sortScratch = new Int32Array(2 * n + 1);
    this.entries = new Int32Array(2 * n + 1);
    this.entryKey = new Float64Array(2 * n + 1);
    this.entryOwner = new Int32Array(2 * n + 1);
  }

  private viewOf(g: number): RowView {
    const { p, table, key, viewPlace } = this;
    const { exists, union, parentUnion } = p.d;
    let view = this.views.get(g);
    if (view && view.built === this.pass) return view;
    const r = p.rowOf(g);
    const rowLength = r === -1 ? 0 : p.rowStart[r + 1] - p.rowStart[r];
    if (!view || view.ids.length < rowLength) {
      const sourceCount = table.sourcesByGeneration.get(g)?.length ?? 0;
      view = {
        built: 0,
        row: -1,
        ids: new Int32Array(rowLength),
        idCount: 0,
        obstacleAt: new Float64Array(rowLength + sourceCount),
        obstacleOwner: new Int32Array(rowLength + sourceCount),
        obstacleCount: 0,
        standing: new Float64Array(rowLength),
        standingCount: 0,
        byX: new Int32Array(rowLength),
        byXValues: new Float64Array(rowLength),
        byXCount: 0,
      };
      this.views.set(g, view);
    }
    view.built = this.pass;
    view.row = r;
    let idCount = 0;
    let byXCount = 0;
    if (r !== -1) {
      const { rowIds, rowStart, sortedIds } = p;
      for (let k = rowStart[r]; k < rowStart[r + 1]; k++) {
        const id = rowIds[k];
        if (!exists[id]) continue;
        viewPlace[id] = idCount;
        view.ids[idCount++] = id;
      }
      // Every row node has an x; sorted by x then row place, from the last order found.
      for (let k = rowStart[r]; k < rowStart[r + 1]; k++) {
        const id = sortedIds[k];
        if (!exists[id]) continue;
        key[id] = p.effectiveX(id);
        view.byX[byXCount++] = id;
      }
    }
    view.idCount = idCount;
    sortByKeyAndPlace(view.byX, byXCount, key, p.nodePlace, this.sortScratch);
    view.byXCount = byXCount;
    // In x order: each node's x, where it stands (a union a little left of its x, so that column is nearly in
    // order), and the persons' obstacles (already in order).
    const { byX, byXValues, standing, obstacleAt, obstacleOwner } = view;
    let personObstacles = 0;
    for (let k = 0; k < byXCount; k++) {
      const id = byX[k];
      const at = key[id];
      byXValues[k] = at;
      standing[k] = union[id] ? at + CENTRING_OFFSET : at;
      const parent = union[id] ? -1 : parentUnion[id];
      if (parent !== -1) {
        obstacleAt[personObstacles] = at;
        obstacleOwner[personObstacles++] = parent;
      }
    }
    insertionSortValues(standing, byXCount);
    view.standingCount = byXCount;
    // The sources' obstacles, sorted apart, then merged in from the end.
    let entries = 0;
    const sources = table.sourcesByGeneration.get(g);
    if (sources) {
      for (let k = 0; k < sources.length; k++) {
        const source = sources[k];
        if (!p.hasEffectiveX(source)) continue;
        this.entries[entries] = entries;
        this.entryKey[entries] = p.effectiveX(source) + CENTRING_OFFSET;
        this.entryOwner[entries++] = source;
      }
    }
    sortByKey(this.entries, entries, this.entryKey, this.sortScratch);
    let i = personObstacles - 1;
    let j = entries - 1;
    for (let k = personObstacles + entries - 1; j >= 0; k--) {
      const e = this.entries[j];
      if (i >= 0 && obstacleAt[i] > this.entryKey[e]) {
        obstacleAt[k] = obstacleAt[i];
        obstacleOwner[k] = obstacleOwner[i--];
      } else {
        obstacleAt[k] = this.entryKey[e];
        obstacleOwner[k] = this.entryOwner[e];
        j--;
      }
    }
    view.obstacleCount = personObstacles + entries;
    return view;
  }

  private builtView(g: number): RowView | undefined {
    const view = this.views.get(g);
    return view && view.built === this.pass ? view : undefined;
  }

  /** Whether node c stands in the view's ids. */
  private inView(view: RowView, c: number): boolean {
    return view.row !== -1 && this.p.d.exists[c] === 1 && this.p.rowOfNode(c) === view.row;
  }

  /** Moves a person and keeps the sorted rows already built in step with it. */
  private moveTo(id: number, to: number): void {
    const { p } = this;
    if (!p.has[id] || p.d.pinned[id]) return;
    const from = p.x[id];
    if (from === to) return;
    p.x[id] = to;
    const own = this.builtView(p.d.generation[id]);
    if (own) {
      const parent = p.d.parentUnion[id];
      if (parent !== -1) moveObstacle(own, from, to, parent);
      moveValue(own, from, to);
      const at = indexOfId(own.byXValues, own.byX, own.byXCount, from, id);
      if (at >= 0) relocate(own.byXValues, own.byX, own.byXCount, at, to);
    }
    // As a single parent, the person also stands as an obstacle in its children's row.
    const generations = this.table.childGenerations.get(id);
    if (generations) {
      for (const g of generations) {
        const view = this.builtView(g);
        if (view) moveObstacle(view, from + CENTRING_OFFSET, to + CENTRING_OFFSET, id);
      }
    }
  }

  /** Obstacles foreign to the source strictly between two positions of its children's row; b: under the source. */
  private between(row: RowView, source: number, b: number, from: number, to: number): number {
    const { p } = this;
    const { children } = this.table;
    const lo = Math.min(from, to);
    const hi = Math.max(from, to);
    let count = lo < hi ? countInside(row.obstacleAt, row.obstacleCount, lo, hi) : 0;
    for (let i = children.start[source]; i < children.start[source + 1]; i++) {
      const c = children.items[i];
      if (!p.hasEffectiveX(c) || !this.inView(row, c) || p.d.parentUnion[c] !== source) continue;
      const at = p.effectiveX(c);
      if (lo < at && at < hi) count--;
    }
    // The source's own place under itself was counted among the obstacles of this row.
    if (lo < b && b < hi) count--;
    return count;
  }

  /** From a place of the row's ids, whether a married child comes before anything but children of the source. */
  private reachesMarried(row: RowView, start: number, step: number): boolean {
    for (let i = start + step; i >= 0 && i < row.idCount; i += step) {
      const id = row.ids[i];
      if (this.childMark[id] !== this.mark) return false;
      if (this.marriedMark[id] === this.mark) return true;
    }
    return false;
  }

  /** Whether a node extends the married block: in it or a child of the source, and not loose. */
  private joins(id: number): boolean {
    return (this.blockMark[id] === this.mark || this.childMark[id] === this.mark) && this.looseMark[id] !== this.mark;
  }

  run(): void {
    const { p, list, loose, key } = this;
    const { generation } = p.d;
    this.pass = p.stamp();
    const { sources, children, married, block } = this.table;
    for (let k = 0; k < sources.length; k++) {
      const source = sources[k];
      if (!p.hasEffectiveX(source)) continue;
      const b = p.effectiveX(source) + CENTRING_OFFSET;
      const childFrom = children.start[source];
      const childTo = children.start[source + 1];
      const row = this.viewOf(generation[children.items[childFrom]]);

      const marriedFrom = married.start[source];
      const marriedTo = married.start[source + 1];
      if (marriedFrom === marriedTo) {
        let placed = 0;
        for (let i = childFrom; i < childTo; i++) {
          const c = children.items[i];
          if (!this.inView(row, c) || !p.hasEffectiveX(c)) continue;
          list[placed++] = c;
        }
        if (placed === 0) continue;
        let lo = b;
        let hi = b;
        for (let i = 0; i < placed; i++) {
          lo = Math.min(lo, p.effectiveX(list[i]));
          hi = Math.max(hi, p.effectiveX(list[i]));
        }
        if (this.between(row, source, b, lo, hi) === 0) continue;
        for (let i = 0; i < placed; i++) key[list[i]] = p.effectiveX(list[i]);
        sortByKey(list, placed, key, this.sortScratch);
        const first = b - ((placed - 1) * SIBLING_SPACING) / 2;
        const last = first + (placed - 1) * SIBLING_SPACING;
        const freeFrom = first - SIBLING_SPACING;
        const freeTo = last + SIBLING_SPACING;
        let others = freeFrom < freeTo ? countInside(row.standing, row.standingCount, freeFrom, freeTo) : 0;
        for (let i = 0; i < placed; i++) {
          const at = p.effectiveX(list[i]);
          if (freeFrom < at && at < freeTo) others--;
        }
        if (others > 0) continue;
        for (let i = 0; i < placed; i++) this.moveTo(list[i], first + i * SIBLING_SPACING);
        continue;
      }

      if (childTo - childFrom < 2 || marriedTo - marriedFrom === childTo - childFrom) continue;
      const mark = (this.mark = p.stamp());
      for (let i = childFrom; i < childTo; i++) this.childMark[children.items[i]] = mark;
      for (let i = marriedFrom; i < marriedTo; i++) this.marriedMark[married.items[i]] = mark;
      let looseCount = 0;
      for (let i = childFrom; i < childTo; i++) {
        const c = children.items[i];
        if (this.marriedMark[c] === mark || !this.inView(row, c)) continue;
        const place = this.viewPlace[c];
        if (this.reachesMarried(row, place, -1) || this.reachesMarried(row, place, 1)) continue;
        loose[looseCount++] = c;
        this.looseMark[c] = mark;
      }
      if (looseCount === 0) continue;

      let start = -1;
      for (let i = marriedFrom; i < marriedTo; i++) {
        const m = married.items[i];
        if (!p.hasEffectiveX(m)) continue;
        if (start === -1 || Math.abs(p.effectiveX(m) - b) < Math.abs(p.effectiveX(start) - b)) start = m;
      }
      if (start === -1) continue;
      const startIndex = indexOfId(row.byXValues, row.byX, row.byXCount, p.effectiveX(start), start);
      if (startIndex < 0) continue;
      for (let i = block.start[source]; i < block.start[source + 1]; i++) this.blockMark[block.items[i]] = mark;
      const sorted = row.byX;
      let lo = startIndex;
      while (lo > 0 && this.joins(sorted[lo - 1])) lo--;
      let hi = startIndex;
      while (hi < row.byXCount - 1 && this.joins(sorted[hi + 1])) hi++;
      const n = p.effectiveX(sorted[lo]);
      const pEnd = p.effectiveX(sorted[hi]);

      const leftNearest = n - SIBLING_SPACING;
      const rightNearest = pEnd + SIBLING_SPACING;
      const leftObstacles = this.between(row, source, b, leftNearest, b);
      const rightObstacles = this.between(row, source, b, rightNearest, b);
      const goLeft =
        leftObstacles !== rightObstacles
          ? leftObstacles < rightObstacles
          : Math.abs(leftNearest - b) <= Math.abs(rightNearest - b);
      for (let t = 0; t < looseCount; t++) {
        this.moveTo(loose[t], goLeft ? n - (looseCount - t) * SIBLING_SPACING : pEnd + (t + 1) * SIBLING_SPACING);
      }
    }
    // The views kept their rows in x order through the moves: a near order for the next sorts of those rows.
    for (const view of this.views.values()) {
      if (view.built !== this.pass || view.row === -1) continue;
      const from = p.rowStart[view.row];
      if (view.byXCount === p.rowStart[view.row + 1] - from) p.sortedIds.set(view.byX.subarray(0, view.byXCount), from);
    }
  }
}

const regroupings = new WeakMap<Placement, Regrouping>();

export function regroupSiblings(p: Placement): void {
  let regrouping = regroupings.get(p);
  if (!regrouping) regroupings.set(p, (regrouping = new Regrouping(p)));
  regrouping.run();
}

/**
 * Gives the entry at place `at` of a sorted column (with its partner column) the value `to`, moving it to where
 * that value belongs: after the entries equal to it, as removing it and inserting it by upper bound does.
 */
function relocate(values: Float64Array, partner: Int32Array, count: number, at: number, to: number): void {
  const item = partner[at];
  const into = placeAfterMove(values, count, at, to);
  if (into > at) {
    values.copyWithin(at, at + 1, into + 1);
    partner.copyWithin(at, at + 1, into + 1);
  } else if (into < at) {
    values.copyWithin(into + 1, into, at);
    partner.copyWithin(into + 1, into, at);
  }
  values[into] = to;
  partner[into] = item;
}

function moveObstacle(view: RowView, from: number, to: number, owner: number): void {
  const at = view.obstacleAt;
  const owners = view.obstacleOwner;
  const end = view.obstacleCount;
  for (let i = lowerBoundIn(at, 0, end, from); i < end && at[i] === from; i++) {
    if (owners[i] !== owner) continue;
    relocate(at, owners, end, i, to);
    return;
  }
}

function moveValue(view: RowView, from: number, to: number): void {
  const values = view.standing;
  const end = view.standingCount;
  const i = lowerBoundIn(values, 0, end, from);
  if (i >= end || values[i] !== from) return;
  const into = placeAfterMove(values, end, i, to);
  if (into > i) values.copyWithin(i, i + 1, into + 1);
  else if (into < i) values.copyWithin(into + 1, into, i);
  values[into] = to;
}

/**
 * Where the entry at place `at` of a sorted column goes when its value becomes `to`: its upper bound among the
 * other entries. Only the side it moves to is searched: the entries on the other side keep their side of it.
 */
function placeAfterMove(values: Float64Array, count: number, at: number, to: number): number {
  return values[at] <= to ? upperBoundIn(values, at + 1, count, to) - 1 : upperBoundIn(values, 0, at, to);
}

/** How many of the sorted values[0 … count − 1] lie strictly between lo and hi (lo < hi). */
function countInside(values: Float64Array, count: number, lo: number, hi: number): number {
  const from = upperBoundIn(values, 0, count, lo);
  // Few values lie between, as a rule: step through them before searching.
  let to = from;
  for (let steps = 0; steps < 8; steps++, to++) if (to === count || !(values[to] < hi)) return to - from;
  return lowerBoundIn(values, to, count, hi) - from;
}

function indexOfId(values: Float64Array, ids: Int32Array, count: number, x: number, id: number): number {
  for (let i = lowerBoundIn(values, 0, count, x); i < count && values[i] === x; i++) if (ids[i] === id) return i;
  return -1;
}
