import { describe, expect, it } from 'vitest';
import { structuralCrossings } from './crossings.ts';
import { type NodePositions, scoredNodes } from '../positions.ts';
import { SearchDrawings } from './search-drawing.ts';
import { child, partner, person, union } from '../test-doc.ts';

/**
 *   P ─(u)─ Q(pinned)      Q's own child C partners A in v
 *       │        └──────┐
 *     A   B             C ─(v)─ A
 *                          │
 *                          D
 */
function family(qx: number, qy: number) {
  const nodes = [
    person('P'), person('Q', { pinned: true, at: { x: qx, y: qy } }), union('u'), person('A'), person('B'),
    person('C'), union('v'), person('D'),
  ];
  const links = [
    partner('e1', 'P', 'u', 'left'), partner('e2', 'Q', 'u', 'right'), child('e3', 'u', 'A'), child('e4', 'u', 'B'),
    partner('e5', 'C', 'v', 'left'), partner('e6', 'A', 'v', 'right'), child('e7', 'v', 'D'), child('e8', 'Q', 'C', true),
  ];
  const at = (shift: number): NodePositions => ({
    x: Float64Array.from([0, qx, 40, -100 + shift, 100, 300, 200, 250]),
    y: Float64Array.from([0, qy, 34, 230, 230, 230, 264, 460]),
    pinned: Uint8Array.from([0, 1, 0, 0, 0, 0, 0, 0]),
  });
  return { nodes, links, at };
}

describe('SearchDrawings', () => {
  it.each([
    [0, 0],
    [-0, Infinity],
    [1e300, -Infinity],
    [NaN, 0],
  ])('counts a placement with a pinned person at (%d, %d) as the records count it, alone and from a base', (qx, qy) => {
    const { nodes, links, at } = family(qx, qy);
    const drawings = new SearchDrawings(nodes, links);
    const expected = (positions: NodePositions) => structuralCrossings(scoredNodes(nodes, positions), links);
    const first = drawings.count(at(0));
    expect(first.crossings).toEqual(expected(at(0)));
    expect(drawings.count(at(450), first).crossings).toEqual(expected(at(450)));
  });
});
