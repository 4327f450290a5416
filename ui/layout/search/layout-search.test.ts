import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { syntheticFamily } from '../../../bench/synthetic-family.ts';
import type { LayoutLink, LayoutNode } from '../graph.ts';
import { layoutGenogram, prepareLayout } from '../layout-genogram.ts';
import { plainSearchOracle } from './plain-search.oracle.ts';
import { scoreValue } from './score.ts';

describe('the layout against the plain search', () => {
  it('never draws a generated family worse than the plain search: it misleads less, or as little and scores no worse', () => {
    fc.assert(
      fc.property(fc.integer({ min: 6, max: 60 }), fc.integer({ min: 1, max: 100_000 }), (persons, seed) => {
        const family = syntheticFamily(persons, seed);
        const nodes = family.nodes as LayoutNode[];
        const links = family.edges as LayoutLink[];
        const result = layoutGenogram(nodes, links);
        const plain = plainSearchOracle(prepareLayout(nodes, links));
        const value = scoreValue(result.score!);
        if (result.misleading === plain.misleading) expect(value).toBeLessThanOrEqual(plain.value);
        else expect(result.misleading).toBeLessThan(plain.misleading);
      }),
      { numRuns: 12 },
    );
  });
});
