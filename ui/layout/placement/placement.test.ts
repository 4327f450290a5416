import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { seededRandom, syntheticFamily } from '../../../bench/synthetic-family.ts';
import { fixtures } from '../../model/fixtures.ts';
import { assignGenerations } from '../../model/generations.ts';
import { findPatientId, type LayoutLink, type LayoutNode } from '../graph.ts';
import { orderByGenerations } from '../order/layout-order.ts';
import type { NodePositions } from '../positions.ts';
import { placeableOrder } from './placeable-order.ts';
import { placeNodes, placePositions } from './placement.ts';
import { placementBasis } from './placement-rules.ts';
import { referencePlacePositions } from './reference-placement.oracle.ts';
import { child, partner, person, union } from '../test-doc.ts';

function place(nodes: readonly LayoutNode[], links: readonly LayoutLink[]) {
  const patientId = findPatientId(nodes);
  const generations = assignGenerations(nodes, links, patientId);
  const structure = orderByGenerations(nodes, links, generations, patientId);
  const nodeById = new Map(nodes.map((n) => [n.id, n]));
  const placed = placeNodes(nodes, nodeById, patientId, generations, structure.order, structure);
  return Object.fromEntries(placed.map((n) => [n.id, [n.position.x, n.position.y]]));
}

/**
 *     Q ──(u)── P*
 *          │
 *     ┌────┴────┐
 *     O         Y        O born 1985, Y born 1990
 */
const couple = (options: { pinnedPatientAt?: number; pinQAt?: number; childAt?: { x: number; y: number } } = {}) => {
  const patientOptions =
    options.pinnedPatientAt === undefined
      ? { patient: true }
      : { patient: true, pinned: true, at: { x: options.pinnedPatientAt, y: 0 } };
  const q = options.pinQAt === undefined ? person('Q') : person('Q', { pinned: true, at: { x: options.pinQAt, y: 0 } });
  return { patient: person('P', patientOptions), q };
};

