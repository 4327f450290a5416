import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { sortedByKey, stableOrderByKey } from './stable-order.oracle.ts';

describe('stable ordering by key', () => {
  it('agrees with a stable compare sort on keys with many ties, zeros of both signs and infinities', () => {
    const key = fc.oneof(fc.integer({ min: -5, max: 5 }), fc.constantFrom(-0, 0.5, Infinity, -Infinity, 1e-9));
    fc.assert(
      fc.property(fc.array(key, { maxLength: 60 }), (keys) => {
        const expected = keys.map((_, i) => i).sort((a, b) => keys[a] - keys[b]);
        expect(Array.from(stableOrderByKey(Float64Array.from(keys)))).toEqual(expected);
      }),
      { numRuns: 300 },
    );
  });

  it('falls back to the compare sort when a key is not a number', () => {
    const keys = [3, Number.NaN, 1, 2];
    const expected = keys.map((_, i) => i).sort((a, b) => keys[a] - keys[b]);
    expect(Array.from(stableOrderByKey(Float64Array.from(keys)))).toEqual(expected);
  });

  it('sorts items by their key, keeping equal ones in place', () => {
    const items = [{ id: 'a', x: 2 }, { id: 'b', x: 1 }, { id: 'c', x: 2 }, { id: 'd', x: 0 }];
    expect(sortedByKey(items, (i) => i.x).map((i) => i.id)).toEqual(['d', 'b', 'a', 'c']);
  });
});

describe('sortedByKey on long lists', () => {
  it('agrees with a stable compare sort', () => {
    fc.assert(
      fc.property(fc.array(fc.integer({ min: -20, max: 20 }), { minLength: 40, maxLength: 200 }), (keys) => {
        const items = keys.map((k, i) => ({ k, i }));
        const expected = items.slice().sort((a, b) => a.k - b.k);
        expect(sortedByKey(items, (item) => item.k)).toEqual(expected);
      }),
      { numRuns: 100 },
    );
  });
});
