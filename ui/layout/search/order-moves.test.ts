import { describe, expect, it } from 'vitest';
import type { NodeId } from '../graph.ts';
import type { LayoutOrder, LayoutStructure } from '../order/layout-order.ts';
import {
  type MoveContext,
  blockSwapCandidates,
  flankPartners,
  gatherAllSibships,
  gatherSibship,
  orderBlocks,
  partnerSwapCandidates,
  sortFreeAndMirrorRuns,
  splitSibships,
  swapBlocks,
  swapPartners,
} from './order-moves.ts';

/** A hand-made structure: only the maps the moves read. */
function context(options: {
  partners?: Record<string, string[]>;
  parents?: Record<string, string>;
  mirror?: string[];
  pinned?: string[];
  roots?: Record<string, string>;
}): MoveContext {
  const partners = new Map(Object.entries(options.partners ?? {}));
  const unionsByPerson = new Map<NodeId, NodeId[]>();
  for (const [u, ps] of partners) for (const p of ps) unionsByPerson.set(p, [...(unionsByPerson.get(p) ?? []), u]);
  const structure = {
    order: new Map(),
    parentsByUnion: partners,
    childrenByUnion: new Map(),
    unionsByPerson,
    parentUnionOfPerson: new Map(Object.entries(options.parents ?? {})),
    childOfUnion: new Set(),
    rootOf: new Map(Object.entries(options.roots ?? {})),
    mirrorSet: new Set(options.mirror ?? []),
    partnerLinksByUnion: new Map(),
    ascentGroups: [],
  } as LayoutStructure;
  return { structure, pinned: new Set(options.pinned ?? []), unions: new Set(partners.keys()) };
}

const row = (ids: string[]): LayoutOrder => new Map([[0, ids]]);

describe('orderBlocks', () => {
  it('cuts a row into persons with their unions and partners, and runs of siblings', () => {
    const ctx = context({
      partners: { u1: ['A', 'X'], u2: ['Y', 'Z'] },
      parents: { A: 'p', B: 'p', Y: 'q' },
    });
    expect(orderBlocks(['A', 'u1', 'X', 'B', 'S', 'Y', 'u2', 'Z'], ctx)).toEqual([
      { cle: 'p', ids: ['A', 'u1', 'X', 'B'] },
      { cle: null, ids: ['S'] },
      { cle: 'q', ids: ['Y', 'u2', 'Z'] },
    ]);
  });

  it('lets a union at the head of a row open a block without parent', () => {
    const ctx = context({ partners: { u: ['A', 'B'] } });
    expect(orderBlocks(['u', 'B', 'C'], ctx)).toEqual([
      { cle: null, ids: ['u', 'B'] },
      { cle: null, ids: ['C'] },
    ]);
  });
});

describe('sibship gathering', () => {
  // Siblings A, B, C of parent p; X is a stranger.
  const ctx = context({ parents: { A: 'p', B: 'p', C: 'p' } });

  it('lists a sibship split by a stranger with the number of strangers inside its span', () => {
    expect(splitSibships(row(['A', 'X', 'B']), ctx)).toEqual([{ gen: 0, cle: 'p', etrangers: 1 }]);
  });

  it('gathers the sibling onto the largest run of the sibship', () => {
    // A B form the larger run; C is moved to just after it.
    const gathered = gatherSibship(row(['A', 'B', 'X', 'C']), 0, 'p', ctx);
    expect(gathered.get(0)).toEqual(['A', 'B', 'C', 'X']);
    expect(gatherAllSibships(row(['C', 'X', 'A', 'B']), ctx).get(0)).toEqual(['X', 'C', 'A', 'B']);
  });

  it('returns the very same order when the sibship is already together', () => {
    const order = row(['A', 'B', 'X']);
    expect(gatherSibship(order, 0, 'p', ctx)).toBe(order);
    expect(gatherAllSibships(order, ctx)).toBe(order);
  });

  it('never moves a sibship whose span holds a pinned person', () => {
    const pinned = context({ parents: { A: 'p', B: 'p' }, pinned: ['X'] });
    const order = row(['A', 'X', 'B']);
    expect(splitSibships(order, pinned)).toEqual([]);
    expect(gatherAllSibships(order, pinned)).toBe(order);
    expect(blockSwapCandidates(order, pinned)).toEqual([]);
  });

  it('sorts candidates by strangers, then generation, then parent', () => {
    const two = context({ parents: { A: 'p', B: 'p', C: 'q', D: 'q' } });
    const order: LayoutOrder = new Map([
      [1, ['C', 'Y', 'D']],
      [0, ['A', 'X', 'W', 'B']],
    ]);
    expect(splitSibships(order, two).map((c) => [c.gen, c.cle, c.etrangers])).toEqual([
      [0, 'p', 2],
      [1, 'q', 1],
    ]);
  });
});