describe('placeNodes', () => {
  it('places a patient, a partner and two children exactly', () => {
    const { patient, q } = couple();
    const nodes = [patient, q, union('u'), person('O', { born: '1985' }), person('Y', { born: '1990' })];
    const links = [partner('e1', 'P', 'u', 'left'), partner('e2', 'Q', 'u', 'right'), child('e3', 'u', 'O'), child('e4', 'u', 'Y')];
    expect(place(nodes, links)).toEqual({
      P: [0, 0],
      u: [-51, 34],
      Q: [-138, 0],
      O: [-125, 230],
      Y: [5, 230],
    });
  });

  it('puts a single child exactly under the union', () => {
    const nodes = [person('P', { patient: true }), person('Q'), union('u'), person('C')];
    const links = [partner('e1', 'P', 'u', 'left'), partner('e2', 'Q', 'u', 'right'), child('e3', 'u', 'C')];
    expect(place(nodes, links).C).toEqual([-69, 230]);
  });

  it('places a single person at the origin', () => {
    expect(place(fixtures.singlePerson.nodes, fixtures.singlePerson.edges)).toEqual({ patient: [0, 0] });
  });

  it('keeps strangers 240 apart and siblings 130, with the union between its partners', () => {
    //  F ─ pu ─ M
    //      │
    //      P  S        X (no family link)
    const nodes = [
      person('P', { patient: true, born: '1980' }), person('S', { born: '1982' }), person('F'), person('M'), union('pu'), person('X'),
    ];
    const links = [partner('e1', 'F', 'pu', 'left'), partner('e2', 'M', 'pu', 'right'), child('e3', 'pu', 'P'), child('e4', 'pu', 'S')];
    const at = place(nodes, links);
    expect(at.S[0] - at.P[0]).toBe(130);
    expect(at.pu[0] + 12).toBe((at.F[0] + at.M[0]) / 2 + 30);
    expect(at.X[0] - at.S[0]).toBeGreaterThanOrEqual(240);
  });

  it('raises the second of two overlapping unions of one person by 16', () => {
    //  C ─ u2 ─ B ─ u1 ─ P*     both partners on the patient's left, mirrored
    const nodes = [person('P', { patient: true }), union('u1'), person('B'), union('u2'), person('C')];
    const links = [
      partner('e1', 'P', 'u1', 'left', { dateUnion: '1980' }), partner('e2', 'B', 'u1', 'right', { dateUnion: '1980' }),
      partner('e3', 'P', 'u2', 'left', { dateUnion: '1990' }), partner('e4', 'C', 'u2', 'right', { dateUnion: '1990' }),
    ];
    const at = place(nodes, links);
    expect(at.u1[1]).toBe(34);
    expect(at.u2[1]).toBe(18);
  });

  it('returns pinned persons unchanged although their row moved', () => {
    const doc = fixtures.pinnedPerson;
    const patientId = findPatientId(doc.nodes);
    const generations = assignGenerations(doc.nodes, doc.edges, patientId);
    const structure = orderByGenerations(doc.nodes, doc.edges, generations, patientId);
    const placed = placeNodes(doc.nodes, new Map(doc.nodes.map((n) => [n.id, n])), patientId, generations, structure.order, structure);
    const pinned = doc.nodes.find((n) => n.id === 'node-6')!;
    expect(placed.find((n) => n.id === 'node-6')).toBe(pinned);
    expect(placed.find((n) => n.id === 'patient')!.position).toEqual({ x: 0, y: 0 });
  });

  it('moves a new child along with its pinned parent, but not the relatives already placed', () => {
    //  F ─ pu ─ M
    //      │
    //      P   S ─ u2 ─ T      S pinned 300 right of where the layout would put S; K and L are new
    //              │
    //             K L
    const build = (pinnedS?: number) => {
      const s = pinnedS === undefined ? person('S', { born: '1985', at: { x: 5, y: 5 } }) : person('S', { born: '1985', pinned: true, at: { x: pinnedS, y: 0 } });
      const nodes = [
        person('P', { patient: true, born: '1980' }), person('F', { at: { x: -50, y: -230 } }), person('M', { at: { x: 60, y: -230 } }),
        union('pu', { x: 10, y: -196 }), s, union('u2', { x: 200, y: 34 }), person('T', { at: { x: 300, y: 0 } }), person('K'), person('L'),
      ];
      const links = [
        partner('e1', 'F', 'pu', 'left'), partner('e2', 'M', 'pu', 'right'), child('e3', 'pu', 'P'), child('e4', 'pu', 'S'),
        partner('e5', 'S', 'u2', 'left'), partner('e6', 'T', 'u2', 'right'), child('e7', 'u2', 'K'), child('e8', 'u2', 'L'),
      ];
      return place(nodes, links);
    };
    const free = build();
    const pinned = build(free.S[0] + 300);
    expect(pinned.S).toEqual([free.S[0] + 300, 0]);
    expect(pinned.K[0]).toBe(free.K[0] + 300);
    expect(pinned.L[0]).toBe(free.L[0] + 300);
    expect(pinned.T[0]).toBe(free.T[0]);
    expect(pinned.F[0]).toBe(free.F[0]);
  });

  it.each([
    ['20 off is snapped under the union', -160, -80],
    ['30 off is left where it was', -180, -60],
  ])('an only child %s', (_label, pinnedQ, expectedX) => {
    const { patient, q } = couple({ pinQAt: pinnedQ });
    const nodes = [patient, q, union('u'), person('C', { at: { x: -69, y: 230 } })];
    const links = [partner('e1', 'P', 'u', 'left'), partner('e2', 'Q', 'u', 'right'), child('e3', 'u', 'C')];
    expect(place(nodes, links).C).toEqual([expectedX, 230]);
  });

  it('does not snap an only child when a neighbour would then stand too close', () => {
    //  Q ──(u)── P*       Q pinned so that the child stands 20 off the union's centre
    //       │
    //  D ─ cu ─ C         C's own union then stands too near the snapped place
    const { patient, q } = couple({ pinQAt: -160 });
    const nodes = [patient, q, union('u'), person('C', { at: { x: -69, y: 230 } }), union('cu'), person('D')];
    const links = [
      partner('e1', 'P', 'u', 'left'), partner('e2', 'Q', 'u', 'right'), child('e3', 'u', 'C'),
      partner('e4', 'C', 'cu', 'left'), partner('e5', 'D', 'cu', 'right'),
    ];
    const at = place(nodes, links);
    const target = at.u[0] + 12 - 30;
    expect(at.C[0]).not.toBe(target);
    expect(Math.abs(at.C[0] - target)).toBeLessThanOrEqual(24);
  });

  it('pushes a person out of a pinned clearance, and its left neighbours along with it', () => {
    //  F ─ u ─ M            X pinned in the children's row, just right of C
    //      │
    //  A   B   C  X
    const build = (pinnedX?: number) => {
      const nodes = [
        person('F'), union('u'), person('M'),
        person('A', { born: '1980' }), person('B', { born: '1981' }), person('C', { born: '1982' }),
        pinnedX === undefined ? person('X') : person('X', { pinned: true, at: { x: pinnedX, y: 230 } }),
      ];
      const links = [
        partner('e1', 'F', 'u', 'left'), partner('e2', 'M', 'u', 'right'),
        child('e3', 'u', 'A'), child('e4', 'u', 'B'), child('e5', 'u', 'C'),
      ];
      return place(nodes, links);
    };
    const free = build();
    // C then stands 10 right of the left edge of X's clearance (X − 60 − 20).
    const pinned = build(free.C[0] + 70);
    expect(pinned.C[0]).toBe(free.C[0] - 10);
    expect(pinned.B[0]).toBe(pinned.C[0] - 130);
    expect(pinned.A[0]).toBe(pinned.B[0] - 130);
  });

  it('keeps the family around a pinned index patient', () => {
    const { patient, q } = couple({ pinnedPatientAt: 400 });
    const nodes = [patient, q, union('u'), person('O', { born: '1985' }), person('Y', { born: '1990' })];
    const links = [partner('e1', 'P', 'u', 'left'), partner('e2', 'Q', 'u', 'right'), child('e3', 'u', 'O'), child('e4', 'u', 'Y')];
    expect(place(nodes, links)).toEqual({
      P: [400, 0],
      u: [349, 34],
      Q: [262, 0],
      O: [275, 230],
      Y: [405, 230],
    });
  });

  it('gives every node of a shared fixture a finite position, rows 230 apart', () => {
    for (const doc of Object.values(fixtures)) {
      const at = place(doc.nodes, doc.edges);
      for (const node of doc.nodes) {
        const [x, y] = at[node.id];
        expect(Number.isFinite(x)).toBe(true);
        if (node.type === 'genogram' && !node.data.metadata.pinned) expect(Number.isInteger(y / 230)).toBe(true);
      }
    }
  });
});

