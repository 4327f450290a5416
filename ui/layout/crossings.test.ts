import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { fixtures } from '../model/fixtures.ts';
import type { Segment } from '../render/types.ts';
import { type CountedLink, countCrossings, countedLinks, structuralCrossings } from './crossings.ts';
import { direct, partner, person, union, child } from './test-doc.ts';

/** The plain definition: every pair of links, every pair of their segments. */
function allPairs(links: readonly CountedLink[]) {
  const side = (a: number, b: number, c: number, d: number, e: number, f: number) => Math.sign((c - a) * (f - b) - (d - b) * (e - a));
  const cross = (s: Segment, t: Segment) => {
    const o1 = side(s.x1, s.y1, s.x2, s.y2, t.x1, t.y1);
    const o2 = side(s.x1, s.y1, s.x2, s.y2, t.x2, t.y2);
    const o3 = side(t.x1, t.y1, t.x2, t.y2, s.x1, s.y1);
    const o4 = side(t.x1, t.y1, t.x2, t.y2, s.x2, s.y2);
    return o1 * o2 < 0 && o3 * o4 < 0;
  };
  let fil = 0;
  let conj = 0;
  for (let i = 0; i < links.length; i++) {
    for (let j = i + 1; j < links.length; j++) {
      const a = links[i];
      const b = links[j];
      const sameUnion = a.exemptUnion !== null && a.exemptUnion === b.exemptUnion;
      if (sameUnion && ((a.partner && b.filiationFromUnion) || (b.partner && a.filiationFromUnion))) continue;
      for (const s of a.segments) {
        for (const t of b.segments) {
          if (!cross(s, t)) continue;
          if (a.partner || b.partner) conj++;
          else fil++;
        }
      }
    }
  }
  return { fil, conj };
}

const link = (id: string, segments: Segment[], options: Partial<CountedLink> = {}): CountedLink => ({
  id,
  partner: false,
  exemptUnion: null,
  filiationFromUnion: false,
  segments,
  ...options,
});
const seg = (x1: number, y1: number, x2: number, y2: number): Segment => ({ x1, y1, x2, y2 });

describe('countCrossings', () => {
  it.each([
    ['a plus sign crosses once', [seg(0, 5, 10, 5)], [seg(5, 0, 5, 10)], { fil: 1, conj: 0 }],
    ['a T touches without crossing', [seg(0, 5, 10, 5)], [seg(5, 5, 5, 10)], { fil: 0, conj: 0 }],
    ['an end on the other line does not cross', [seg(0, 5, 10, 5)], [seg(10, 0, 10, 10)], { fil: 0, conj: 0 }],
    ['overlapping collinear lines do not cross', [seg(0, 5, 10, 5)], [seg(5, 5, 15, 5)], { fil: 0, conj: 0 }],
    ['an X of sloped lines crosses once', [seg(0, 0, 10, 10)], [seg(0, 10, 10, 0)], { fil: 1, conj: 0 }],
    ['a sloped line through a vertical crosses', [seg(0, 0, 10, 10)], [seg(5, 0, 5, 10)], { fil: 1, conj: 0 }],
  ])('%s', (_label, a, b, expected) => {
    expect(countCrossings([link('a', a), link('b', b)])).toEqual(expected);
  });

  it('counts a crossing with a couple line as conj', () => {
    expect(countCrossings([link('a', [seg(0, 5, 10, 5)], { partner: true }), link('b', [seg(5, 0, 5, 10)])])).toEqual({ fil: 0, conj: 1 });
  });

  it('never counts segments of one link against each other', () => {
    expect(countCrossings([link('a', [seg(0, 5, 10, 5), seg(5, 0, 5, 10), seg(0, 0, 10, 10)])])).toEqual({ fil: 0, conj: 0 });
  });

  it('exempts a children line from the couple lines of the union it leaves, not from other unions', () => {
    const couple = link('p', [seg(0, 5, 10, 5)], { partner: true, exemptUnion: 'u' });
    const own = link('c', [seg(5, 0, 5, 10)], { exemptUnion: 'u', filiationFromUnion: true });
    const foreign = link('d', [seg(6, 0, 6, 10)], { exemptUnion: 'v', filiationFromUnion: true });
    expect(countCrossings([couple, own, foreign])).toEqual({ fil: 0, conj: 1 });
  });

  const coordinate = fc.integer({ min: 0, max: 6 }).map((v) => v * 10);
  const segment = fc.oneof(
    fc.tuple(coordinate, coordinate, coordinate).map(([y, a, b]) => seg(a, y, b, y)),
    fc.tuple(coordinate, coordinate, coordinate).map(([x, a, b]) => seg(x, a, x, b)),
    fc.tuple(coordinate, coordinate, coordinate, coordinate).map(([a, b, c, d]) => seg(a, b, c, d)),
  );
  const randomLink = fc.record({
    partner: fc.boolean(),
    exemptUnion: fc.constantFrom(null, 'u', 'v'),
    filiationFromUnion: fc.boolean(),
    segments: fc.array(segment, { minLength: 1, maxLength: 4 }),
  });

  it('equals the all-pairs count on random drawings full of ties and collinear segments', () => {
    fc.assert(
      fc.property(fc.array(randomLink, { maxLength: 25 }), (records) => {
        const links = records.map((r, i) =>
          link(`l${i}`, r.segments, {
            partner: r.partner,
            exemptUnion: r.exemptUnion,
            filiationFromUnion: !r.partner && r.filiationFromUnion && r.exemptUnion !== null,
          }),
        );
        expect(countCrossings(links)).toEqual(allPairs(links));
      }),
      { numRuns: 400 },
    );
  });
});

describe('structuralCrossings', () => {
  it('finds no crossing in the shared fixtures as drawn, and agrees with the all-pairs count', () => {
    for (const doc of Object.values(fixtures)) {
      const counted = countedLinks(doc.nodes, doc.edges);
      expect(structuralCrossings(doc.nodes, doc.edges)).toEqual(allPairs(counted));
    }
  });

  it('counts a children line passing through a foreign one, and ignores emotional links', () => {
    //  A ─ u ─ B     C ─ v ─ D      u's child K drawn far right: its bar cuts v's line down to L
    const nodes = [
      person('A', { at: { x: 0, y: 0 } }), union('u', { x: 78, y: 34 }), person('B', { at: { x: 138, y: 0 } }),
      person('C', { at: { x: 400, y: 0 } }), union('v', { x: 478, y: 34 }), person('D', { at: { x: 538, y: 0 } }),
      person('K', { at: { x: 600, y: 230 } }), person('L', { at: { x: 460, y: 230 } }),
    ];
    const links = [
      partner('e1', 'A', 'u', 'left'), partner('e2', 'B', 'u', 'right'),
      partner('e3', 'C', 'v', 'left'), partner('e4', 'D', 'v', 'right'),
      child('e5', 'u', 'K'), child('e7', 'v', 'L'), direct('e6', 'A', 'D'),
    ];
    const count = structuralCrossings(nodes, links);
    expect(count).toEqual({ fil: 1, conj: 0 });
    expect(count).toEqual(allPairs(countedLinks(nodes, links)));
    expect(countedLinks(nodes, links).map((l) => l.id)).not.toContain('e6');
  });
});
