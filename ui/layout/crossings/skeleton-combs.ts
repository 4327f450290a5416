/**
 * The children-bar levels of the combs of one band (a union's trunk and the drops to its children), over columns
 * of numbers: ordered longest first, each comb takes the lowest level no earlier overlapping comb holds, then
 * neighbour swaps are kept while they lower the crossings between bars of different levels of one rank.
 *
 * Only combs whose spans overlap can hold a level from each other or add to the cost, so both are computed over
 * the overlap graph of the band.
 */
import { LINK } from '../../render/constants.ts';

/** Combs as columns; the drops of comb c are drops[dropStart[c]] … drops[dropStart[c + 1] − 1]. */
export interface CombColumns {
  /** The union's id, the last tie-break of the order. */
  readonly ids: readonly string[];
  readonly dropStart: Int32Array;
  readonly drops: Float64Array;
  readonly trunk: Float64Array;
  readonly min: Float64Array;
  readonly max: Float64Array;
  /** y of the first child, rounded: only combs of one rank can cross each other's bars. */
  readonly rank: Float64Array;
  /**
   * The farthest drop left and right of the trunk (Infinity / −Infinity when none): the bars of a comb cover
   * exactly (farLeft, trunk) and (trunk, farRight).
   */
  readonly farLeft: Float64Array;
  readonly farRight: Float64Array;
}

export function combColumns(ids: readonly string[], dropStart: Int32Array): CombColumns {
  const n = ids.length;
  return {
    ids,
    dropStart,
    drops: new Float64Array(dropStart[n]),
    trunk: new Float64Array(n),
    min: new Float64Array(n),
    max: new Float64Array(n),
    rank: new Float64Array(n),
    farLeft: new Float64Array(n),
    farRight: new Float64Array(n),
  };
}

/** Span and far drops of comb c, from its trunk and drops. */
export function measureComb(t: CombColumns, c: number): void {
  const trunk = t.trunk[c];
  let min = trunk;
  let max = trunk;
  let farLeft = Infinity;
  let farRight = -Infinity;
  for (let k = t.dropStart[c]; k < t.dropStart[c + 1]; k++) {
    const d = t.drops[k];
    if (d < min) min = d;
    if (d > max) max = d;
    if (d < trunk && d < farLeft) farLeft = d;
    if (d > trunk && d > farRight) farRight = d;
  }
  t.min[c] = min;
  t.max[c] = max;
  t.farLeft[c] = farLeft;
  t.farRight[c] = farRight;
}

const MAX_SWEEPS = 3;

/** Levels a comb can hold: 0 … the cap. */
const LEVELS = LINK.childrenBarLevels + 1;

/** Every level below the cap taken: a comb meeting these goes to the cap whatever else it meets. */
const ALL_LEVELS_TAKEN = (1 << LINK.childrenBarLevels) - 1;

/**
 * The levels of the combs of one band at a time, with scratch space kept from one band and one placement to the
 * next. After `level`, `order[0 … n − 1]` holds the band's combs in their final order.
 */
export class BandLeveller {
  order: Int32Array = new Int32Array(0);
  // The band's combs ordered longest first (`ordered[i]` is a comb of the table); everything below works on
  // indices i of this ordering.
  private ordered: Int32Array = new Int32Array(0);
  private bySpan: number[] = [];
  private spanMin: Float64Array = new Float64Array(0);
  private spanMax: Float64Array = new Float64Array(0);
  private spanRank: Float64Array = new Float64Array(0);
  private spanComb: Int32Array = new Int32Array(0);
  // Overlap graph as adjacency lists in one array, and the pairs of one rank whose cost is computed when first
  // needed: most bands settle without a swap, and then only the pairs whose two combs got different levels are
  // costed. aUpper / bUpper: cost when the first / second comb is the upper one.
  private edgeA: Int32Array = new Int32Array(0);
  private edgeB: Int32Array = new Int32Array(0);
  private edgeCount = 0;
  private degreeStart: Int32Array = new Int32Array(0);
  private neighbours: Int32Array = new Int32Array(0);
  /** For each neighbour entry, the cost pair of the two combs, or −1 when they are of different ranks. */
  private neighbourPair: Int32Array = new Int32Array(0);
  private fill: Int32Array = new Int32Array(0);
  private aUpper: Float64Array = new Float64Array(0);
  private bUpper: Float64Array = new Float64Array(0);
  private position: Int32Array = new Int32Array(0);
  private levelOf: Int32Array = new Int32Array(0);
  private dirty: Uint8Array = new Uint8Array(0);
  private oldLevel: Int32Array = new Int32Array(0);
  private changed: Int32Array = new Int32Array(0);
  private changedCount = 0;
  private edgeStamp: Int32Array = new Int32Array(0);
  private changedStamp: Int32Array = new Int32Array(0);
  /** taken[c * LEVELS + l]: earlier neighbours of comb c at level l (during the swaps). */
  private taken: Int32Array = new Int32Array(0);
  private stamp = 0;
  private n = 0;
  private table: CombColumns | null = null;

