import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { syntheticFamily, withHouseholds, withSeparateGroups } from '../../bench/synthetic-family.ts';
import { buildExampleFamily } from '../analysis/example-family.ts';
import { sampleFamily } from '../render/sample-family.ts';
import { CLINICAL_FIXTURES } from './clinical-fixtures.ts';
import { type LayoutFaults, countLayoutFaults } from './search/faults.ts';
import type { LayoutLink, LayoutNode } from './graph.ts';
import { layoutGenogram, prepareLayout } from './layout-genogram.ts';
import { placePositions } from './placement/placement.ts';
import { placedNodes } from './positions.ts';
import { ReadingBasis } from './placement/readable-placement.ts';
import { keepTwinsTogether, twinBasis } from './order/readable-order.ts';
import { scoreValue } from './search/score.ts';
import { child, direct, partner, person, union } from './test-doc.ts';

const NO_FAULT: LayoutFaults = {
  twinsApart: 0,
  householdIntruders: 0,
  stackedCoupleLines: 0,
  labelOverlaps: 0,
  linesThroughSymbols: 0,
  strungGroups: 0,
};

const families: [string, () => { nodes: readonly LayoutNode[]; links: readonly LayoutLink[] }][] = [
  ['the example family', () => { const d = buildExampleFamily(); return { nodes: d.nodes, links: d.edges }; }],
  ['the sample family', () => { const s = sampleFamily(); return { nodes: s.nodes as LayoutNode[], links: s.links as LayoutLink[] }; }],
  ...CLINICAL_FIXTURES.map((f): [string, () => { nodes: readonly LayoutNode[]; links: readonly LayoutLink[] }] => [
    f.name,
    () => { const d = f.build(); return { nodes: d.nodes, links: d.edges }; },
  ]),
];

const HAND_CROSSINGS: Record<string, number> = { 'blended-family': 8, 'cousin-marriage-family': 6, 'foster-care-family': 6 };

describe('drawings that read correctly', () => {
  const known: Record<string, Partial<LayoutFaults>> = {};

  it.each(families)('lays out %s without a misleading reading', (name, build) => {
    const { nodes, links } = build();
    const result = layoutGenogram(nodes, links);
    expect(countLayoutFaults(result.places, links)).toEqual({ ...NO_FAULT, ...known[name] });
  });

  it.each(CLINICAL_FIXTURES.map((f) => [f.name, f.build] as const))('draws %s with no more crossings than by hand', (_, build) => {
    const d = build();
    const { score } = layoutGenogram(d.nodes, d.edges);
    // The hand drawings beside the fixtures need this many crossings: the lines joining the two families of a
    // remarriage, a cousin marriage or a placement cross the bars of the sibships between them.
    expect(score!.fil + score!.conj).toBeLessThanOrEqual(HAND_CROSSINGS[_]);
  });

  it('counts each misleading reading of a plainly wrong drawing', () => {
    //   A ═ B ═ C in one row with the couple A–C drawn through B; twins T1, T2 with S between them; a household
    //   frame around A and C holding B.
    const at = (x: number, y = 0) => ({ x, y });
    const nodes: LayoutNode[] = [
      { ...person('A', { at: at(0) }), data: { metadata: { isPatient: true, pinned: false, identity: { birthDate: '' }, household: 'Foyer' } } } as LayoutNode,
      person('B', { at: at(130) }),
      { ...person('C', { at: at(260) }), data: { metadata: { isPatient: false, pinned: false, identity: { birthDate: '' }, household: 'Foyer' } } } as LayoutNode,
      union('u', at(148, 34)),
      person('T1', { at: at(0, 230) }),
      person('S', { at: at(130, 230) }),
      person('T2', { at: at(260, 230) }),
    ];
    const links: LayoutLink[] = [
      partner('p1', 'A', 'u', 'left'),
      partner('p2', 'C', 'u', 'right'),
      { id: 't', source: 'T1', target: 'T2', sourceHandle: 'top', targetHandle: 'top', data: { structuralType: 'jumeaux' } },
    ];
    const faults = countLayoutFaults(nodes, links);
    // The couple line reaches the union point from both sides, each half through B. The household's frame follows
    // A and C and leaves B out, so B does not read as living there.
    expect(faults).toEqual({ ...NO_FAULT, twinsApart: 1, linesThroughSymbols: 2 });
  });
  it('counts the dates of a couple cut by the edge of a household frame', () => {
    //   [ A ] ═ B      A lives in the household, B not; the dates between them cross the frame's right edge
    const member = (id: string, x: number, household: string) =>
      ({ ...person(id, { at: { x, y: 0 } }), data: { metadata: { isPatient: id === 'A', pinned: false, identity: { birthDate: '' }, household } } }) as LayoutNode;
    const drawing = (bx: number) => {
      const nodes = [member('A', 0, 'Foyer'), member('B', bx, ''), union('u', { x: (bx + 60) / 2 - 12, y: 34 })];
      const links = [partner('p1', 'A', 'u', 'left', { dateUnion: '1976-04-03' }), partner('p2', 'B', 'u', 'right', { dateUnion: '1976-04-03' })];
      return countLayoutFaults(nodes, links).labelOverlaps;
    };
    expect(drawing(200)).toBeGreaterThan(0);
    expect(drawing(480)).toBe(0);
  });
});

