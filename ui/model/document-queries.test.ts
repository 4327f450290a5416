import { describe, expect, it } from 'vitest';
import {
  describeLink,
  isCouple,
  isDeceased,
  linkRole,
  parentFiliationOf,
  parentsOf,
  partnerTwinLink,
  partnersOfUnion,
  personName,
  unionsOfPerson,
} from './document-queries.ts';
import { coupleWithChildren, remarriageWithHalfSiblings, singleParent, twins } from './fixtures.ts';
import { child, direct, partner, person, union } from './test-helpers.ts';
import type { Link } from './types.ts';

describe('deceased rule', () => {
  it.each([
    [true, '', true],
    [true, 'mort-ne', false],
    [true, 'grossesse', false],
    [false, '', false],
  ] as const)('isDeceased %s with life symbol "%s" → %s', (flag, lifeSymbol, expected) => {
    expect(isDeceased({ isDeceased: flag, lifeSymbol })).toBe(expected);
  });
});

describe('link roles', () => {
  it.each<[string, Link, string]>([
    ['partner link', partner('e1', 'a', 'u'), 'partner'],
    ['partner link retyped as filiation stays partner', { ...partner('e1', 'a', 'u'), data: { structuralType: 'filiation' } }, 'partner'],
    ['filiation from a union', child('e1', 'u', 'c'), 'filiation'],
    ['direct link retyped as filiation', direct('e1', 'a', 'b', { structuralType: 'filiation' }), 'filiation'],
    ['direct link without structural type', { ...direct('e1', 'a', 'b'), data: {} as Link['data'] }, 'direct'],
    ['sibling link', direct('e1', 'a', 'b', { structuralType: 'germain' }), 'direct'],
  ])('%s', (_name, link, role) => {
    expect(linkRole(link)).toBe(role);
  });
});

describe('kinship queries', () => {
  const { nodes, edges } = remarriageWithHalfSiblings;

  it('finds partners, unions and couples in link order', () => {
    expect(partnersOfUnion('union-3', edges)).toEqual(['node-2', 'node-6']);
    expect(unionsOfPerson('node-2', edges)).toEqual(['union-3', 'union-9']);
    expect(isCouple('node-2', 'node-12', edges)).toBe(true);
    expect(isCouple('node-6', 'node-12', edges)).toBe(false);
  });

  it('takes the first filiation link as the parentage', () => {
    const extra = child('edge-99', 'union-9', 'patient');
    expect(parentFiliationOf('patient', [...edges, extra])?.id).toBe('edge-5');
    expect(parentFiliationOf('node-2', edges)).toBeUndefined();
  });

  it('lists parents from a union, from a single person, and skips missing nodes', () => {
    expect(parentsOf('patient', nodes, edges).map((p) => p.id)).toEqual(['node-2', 'node-6']);
    expect(parentsOf('patient', singleParent.nodes, singleParent.edges).map((p) => p.id)).toEqual(['node-2']);
    const withGhost = [...edges, partner('edge-50', 'ghost', 'union-9', 'union-right')];
    expect(parentsOf('node-8', nodes, withGhost).map((p) => p.id)).toEqual(['node-2', 'node-12']);
    expect(parentsOf('node-2', nodes, edges)).toEqual([]);
  });

  it('pairs a partner link with the other partner link of its union only', () => {
    const [edge4, edge5, edge7] = edges;
    expect(partnerTwinLink(edge4, edges)).toBe('edge-7');
    expect(partnerTwinLink(edge7, edges)).toBe('edge-4');
    expect(partnerTwinLink(edge5, edges)).toBeUndefined();
  });
});

describe('names and link descriptions', () => {
  it.each([
    ['Jean', 'Martin', 'Jean Martin'],
    ['  Jean ', '', 'Jean'],
    ['', 'Martin', 'Martin'],
    ['', '', 'Sans nom'],
  ])('personName(%j, %j) → %j', (first, last, expected) => {
    expect(personName(person('x', first, last))).toBe(expected);
  });

  it('describes couples, filiations and direct links by the persons they join', () => {
    const { nodes, edges } = coupleWithChildren;
    expect(describeLink(edges[0], nodes, edges)).toEqual({ kind: 'couple', names: ['Jean Martin', 'Marie Durand'] });
    expect(describeLink(edges[1], nodes, edges)).toEqual({ kind: 'filiation', parents: ['Jean Martin', 'Marie Durand'], child: 'Alice Martin' });
    expect(describeLink(twins.edges[4], twins.nodes, twins.edges)).toEqual({
      kind: 'direct',
      names: ['Léa Moreau', 'Zoé Moreau'],
      nature: { structural: 'jumeaux', emotional: 'normale', direction: '' },
    });
  });

  it('leaves out ends that are not persons', () => {
    const nodes = [person('a', 'Ana'), union('u')];
    const edges = [partner('e1', 'a', 'u'), child('e2', 'u', 'missing'), direct('e3', 'a', 'u')];
    expect(describeLink(edges[0], nodes, edges)).toEqual({ kind: 'couple', names: ['Ana'] });
    expect(describeLink(edges[1], nodes, edges)).toEqual({ kind: 'filiation', parents: ['Ana'], child: undefined });
    expect(describeLink(edges[2], nodes, edges)).toEqual({ kind: 'direct', names: ['Ana'], nature: { structural: 'normal', emotional: 'normale', direction: '' } });
  });
});
