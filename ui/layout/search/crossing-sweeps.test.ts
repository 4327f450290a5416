import { describe, expect, it } from 'vitest';
import { prepareLayout } from './layout-search.ts';
import { leastCrossingSweeps } from './crossing-sweeps.ts';
import { child, partner, person, union } from '../test-doc.ts';

/**
 *   A1 ─(u1)─ B1      A2 ─(u2)─ B2
 *        │                 │
 *   D2  ─┼─────────────────┘        the children stand in each other's place: their lines cross
 *   D1 ──┘
 */
function twoFamilies() {
  const nodes = [person('A1'), union('u1'), person('B1'), person('A2'), union('u2'), person('B2'), person('D1'), person('D2')];
  const links = [
    partner('e1', 'A1', 'u1', 'left'), partner('e2', 'B1', 'u1', 'right'), child('e3', 'u1', 'D1'),
    partner('e4', 'A2', 'u2', 'left'), partner('e5', 'B2', 'u2', 'right'), child('e6', 'u2', 'D2'),
  ];
  const search = prepareLayout(nodes, links);
  const parents = search.structure.order.get(0)!;
  const x = new Map([['A1', 0], ['u1', 100], ['B1', 200], ['A2', 440], ['u2', 540], ['B2', 640], ['D2', 70], ['D1', 510]]);
  return { search, parents, xOf: (id: string) => x.get(id) };
}

describe('leastCrossingSweeps', () => {
  it.each(['mean', 'median'] as const)('puts children back under their own parents (%s)', (measure) => {
    const { search, parents, xOf } = twoFamilies();
    const crossed = new Map([[0, parents], [1, ['D2', 'D1']]]);
    const swept = leastCrossingSweeps(crossed, xOf, search.moves, 3, measure);
    expect(swept.get(1)).toEqual(['D1', 'D2']);
    expect(swept.get(0)).toEqual(parents);
  });

  it('gives the order itself back when no sweep lowers the crossings', () => {
    const { search, parents, xOf } = twoFamilies();
    const uncrossed = new Map([[0, parents], [1, ['D1', 'D2']]]);
    expect(leastCrossingSweeps(uncrossed, (id) => (id === 'D1' ? 70 : id === 'D2' ? 510 : xOf(id)), search.moves, 3, 'mean')).toBe(uncrossed);
  });
});