describe('sibling lines along a row', () => {
  //   N ═ F ═ M                     three children of F and M (A, B, C) and one of F and N (H), in one row;
  //   A B C H X, in a given order   X is a stranger
  const family = (order: string[], line: [string, string]) => {
    const nodes: LayoutNode[] = [
      person('F', { at: { x: 0, y: -230 } }), person('M', { at: { x: 260, y: -230 } }), person('N', { at: { x: -260, y: -230 } }),
      union('fm', { x: 148, y: -196 }), union('fn', { x: -112, y: -196 }),
      ...order.map((id, k) => person(id, { at: { x: k * 130, y: 0 } })),
    ];
    const links: LayoutLink[] = [
      partner('p1', 'F', 'fm', 'left'), partner('p2', 'M', 'fm', 'right'),
      partner('p3', 'F', 'fn', 'left'), partner('p4', 'N', 'fn', 'right'),
      child('c1', 'fm', 'A'), child('c2', 'fm', 'B'), child('c3', 'fm', 'C'), child('c4', 'fn', 'H'),
      direct('s', line[0], line[1], 'germain'),
    ];
    return countLayoutFaults(nodes, links).linesThroughSymbols;
  };

  it.each([
    ['over a full sibling of both', ['A', 'B', 'C', 'H', 'X'], ['A', 'C'], 0],
    ['between half-siblings, over a child of their shared parent', ['A', 'B', 'H', 'C', 'X'], ['A', 'H'], 0],
    // Over anyone else the line is drawn around the row: it crosses no symbol either.
    ['over a stranger', ['A', 'X', 'C', 'B', 'H'], ['A', 'C'], 0],
    ['over a sibling of only one of its persons', ['A', 'H', 'X', 'B', 'C'], ['H', 'B'], 0],
  ] as const)('a sibling line %s', (_label, order, line, expected) => {
    expect(family([...order], [...line] as [string, string])).toBe(expected);
  });
});

describe('twins kept side by side', () => {
  it('moves whoever stands between twins out, their own couples to their outer sides', () => {
    //   T1 ═ P   X   T2   becomes   P ═ T1  T2  X   (the couple stays beside its twin)
    const nodes = [person('T1'), person('P'), union('u'), person('X'), person('T2')];
    const links: LayoutLink[] = [
      partner('a', 'T1', 'u', 'left'),
      partner('b', 'P', 'u', 'right'),
      { id: 't', source: 'T1', target: 'T2', sourceHandle: 'top', targetHandle: 'top', data: { structuralType: 'jumeaux-mono' } },
    ];
    const order = new Map([[0, ['T1', 'u', 'P', 'X', 'T2']]]);
    expect(keepTwinsTogether(order, twinBasis(nodes, links)).get(0)).toEqual(['P', 'u', 'T1', 'T2', 'X']);
    const together = new Map([[0, ['X', 'T1', 'T2']]]);
    expect(keepTwinsTogether(together, twinBasis(nodes, links))).toBe(together);
  });
});