  /**
   * Levels of the combs `members` (indices into `t`) of one band, written to `levels` at each comb's index.
   * Returns how many combs `order` holds.
   */
  level(t: CombColumns, members: readonly number[], levels: Int32Array): number {
    const { min, max, ids } = t;
    const sorted = members.slice().sort((a, b) => {
      const la = max[a] - min[a];
      const lb = max[b] - min[b];
      if (la !== lb) return lb - la;
      if (min[a] !== min[b]) return min[a] - min[b];
      return ids[a] < ids[b] ? -1 : ids[a] > ids[b] ? 1 : 0;
    });
    const n = sorted.length;
    this.reserve(n);
    this.n = n;
    this.table = t;
    const { ordered, order } = this;
    for (let i = 0; i < n; i++) ordered[i] = sorted[i];
    if (n === 1) {
      levels[ordered[0]] = 0;
      order[0] = ordered[0];
      return 1;
    }
    this.buildGraph(t);
    const { position, levelOf, edgeA, edgeB } = this;
    for (let i = 0; i < n; i++) {
      order[i] = i;
      position[i] = i;
    }
    for (let pos = 0; pos < n; pos++) levelOf[pos] = this.lowestFreeLevel(pos, pos);
    let current = 0;
    for (let k = 0; k < this.edgeCount; k++) current += this.contribution(k, levelOf[edgeA[k]], levelOf[edgeB[k]]);
    if (current > 0) this.lowerCost(current);
    for (let i = 0; i < n; i++) {
      levels[ordered[i]] = levelOf[i];
      order[i] = ordered[order[i]];
    }
    return n;
  }

  private reserve(n: number): void {
    if (this.ordered.length >= n) return;
    const size = Math.max(n, 2 * this.ordered.length, 16);
    this.order = new Int32Array(size);
    this.ordered = new Int32Array(size);
    this.degreeStart = new Int32Array(size + 1);
    this.fill = new Int32Array(size);
    this.position = new Int32Array(size);
    this.levelOf = new Int32Array(size);
    this.dirty = new Uint8Array(size);
    this.oldLevel = new Int32Array(size);
    this.changed = new Int32Array(size);
    this.changedStamp = new Int32Array(size);
    this.taken = new Int32Array(LEVELS * size);
    this.spanMin = new Float64Array(size);
    this.spanMax = new Float64Array(size);
    this.spanRank = new Float64Array(size);
    this.spanComb = new Int32Array(size);
  }

  private buildGraph(t: CombColumns): void {
    const { min, max, rank } = t;
    const { ordered } = this;
    const n = this.n;
    const bySpan = this.bySpan;
    bySpan.length = n;
    for (let i = 0; i < n; i++) bySpan[i] = i;
    bySpan.sort((i, j) => min[ordered[i]] - min[ordered[j]]);
    // Spans in the order of their least x.
    const { spanMin, spanMax, spanRank, spanComb, degreeStart, fill } = this;
    for (let p = 0; p < n; p++) {
      const c = ordered[bySpan[p]];
      spanMin[p] = min[c];
      spanMax[p] = max[c];
      spanRank[p] = rank[c];
      spanComb[p] = bySpan[p];
    }
    // Two passes over the overlapping pairs: the number of neighbours of each comb, then the lists themselves with
    // the cost pair (of one rank) each entry belongs to, or −1.
    degreeStart.fill(0, 0, n + 1);
    for (let p = 0; p < n; p++) {
      const lowI = spanMin[p];
      const highI = spanMax[p];
      for (let q = p + 1; q < n && spanMin[q] < highI; q++) {
        if (!(lowI < spanMax[q] && spanMin[q] < highI)) continue;
        degreeStart[spanComb[p] + 1]++;
        degreeStart[spanComb[q] + 1]++;
      }
    }
    for (let i = 0; i < n; i++) degreeStart[i + 1] += degreeStart[i];
    const entries = degreeStart[n];
    if (this.neighbours.length < entries) {
      const size = Math.max(entries, 2 * this.neighbours.length);
      this.neighbours = new Int32Array(size);
      this.neighbourPair = new Int32Array(size);
    }
    if (this.edgeA.length < entries / 2) {
      const size = Math.max(entries / 2, 2 * this.edgeA.length);
      this.edgeA = new Int32Array(size);
      this.edgeB = new Int32Array(size);
    }
    const { neighbours, neighbourPair, edgeA, edgeB } = this;
    for (let i = 0; i < n; i++) fill[i] = degreeStart[i];
    let edgeCount = 0;
    for (let p = 0; p < n; p++) {
      const lowI = spanMin[p];
      const highI = spanMax[p];
      const a = spanComb[p];
      for (let q = p + 1; q < n && spanMin[q] < highI; q++) {
        if (!(lowI < spanMax[q] && spanMin[q] < highI)) continue;
        const b = spanComb[q];
        let edge = -1;
        if (spanRank[p] === spanRank[q]) {
          edge = edgeCount++;
          edgeA[edge] = a;
          edgeB[edge] = b;
        }
        neighbours[fill[a]] = b;
        neighbourPair[fill[a]++] = edge;
        neighbours[fill[b]] = a;
        neighbourPair[fill[b]++] = edge;
      }
    }
    this.edgeCount = edgeCount;
    if (this.aUpper.length < edgeCount) {
      this.aUpper = new Float64Array(Math.max(edgeCount, 2 * this.aUpper.length));
      this.bUpper = new Float64Array(this.aUpper.length);
    }
    this.aUpper.fill(-1, 0, edgeCount);
    this.bUpper.fill(-1, 0, edgeCount);
  }

