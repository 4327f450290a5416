/**
 * Sorting helpers of the plain placement (reference-placement.oracle.ts): the same outcome as a stable
 * `Array.prototype.sort` by a numeric key, computed with the typed arrays' native sort, which is several times
 * faster than sorting with a compare function. Only the tests' oracle uses them.
 */
import { lowerBound } from '../sorting/sorted-search.ts';

/** Indices 0 … n − 1 ordered by key, equal keys in index order (a stable sort). */
export function stableOrderByKey(keys: Float64Array): Int32Array {
  const n = keys.length;
  const order = new Int32Array(n);
  const sorted = keys.slice().sort();
  if (n > 0 && Number.isNaN(sorted[n - 1])) {
    // A key that is not a number: the compare function's outcome, whatever it is.
    for (let i = 0; i < n; i++) order[i] = i;
    return Int32Array.from(Array.from(order).sort((a, b) => keys[a] - keys[b]));
  }
  const used = new Int32Array(n);
  for (let i = 0; i < n; i++) {
    const first = lowerBound(sorted, keys[i]);
    order[first + used[first]++] = i;
  }
  return order;
}

/** Below this many items the compare-function sort is the cheaper of the two (same outcome). */
const SHORT = 48;

/** The items sorted by their key (stable), as a new array. */
export function sortedByKey<T>(items: readonly T[], keyOf: (item: T) => number): T[] {
  if (items.length < SHORT) return items.slice().sort((a, b) => keyOf(a) - keyOf(b));
  const keys = new Float64Array(items.length);
  for (let i = 0; i < items.length; i++) keys[i] = keyOf(items[i]);
  const order = stableOrderByKey(keys);
  const result = new Array<T>(items.length);
  for (let k = 0; k < order.length; k++) result[k] = items[order[k]];
  return result;
}
