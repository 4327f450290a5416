import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { syntheticFamily } from '../../bench/synthetic-family.ts';
import { deepFreeze } from '../model/freeze.ts';
import { fixtures } from '../model/fixtures.ts';
import type { LayoutNode } from './graph.ts';
import { keepsRememberedOrder, layoutGenogram, prepareLayout } from './layout-genogram.ts';
import { flankPartners } from './search/order-moves.ts';
import { scoreValue } from './search/score.ts';
import { applyLayoutResult, layoutKey, positionsMoved, structuralSignature } from './layout-triggers.ts';
import { child, direct, partner, person, union } from './test-doc.ts';

/**
 *     Q ──(u)── P*
 *          │
 *     ┌────┴────┐
 *     O         Y
 */
const family = () => ({
  nodes: [person('P', { patient: true }), person('Q'), union('u'), person('O', { born: '1985' }), person('Y', { born: '1990' })],
  links: [partner('e1', 'P', 'u', 'left'), partner('e2', 'Q', 'u', 'right'), child('e3', 'u', 'O'), child('e4', 'u', 'Y')],
});

const positions = (nodes: readonly LayoutNode[]) => Object.fromEntries(nodes.map((n) => [n.id, [n.position.x, n.position.y]]));

describe('layoutGenogram', () => {
  it('gives nothing for an empty document', () => {
    expect(layoutGenogram([], [])).toEqual({ places: [], ordre: {} });
  });

  it('lays out the small family exactly and writes its order', () => {
    const { nodes, links } = family();
    const result = layoutGenogram(nodes, links);
    expect(positions(result.places)).toEqual({ P: [0, 0], Q: [-138, 0], u: [-51, 34], O: [-125, 230], Y: [5, 230] });
    expect(result.ordre).toEqual({ 0: ['P', 'u', 'Q'], 1: ['Y', 'O'] });
  });

  it('keeps a remembered order that is not worse by the margin', () => {
    const { nodes, links } = family();
    const result = layoutGenogram(nodes, links, { 1: ['O', 'Y'] });
    expect(result.ordre[1]).toEqual(['O', 'Y']);
    expect(positions(result.places).O[0]).toBeGreaterThan(positions(result.places).Y[0]);
  });

  it.each([
    ['better by 0.5 keeps the remembered order', 10, 10.5, true],
    ['better by 1 takes the new order', 10, 11, false],
    ['worse keeps the remembered order', 12, 11, true],
  ])('a winner %s', (_label, winner, remembered, kept) => {
    expect(keepsRememberedOrder(winner, remembered)).toBe(kept);
  });

  it('tries a person married twice with one partner on each side, and keeps the better of the two', () => {
    //  F ─ pu ─ M
    //      │
    //   P     S ─ u1 ─ A ─ u2 ─ B      is also tried as   P   B ─ u2 ─ S ─ u1 ─ A
    const nodes = [
      person('P', { patient: true, born: '1980' }), person('F'), person('M'), union('pu'), person('S', { born: '1982' }),
      union('u1'), person('A'), union('u2'), person('B'),
    ];
    const links = [
      partner('e1', 'F', 'pu', 'left'), partner('e2', 'M', 'pu', 'right'), child('e3', 'pu', 'P'), child('e4', 'pu', 'S'),
      partner('e5', 'S', 'u1', 'left', { dateUnion: '2005' }), partner('e6', 'A', 'u1', 'right', { dateUnion: '2005' }),
      partner('e7', 'S', 'u2', 'left', { dateUnion: '2012' }), partner('e8', 'B', 'u2', 'right', { dateUnion: '2012' }),
    ];
    const search = prepareLayout(nodes, links);
    expect(search.structure.order.get(0)).toEqual(['P', 'S', 'u1', 'A', 'u2', 'B']);
    const flanked = flankPartners(search.structure.order, search.moves);
    expect(flanked.get(0)).toEqual(['P', 'B', 'u2', 'S', 'u1', 'A']);
    const sameSide = search.evaluate(search.structure.order);
    const eachSide = search.evaluate(flanked);
    // One partner on each side removes the partner standing inside the couple, but stretches the sibship more.
    expect([sameSide.score.enj, eachSide.score.enj]).toEqual([1, 0]);
    const result = layoutGenogram(nodes, links);
    // A couple line drawn through a third person reads as another marriage: the order without one wins, and
    // scores no worse than the order that first removed it.
    expect(result.score!.enj).toBe(0);
    expect(scoreValue(result.score!)).toBeLessThanOrEqual(eachSide.value);
  });

  it('ignores a malformed remembered order', () => {
    const { nodes, links } = family();
    expect(layoutGenogram(nodes, links, ['P', 'u']).ordre).toEqual(layoutGenogram(nodes, links).ordre);
  });

  it('keeps every pinned person where the user put it', () => {
    const doc = fixtures.pinnedPerson;
    const result = layoutGenogram(doc.nodes, doc.edges);
    const pinned = doc.nodes.find((n) => n.id === 'node-6')!;
    expect(result.places.find((n) => n.id === 'node-6')).toBe(pinned);
  });

  it.each([
    [120, 1e13],
    [1e300, 230],
  ])('lays out a family with a person pinned as far as (%d, %d), which a file may hold', (x, y) => {
    const family = syntheticFamily(60, 2);
    const nodes = (family.nodes as LayoutNode[]).map((node, i) =>
      i === 7 ? { ...node, position: { x, y }, data: { ...node.data, metadata: { ...node.data?.metadata, pinned: true } } } : node,
    );
    const result = layoutGenogram(nodes, family.edges as never);
    expect(result.places).toHaveLength(nodes.length);
    expect(result.places[7]).toBe(nodes[7]);
  });

  it('gives the same output for the same input and never changes its input', () => {
    const doc = deepFreeze(syntheticFamily(80, 3));
    const first = layoutGenogram(doc.nodes, doc.edges);
    const second = layoutGenogram(doc.nodes, doc.edges);
    expect(second).toEqual(first);
    const again = layoutGenogram(first.places, doc.edges, first.ordre);
    expect(layoutGenogram(first.places, doc.edges, first.ordre)).toEqual(again);
  });

  it('places every node of a generated family once, rows 230 apart, without overlaps in a row', () => {
    const doc = syntheticFamily(150, 5);
    const { places, ordre } = layoutGenogram(doc.nodes, doc.edges);
    expect(places.map((n) => n.id)).toEqual(doc.nodes.map((n) => n.id));
    expect(Object.values(ordre).flat().sort()).toEqual(doc.nodes.map((n) => n.id).sort());
    const rows = new Map<number, number[]>();
    for (const node of places) {
      const pinned = (node.data?.metadata?.pinned ?? false) === true;
      if (node.type !== 'genogram' || pinned) continue;
      expect(Number.isInteger(node.position.y / 230)).toBe(true);
      rows.set(node.position.y, [...(rows.get(node.position.y) ?? []), node.position.x]);
    }
    for (const xs of rows.values()) {
      xs.sort((a, b) => a - b);
      for (let i = 1; i < xs.length; i++) expect(xs[i] - xs[i - 1]).toBeGreaterThan(0);
    }
  });
});

