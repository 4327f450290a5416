/**
 * Sorting and searching node numbers by a key column, for the placement's rows. The sort is stable (equal keys
 * keep their order), so it orders exactly as a stable sort by the same key over the same list does; the keys are
 * finite numbers.
 */

const RUN = 16;

/** Sorts items[0 … length − 1] by key[item], ascending; scratch holds at least length numbers. */
export function sortByKey(items: Int32Array, length: number, key: Float64Array, scratch: Int32Array): void {
  for (let lo = 0; lo < length; lo += RUN) insertionSort(items, lo, Math.min(lo + RUN, length), key);
  if (length <= RUN) return;
  let from = items;
  let to = scratch;
  for (let width = RUN; width < length; width *= 2) {
    for (let lo = 0; lo < length; lo += 2 * width) {
      const mid = Math.min(lo + width, length);
      const hi = Math.min(lo + 2 * width, length);
      let i = lo;
      let j = mid;
      let k = lo;
      while (i < mid && j < hi) to[k++] = key[from[j]] < key[from[i]] ? from[j++] : from[i++];
      while (i < mid) to[k++] = from[i++];
      while (j < hi) to[k++] = from[j++];
    }
    const swap = from;
    from = to;
    to = swap;
  }
  if (from !== items) items.set(from.subarray(0, length));
}

function insertionSort(items: Int32Array, lo: number, hi: number, key: Float64Array): void {
  for (let i = lo + 1; i < hi; i++) {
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
