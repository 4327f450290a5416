import { describe, expect, it } from 'vitest';
import { syntheticFamily, seededRandom } from '../../bench/synthetic-family.ts';
import { fixtures } from '../model/fixtures.ts';
import { skeletonSegments } from '../render/skeleton.ts';
import { linksForSkeleton } from './crossings.ts';
import type { LayoutLink, LayoutNode } from './graph.ts';
import { layoutGenogram } from './layout-genogram.ts';
import { structuralSkeleton } from './structural-skeleton.ts';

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
