import { describe, expect, it } from 'vitest';
import { fixtures } from '../../model/fixtures.ts';
import { assignGenerations } from '../../model/generations.ts';
import { findPatientId, type LayoutLink, type LayoutNode } from '../graph.ts';
import { type AscentGroup, alignAttachedGroups, type LayoutOrder, orderByGenerations } from './layout-order.ts';
import { child, partner, person, union } from '../test-doc.ts';

function structureOf(nodes: readonly LayoutNode[], links: readonly LayoutLink[]) {
  const patientId = findPatientId(nodes);
  return orderByGenerations(nodes, links, assignGenerations(nodes, links, patientId), patientId);
}

const rows = (order: LayoutOrder) => Object.fromEntries([...order].sort((a, b) => a[0] - b[0]));

describe('orderByGenerations', () => {
  it('places the patient, the union and the partner, then the siblings met when climbing to the parents', () => {
    //  F ─ pu ─ M
    //      │
    //  P  S1  S2 ─ ... and P ─ u ─ Q
    const nodes = [
      person('P', { patient: true, born: '1980' }), person('Q'), union('u'), person('F'), person('M'), union('pu'),
      person('S1', { born: '1982' }), person('S2', { born: '1978' }),
    ];
    const links = [
      partner('e1', 'P', 'u', 'left'), partner('e2', 'Q', 'u', 'right'),
      partner('e3', 'F', 'pu', 'left'), partner('e4', 'M', 'pu', 'right'),
      child('e5', 'pu', 'S1'), child('e6', 'pu', 'P'), child('e7', 'pu', 'S2'),
    ];
    const s = structureOf(nodes, links);
    expect(rows(s.order)).toEqual({ '-1': ['F', 'pu', 'M'], 0: ['P', 'u', 'Q', 'S2', 'S1'] });
    expect(s.rootOf.get('S1')).toBe('P');
    expect(s.rootOf.get('F')).toBe('P');
    expect([...s.childOfUnion].sort()).toEqual(['S1', 'S2']);
    expect([...s.mirrorSet].sort()).toEqual(['Q', 'u']);
    expect(s.ascentGroups).toEqual([{ anchorPersonId: 'P', unionId: 'pu', memberIds: ['pu', 'F', 'M', 'S2', 'S1'] }]);
  });

  it('pushes a union between its two unvisited partners, the one with fewer unions on the left', () => {
    //  M ─ pu ─ F ─ u2 ─ X
    //      │
    //      P
    const nodes = [person('P', { patient: true }), person('F'), person('M'), union('pu'), union('u2'), person('X')];
    const links = [
      partner('e1', 'F', 'pu', 'left'), partner('e2', 'M', 'pu', 'right'), child('e3', 'pu', 'P'),
      partner('e4', 'F', 'u2', 'left'), partner('e5', 'X', 'u2', 'right'),
    ];
    expect(structureOf(nodes, links).order.get(-1)).toEqual(['M', 'pu', 'F', 'u2', 'X']);
  });

  it('orders children born 1985 and 1990 eldest first, and youngest first inside the mirror set', () => {
    const parents = [
      person('P', { patient: true, born: '1987' }), person('F'), person('M'), union('pu'),
      person('B', { born: '1990' }), person('A', { born: '1985' }),
    ];
    const outside = structureOf(parents, [
      partner('e1', 'F', 'pu', 'left'), partner('e2', 'M', 'pu', 'right'),
      child('e3', 'pu', 'B'), child('e4', 'pu', 'P'), child('e5', 'pu', 'A'),
    ]);
    expect(outside.order.get(0)).toEqual(['P', 'A', 'B']);

    const own = [person('P', { patient: true }), person('Q'), union('u'), person('B', { born: '1990' }), person('A', { born: '1985' })];
    const inside = structureOf(own, [
      partner('e1', 'P', 'u', 'left'), partner('e2', 'Q', 'u', 'right'), child('e3', 'u', 'A'), child('e4', 'u', 'B'),
    ]);
    expect(inside.order.get(1)).toEqual(['B', 'A']);
  });

  it('lists the earlier union of a person first, whatever the link order', () => {
    const nodes = [person('P', { patient: true }), union('u1'), person('A'), union('u2'), person('B')];
    const links = [
      partner('e1', 'P', 'u1', 'left', { dateUnion: '1990' }), partner('e2', 'A', 'u1', 'right', { dateUnion: '1990' }),
      partner('e3', 'P', 'u2', 'left', { dateUnion: '1980' }), partner('e4', 'B', 'u2', 'right', { dateUnion: '1980' }),
    ];
    const s = structureOf(nodes, links);
    expect(s.unionsByPerson.get('P')).toEqual(['u2', 'u1']);
    expect(s.order.get(0)).toEqual(['P', 'u2', 'B', 'u1', 'A']);
  });

  it('holds every node exactly once, for every shared fixture', () => {
    for (const doc of Object.values(fixtures)) {
      const s = structureOf(doc.nodes, doc.edges);
      const placed = [...s.order.values()].flat();
      expect(placed.sort()).toEqual(doc.nodes.map((n) => n.id).sort());
    }
  });

  it('keeps a single parent linked from its bottom as a filiation source', () => {
    const s = structureOf(fixtures.singleParent.nodes, fixtures.singleParent.edges);
    expect(s.parentUnionOfPerson.get('patient')).toBe('node-2');
    expect(s.childrenByUnion.get('node-2')).toEqual(['patient']);
    expect(rows(s.order)).toEqual({ '-1': ['node-2'], 0: ['patient'] });
  });

  it('ignores links to missing nodes', () => {
    const nodes = [person('P', { patient: true })];
    const links = [child('e1', 'ghost', 'P'), partner('e2', 'P', 'nowhere', 'left')];
    const s = structureOf(nodes, links);
    expect(rows(s.order)).toEqual({ 0: ['P'] });
  });
});

describe('alignAttachedGroups', () => {
  it('puts the family climbed from the left-hand child to the left in the parents row', () => {
    const order: LayoutOrder = new Map([
      [-1, ['QF', 'qu', 'QM', 'X', 'PF', 'pu', 'PM']],
      [0, ['P', 'u', 'Q']],
    ]);
    const groups: AscentGroup[] = [
      { anchorPersonId: 'Q', unionId: 'qu', memberIds: ['qu', 'QF', 'QM'] },
      { anchorPersonId: 'P', unionId: 'pu', memberIds: ['pu', 'PF', 'PM'] },
    ];
    alignAttachedGroups(order, groups);
    expect(order.get(-1)).toEqual(['PF', 'pu', 'PM', 'X', 'QF', 'qu', 'QM']);
    expect(order.get(0)).toEqual(['P', 'u', 'Q']);
  });

  it('leaves a row with members of a single group alone, and lets a later group claim an id listed twice', () => {
    const order: LayoutOrder = new Map([[0, ['A', 'B', 'C']]]);
    alignAttachedGroups(order, [
      { anchorPersonId: 'Z', unionId: 'z', memberIds: ['A', 'B'] },
      { anchorPersonId: 'Y', unionId: 'y', memberIds: ['A', 'B'] },
    ]);
    expect(order.get(0)).toEqual(['A', 'B', 'C']);
  });
});
