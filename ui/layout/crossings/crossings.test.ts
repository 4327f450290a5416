import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { fixtures } from '../../model/fixtures.ts';
import type { Segment } from '../../render/types.ts';
import { seededRandom, syntheticFamily } from '../../../bench/synthetic-family.ts';
import { skeletonSegments } from '../../render/skeleton.ts';
import {
  type CountedLink,
  countCrossings,
  countDrawing,
  countedLinks,
  linksForSkeleton,
  structuralCrossings,
  structuralCrossingsAt,
  structuralDrawingAt,
} from './crossings.ts';
import { linkTable, segmentTable } from './incremental-crossings.ts';
import { type LayoutLink, type LayoutNode, isPinned } from '../graph.ts';
import { layoutGenogram } from '../layout-genogram.ts';
import { type NodePositions, scoredNodes } from '../positions.ts';
import { direct, partner, person, union, child } from '../test-doc.ts';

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

  it('counts in bounded time a sloped line reaching a person placed by hand ten thousand billion units away', () => {
    fc.assert(
      fc.property(fc.array(randomLink, { maxLength: 25 }), fc.boolean(), (records, partner) => {
        const links = records.map((r, i) =>
          link(`l${i}`, r.segments, {
            partner: r.partner,
            exemptUnion: r.exemptUnion,
            filiationFromUnion: !r.partner && r.filiationFromUnion && r.exemptUnion !== null,
          }),
        );
        // Far below the drawing, and another line crossing its upper part.
        links.push(link('far', [seg(5, 5, 35, 1e13), seg(0, 30, 60, 1e13 - 1)], { partner }));
        expect(countCrossings(links)).toEqual(allPairs(links));
      }),
      { numRuns: 100 },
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

describe('structuralCrossingsAt', () => {
  // Small random documents on a coarse grid: many equal x and y, lines lying on each other, couples level or not,
  // consanguineous and loose partner links, children from unions and from single parents, twins, nested and
  // doubled sibling lines with every kind of stroke, a few pinned persons and repeated node ids.
  const GENDERS = ['homme', 'femme', 'non-binaire', undefined];
  const QUALITIES = [
    'normale', 'proche', 'fusionnelle', 'rompue', 'rompue-reparee', 'conflictuelle', 'distante-conflictuelle',
  ];
  const grid = fc.integer({ min: 0, max: 12 }).map((v) => v * 15);
  const rowY = fc.constantFrom(0, 0, 230, 230, 460, 23, 253);
  const personArb = fc.record({
    x: grid,
    y: rowY,
    gender: fc.constantFrom(...GENDERS),
    life: fc.constantFrom(undefined, undefined, undefined, 'fausse-couche'),
    pinned: fc.boolean(),
  });
  const unionArb = fc.record({ x: grid, lift: fc.constantFrom(34, 34, 34, 18, -80, 150) });
  const linkArb = fc.record({
    kind: fc.constantFrom('partner', 'partner', 'child', 'child', 'single', 'sibling', 'twin', 'double', 'loose'),
    a: fc.nat(),
    b: fc.nat(),
    c: fc.nat(),
    side: fc.boolean(),
    type: fc.constantFrom('mariage', 'divorce', 'normal', 'germain', 'jumeaux-mono'),
    quality: fc.constantFrom(...QUALITIES),
    consanguineous: fc.boolean(),
  });

  type PersonSpec = { x: number; y: number; gender?: string; life?: string; pinned: boolean };
  type UnionSpec = { x: number; lift: number };
  type LinkSpec = typeof linkArb extends fc.Arbitrary<infer T> ? T : never;

  function document(repeat: boolean, spread: number, persons: PersonSpec[], unions: UnionSpec[], specs: LinkSpec[]) {
    const nodes: LayoutNode[] = persons.map(
      (p, i) =>
        ({
          // Repeated ids: the last record of an id is the one drawn.
          id: repeat ? `p${i % Math.max(1, persons.length - 1)}` : `p${i}`,
          type: 'genogram',
          position: { x: p.x * spread, y: p.y },
          data: { metadata: { pinned: p.pinned, identity: { birthDate: '', gender: p.gender, lifeSymbol: p.life } } },
        }) as LayoutNode,
    );
    unions.forEach((u, i) => {
      const owner = persons[i % persons.length];
      nodes.push({ id: `u${i}`, type: 'union', position: { x: u.x * spread, y: owner.y + u.lift }, data: {} });
    });
    const person = (n: number) => `p${n % persons.length}`;
    const unionId = (n: number) => (unions.length > 0 ? `u${n % unions.length}` : person(n));
    const links: LayoutLink[] = [];
    type Data = LayoutLink['data'];
    const relation = (id: string, source: string, target: string, handles: [string, string], data: Data) =>
      links.push({ id, source, target, sourceHandle: handles[0], targetHandle: handles[1], data });
    specs.forEach((s, i) => {
      const id = `l${i}`;
      const data = { structuralType: s.type, emotionalType: s.quality, consanguineous: s.consanguineous };
      const filiation = { ...data, structuralType: 'filiation' };
      if (s.kind === 'partner' || s.kind === 'loose') {
        const target = s.kind === 'loose' ? person(s.b) : unionId(s.b);
        relation(id, person(s.a), target, s.side ? ['right', 'union-left'] : ['left', 'union-right'], data);
      } else if (s.kind === 'child') relation(id, unionId(s.a), person(s.b), ['union-children', 'top'], filiation);
      else if (s.kind === 'single') relation(id, person(s.a), person(s.b), ['bottom', 'top'], filiation);
      else if (s.kind === 'twin') {
        const type = s.side ? 'jumeaux' : 'jumeaux-mono';
        relation(id, person(s.a), person(s.b), ['top', 'top'], { ...data, structuralType: type });
      } else {
        const handles: [string, string] = s.kind === 'double' || s.side ? ['right', 'left'] : ['bottom', 'top'];
        relation(id, person(s.a), person(s.b), handles, { ...data, structuralType: 'germain' });
        if (s.kind === 'double') {
          // A plain line doubling the sibling line, one way or the other.
          const [source, target] = s.consanguineous ? [person(s.b), person(s.a)] : [person(s.a), person(s.b)];
          relation(`${id}d`, source, target, ['right', 'left'], { structuralType: 'normal', emotionalType: s.quality });
        }
      }
    });
    return { nodes, links };
  }

  const STRUCTURAL_LINK = new Set(['germain', 'jumeaux', 'jumeaux-mono']);
  /** The renderer's own skeleton of the structural links, as counted links. */
  function renderedLinks(nodes: readonly LayoutNode[], links: readonly LayoutLink[]): CountedLink[] {
    return skeletonSegments(nodes, linksForSkeleton(links))
      .filter((d) => d.role !== 'direct' || STRUCTURAL_LINK.has(d.structuralType))
      .map((d) => link(d.id, [...d.segments], {
        partner: d.role === 'partner',
        exemptUnion: d.unionId,
        filiationFromUnion: d.role === 'filiation' && d.unionId !== null,
      }));
  }

  it('equals the count of the positioned records and the all-pairs count of the renderer’s skeleton', () => {
    fc.assert(
      fc.property(
        fc.array(personArb, { minLength: 1, maxLength: 12 }),
        fc.array(unionArb, { maxLength: 5 }),
        fc.array(linkArb, { maxLength: 24 }),
        fc.array(fc.tuple(grid, rowY), { maxLength: 3 }),
        fc.boolean(),
        // Spread out, lines lie far apart and wide sloped ones cross many others.
        fc.constantFrom(1, 1, 37),
        (persons, unions, specs, placements, repeat, spread) => {
          const { nodes, links } = document(repeat, spread, persons, unions, specs);
          // With repeated ids the renderer's lookups take another record of an id; only the count of the records
          // holds for those.
          const drawnAlike = !repeat;
          // One run scores several placements: the same lists with other positions.
          for (const [shift, lift] of [[0, 0], ...placements]) {
            // Pinned persons stay where they stand.
            const pinned = Uint8Array.from(nodes, (n, i) => (n.type === 'genogram' && persons[i].pinned ? 1 : 0));
            const positions: NodePositions = {
              x: Float64Array.from(nodes, (n, i) => n.position.x + (!pinned[i] && i % 3 === 0 ? shift * spread : 0)),
              y: Float64Array.from(nodes, (n, i) => n.position.y + (!pinned[i] && i % 4 === 1 ? lift : 0)),
              pinned,
            };
            const placed = scoredNodes(nodes, positions);
            const count = structuralCrossingsAt(nodes, positions, links);
            expect(count).toEqual(structuralCrossings(placed, links));
            const drawing = structuralDrawingAt(nodes, positions, links);
            const counted = countedLinks(placed, links);
            expect(drawing).toEqual(segmentTable(counted, linkTable(counted)));
            expect(countDrawing(drawing)).toEqual(count);
            if (drawnAlike) expect(count).toEqual(allPairs(renderedLinks(placed, links)));
          }
        },
      ),
      { numRuns: 300 },
    );
  });

  it.each([1, 2, 3])('draws and counts generated family %i like the records, as laid out and shaken', (seed) => {
    const family = syntheticFamily(150, seed);
    const { places } = layoutGenogram(family.nodes, family.edges);
    const random = seededRandom(seed);
    const pinned = Uint8Array.from(family.nodes, (n) => (isPinned(n) ? 1 : 0));
    const at = (shake: number): NodePositions => ({
      x: Float64Array.from(places, (n, i) => n.position.x + (pinned[i] ? 0 : Math.round((random() - 0.5) * shake))),
      y: Float64Array.from(places, (n, i) => n.position.y + (!pinned[i] && random() < shake / 4000 ? 23 : 0)),
      pinned,
    });
    for (const positions of [at(0), at(400), at(3000), at(400)]) {
      const placed = scoredNodes(family.nodes, positions);
      const counted = countedLinks(placed, family.edges);
      const expected = countCrossings(counted);
      expect(structuralCrossingsAt(family.nodes, positions, family.edges)).toEqual(expected);
      const drawing = structuralDrawingAt(family.nodes, positions, family.edges);
      expect(drawing).toEqual(segmentTable(counted, linkTable(counted)));
      expect(countDrawing(drawing)).toEqual(expected);
    }
  });

  it('raises nested sibling lines as the records do, up to the cap, and leaves out links to missing persons', () => {
    // Four sibling lines nested in one row (raised 0, 16, 32 and the cap 41), crossed by a children's line.
    const row = Array.from({ length: 8 }, (_, i) => person(`s${i}`, { at: { x: i * 100, y: 230 } }));
    const nodes = [person('A', { at: { x: 300, y: 0 } }), union('u', { x: 380, y: 34 }), ...row];
    const nested = [0, 1, 2, 3].map((k) => ({
      ...direct(`g${k}`, `s${k}`, `s${7 - k}`),
      sourceHandle: 'right',
      targetHandle: 'left',
      data: { structuralType: 'germain' },
    }));
    const links = [
      partner('e1', 'A', 'u', 'left'), child('e2', 'u', 's3'), child('e3', 'u', 'ghost'), ...nested,
      direct('e4', 'ghost', 's1'),
    ];
    const positions: NodePositions = {
      x: Float64Array.from(nodes, (n) => n.position.x),
      y: Float64Array.from(nodes, (n) => n.position.y),
      pinned: new Uint8Array(nodes.length),
    };
    const counted = countedLinks(scoredNodes(nodes, positions), links);
    const drawing = structuralDrawingAt(nodes, positions, links);
    expect(drawing).toEqual(segmentTable(counted, linkTable(counted)));
    expect(drawing.links.ids).not.toContain('e3');
    // The innermost line sits at the cap above the outermost one.
    const height = (id: string) => counted.find((l) => l.id === id)!.segments[0].y1;
    expect(height('g0') - height('g3')).toBe(41);
    expect(structuralCrossingsAt(nodes, positions, links)).toEqual(countCrossings(counted));
  });

  it('counts odd positions like the records do: not finite, huge, or pinned away from the table', () => {
    const nodes = [
      person('A', { at: { x: 0, y: 0 }, pinned: true }), union('u', { x: 78, y: 34 }),
      person('B', { at: { x: 138, y: 0 } }), person('K', { at: { x: 60, y: 230 } }), person('L', { at: { x: 100, y: 230 } }),
    ];
    const links = [
      partner('e1', 'A', 'u', 'left'), partner('e2', 'B', 'u', 'right'),
      child('e3', 'u', 'K'), child('e4', 'u', 'L'), direct('e5', 'K', 'B'),
    ];
    for (const odd of [NaN, Infinity, 1e120, 2 ** 41, 1e-130, -0]) {
      const positions: NodePositions = {
        x: Float64Array.from([5, 78, odd, 60, 100]),
        y: Float64Array.from([0, 34, 0, odd, 230]),
        pinned: Uint8Array.from([1, 0, 0, 0, 0]),
      };
      const expected = structuralCrossings(scoredNodes(nodes, positions), links);
      expect(structuralCrossingsAt(nodes, positions, links)).toEqual(expected);
      expect(countDrawing(structuralDrawingAt(nodes, positions, links))).toEqual(expected);
    }
  });
});
