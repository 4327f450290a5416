import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { NumberRanks } from './crossings-numbers.ts';

describe('NumberRanks', () => {
  // Few distinct values (many repeats), clustered ones, spread ones, and −0 beside 0.
  const value = fc.oneof(
    fc.integer({ min: -5, max: 5 }).map((v) => v * 23),
    fc.double({ min: -1e6, max: 1e6, noNaN: true }),
    fc.double({ min: 1000, max: 1000.001, noNaN: true }),
    fc.constantFrom(0, -0),
  );

  it('numbers the distinct values in sorted order, 0 and −0 as one, over reuses of one index', () => {
    const ranks = new NumberRanks();
    fc.assert(
      fc.property(fc.array(value, { maxLength: 400 }), (values) => {
        ranks.reset(values.length);
        const entries = values.map((v) => ranks.add(v));
        ranks.rank();
        const distinct = [...new Set(values.map((v) => v + 0))].sort((a, b) => a - b);
        expect(ranks.count).toBe(distinct.length);
        expect(Array.from(ranks.sorted.subarray(0, ranks.count), (v) => v + 0)).toEqual(distinct);
        values.forEach((v, i) => {
          const rank = distinct.indexOf(v + 0);
          expect(ranks.rankOfEntry(entries[i])).toBe(rank);
          expect(ranks.find(v)).toBe(rank);
        });
        expect(ranks.find(0.5)).toBe(distinct.includes(0.5) ? distinct.indexOf(0.5) : -1);
      }),
      { numRuns: 300 },
    );
  });

  it('finds how many distinct values lie below and at most any number, inside the range or out of it', () => {
    const ranks = new NumberRanks();
    fc.assert(
      fc.property(fc.array(value, { minLength: 1, maxLength: 400 }), fc.array(value), (values, xs) => {
        ranks.reset(values.length);
        for (const v of values) ranks.add(v);
        ranks.rank();
        const distinct = [...new Set(values.map((v) => v + 0))];
        for (const p of [...xs, ...values, -2e6, 2e6]) {
          expect(ranks.lowerBound(p)).toBe(distinct.filter((d) => d < p).length);
          expect(ranks.upperBound(p)).toBe(distinct.filter((d) => d <= p).length);
        }
      }),
      { numRuns: 300 },
    );
  });
});