describe('layout triggers', () => {
  it('leaves the positions untouched when nothing moved by 0.5, but still rewrites the order', () => {
    const { nodes, links } = family();
    const first = layoutGenogram(nodes, links);
    const doc = applyLayoutResult({ nodes, ordreDisposition: undefined }, first);
    expect(doc.nodes).toBe(first.places);

    const nudged = doc.nodes.map((n) => (n.id === 'Q' ? { ...n, position: { x: n.position.x + 0.4, y: n.position.y } } : n));
    const stale = { nodes: nudged, ordreDisposition: { 0: ['stale'] } };
    const next = applyLayoutResult(stale, layoutGenogram(nudged, links, stale.ordreDisposition));
    expect(next.nodes).toBe(nudged);
    expect(next.ordreDisposition).toEqual(first.ordre);
  });

  it('applies a run to a frozen document of the model without changing it', () => {
    const doc = fixtures.coupleWithChildren;
    const next = applyLayoutResult(doc, layoutGenogram(doc.nodes, doc.edges, doc.ordreDisposition));
    expect(next).not.toBe(doc);
    expect(next.edges).toBe(doc.edges);
    expect(next.nodes.find((n) => n.id === 'patient')!.position).toEqual({ x: 0, y: 0 });
    expect(next.nodes.find((n) => n.id === 'node-2')!.position.y).toBe(-230);
    expect(Object.keys(next.ordreDisposition ?? {}).sort()).toEqual(['-1', '0']);
    expect(doc.nodes.every((n) => n.position.x === 0 && n.position.y === 0)).toBe(true);
  });

  it.each([
    [0.4, false],
    [0.5, true],
    [-0.5, true],
  ])('counts a move of %d as a move: %s', (dx, moved) => {
    const before = [person('A', { at: { x: 10, y: 0 } })];
    const after = [person('A', { at: { x: 10 + dx, y: 0 } })];
    expect(positionsMoved(before, after)).toBe(moved);
  });

  it('changes the key for partner and filiation links and node counts, not for emotional links', () => {
    const { nodes, links } = family();
    const key = layoutKey(nodes, links);
    expect(layoutKey(nodes, [...links, direct('e9', 'O', 'Y')])).toBe(key);
    expect(layoutKey([...nodes, person('Z')], links)).not.toBe(key);
    const retyped = links.map((l) => (l.id === 'e1' ? { ...l, data: { ...l.data, structuralType: 'divorce' } } : l));
    expect(layoutKey(nodes, retyped)).not.toBe(key);
    expect(structuralSignature(links)).toBe('e1:mariage|e2:mariage|e3:filiation|e4:filiation');
  });
});

