/**
 * Distinct numbers of one count, numbered in sorted order: a hash table over the numbers' bits finds each number's
 * entry, and only the distinct numbers are sorted. The crossing count meets a few thousand coordinates per drawing
 * but far fewer distinct ones (heights especially), and sorting typed arrays natively costs far more than this.
 * Numbers must not be NaN; 0 and −0 are one number.
 */
const bits = new Float64Array(1);
const words = new Int32Array(bits.buffer);

export class NumberRanks {
  /** The distinct numbers in sorted order, after `rank()`. */
  sorted: Float64Array = new Float64Array(0);
  count = 0;
  private table: Int32Array = new Int32Array(0);
  private mask = 0;
  private values: Float64Array = new Float64Array(0);
  private ids: Int32Array = new Int32Array(0);
  /** Place in sorted order of each entry, after `rank()`. */
  private rankOf: Int32Array = new Int32Array(0);
  private sliceOf: Int32Array = new Int32Array(0);
  /** After a sort by slices: the end of each slice in sorted order, and the slicing. */
  private sliceHead: Int32Array = new Int32Array(0);
  private sliced = false;
  private sliceMin = 0;
  private sliceScale = 0;

  /** Empties the index for at most `capacity` numbers. */
  reset(capacity: number): void {
    let size = 16;
    while (size < 2 * capacity) size *= 2;
    if (this.table.length < size) this.table = new Int32Array(size);
    else this.table.fill(0, 0, size);
    this.mask = size - 1;
    if (this.values.length < capacity) {
      this.values = new Float64Array(capacity);
      this.sorted = new Float64Array(capacity);
      this.ids = new Int32Array(capacity);
      this.rankOf = new Int32Array(capacity);
      this.sliceOf = new Int32Array(capacity);
    }
    this.count = 0;
  }

  private slotOf(v: number): number {
    bits[0] = v + 0;
    let h = words[0] ^ Math.imul(words[1], 0x27d4eb2d);
    h = Math.imul(h ^ (h >>> 15), 0x85ebca6b);
    return (h ^ (h >>> 13)) & this.mask;
  }

  /** The entry of v, added when new. */
  add(v: number): number {
    let slot = this.slotOf(v);
    for (;;) {
      const entry = this.table[slot];
      if (entry === 0) break;
      if (this.values[entry - 1] === v) return entry - 1;
      slot = (slot + 1) & this.mask;
    }
    const id = this.count++;
    this.values[id] = v;
    this.table[slot] = id + 1;
    return id;
  }

  /** The place of v in sorted order, or −1 when v was not added. */
  find(v: number): number {
    let slot = this.slotOf(v);
    for (;;) {
      const entry = this.table[slot];
      if (entry === 0) return -1;
      if (this.values[entry - 1] === v) return this.rankOf[entry - 1];
      slot = (slot + 1) & this.mask;
    }
  }

  /** Sorts the distinct numbers; `rankOfEntry` then answers for the entries `add` gave. */
  rank(): void {
    const { sorted, ids, values, count } = this;
    this.sliced = false;
    if (count < 64 || !this.distribute()) {
      for (let i = 0; i < count; i++) {
        sorted[i] = values[i];
        ids[i] = i;
      }
      sortPairs(sorted, ids, 0, count);
    }
    for (let r = 0; r < count; r++) this.rankOf[ids[r]] = r;
  }

