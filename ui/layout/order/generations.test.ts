import { describe, expect, it } from 'vitest';
import { assignGenerations } from '../../model/generations.ts';
import { child, direct, partner, person, union } from '../test-doc.ts';

const asObject = (m: Map<string, number>) => Object.fromEntries(m);

describe('assignGenerations', () => {
  it('puts parents above, children below and partners beside the index patient', () => {
    //  F ─ u1 ─ M
    //      │
    //      P ─ u2 ─ Q
    //          │
    //          C
    const nodes = [person('P', { patient: true }), person('F'), person('M'), union('u1'), person('Q'), union('u2'), person('C')];
    const links = [
      partner('e1', 'F', 'u1', 'left'),
      partner('e2', 'M', 'u1', 'right'),
      child('e3', 'u1', 'P'),
      partner('e4', 'P', 'u2', 'left'),
      partner('e5', 'Q', 'u2', 'right'),
      child('e6', 'u2', 'C'),
    ];
    expect(asObject(assignGenerations(nodes, links, 'P'))).toEqual({
      P: 0, F: -1, M: -1, u1: -1, Q: 0, u2: 0, C: 1,
    });
  });

  it('numbers from the first node when there is no index patient, every union joining all its partners', () => {
    //  A ─ u ─ B
    //      │
    //      K
    const nodes = [person('K'), person('A'), person('B'), union('u')];
    const links = [partner('e1', 'A', 'u', 'left'), partner('e2', 'B', 'u', 'right'), child('e3', 'u', 'K')];
    expect(asObject(assignGenerations(nodes, links, undefined))).toEqual({ K: 0, A: -1, B: -1, u: -1 });
  });

  it('starts each separate family at generation 0 unless a filiation joins them', () => {
    const nodes = [person('P', { patient: true }), person('Pc'), union('u1'), person('X'), person('Xc'), union('u2')];
    const links = [
      partner('e1', 'P', 'u1', 'left'),
      child('e2', 'u1', 'Pc'),
      partner('e3', 'X', 'u2', 'left'),
      child('e4', 'u2', 'Xc'),
    ];
    const generations = assignGenerations(nodes, links, 'P');
    expect([generations.get('Pc'), generations.get('X'), generations.get('Xc')]).toEqual([1, 0, 1]);
  });

  it('gives a union between two generations to the younger partner and leaves the older one in its row', () => {
    //  G ─ ug           G is P's grandparent (level −1 through M), and P's partner
    //      │
    //      M            G, of level −1, and P, of level 0, form the union w.
    //      │
    //      P ─ w ─ G
    const nodes = [person('P', { patient: true }), person('M'), person('G'), union('ug'), union('w')];
    const links = [
      partner('e1', 'G', 'ug', 'left'),
      child('e2', 'ug', 'M'),
      child('e3', 'M', 'P', true),
      partner('e4', 'P', 'w', 'left'),
      partner('e5', 'G', 'w', 'right'),
    ];
    expect(asObject(assignGenerations(nodes, links, 'P'))).toEqual({ P: 0, M: -1, G: -2, ug: -2, w: 0 });
  });

  it('keeps a couple whose partners show levels −1 and 0 in generation 0', () => {
    // P's mother A has a child P; P's partner is A's own sibling S (level −1 through their shared parents).
    const nodes = [
      person('P', { patient: true }), person('A'), person('S'), person('GP'), union('ua'), union('ug'), union('w'),
    ];
    const links = [
      partner('e1', 'A', 'ua', 'left'),
      child('e2', 'ua', 'P'),
      partner('e3', 'GP', 'ug', 'left'),
      child('e4', 'ug', 'A'),
      child('e5', 'ug', 'S'),
      partner('e6', 'P', 'w', 'left'),
      partner('e7', 'S', 'w', 'right'),
    ];
    const generations = assignGenerations(nodes, links, 'P');
    expect([generations.get('w'), generations.get('S'), generations.get('A')]).toEqual([0, -1, -1]);
  });

  it('takes the later parents of a child reached by two filiation links, and ignores direct links', () => {
    const nodes = [person('P', { patient: true }), person('A'), person('B'), person('C')];
    const links = [
      child('e1', 'A', 'P', true),
      child('e2', 'B', 'P', true),
      direct('e3', 'P', 'C'),
      child('e4', 'B', 'C', true),
    ];
    const generations = assignGenerations(nodes, links, 'P');
    expect(asObject(generations)).toEqual({ P: 0, A: -1, B: -1, C: 0 });
  });

  it('gives every node a generation despite filiation cycles and links to missing nodes', () => {
    const nodes = [person('P', { patient: true }), person('A'), person('B')];
    const links = [child('e1', 'A', 'P', true), child('e2', 'P', 'A', true), child('e3', 'ghost', 'B', true)];
    const generations = assignGenerations(nodes, links, 'P');
    expect([...generations.keys()]).toEqual(['P', 'A', 'B']);
    for (const g of generations.values()) expect(Number.isInteger(g)).toBe(true);
  });
});
