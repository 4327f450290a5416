import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import type { Segment } from '../../render/types.ts';
import { type CountedLink, countCrossings } from './crossings.ts';
import { DrawingIndex, changedLinks, crossingsFrom, linkTable, segmentTable } from './incremental-crossings.ts';

const seg = (x1: number, y1: number, x2: number, y2: number): Segment => ({ x1, y1, x2, y2 });

// Coordinates from a few values, so that ties, shared ends and collinear segments are common.
const coordinate = fc.integer({ min: 0, max: 6 }).map((v) => v * 10);
const segment = fc.oneof(
  fc.tuple(coordinate, coordinate, coordinate).map(([y, a, b]) => seg(a, y, b, y)),
  fc.tuple(coordinate, coordinate, coordinate).map(([x, a, b]) => seg(x, a, x, b)),
  fc.tuple(coordinate, coordinate, coordinate, coordinate).map(([a, b, c, d]) => seg(a, b, c, d)),
);
const segments = fc.array(segment, { minLength: 1, maxLength: 4 });
const randomLink = fc.record({
  partner: fc.boolean(),
  exemptUnion: fc.constantFrom(null, 'u', 'v'),
  filiationFromUnion: fc.boolean(),
  segments,
  // Segments the link is drawn with in the second drawing, when it changes there.
  moved: fc.option(segments, { freq: 2 }),
});


describe('crossings counted from an earlier drawing', () => {
  it('equal the full count of the new drawing, whichever links changed', () => {
    fc.assert(
      fc.property(fc.array(randomLink, { maxLength: 20 }), (records) => {
        const build = (moved: boolean): CountedLink[] =>
          records.map((r, i) => ({
            id: `l${i}`,
            partner: r.partner,
            exemptUnion: r.exemptUnion,
            filiationFromUnion: !r.partner && r.filiationFromUnion && r.exemptUnion !== null,
            segments: moved && r.moved !== null ? r.moved : r.segments,
          }));
        const before = build(false);
        const now = build(true);
        const table = linkTable(before);
        const index = new DrawingIndex(segmentTable(before, table));
        const counted = crossingsFrom(index, countCrossings(before), segmentTable(now, table), Infinity);
        expect(counted).toEqual(countCrossings(now));
      }),
      { numRuns: 500 },
    );
  });

  it('finds the changed links, and gives up when too many segments changed', () => {
    const a = { id: 'a', partner: false, exemptUnion: null, filiationFromUnion: false, segments: [seg(0, 5, 10, 5)] };
    const b = { ...a, id: 'b', segments: [seg(5, 0, 5, 10)] };
    const table = linkTable([a, b]);
    const before = segmentTable([a, b], table);
    const now = segmentTable([a, { ...b, segments: [seg(20, 0, 20, 10), seg(0, 1, 1, 0)] }], table);
    expect(changedLinks(before, now)).toEqual([1]);
    const index = new DrawingIndex(before);
    expect(crossingsFrom(index, { fil: 1, conj: 0 }, now, 3)).toEqual({ fil: 0, conj: 0 });
    expect(crossingsFrom(index, { fil: 1, conj: 0 }, now, 2)).toBeNull();
    expect(() => segmentTable([b, a], table)).toThrow();
    // A coordinate that is not a number never crosses in the full count: left to it.
    const odd = segmentTable([a, { ...b, segments: [seg(Number.NaN, 0, 5, 10)] }], table);
    expect(crossingsFrom(index, { fil: 1, conj: 0 }, odd, Infinity)).toBeNull();
  });
});