/** A synthetic family varied at random: more pinned persons (some off their row), unplaced nodes, a twice-listed id. */
function variedFamily(persons: number, seed: number, pins: number, unplaced: number, duplicate: boolean) {
  const random = seededRandom(seed);
  const family = syntheticFamily(persons, seed);
  const nodes: LayoutNode[] = family.nodes.map((node) => {
    const metadata = { ...(node.data.metadata as object) } as { pinned?: boolean; isPatient?: boolean };
    let position = node.position;
    if (node.type === 'genogram' && random() < pins) {
      metadata.pinned = true;
      const row = Math.round(position.y / 230) * 230;
      position = { x: Math.round((random() - 0.5) * 3000), y: row + (random() < 0.3 ? Math.round((random() - 0.5) * 200) : 0) };
    } else if (!metadata.pinned && random() < unplaced) {
      position = { x: 0, y: 0 };
    }
    return { ...node, position, data: { ...node.data, metadata } };
  });
  if (duplicate) {
    const copied = nodes[Math.floor(random() * nodes.length)];
    nodes.splice(Math.floor(random() * nodes.length), 0, { ...copied, position: { x: 5, y: 5 } });
  }
  return { nodes, links: family.edges as LayoutLink[], random };
}

/** The rows shuffled; when odd, some ids also left out or moved to another generation's row. */
function shuffledRows(order: ReadonlyMap<number, readonly string[]>, random: () => number, swaps: number, odd: boolean) {
  const shuffled = new Map<number, string[]>();
  for (const [generation, row] of order) {
    const copy = odd ? row.filter(() => random() > 0.1) : [...row];
    for (let k = 0; k < swaps * copy.length; k++) {
      const i = Math.floor(random() * copy.length);
      const j = Math.floor(random() * copy.length);
      [copy[i], copy[j]] = [copy[j], copy[i]];
    }
    shuffled.set(generation, copy);
  }
  if (odd) {
    const rows = [...shuffled.values()];
    for (const row of rows) {
      for (let i = row.length - 1; i >= 0; i--) {
        if (random() >= 0.05) continue;
        const [id] = row.splice(i, 1);
        const other = rows[Math.floor(random() * rows.length)];
        other.splice(Math.floor(random() * (other.length + 1)), 0, id);
      }
    }
  }
  return shuffled;
}

