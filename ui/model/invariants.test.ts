import { describe, expect, it } from 'vitest';
import { invariantViolations } from './invariants.ts';
import { child, direct, partner, person, union } from './test-helpers.ts';
import type { GenogramDocument, GenogramNode, Link } from './types.ts';

const doc = (nodes: GenogramNode[], edges: Link[]): GenogramDocument => ({ nodes, edges, nextId: 99 });
const patient = (id: string) => {
  const p = person(id);
  return { ...p, data: { metadata: { ...p.data.metadata, isPatient: true } } };
};

describe('invariant violations', () => {
  it.each<[string, GenogramDocument, string]>([
    ['a duplicate id', doc([person('a'), person('a')], []), 'duplicate id a'],
    ['an id shared by a node and a link', doc([person('a'), person('b')], [direct('a', 'a', 'b')]), 'duplicate id a'],
    ['a link to nowhere', doc([person('a')], [direct('e', 'a', 'z')]), 'link e has a missing end'],
    ['a partner link from a union', doc([union('u'), union('v'), person('c')], [partner('e', 'v', 'u'), child('f', 'u', 'c'), child('g', 'v', 'c')]), 'partner link e does not go from a person to a union'],
    ['three partners', doc([person('a'), person('b'), person('c'), union('u')], [partner('e1', 'a', 'u'), partner('e2', 'b', 'u', 'union-right'), partner('e3', 'c', 'u', 'union-right')]), 'union u has 3 partner links'],
    ['two partners on one side', doc([person('a'), person('b'), union('u')], [partner('e1', 'a', 'u'), partner('e2', 'b', 'u')]), 'union u has two partners on one side'],
    ['an orphan union', doc([person('a'), union('u')], [partner('e1', 'a', 'u')]), 'union u is orphaned'],
    ['two parentages', doc([person('a'), person('b'), person('c')], [child('e1', 'a', 'c', 'person'), child('e2', 'b', 'c', 'person')]), 'c has 2 filiation links'],
    ['two index patients', doc([patient('a'), patient('b')], []), '2 index patients'],
    ['a person descending from itself', doc([person('a'), person('b')], [child('e1', 'a', 'b', 'person'), child('e2', 'b', 'a', 'person')]), 'a descends from itself'],
    ['the same quality twice', doc([person('a'), person('b')], [direct('e1', 'a', 'b', { emotionalType: 'proche' }), direct('e2', 'b', 'a', { emotionalType: 'proche' })]), 'two normal:proche links between a|b'],
    ['a neutral link twice, one stored without quality', doc([person('a'), person('b')], [direct('e1', 'a', 'b'), direct('e2', 'b', 'a', { emotionalType: undefined })]), 'two normal:normale links between a|b'],
    ['two sibling lines', doc([person('a'), person('b')], [direct('e1', 'a', 'b', { structuralType: 'germain' }), direct('e2', 'a', 'b', { structuralType: 'jumeaux' })]), 'two sibling links between a|b'],
    ['couple fields that differ', doc([person('a'), person('b'), union('u')], [partner('e1', 'a', 'u'), { ...partner('e2', 'b', 'u', 'union-right'), data: { structuralType: 'divorce' } }]), 'couple fields of u differ'],
  ])('reports %s', (_name, document, problem) => {
    expect(invariantViolations(document)).toContain(problem);
  });

  it('accepts two different qualities and a sibling line between the same persons', () => {
    const document = doc(
      [person('a'), person('b')],
      [direct('e1', 'a', 'b', { emotionalType: 'proche' }), direct('e2', 'a', 'b', { emotionalType: 'conflictuelle' }), direct('e3', 'a', 'b', { structuralType: 'germain' })],
    );
    expect(invariantViolations(document)).toEqual([]);
  });
});