describe('sortFreeAndMirrorRuns', () => {
  it('sorts free blocks by x ascending and mirrored blocks by x descending', () => {
    const ctx = context({ mirror: ['M1', 'M2'] });
    const xs: Record<string, number> = { B: 10, A: 300, C: 200, M1: -500, M2: -100 };
    const order = row(['M1', 'M2', 'B', 'A', 'C']);
    expect(sortFreeAndMirrorRuns(order, (id) => xs[id], ctx).get(0)).toEqual(['M2', 'M1', 'B', 'C', 'A']);
  });

  it('keeps a pinned block in place, ending the run before it', () => {
    const ctx = context({ pinned: ['P'] });
    const xs: Record<string, number> = { A: 300, P: 0, C: 200, B: 100 };
    expect(sortFreeAndMirrorRuns(row(['A', 'P', 'C', 'B']), (id) => xs[id], ctx).get(0)).toEqual(['A', 'P', 'B', 'C']);
  });
});

describe('partner moves', () => {
  it('offers partner swaps, those with parents in the diagram first, and swaps the two partners', () => {
    const ctx = context({ partners: { u: ['A', 'B'], v: ['C', 'D'] }, parents: { D: 'p' } });
    const order = row(['A', 'u', 'B', 'C', 'v', 'D']);
    expect(partnerSwapCandidates(order, ctx)).toEqual([
      { gen: 0, i: 3, porteur: true },
      { gen: 0, i: 0, porteur: false },
    ]);
    expect(swapPartners(order, 0, 3).get(0)).toEqual(['A', 'u', 'B', 'D', 'v', 'C']);
  });

  it('offers no swap with a pinned partner or across the mirror boundary', () => {
    expect(partnerSwapCandidates(row(['A', 'u', 'B']), context({ partners: { u: ['A', 'B'] }, pinned: ['A'] }))).toEqual([]);
    expect(partnerSwapCandidates(row(['A', 'u', 'B']), context({ partners: { u: ['A', 'B'] }, mirror: ['u', 'B'] }))).toEqual([]);
  });

  it('puts the second partner of a person married twice on the other side', () => {
    // d ─ u1 ─ a ─ u2 ─ b   becomes   b ─ u2 ─ d ─ u1 ─ a
    const ctx = context({ partners: { u1: ['d', 'a'], u2: ['d', 'b'] } });
    expect(flankPartners(row(['d', 'u1', 'a', 'u2', 'b']), ctx).get(0)).toEqual(['b', 'u2', 'd', 'u1', 'a']);
  });

  it('leaves a person with partners on both sides as it is', () => {
    const ctx = context({ partners: { u1: ['d', 'a'], u2: ['d', 'b'] } });
    const order = row(['b', 'u2', 'd', 'u1', 'a']);
    expect(flankPartners(order, ctx)).toBe(order);
  });
});

describe('block swaps', () => {
  it('swaps two adjacent blocks, and refuses blocks of a pinned person’s family', () => {
    const ctx = context({ partners: { u: ['A', 'B'] }, roots: { A: 'R', B: 'R', C: 'C', D: 'R' }, pinned: ['D'] });
    const order = row(['C', 'A', 'u', 'B', 'E']);
    expect(swapBlocks(order, 0, 0, ctx).get(0)).toEqual(['A', 'u', 'B', 'C', 'E']);
    // A's block shares the pinned D's family root, so both pairs that hold it are refused.
    expect(blockSwapCandidates(order, ctx)).toEqual([]);
    expect(blockSwapCandidates(row(['C', 'E', 'F']), ctx)).toEqual([
      { gen: 0, i: 0 },
      { gen: 0, i: 1 },
    ]);
  });
});