  /** The lowest level that no overlapping comb placed before `pos` holds, capped at the last level. */
  private lowestFreeLevel(c: number, pos: number): number {
    const { degreeStart, neighbours, position, levelOf } = this;
    let taken = 0;
    for (let k = degreeStart[c]; k < degreeStart[c + 1]; k++) {
      const other = neighbours[k];
      if (position[other] < pos) {
        taken |= 1 << levelOf[other];
        if ((taken & ALL_LEVELS_TAKEN) === ALL_LEVELS_TAKEN) return LINK.childrenBarLevels;
      }
    }
    let level = 0;
    while (taken & (1 << level)) level++;
    return Math.min(level, LINK.childrenBarLevels);
  }

  private contribution(k: number, la: number, lb: number): number {
    if (la === lb) return 0;
    const { ordered, edgeA, edgeB } = this;
    const t = this.table!;
    if (la < lb) {
      const known = this.aUpper[k];
      return known >= 0 ? known : (this.aUpper[k] = pairCost(t, ordered[edgeA[k]], ordered[edgeB[k]]));
    }
    const known = this.bUpper[k];
    return known >= 0 ? known : (this.bUpper[k] = pairCost(t, ordered[edgeB[k]], ordered[edgeA[k]]));
  }

  /** Neighbour swaps of the order kept while they lower the cost, for at most MAX_SWEEPS sweeps. */
  private lowerCost(start: number): void {
    const n = this.n;
    const { edgeCount, ordered, order } = this;
    const { min, max } = this.table!;
    this.dirty.fill(0, 0, n);
    this.changedStamp.fill(0, 0, n);
    if (this.edgeStamp.length < edgeCount) {
      this.edgeStamp = new Int32Array(Math.max(edgeCount, 2 * this.edgeStamp.length));
    }
    this.edgeStamp.fill(0, 0, edgeCount);
    this.stamp = 0;
    // Levels held by each comb's earlier neighbours, counted per level: a comb's level is then found at once.
    const { taken, position, levelOf, degreeStart, neighbours } = this;
    taken.fill(0, 0, LEVELS * n);
    for (let c = 0; c < n; c++) {
      for (let k = degreeStart[c]; k < degreeStart[c + 1]; k++) {
        const other = neighbours[k];
        if (position[other] < position[c]) taken[c * LEVELS + levelOf[other]]++;
      }
    }

    let current = start;
    for (let sweep = 0; sweep < MAX_SWEEPS && current > 0; sweep++) {
      let kept = false;
      for (let i = 0; i + 1 < n; i++) {
        // Swapping two combs that do not overlap changes no level, so it cannot lower the cost.
        const ca = ordered[order[i]];
        const cb = ordered[order[i + 1]];
        if (!(min[ca] < max[cb] && min[cb] < max[ca])) continue;
        const delta = this.swapAt(i);
        if (delta < 0) {
          current += delta;
          kept = true;
        } else this.undoSwap(i);
      }
      if (!kept) break;
    }
  }

  private swapOrder(i: number): void {
    const { order, position } = this;
    const first = order[i];
    order[i] = order[i + 1];
    order[i + 1] = first;
    position[order[i]] = i;
    position[order[i + 1]] = i + 1;
  }

  /** The lowest level that no earlier overlapping comb holds, capped at the last level, from the counts. */
  private freeLevel(c: number): number {
    const { taken } = this;
    let level = 0;
    while (level < LINK.childrenBarLevels && taken[c * LEVELS + level] > 0) level++;
    return level;
  }