describe('couple lines of one row', () => {
  /** X and the sibling S children of G1 ═ G2; X ═ Y with Y pinned far right, S ═ T between them. */
  const longLineFamily = (long: Record<string, string> = {}, short: Record<string, string> = {}) => ({
    nodes: [
      person('X', { patient: true }), person('Y', { pinned: true, at: { x: 800, y: 0 } }), person('S'), person('T'),
      person('G1'), person('G2'), union('g'), union('u'), union('v'),
    ],
    links: [
      partner('g1', 'G1', 'g', 'left'), partner('g2', 'G2', 'g', 'right'), child('gx', 'g', 'X'), child('gs', 'g', 'S'),
      partner('u1', 'X', 'u', 'left', long), partner('u2', 'Y', 'u', 'right', long),
      partner('v1', 'S', 'v', 'left', short), partner('v2', 'T', 'v', 'right', short),
    ] as LayoutLink[],
  });

  it('raises a couple standing under the long line of another couple', () => {
    // Y was pinned far to the right of X, the sibling S and S's partner T stand between them, under X's couple line:
    //
    //   G1 ═ G2
    //    ┌─┴──────┐
    //    X ═══════S══T═══════ Y*     S ═ T's line one level higher than X ═ Y's, never along it
    const { nodes, links } = longLineFamily();
    const result = layoutGenogram(nodes, links);
    const at = (id: string) => result.places.find((n) => n.id === id)!.position;
    // Still drawn under the long line, as the pin leaves it...
    expect(at('X').x < at('S').x && at('T').x < at('Y').x).toBe(true);
    // ...but at another height.
    expect(at('u').y).not.toBe(at('v').y);
    expect(countLayoutFaults(result.places, links).stackedCoupleLines).toBe(0);
  });

  it('writes the dates of the long line clear of the couple standing under it', () => {
    //   X ══════[S]═[T]══════ Y*     X ═ Y's raised line runs behind S and T; its dates ("m 1990"), centred on its
    //                                mark just beside T's symbol, stood over it: they now stand where they clear S,
    //                                T and the dates of S ═ T
    const { nodes, links } = longLineFamily({ dateUnion: '1990' }, { dateUnion: '2004' });
    const result = layoutGenogram(nodes, links);
    expect(countLayoutFaults(result.places, links).labelOverlaps).toBe(0);
  });

  it('makes room for the dates of a couple on the left when a pinned person holds the right side of the row', () => {
    //   A═B      P*      A and B stand too close for their dates; P is pinned, so A moves left instead of B right
    const nodes = [
      person('A', { patient: true, at: { x: 0, y: 0 } }), person('B', { at: { x: 80, y: 0 } }),
      person('P', { pinned: true, at: { x: 400, y: 0 } }), union('u', { x: 58, y: 34 }),
    ];
    const dates = { dateUnion: '1986-06-14', dateDivorce: '1995-02-01', structuralType: 'divorce' };
    const links: LayoutLink[] = [partner('u1', 'A', 'u', 'left', dates), partner('u2', 'B', 'u', 'right', dates)];
    const positions = {
      x: Float64Array.from(nodes, (n) => n.position.x),
      y: Float64Array.from(nodes, (n) => n.position.y),
      pinned: Uint8Array.from(nodes, (n) => (n.id === 'P' ? 1 : 0)),
    };
    new ReadingBasis(nodes, links, new Map(nodes.map((n) => [n.id, 0])), 'A').mend(positions);
    const places = placedNodes(nodes, positions);
    expect(positions.x[2]).toBe(400);
    expect(positions.x[0]).toBeLessThan(0);
    expect(countLayoutFaults(places, links).labelOverlaps).toBe(0);
  });

  it('never lies over another couple line, nor writes a text of a line over a text or a symbol, on generated families', () => {
    fc.assert(
      fc.property(fc.integer({ min: 10, max: 80 }), fc.integer({ min: 1, max: 5000 }), (persons, seed) => {
        const family = syntheticFamily(persons, seed);
        const links = family.edges as LayoutLink[];
        const result = layoutGenogram(family.nodes as LayoutNode[], links);
        const { stackedCoupleLines, labelOverlaps } = countLayoutFaults(result.places, links);
        expect({ stackedCoupleLines, labelOverlaps }).toEqual({ stackedCoupleLines: 0, labelOverlaps: 0 });
      }),
      { numRuns: 30 },
    );
  });
});