describe('layoutGenogram on malformed documents', () => {
  const handles = ['top', 'bottom', 'left', 'right', 'union-left', 'union-right', 'union-children'];
  const types = ['mariage', 'divorce', 'filiation', 'germain', 'jumeaux', 'normal', ''];

  it('places every node exactly once with finite coordinates, whatever the links say', () => {
    fc.assert(
      fc.property(
        fc.array(fc.record({ union: fc.boolean(), pinned: fc.boolean(), x: fc.integer({ min: -500, max: 500 }) }), { minLength: 1, maxLength: 12 }),
        fc.array(
          fc.record({
            source: fc.nat(13),
            target: fc.nat(13),
            sourceHandle: fc.constantFrom(...handles),
            targetHandle: fc.constantFrom(...handles),
            structuralType: fc.constantFrom(...types),
          }),
          { maxLength: 25 },
        ),
        fc.boolean(),
        (specs, linkSpecs, withPatient) => {
          const nodes: LayoutNode[] = specs.map((s, i) =>
            s.union
              ? union(`n${i}`)
              : person(`n${i}`, { patient: withPatient && i === 0, pinned: s.pinned, at: s.pinned ? { x: s.x, y: 0 } : undefined }),
          );
          // Ids 12 and 13 name no node: links to missing nodes are part of the test.
          const links = linkSpecs.map((l, i) => ({
            id: `e${i}`,
            source: `n${l.source}`,
            target: `n${l.target}`,
            sourceHandle: l.sourceHandle,
            targetHandle: l.targetHandle,
            type: 'relation',
            data: { structuralType: l.structuralType },
          }));
          const { places, ordre } = layoutGenogram(nodes, links);
          expect(places.map((n) => n.id)).toEqual(nodes.map((n) => n.id));
          for (const n of places) expect(Number.isFinite(n.position.x) && Number.isFinite(n.position.y)).toBe(true);
          expect(Object.values(ordre).flat().sort()).toEqual(nodes.map((n) => n.id).sort());
        },
      ),
      { numRuns: 300 },
    );
  });
});
