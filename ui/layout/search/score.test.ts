import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { syntheticInput } from '../../../bench/layout-golden-cases.ts';
import { structuralCrossings } from '../crossings/crossings.ts';
import type { LayoutNode } from '../graph.ts';
import { prepareLayout } from '../layout-genogram.ts';
import type { LayoutStructure } from '../order/layout-order.ts';
import {
  beforePositions,
  drawingWidth,
  orderInversions,
  scoreBasis,
  scorePlacement,
  scorePositions,
  scoreValue,
  sibshipIntruders,
  sibshipStretch,
  spannedPersons,
} from './score.ts';
import { partner, person, union } from '../test-doc.ts';

const at = (id: string, x: number, y = 0) => person(id, { at: { x, y } });

function structure(partners: Record<string, string[]>, children: Record<string, string[]>): LayoutStructure {
  const unionsByPerson = new Map<string, string[]>();
  for (const [u, ps] of Object.entries(partners)) for (const p of ps) unionsByPerson.set(p, [...(unionsByPerson.get(p) ?? []), u]);
  return {
    parentsByUnion: new Map(Object.entries(partners)),
    childrenByUnion: new Map(Object.entries(children)),
    unionsByPerson,
  } as unknown as LayoutStructure;
}

describe('score parts', () => {
  it('weighs the seven parts', () => {
    expect(scoreValue({ fil: 1, conj: 1, enj: 1, fra: 1, etr: 1, larg: 1, inv: 1 })).toBe(3 * 2 + 1 + 2 + 1 + 2 + 3);
  });

  it('counts the persons standing between two partners, in their row or within 40 of it', () => {
    const placed = [at('A', 0), at('B', 400), at('X', 100), at('Y', 200, 30), at('Z', 300, 230), at('W', 370)];
    expect(spannedPersons(placed, structure({ u: ['A', 'B'] }, {}))).toBe(3);
  });

  it('counts strangers between neighbouring siblings, not the siblings’ partners', () => {
    //  S1  X  S2 ─ P   S3         P is S2's partner standing between S2 and S3
    const placed = [at('S1', 0), at('X', 130), at('S2', 260), at('P', 400), at('Q', 450), at('S3', 520), at('F', 0, -230)];
    const s = structure({ w: ['S2', 'P'] }, { u: ['S1', 'S2', 'S3'] });
    expect(sibshipIntruders(placed, s)).toBe(2);
  });

  it('measures how far a sibship is stretched beyond 110 per gap', () => {
    const placed = [at('S1', 0), at('S2', 330), at('T1', 0, 230), at('T2', 110, 230)];
    expect(sibshipStretch(placed, structure({}, { u: ['S1', 'S2'], v: ['T1', 'T2'] }))).toBe(2);
  });

  it('measures the width of the drawing in units of 110', () => {
    expect(drawingWidth([at('A', -110), union('u', { x: 220, y: 34 })])).toBe(3);
    expect(drawingWidth([])).toBe(0);
  });

  it('counts pairs of persons whose order reversed, among those placed before', () => {
    const before = beforePositions([at('A', 10), at('B', 20), at('C', 30), at('D', 40, 230), person('N')]);
    expect([...before.keys()]).toEqual(['A', 'B', 'C', 'D']);
    const after = [at('A', 30), at('B', 20), at('C', 10), at('D', 0), at('N', 100)];
    // A–B, A–C, B–C reversed; D changed rows, N was not placed before.
    expect(orderInversions(after, before)).toBe(3);
    // A tie in x, before or after, is not a reversal.
    expect(orderInversions([at('A', 20), at('B', 20), at('C', 5)], before)).toBe(2);
  });
});

describe('the score of position columns', () => {
  // Positions drawn from few values, so that ties in x, shared rows and persons just off a row are common; some
  // records are repeated with another type, since the parts read the last record of an id.
  const cases = fc.record({
    persons: fc.integer({ min: 4, max: 40 }),
    seed: fc.integer({ min: 1, max: 50 }),
    xs: fc.array(fc.integer({ min: -8, max: 8 }), { minLength: 1, maxLength: 300 }),
    ys: fc.array(fc.constantFrom(-230, 0, 0, 0, 30, 46, 230, 230, 260, 460), { minLength: 1, maxLength: 300 }),
    before: fc.array(fc.integer({ min: -8, max: 8 }), { minLength: 1, maxLength: 300 }),
    repeats: fc.array(fc.nat(), { maxLength: 3 }),
  });

  it('equals the score of the same positions as records', () => {
    fc.assert(
      fc.property(cases, ({ persons, seed, xs, ys, before, repeats }) => {
        const input = syntheticInput(persons, seed);
        const moved: LayoutNode[] = input.nodes.map((node, i) => ({
          ...node,
          position: { x: before[i % before.length] * 65, y: ys[(i * 7) % ys.length] },
        }));
        for (const r of repeats) {
          const node = moved[r % moved.length];
          moved.push({ ...node, type: node.type === 'union' ? 'genogram' : 'union' });
        }
        const search = prepareLayout(moved, input.links);
        const basis = scoreBasis(moved, input.links, search.structure, search.before);
        // Two placements scored in turn on one basis, since it keeps the persons' order between evaluations.
        for (const shift of [0, 3]) {
          const x = Float64Array.from(moved, (_, i) => xs[(i + shift * (i % 2)) % xs.length] * 65);
          const y = Float64Array.from(moved, (_, i) => ys[(i + shift) % ys.length]);
          const placed = moved.map((node, i) => ({ ...node, position: { x: x[i], y: y[i] } }));
          const got = scorePositions(basis, x, y, () => structuralCrossings(placed, input.links));
          expect(got).toEqual(scorePlacement(placed, input.links, search.structure, search.before));
        }
      }),
      { numRuns: 150 },
    );
  });

  // A pinned record is scored as stored: its position may hold what a number column cannot (text, nothing).
  it.each([
    ['an x given as text', { x: '120', y: 0 }],
    ['no x', { x: undefined, y: 0 }],
  ])('scores a pinned person whose stored position has %s as its record', (_, stored) => {
    const pinnedQ = { ...person('Q', { pinned: true }), position: stored } as unknown as LayoutNode;
    const nodes = [at('P', 0), union('u'), pinnedQ, at('Z', 500), at('W', 60)];
    const links = [partner('e1', 'P', 'u', 'left'), partner('e2', 'Q', 'u', 'right')];
    const search = prepareLayout(nodes, links);
    const basis = scoreBasis(nodes, links, search.structure, search.before);
    const x = Float64Array.from([0, 45, Number(stored.x), 500, 60]);
    const y = Float64Array.from([0, 34, Number(stored.y), 0, 0]);
    const pinned = Uint8Array.from([0, 0, 1, 0, 0]);
    const placed = nodes.map((node, i) => (pinned[i] ? node : { ...node, position: { x: x[i], y: y[i] } }));
    const got = scorePositions(basis, x, y, () => structuralCrossings(placed, links), pinned);
    expect(got).toEqual(scorePlacement(placed, links, search.structure, search.before));
  });
});
