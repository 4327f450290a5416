/**
 * The children-bar levels of the combs of one band (a union's trunk and the drops to its children), over columns
 * of numbers: ordered longest first, each comb takes the lowest level no earlier overlapping comb holds, then
 * neighbour swaps are kept while they lower the crossings between bars of different levels of one rank.
 *
 * Only combs whose spans overlap can hold a level from each other or add to the cost, so both are computed over
 * the overlap graph of the band.
 */
import { LINK } from '../render/constants.ts';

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

/** Every level below the cap taken: a comb meeting these goes to the cap whatever else it meets. */
const ALL_LEVELS_TAKEN = (1 << LINK.childrenBarLevels) - 1;

/**
 * Levels of the combs `members` (indices into `t`) of one band, written to `levels` at each comb's index.
 * Returns the combs in their final order.
 */
export function bandLevelsInto(t: CombColumns, members: readonly number[], levels: Int32Array): number[] {
  const { min, max, rank, ids } = t;
  const ordered = members.slice().sort((a, b) => {
    const la = max[a] - min[a];
    const lb = max[b] - min[b];
    if (la !== lb) return lb - la;
    if (min[a] !== min[b]) return min[a] - min[b];
    return ids[a] < ids[b] ? -1 : ids[a] > ids[b] ? 1 : 0;
  });
  const n = ordered.length;
  if (n === 1) {
    levels[ordered[0]] = 0;
    return ordered;
  }

  // Overlap graph over indices of `ordered` (as adjacency lists in one array), and the pairs of one rank whose
  // cost is computed when first needed: most bands settle without a swap, and then only the pairs whose two combs
  // got different levels are costed. aUpper / bUpper: cost when the first / second comb is the upper one.
  const pairA: number[] = [];
  const pairB: number[] = [];
  const edgeA: number[] = [];
  const edgeB: number[] = [];
  const bySpan = ordered.map((_, i) => i).sort((i, j) => min[ordered[i]] - min[ordered[j]]);
  for (let p = 0; p < n; p++) {
    const a = bySpan[p];
    const ci = ordered[a];
    for (let q = p + 1; q < n && min[ordered[bySpan[q]]] < max[ci]; q++) {
      const b = bySpan[q];
      const cj = ordered[b];
      if (!(min[ci] < max[cj] && min[cj] < max[ci])) continue;
      pairA.push(a);
      pairB.push(b);
      if (rank[ci] === rank[cj]) {
        edgeA.push(a);
        edgeB.push(b);
      }
    }
  }
  const degreeStart = new Int32Array(n + 1);
  for (let k = 0; k < pairA.length; k++) {
    degreeStart[pairA[k] + 1]++;
    degreeStart[pairB[k] + 1]++;
  }
  for (let i = 0; i < n; i++) degreeStart[i + 1] += degreeStart[i];
  const neighbours = new Int32Array(degreeStart[n]);
  const fill = degreeStart.slice(0, n);
  for (let k = 0; k < pairA.length; k++) {
    neighbours[fill[pairA[k]]++] = pairB[k];
    neighbours[fill[pairB[k]]++] = pairA[k];
  }
  const edgeCount = edgeA.length;
  const aUpper = new Float64Array(edgeCount).fill(-1);
  const bUpper = new Float64Array(edgeCount).fill(-1);

  const position = new Int32Array(n);
  const levelOf = new Int32Array(n);
  const orderIdx = new Int32Array(n);
  for (let i = 0; i < n; i++) orderIdx[i] = position[i] = i;

  /** The lowest level that no overlapping comb placed before `pos` holds, capped at the last level. */
  const lowestFreeLevel = (c: number, pos: number): number => {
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
  };
  const contribution = (k: number, la: number, lb: number): number => {
    if (la === lb) return 0;
    if (la < lb) return aUpper[k] >= 0 ? aUpper[k] : (aUpper[k] = pairCost(t, ordered[edgeA[k]], ordered[edgeB[k]]));
    return bUpper[k] >= 0 ? bUpper[k] : (bUpper[k] = pairCost(t, ordered[edgeB[k]], ordered[edgeA[k]]));
  };
  const finish = (): number[] => {
    for (let i = 0; i < n; i++) levels[ordered[i]] = levelOf[i];
    return Array.from(orderIdx, (i) => ordered[i]);
  };

  for (let pos = 0; pos < n; pos++) levelOf[pos] = lowestFreeLevel(pos, pos);
  let current = 0;
  for (let k = 0; k < edgeCount; k++) current += contribution(k, levelOf[edgeA[k]], levelOf[edgeB[k]]);
  if (current === 0) return finish();

  const costStart = new Int32Array(n + 1);
  for (let k = 0; k < edgeCount; k++) {
    costStart[edgeA[k] + 1]++;
    costStart[edgeB[k] + 1]++;
  }
  for (let i = 0; i < n; i++) costStart[i + 1] += costStart[i];
  const costEdges = new Int32Array(costStart[n]);
  const costFill = costStart.slice(0, n);
  for (let k = 0; k < edgeCount; k++) {
    costEdges[costFill[edgeA[k]]++] = k;
    costEdges[costFill[edgeB[k]]++] = k;
  }
  const dirty = new Uint8Array(n);
  const oldLevel = new Int32Array(n);
  const changed = new Int32Array(n);
  let changedCount = 0;
  const edgeStamp = new Int32Array(edgeCount);
  const changedStamp = new Int32Array(n);
  let stamp = 0;
  const before = (c: number) => (changedStamp[c] === stamp ? oldLevel[c] : levelOf[c]);

  /**
   * Swaps positions i and i + 1 and updates the levels that change: only the two swapped combs can change
   * directly, and a comb after them only when an earlier neighbour changed. Returns the change of cost.
   */
  const swapAt = (i: number): number => {
    const first = orderIdx[i];
    orderIdx[i] = orderIdx[i + 1];
    orderIdx[i + 1] = first;
    position[orderIdx[i]] = i;
    position[orderIdx[i + 1]] = i + 1;
    changedCount = 0;
    dirty[orderIdx[i]] = 1;
    dirty[orderIdx[i + 1]] = 1;
    for (let pos = i; pos < n; pos++) {
      const c = orderIdx[pos];
      if (!dirty[c]) continue;
      dirty[c] = 0;
      const level = lowestFreeLevel(c, pos);
      if (level === levelOf[c]) continue;
      oldLevel[c] = levelOf[c];
      changed[changedCount++] = c;
      levelOf[c] = level;
      for (let k = degreeStart[c]; k < degreeStart[c + 1]; k++) {
        const other = neighbours[k];
        if (position[other] > pos) dirty[other] = 1;
      }
    }
    stamp++;
    for (let m = 0; m < changedCount; m++) changedStamp[changed[m]] = stamp;
    let delta = 0;
    for (let m = 0; m < changedCount; m++) {
      const c = changed[m];
      for (let e = costStart[c]; e < costStart[c + 1]; e++) {
        const k = costEdges[e];
        if (edgeStamp[k] === stamp) continue;
        edgeStamp[k] = stamp;
        const a = edgeA[k];
        const b = edgeB[k];
        delta += contribution(k, levelOf[a], levelOf[b]) - contribution(k, before(a), before(b));
      }
    }
    return delta;
  };
  const undoSwap = (i: number) => {
    for (let m = 0; m < changedCount; m++) levelOf[changed[m]] = oldLevel[changed[m]];
    const first = orderIdx[i];
    orderIdx[i] = orderIdx[i + 1];
    orderIdx[i + 1] = first;
    position[orderIdx[i]] = i;
    position[orderIdx[i + 1]] = i + 1;
  };
  const overlap = (a: number, b: number) => {
    const ca = ordered[a];
    const cb = ordered[b];
    return min[ca] < max[cb] && min[cb] < max[ca];
  };

  for (let sweep = 0; sweep < MAX_SWEEPS && current > 0; sweep++) {
    let kept = false;
    for (let i = 0; i + 1 < n; i++) {
      // Swapping two combs that do not overlap changes no level, so it cannot lower the cost.
      if (!overlap(orderIdx[i], orderIdx[i + 1])) continue;
      const delta = swapAt(i);
      if (delta < 0) {
        current += delta;
        kept = true;
      } else undoSwap(i);
    }
    if (!kept) break;
  }
  return finish();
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
    if (upperTrunk < d ? upperTrunk < lowerTrunk && lowerTrunk < d : d < lowerTrunk && lowerTrunk < upperTrunk) containing++;
  }
  return cost + (dropStart[lower + 1] - dropStart[lower]) * containing;
}