const bits = (positions: NodePositions) => [...positions.x, ...positions.y, ...positions.pinned].map((v) => (Object.is(v, -0) ? '-0' : String(v)));

describe('placePositions', () => {
  it.each([
    ['a union and a person', [union('X', { x: 479, y: 0 }), person('X', { patient: true })]],
    ['three unions', [person('P', { patient: true }), union('X'), union('X'), union('X')]],
  ])('places an id recorded as %s exactly as the map-based placement', (_, nodes) => {
    const patientId = findPatientId(nodes);
    const generations = assignGenerations(nodes, [], patientId);
    const structure = orderByGenerations(nodes, [], generations, patientId);
    const nodeById = new Map<string, LayoutNode>();
    for (const node of nodes) if (!nodeById.has(node.id)) nodeById.set(node.id, node);
    const args = [nodes, nodeById, patientId, generations, structure.order, structure] as const;
    expect(bits(placePositions(...args))).toEqual(bits(referencePlacePositions(...args)));
  });

  it('gives exactly the positions of the plain map-based placement, for any order of any family made placeable', () => {
    fc.assert(
      fc.property(
        fc.integer({ min: 2, max: 120 }),
        fc.integer({ min: 1, max: 10_000 }),
        fc.constantFrom(0, 0.05, 0.3),
        fc.constantFrom(0, 0.5),
        fc.boolean(),
        fc.constantFrom(0, 0.1, 1),
        fc.boolean(),
        fc.boolean(),
        (persons, seed, pins, unplaced, duplicate, swaps, odd, unmapped) => {
          const { nodes, links, random } = variedFamily(persons, seed, pins, unplaced, duplicate);
          const patientId = findPatientId(nodes);
          const generations = assignGenerations(nodes, links, patientId);
          const structure = orderByGenerations(nodes, links, generations, patientId);
          const nodeById = new Map<string, LayoutNode>();
          for (const node of nodes) if (!nodeById.has(node.id)) nodeById.set(node.id, node);
          // Some records missing from the node map: the structure still names them.
          if (unmapped) for (const id of [...nodeById.keys()]) if (random() < 0.05) nodeById.delete(id);
          const order = shuffledRows(structure.order, random, swaps, odd);
          const args = [nodes, nodeById, patientId, generations, order, structure] as const;
          const known = placementBasis(nodeById, patientId, generations, structure).dense.indexOf;
          const placeable = placeableOrder(order, known);
          expect(bits(placePositions(...args))).toEqual(bits(referencePlacePositions(nodes, nodeById, patientId, generations, placeable, structure)));
        },
      ),
      { numRuns: 60 },
    );
  });

  /**
   *   P* ─(u)─ Q          Q pinned at a position a file may hold
   *        │
   *        C
   */
  const pinnedFamily = (q: LayoutNode) => {
    const nodes = [person('P', { patient: true }), q, union('u'), person('C')];
    const links = [partner('e1', 'P', 'u', 'left'), partner('e2', 'Q', 'u', 'right'), child('e3', 'u', 'C')];
    const patientId = findPatientId(nodes);
    const generations = assignGenerations(nodes, links, patientId);
    const structure = orderByGenerations(nodes, links, generations, patientId);
    const args = [nodes, new Map(nodes.map((n) => [n.id, n])), patientId, generations, structure.order, structure] as const;
    return { placed: placePositions(...args), oracle: referencePlacePositions(...args) };
  };

  it.each([
    ['not a number', { x: Number.NaN, y: 0 }],
    ['infinite', { x: 0, y: Number.POSITIVE_INFINITY }],
  ])('places a person pinned at a position %s as if unpinned, at a finite place', (_, at) => {
    const { placed } = pinnedFamily(person('Q', { pinned: true, at }));
    expect(placed.pinned[1]).toBe(0);
    expect(bits(placed)).toEqual(bits(pinnedFamily(person('Q')).placed));
    expect([...placed.x, ...placed.y].every(Number.isFinite)).toBe(true);
  });

  it.each([
    [4e12, 0],
    [-1e300, 230],
  ])('keeps a pin as far as (%d, %d) where it is and places the others at finite places, as the oracle does', (x, y) => {
    const { placed, oracle } = pinnedFamily(person('Q', { pinned: true, at: { x, y } }));
    expect([placed.pinned[1], placed.x[1], placed.y[1]]).toEqual([1, x, y]);
    expect([0, 2, 3].every((i) => Number.isFinite(placed.x[i]) && Number.isFinite(placed.y[i]))).toBe(true);
    expect(bits(placed)).toEqual(bits(oracle));
  });

  /**
   *   P* ─(u)─ Q          The first row read with a stranger id, or with an id listed again
   *        │
   *     ┌──┴──┐
   *     A     B
   */
  it.each([
    ['an id the run does not know', ['A', 'ghost', 'B']],
    ['an id listed a second time', ['A', 'B', 'A']],
    ['an id of another row listed again', ['A', 'P', 'B']],
  ])('places an order holding %s as the order without it', (_, childRow) => {
    const nodes = [person('P', { patient: true }), person('Q'), union('u'), person('A', { born: '1980' }), person('B', { born: '1990' })];
    const links = [partner('e1', 'P', 'u', 'left'), partner('e2', 'Q', 'u', 'right'), child('e3', 'u', 'A'), child('e4', 'u', 'B')];
    const patientId = findPatientId(nodes);
    const generations = assignGenerations(nodes, links, patientId);
    const structure = orderByGenerations(nodes, links, generations, patientId);
    const nodeById = new Map(nodes.map((n) => [n.id, n]));
    const at = (row: string[]) =>
      bits(placePositions(nodes, nodeById, patientId, generations, new Map([[0, structure.order.get(0)!], [1, row]]), structure));
    expect(at(childRow)).toEqual(at(['A', 'B']));
  });

  it('stands a record the run does not know at x 0 on its row, and places the others as without it', () => {
    const nodes = [person('P', { patient: true }), person('Q'), union('u'), person('C')];
    const links = [partner('e1', 'P', 'u', 'left'), partner('e2', 'Q', 'u', 'right'), child('e3', 'u', 'C')];
    const patientId = findPatientId(nodes);
    const generations = assignGenerations(nodes, links, patientId);
    const structure = orderByGenerations(nodes, links, generations, patientId);
    const nodeById = new Map(nodes.map((n) => [n.id, n]));
    const stranger = person('S', { at: { x: 300, y: 80 } });
    const withStranger = placePositions([...nodes, stranger], nodeById, patientId, new Map([...generations, ['S', 1]]), structure.order, structure);
    const without = placePositions(nodes, nodeById, patientId, generations, structure.order, structure);
    expect([withStranger.x[4], withStranger.y[4]]).toEqual([0, 230]);
    expect([...withStranger.x.subarray(0, 4)]).toEqual([...without.x]);
    expect([...withStranger.y.subarray(0, 4)]).toEqual([...without.y]);
  });
});
