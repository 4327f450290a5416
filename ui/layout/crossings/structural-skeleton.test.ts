import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { syntheticFamily, seededRandom } from '../../../bench/synthetic-family.ts';
import { fixtures } from '../../model/fixtures.ts';
import { filiationStagger } from '../../render/link-offsets.ts';
import { skeletonSegments } from '../../render/skeleton.ts';
import { linksForSkeleton } from './crossings.ts';
import type { LayoutLink, LayoutNode } from '../graph.ts';
import { layoutGenogram } from '../layout-genogram.ts';
import { filiationStaggerFast, structuralSkeleton } from './structural-skeleton.ts';
import { child, person, union } from '../test-doc.ts';

const STRUCTURAL = new Set(['germain', 'jumeaux', 'jumeaux-mono']);

/** The renderer's skeleton, restricted to the structural links, keyed by link id. */
function rendered(nodes: readonly LayoutNode[], links: readonly LayoutLink[]) {
  return Object.fromEntries(
    skeletonSegments(nodes, linksForSkeleton(links))
      .filter((d) => d.role !== 'direct' || STRUCTURAL.has(d.structuralType))
      .map((d) => [d.id, { unionId: d.unionId, role: d.role, segments: d.segments }]),
  );
}

function fast(nodes: readonly LayoutNode[], links: readonly LayoutLink[]) {
  return Object.fromEntries(
    structuralSkeleton(nodes, linksForSkeleton(links)).map((d) => [d.id, { unionId: d.unionId, role: d.role, segments: d.segments }]),
  );
}

/** Every node moved a little at random, so that combs, sibling lines and couple lines overlap in many ways. */
function shaken(nodes: readonly LayoutNode[], seed: number): LayoutNode[] {
  const random = seededRandom(seed);
  return nodes.map((n) => ({ ...n, position: { x: n.position.x + Math.round((random() - 0.5) * 400), y: n.position.y + (random() < 0.1 ? 23 : 0) } }));
}

describe('structuralSkeleton', () => {
  it('holds the same segments as the renderer for the shared fixtures', () => {
    for (const doc of Object.values(fixtures)) {
      const { places } = layoutGenogram(doc.nodes, doc.edges);
      expect(fast(places, doc.edges)).toEqual(rendered(places, doc.edges));
    }
  });

  it.each([1, 2, 3, 4, 5, 6])('holds the same segments as the renderer for generated family %i, laid out and shaken', (seed) => {
    const family = syntheticFamily(120, seed);
    const { places } = layoutGenogram(family.nodes, family.edges);
    expect(fast(places, family.edges)).toEqual(rendered(places, family.edges));
    const moved = shaken(places, seed);
    expect(fast(moved, family.edges)).toEqual(rendered(moved, family.edges));
  });
});

describe('filiationStaggerFast', () => {
  it('gives the renderer’s children-bar offsets on random crowded bands', () => {
    const comb = fc.record({
      x: fc.integer({ min: 0, max: 30 }).map((v) => v * 20),
      row: fc.constantFrom(0, 0, 0, 1),
      children: fc.array(fc.integer({ min: 0, max: 30 }).map((v) => v * 20), { minLength: 1, maxLength: 4 }),
    });
    fc.assert(
      fc.property(fc.array(comb, { minLength: 1, maxLength: 14 }), (combs) => {
        const nodes: LayoutNode[] = [];
        const links: LayoutLink[] = [];
        combs.forEach((c, i) => {
          nodes.push(union(`u${i}`, { x: c.x, y: 34 + c.row * 230 }));
          c.children.forEach((cx, k) => {
            nodes.push(person(`c${i}-${k}`, { at: { x: cx, y: 230 + c.row * 230 } }));
            links.push(child(`f${i}-${k}`, `u${i}`, `c${i}-${k}`));
          });
        });
        const byId = new Map(nodes.map((n) => [n.id, n]));
        expect(Object.fromEntries(filiationStaggerFast(byId, links))).toEqual(Object.fromEntries(filiationStagger(nodes, links)));
      }),
      { numRuns: 300 },
    );
  });
});