  /** Comb c moves from one level to another: its later neighbours count it at the new one. */
  private moveLevel(c: number, from: number, to: number): void {
    const { degreeStart, neighbours, position, taken } = this;
    const pos = position[c];
    this.levelOf[c] = to;
    for (let k = degreeStart[c]; k < degreeStart[c + 1]; k++) {
      const other = neighbours[k];
      if (position[other] > pos) {
        taken[other * LEVELS + from]--;
        taken[other * LEVELS + to]++;
      }
    }
  }

  /**
   * Swaps positions i and i + 1 and updates the levels that change: only the two swapped combs can change
   * directly, and a comb after them only when an earlier neighbour changed. Returns the change of cost.
   */
  private swapAt(i: number): number {
    const { order, position, dirty, levelOf, oldLevel, changed, degreeStart, neighbours, taken } = this;
    // The two overlap: the one moving back stops counting the other as earlier, and the other starts counting it.
    const back = order[i + 1];
    const ahead = order[i];
    taken[back * LEVELS + levelOf[ahead]]--;
    taken[ahead * LEVELS + levelOf[back]]++;
    this.swapOrder(i);
    const n = this.n;
    let changedCount = 0;
    dirty[order[i]] = 1;
    dirty[order[i + 1]] = 1;
    // Combs still to look at; the scan ends with the last of them.
    let pending = 2;
    for (let pos = i; pos < n && pending > 0; pos++) {
      const c = order[pos];
      if (!dirty[c]) continue;
      dirty[c] = 0;
      pending--;
      const level = this.freeLevel(c);
      if (level === levelOf[c]) continue;
      oldLevel[c] = levelOf[c];
      changed[changedCount++] = c;
      this.moveLevel(c, levelOf[c], level);
      for (let k = degreeStart[c]; k < degreeStart[c + 1]; k++) {
        const other = neighbours[k];
        if (position[other] > pos && !dirty[other]) {
          dirty[other] = 1;
          pending++;
        }
      }
    }
    this.changedCount = changedCount;
    const stamp = ++this.stamp;
    const { changedStamp, edgeStamp, neighbourPair, edgeA, edgeB } = this;
    for (let m = 0; m < changedCount; m++) changedStamp[changed[m]] = stamp;
    let delta = 0;
    for (let m = 0; m < changedCount; m++) {
      const c = changed[m];
      for (let e = degreeStart[c]; e < degreeStart[c + 1]; e++) {
        const k = neighbourPair[e];
        if (k < 0 || edgeStamp[k] === stamp) continue;
        edgeStamp[k] = stamp;
        const a = edgeA[k];
        const b = edgeB[k];
        const beforeA = changedStamp[a] === stamp ? oldLevel[a] : levelOf[a];
        const beforeB = changedStamp[b] === stamp ? oldLevel[b] : levelOf[b];
        delta += this.contribution(k, levelOf[a], levelOf[b]) - this.contribution(k, beforeA, beforeB);
      }
    }
    return delta;
  }

  private undoSwap(i: number): void {
    const { changed, levelOf, oldLevel, order, taken } = this;
    for (let m = this.changedCount - 1; m >= 0; m--) {
      const c = changed[m];
      this.moveLevel(c, levelOf[c], oldLevel[c]);
    }
    this.swapOrder(i);
    const back = order[i + 1];
    const ahead = order[i];
    taken[ahead * LEVELS + levelOf[back]]--;
    taken[back * LEVELS + levelOf[ahead]]++;
  }
}

/**
 * Crossings between the bars of two combs when `upper`'s bar is the higher one: each drop of `upper` strictly
 * inside a bar of `lower`, and the trunk of `lower` strictly inside a bar of `upper` once per drop of `lower`.
 */
function pairCost(t: CombColumns, upper: number, lower: number): number {
  const { drops, dropStart } = t;
  const lowerTrunk = t.trunk[lower];
  const upperTrunk = t.trunk[upper];
  const farLeft = t.farLeft[lower];
  const farRight = t.farRight[lower];
  let cost = 0;
  let containing = 0;
  for (let k = dropStart[upper]; k < dropStart[upper + 1]; k++) {
    const d = drops[k];
    if ((lowerTrunk < d && d < farRight) || (farLeft < d && d < lowerTrunk)) cost++;
    // The trunk of `lower` strictly between `upper`'s trunk and this drop.
    if (upperTrunk < d ? upperTrunk < lowerTrunk && lowerTrunk < d : d < lowerTrunk && lowerTrunk < upperTrunk) {
      containing++;
    }
  }
  return cost + (dropStart[lower + 1] - dropStart[lower]) * containing;
}