/**
 * Twin pairs of one row with someone standing between them, leaving out those the user's pins decide: a pinned twin,
 * or a pinned person between the two, stays where it was put.
 */
function twinPairsApart(places: readonly LayoutNode[], links: readonly LayoutLink[]): string[] {
  const byId = new Map(places.map((n) => [n.id, n]));
  const pinned = (n: LayoutNode) => n.data?.metadata?.pinned === true;
  const apart: string[] = [];
  for (const link of links) {
    if (!String(link.data?.structuralType).startsWith('jumeaux')) continue;
    const a = byId.get(link.source)!;
    const b = byId.get(link.target)!;
    if (pinned(a) || pinned(b) || a.position.y !== b.position.y) continue;
    const lo = Math.min(a.position.x, b.position.x);
    const hi = Math.max(a.position.x, b.position.x);
    const between = places.filter((p) => p.type === 'genogram' && p.position.y === a.position.y && p.position.x > lo && p.position.x < hi);
    if (between.length > 0 && !between.some(pinned)) apart.push(`${a.id} ${between.map((p) => p.id).join(' ')} ${b.id}`);
  }
  return apart;
}

/** A generated family placed from its first order, with the readings stage that will mend it. */
function placedFamily(persons: number, seed: number) {
  const family = syntheticFamily(persons, seed);
  const nodes = family.nodes as LayoutNode[];
  const links = family.edges as LayoutLink[];
  const search = prepareLayout(nodes, links);
  const nodeById = new Map(nodes.map((n) => [n.id, n]));
  const placed = placePositions(nodes, nodeById, search.patientId, search.generations, search.structure.order, search.structure);
  return { nodes, search, placed, readings: new ReadingBasis(nodes, links, search.generations, search.patientId ?? undefined) };
}

describe('persons of one row', () => {
  // Generated families where two symbols stood over each other or nearly: a sibling moved next to its sibship and
  // a pinned person's neighbours pushed past it (70 persons, seed 4929: 43 apart), and the two-way balancing moving
  // a person toward its parents beside a person of another family (61 persons, seed 2610: 63 apart).
  it.each([
    [70, 4929],
    [71, 4497],
    [61, 2610],
    [36, 1362],
  ])('stand at least as far apart as across a couple, in the %i-person family of seed %i', (persons, seed) => {
    const family = syntheticFamily(persons, seed);
    const { places } = layoutGenogram(family.nodes as LayoutNode[], family.edges as LayoutLink[]);
    const rows = new Map<number, number[]>();
    for (const p of places) if (p.type === 'genogram') rows.set(p.position.y, [...(rows.get(p.position.y) ?? []), p.position.x]);
    for (const xs of rows.values()) {
      xs.sort((a, b) => a - b);
      for (let k = 1; k < xs.length; k++) expect(xs[k] - xs[k - 1]).toBeGreaterThan(119.5);
    }
  });
});

describe('households on generated families', () => {
  it('frames nobody who lives elsewhere, and clearing frames never strings a family out', () => {
    // Clearing one household's frame used to push persons across the row, widening the frames of the households
    // they lived in, which pushed others in turn: drawings thousands of times as wide as without households.
    fc.assert(
      fc.property(fc.integer({ min: 10, max: 120 }), fc.integer({ min: 1, max: 5000 }), (persons, seed) => {
        const width = (family: ReturnType<typeof syntheticFamily>) => {
          const xs = layoutGenogram(family.nodes as LayoutNode[], family.edges as LayoutLink[]).places.map((n) => n.position.x);
          return Math.max(...xs) - Math.min(...xs);
        };
        const family = withHouseholds(syntheticFamily(persons, seed), seed);
        const result = layoutGenogram(family.nodes as LayoutNode[], family.edges as LayoutLink[]);
        expect(countLayoutFaults(result.places, family.edges as LayoutLink[]).householdIntruders).toBe(0);
        expect(width(family)).toBeLessThanOrEqual(2.5 * width(syntheticFamily(persons, seed)) + 500);
      }),
      { numRuns: 40 },
    );
  });
});