  /**
   * Sorts by spreading the numbers over as many equal slices of their range as there are numbers, then sorting
   * each slice (a slice index never decreases as the number grows, so slices come in order). Coordinates spread
   * fairly evenly, which leaves a few numbers per slice. False when the range is too small or too large to slice.
   */
  private distribute(): boolean {
    const { sorted, ids, values, count } = this;
    let min = Infinity;
    let max = -Infinity;
    for (let i = 0; i < count; i++) {
      const v = values[i];
      if (v < min) min = v;
      if (v > max) max = v;
    }
    const scale = count / (max - min);
    if (!(scale > 0 && scale < Infinity)) return false;
    this.sliceMin = min;
    this.sliceScale = scale;
    if (this.sliceHead.length < count + 1) this.sliceHead = new Int32Array(2 * count + 1);
    const { sliceHead: head, sliceOf } = this;
    head.fill(0, 0, count + 1);
    for (let i = 0; i < count; i++) {
      let slice = Math.floor((values[i] - min) * scale);
      if (slice >= count) slice = count - 1;
      sliceOf[i] = slice;
      head[slice + 1]++;
    }
    for (let b = 0; b < count; b++) head[b + 1] += head[b];
    for (let i = 0; i < count; i++) {
      const at = head[sliceOf[i]]++;
      sorted[at] = values[i];
      ids[at] = i;
    }
    // head[b] now ends slice b; slice b starts where slice b − 1 ends.
    let start = 0;
    for (let b = 0; b < count; b++) {
      const end = head[b];
      if (end - start > 1) sortPairs(sorted, ids, start, end);
      start = end;
    }
    this.sliced = true;
    return true;
  }

  /** The sorted places a search for v needs to look at: those of v's slice, or all when not sliced. */
  private searchFrom(v: number): number {
    if (!this.sliced) return 0;
    let slice = Math.floor((v - this.sliceMin) * this.sliceScale);
    if (!(slice > 0)) return 0;
    if (slice >= this.count) slice = this.count - 1;
    return this.sliceHead[slice - 1];
  }

  private searchTo(v: number): number {
    if (!this.sliced) return this.count;
    let slice = Math.floor((v - this.sliceMin) * this.sliceScale);
    if (!(slice >= 0)) slice = 0;
    if (slice >= this.count) return this.count;
    return this.sliceHead[slice];
  }

  /** How many of the distinct numbers are below v. */
  lowerBound(v: number): number {
    const { sorted } = this;
    let lo = this.searchFrom(v);
    let hi = this.searchTo(v);
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (sorted[mid] < v) lo = mid + 1;
      else hi = mid;
    }
    return lo;
  }

  /** How many of the distinct numbers are at most v. */
  upperBound(v: number): number {
    const { sorted } = this;
    let lo = this.searchFrom(v);
    let hi = this.searchTo(v);
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (sorted[mid] <= v) lo = mid + 1;
      else hi = mid;
    }
    return lo;
  }

  rankOfEntry(entry: number): number {
    return this.rankOf[entry];
  }
}

/** Sorts keys[lo … hi − 1] ascending, moving ids along; quicksort with insertion sort for short runs. */
function sortPairs(keys: Float64Array, ids: Int32Array, lo: number, hi: number): void {
  while (hi - lo > 16) {
    const mid = (lo + hi) >> 1;
    // Median of three as pivot.
    if (keys[mid] < keys[lo]) swap(keys, ids, mid, lo);
    if (keys[hi - 1] < keys[lo]) swap(keys, ids, hi - 1, lo);
    if (keys[hi - 1] < keys[mid]) swap(keys, ids, hi - 1, mid);
    const pivot = keys[mid];
    let i = lo;
    let j = hi - 1;
    while (i <= j) {
      while (keys[i] < pivot) i++;
      while (keys[j] > pivot) j--;
      if (i <= j) {
        swap(keys, ids, i, j);
        i++;
        j--;
      }
    }
    // Recurse into the shorter part, loop on the longer one.
    if (j - lo < hi - 1 - i) {
      sortPairs(keys, ids, lo, j + 1);
      lo = i;
    } else {
      sortPairs(keys, ids, i, hi);
      hi = j + 1;
    }
  }
  for (let p = lo + 1; p < hi; p++) {
    const key = keys[p];
    const id = ids[p];
    let q = p - 1;
    while (q >= lo && keys[q] > key) {
      keys[q + 1] = keys[q];
      ids[q + 1] = ids[q];
      q--;
    }
    keys[q + 1] = key;
    ids[q + 1] = id;
  }
}

function swap(keys: Float64Array, ids: Int32Array, a: number, b: number): void {
  const k = keys[a];
  keys[a] = keys[b];
  keys[b] = k;
  const id = ids[a];
  ids[a] = ids[b];
  ids[b] = id;
}
