/**
 * Sorting and searching node numbers by a key column, for the placement's rows. The sort is stable (equal keys
 * keep their order), so it orders exactly as a stable sort by the same key over the same list does; the keys are
 * finite numbers.
 */

/** Runs shorter than this are extended by insertion before merging. */
const RUN = 16;

let runEnds = new Int32Array(64);

/**
 * Sorts items[0 … length − 1] by key[item], ascending; scratch holds at least length numbers. A merge of the
 * runs already in order (strictly descending runs reversed), so rows that are nearly sorted cost little.
 */
export function sortByKey(items: Int32Array, length: number, key: Float64Array, scratch: Int32Array): void {
  if (length < 2) return;
  let runs = 0;
  for (let i = 0; i < length; ) {
    let j = i + 1;
    if (j < length && key[items[j]] < key[items[i]]) {
      while (j + 1 < length && key[items[j + 1]] < key[items[j]]) j++;
      j++;
      for (let a = i, b = j - 1; a < b; a++, b--) {
        const swap = items[a];
        items[a] = items[b];
        items[b] = swap;
      }
    } else {
      while (j < length && !(key[items[j]] < key[items[j - 1]])) j++;
    }
    const end = Math.min(Math.max(j, i + RUN), length);
    if (end > j) insertionSort(items, i, j, end, key);
    if (runs === runEnds.length) {
      const grown = new Int32Array(runs * 2);
      grown.set(runEnds);
      runEnds = grown;
    }
    runEnds[runs++] = end;
    i = end;
  }
  let from = items;
  let to = scratch;
  while (runs > 1) {
    let merged = 0;
    let lo = 0;
    for (let r = 0; r < runs; r += 2) {
      const mid = runEnds[r];
      const hi = r + 1 < runs ? runEnds[r + 1] : mid;
      let i = lo;
      let j = mid;
      let k = lo;
      while (i < mid && j < hi) to[k++] = key[from[j]] < key[from[i]] ? from[j++] : from[i++];
      while (i < mid) to[k++] = from[i++];
      while (j < hi) to[k++] = from[j++];
      runEnds[merged++] = hi;
      lo = hi;
    }
    runs = merged;
    const swap = from;
    from = to;
    to = swap;
  }
  if (from !== items) items.set(from.subarray(0, length));
}

/**
 * Sorts items[0 … length − 1] by key[item], then place[item] for equal keys (places all different), ascending. The
 * outcome does not depend on the items' first order, so a list sorted before the keys last changed sorts quickly
 * into exactly what a stable sort of the list in place order gives.
 */
export function sortByKeyAndPlace(
  items: Int32Array,
  length: number,
  key: Float64Array,
  place: Int32Array,
  scratch: Int32Array,
): void {
  if (length < 2) return;
  let runs = 0;
  for (let i = 0; i < length; ) {
    let j = i + 1;
    if (j < length && precedes(key, place, items[j], items[i])) {
      while (j + 1 < length && precedes(key, place, items[j + 1], items[j])) j++;
      j++;
      for (let a = i, b = j - 1; a < b; a++, b--) {
        const swap = items[a];
        items[a] = items[b];
        items[b] = swap;
      }
    } else {
      while (j < length && !precedes(key, place, items[j], items[j - 1])) j++;
    }
    const end = Math.min(Math.max(j, i + RUN), length);
    for (let k = j; k < end; k++) {
      const item = items[k];
      let m = k - 1;
      while (m >= i && precedes(key, place, item, items[m])) {
        items[m + 1] = items[m];
        m--;
      }
      items[m + 1] = item;
    }
    if (runs === runEnds.length) {
      const grown = new Int32Array(runs * 2);
      grown.set(runEnds);
      runEnds = grown;
    }
    runEnds[runs++] = end;
    i = end;
  }
  let from = items;
  let to = scratch;
  while (runs > 1) {
    let merged = 0;
    let lo = 0;
    for (let r = 0; r < runs; r += 2) {
      const mid = runEnds[r];
      const hi = r + 1 < runs ? runEnds[r + 1] : mid;
      let i = lo;
      let j = mid;
      let k = lo;
      while (i < mid && j < hi) to[k++] = precedes(key, place, from[j], from[i]) ? from[j++] : from[i++];
      while (i < mid) to[k++] = from[i++];
      while (j < hi) to[k++] = from[j++];
      runEnds[merged++] = hi;
      lo = hi;
    }
    runs = merged;
    const swap = from;
    from = to;
    to = swap;
  }
  if (from !== items) items.set(from.subarray(0, length));
}

/** Whether item a comes before item b: a smaller key, or the same key and a smaller place. */
function precedes(key: Float64Array, place: Int32Array, a: number, b: number): boolean {
  const ka = key[a];
  const kb = key[b];
  return ka < kb || (ka === kb && place[a] < place[b]);
}

/** Insertion sort of items[lo … hi − 1] whose part before `sorted` is already in order. */
function insertionSort(items: Int32Array, lo: number, sorted: number, hi: number, key: Float64Array): void {
  for (let i = sorted; i < hi; i++) {
    const item = items[i];
    const k = key[item];
    let j = i - 1;
    while (j >= lo && key[items[j]] > k) {
      items[j + 1] = items[j];
      j--;
    }
    items[j + 1] = item;
  }
}

/** Sorts values[0 … count − 1] ascending, by insertion: for short columns, or columns already nearly in order. */
export function insertionSortValues(values: Float64Array, count: number): void {
  for (let i = 1; i < count; i++) {
    const v = values[i];
    let j = i - 1;
    while (j >= 0 && values[j] > v) {
      values[j + 1] = values[j];
      j--;
    }
    values[j + 1] = v;
  }
}

/** The first place in values[from … to − 1] (ascending) whose value is at least v; to when none is. */
export function lowerBoundIn(values: Float64Array, from: number, to: number, v: number): number {
  let lo = from;
  let hi = to;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (values[mid] < v) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

/** The first place in values[from … to − 1] (ascending) whose value is above v; to when none is. */
export function upperBoundIn(values: Float64Array, from: number, to: number, v: number): number {
  let lo = from;
  let hi = to;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (values[mid] <= v) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}