describe('separate families on generated drawings', () => {
  it('stand side by side in a compact block, not strung out in one row', () => {
    fc.assert(
      fc.property(fc.integer({ min: 10, max: 80 }), fc.integer({ min: 1, max: 5000 }), fc.integer({ min: 1, max: 6 }), (persons, seed, groups) => {
        const family = withSeparateGroups(syntheticFamily(persons, seed), seed, groups);
        const links = family.edges as LayoutLink[];
        const result = layoutGenogram(family.nodes as LayoutNode[], links);
        expect(countLayoutFaults(result.places, links).strungGroups).toBe(0);
      }),
      { numRuns: 20 },
    );
  });
});

describe('on generated families', () => {
  it('the readings stage keeps every row order and never narrows a gap', () => {
    fc.assert(
      fc.property(fc.integer({ min: 10, max: 80 }), fc.integer({ min: 1, max: 5000 }), (persons, seed) => {
        const { nodes, placed, readings } = placedFamily(persons, seed);
        const before = { x: Float64Array.from(placed.x), y: Float64Array.from(placed.y) };
        readings.mend(placed);
        const rows = new Map<number, number[]>();
        nodes.forEach((n, i) => {
          if (n.type !== 'genogram') return;
          const list = rows.get(before.y[i]) ?? [];
          list.push(i);
          rows.set(before.y[i], list);
        });
        for (const row of rows.values()) {
          // Twins may exchange places with siblings; everyone else keeps the order and the least gap.
          const sorted = [...row].sort((a, b) => before.x[a] - before.x[b]);
          for (let k = 1; k < sorted.length; k++) {
            const [a, b] = [sorted[k - 1], sorted[k]];
            if (placed.y[a] !== placed.y[b]) continue;
            const gapBefore = before.x[b] - before.x[a];
            const gapAfter = placed.x[b] - placed.x[a];
            if (gapAfter < 0) continue;
            expect(gapAfter).toBeGreaterThanOrEqual(Math.min(gapBefore, 60) - 1e-6);
          }
        }
      }),
      { numRuns: 25 },
    );
  });

  it('balancing keeps every row order and every least spacing, and moves only whole couples', () => {
    fc.assert(
      fc.property(fc.integer({ min: 10, max: 80 }), fc.integer({ min: 1, max: 5000 }), (persons, seed) => {
        const { nodes, search, placed, readings } = placedFamily(persons, seed);
        readings.mend(placed);
        const before = Float64Array.from(placed.x);
        readings.balance(placed);
        const rows = new Map<number, number[]>();
        nodes.forEach((_, i) => {
          const list = rows.get(placed.y[i]) ?? [];
          list.push(i);
          rows.set(placed.y[i], list);
        });
        for (const row of rows.values()) {
          const sorted = [...row].sort((a, b) => before[a] - before[b] || a - b);
          for (let k = 1; k < sorted.length; k++) {
            const [a, b] = [sorted[k - 1], sorted[k]];
            const gapBefore = before[b] - before[a];
            const gapAfter = placed.x[b] - placed.x[a];
            const least = nodes[a].type === 'union' || nodes[b].type === 'union' ? 60 : 130;
            expect(gapAfter).toBeGreaterThanOrEqual(Math.min(gapBefore, least) - 1e-6);
          }
        }
        // The index patient stays at the origin.
        const patient = nodes.findIndex((n) => n.id === search.patientId);
        if (patient >= 0) expect(placed.x[patient]).toBe(before[patient]);
      }),
      { numRuns: 25 },
    );
  });

  it('two-way balancing keeps every row order and least spacing, pinned persons, the patient and couples whole', () => {
    fc.assert(
      fc.property(fc.integer({ min: 10, max: 80 }), fc.integer({ min: 1, max: 5000 }), fc.integer({ min: 1, max: 6 }), (persons, seed, sweeps) => {
        const { nodes, search, placed, readings } = placedFamily(persons, seed);
        readings.mend(placed);
        const before = Float64Array.from(placed.x);
        readings.balanceBothWays(placed, sweeps);
        const rows = new Map<number, number[]>();
        nodes.forEach((n, i) => {
          if (placed.pinned[i]) {
            expect(placed.x[i]).toBe(before[i]);
            return;
          }
          const g = search.generations.get(n.id) ?? 0;
          const list = rows.get(g) ?? [];
          list.push(i);
          rows.set(g, list);
        });
        for (const row of rows.values()) {
          const sorted = [...row].sort((a, b) => before[a] - before[b] || a - b);
          for (let k = 1; k < sorted.length; k++) {
            const [a, b] = [sorted[k - 1], sorted[k]];
            const least = nodes[a].type === 'union' || nodes[b].type === 'union' ? 60 : 130;
            expect(placed.x[b] - placed.x[a]).toBeGreaterThanOrEqual(Math.min(before[b] - before[a], least) - 1e-6);
          }
        }
        const patient = nodes.findIndex((n) => n.id === search.patientId);
        if (patient >= 0) expect(placed.x[patient]).toBeCloseTo(before[patient], 6);
        // A couple standing together moves as one piece: its union point keeps its place between the partners.
        const index = new Map(nodes.map((n, i) => [n.id, i]));
        for (const [u, partners] of search.structure.parentsByUnion) {
          const [a, b] = partners.map((p) => index.get(p)!);
          const i = index.get(u)!;
          if (partners.length !== 2 || placed.pinned[a] || placed.pinned[b] || placed.y[a] !== placed.y[b]) continue;
          expect(placed.x[i] - placed.x[a]).toBeCloseTo(before[i] - before[a], 6);
          expect(placed.x[b] - placed.x[a]).toBeCloseTo(before[b] - before[a], 6);
        }
      }),
      { numRuns: 25 },
    );
  });

  it('every twin pair stands side by side and the result scores no worse than the first order', () => {
    fc.assert(
      fc.property(fc.integer({ min: 10, max: 120 }), fc.integer({ min: 1, max: 5000 }), (persons, seed) => {
        const family = syntheticFamily(persons, seed);
        const nodes = family.nodes as LayoutNode[];
        const links = family.edges as LayoutLink[];
        const result = layoutGenogram(nodes, links);
        const search = prepareLayout(nodes, links);
        const first = search.evaluate(search.structure.order);
        expect(twinPairsApart(result.places, links)).toEqual([]);
        const misleading = result.score!.enj;
        expect(misleading <= first.score.enj || scoreValue(result.score!) <= first.value).toBe(true);
      }),
      { numRuns: 40 },
    );
  });

  it('keeps two twin pairs side by side when the placement interleaves them', () => {
    // A 112-person generated family: twins T1, T2 married into the sibship of the twins U1, U2, and the placement
    // set each pair across the other. Mending one pair parted the other, and mending that one parted the first:
    //
    //   placed:   U1  T1  U2  T2 ═ P          mended:   T1  T2  U1  U2 … (each pair side by side)
    const family = syntheticFamily(112, 3183);
    const links = family.edges as LayoutLink[];
    const result = layoutGenogram(family.nodes as LayoutNode[], links);
    expect(twinPairsApart(result.places, links)).toEqual([]);
  });

  it('keeps twins side by side when the placement sets a couple between them', () => {
    // A 61-person generated family: the twins' sibship has married members, and the placement moved the twins
    // next to them on either side of a divorced couple standing there, T1 on the couple's line:
    //
    //   placed:   M ──T1─┬── H    T2          mended:   M ──┬── H    T1   T2
    const family = syntheticFamily(61, 1831);
    const links = family.edges as LayoutLink[];
    const result = layoutGenogram(family.nodes as LayoutNode[], links);
    expect(twinPairsApart(result.places, links)).toEqual([]);
    expect(countLayoutFaults(result.places, links).twinsApart).toBe(0);
  });
});
