import { describe, expect, it } from 'vitest';
import { applyBuilderResult } from './document.ts';
import { coupleWithChildren, cousinsMarried, remarriageWithHalfSiblings, twins } from './fixtures.ts';
import { deepFreeze } from './freeze.ts';
import { coupleGuard, linkAsCouple, linkGuard, linkPersons } from './person-links.ts';
import { direct } from './test-helpers.ts';
import type { EmotionalType, GenogramDocument, Link, StructuralType } from './types.ts';

const ends = (l: Link) => `${l.source}:${l.sourceHandle} → ${l.target}:${l.targetHandle}`;

/** The parents' family with Paul placed to the left of Alice. */
const placedFamily: GenogramDocument = deepFreeze({
  ...coupleWithChildren,
  nodes: coupleWithChildren.nodes.map((n) => (n.id === 'node-8' ? { ...n, position: { x: -200, y: 230 } } : n)),
});

describe('link guard', () => {
  const edges: Link[] = [...coupleWithChildren.edges, direct('edge-20', 'patient', 'node-8', { emotionalType: 'proche' })];

  it.each<[string, string, string, StructuralType | undefined, EmotionalType | undefined, readonly Link[], string | undefined]>([
    ['same person', 'patient', 'patient', undefined, undefined, edges, 'Une personne ne peut pas être reliée à elle-même.'],
    ['twins who are a couple', 'node-2', 'node-6', 'jumeaux', undefined, edges, 'Ces deux personnes sont en couple : sélectionnez leur ligne conjugale pour qualifier cette relation.'],
    ['same quality again, either direction', 'node-8', 'patient', 'normal', 'proche', edges, 'Cette qualité relie déjà ces deux personnes : sélectionnez son trait pour la modifier. Une AUTRE qualité reste possible entre elles.'],
    ['another quality', 'patient', 'node-8', 'normal', 'conflictuelle', edges, undefined],
    ['a quality for a couple', 'node-2', 'node-6', 'normal', 'distante', edges, undefined],
    ['missing quality twice', 'patient', 'node-8', 'normal', undefined, [direct('e', 'patient', 'node-8', { emotionalType: undefined })], 'Cette qualité relie déjà ces deux personnes : sélectionnez son trait pour la modifier. Une AUTRE qualité reste possible entre elles.'],
    ['no quality against a neutral link', 'patient', 'node-8', 'normal', undefined, [direct('e', 'patient', 'node-8')], 'Cette qualité relie déjà ces deux personnes : sélectionnez son trait pour la modifier. Une AUTRE qualité reste possible entre elles.'],
    ['neutral against a link stored without quality', 'node-8', 'patient', 'normal', 'normale', [direct('e', 'patient', 'node-8', { emotionalType: undefined })], 'Cette qualité relie déjà ces deux personnes : sélectionnez son trait pour la modifier. Une AUTRE qualité reste possible entre elles.'],
    ['twins already siblings', 'node-8', 'patient', 'jumeaux-mono', undefined, [direct('e', 'patient', 'node-8', { structuralType: 'germain' })], 'Ces deux personnes sont déjà reliées par un lien de fratrie ou de gémellité : sélectionnez son trait pour le modifier.'],
    ['twins with a quality link only', 'node-8', 'patient', 'jumeaux', undefined, edges, undefined],
  ])('%s', (_name, a, b, type, quality, links, expected) => {
    expect(linkGuard(a, b, links, type, quality)).toBe(expected);
  });
});

describe('linking two persons', () => {
  function link(doc: GenogramDocument, a: string, b: string, quality?: EmotionalType, type?: StructuralType) {
    const counter = { value: doc.nextId };
    const { newEdges } = linkPersons(a, b, quality, doc.nodes, doc.edges, counter, type);
    expect(counter.value).toBe(doc.nextId + 1);
    expect(newEdges).toHaveLength(1);
    return newEdges[0];
  }

  it.each([
    ['grandparent and grandchild, asked from the grandchild', cousinsMarried, 'patient', 'node-6', 'node-6:bottom → patient:top'],
    ['child and parent, asked from the child', placedFamily, 'patient', 'node-2', 'node-2:bottom → patient:top'],
    ['siblings, the further left is the source', placedFamily, 'patient', 'node-8', 'node-8:right → patient:left'],
    ['siblings on a tie of x, the first asked is the source', coupleWithChildren, 'patient', 'node-8', 'patient:right → node-8:left'],
    ['a couple of one generation, top to top', coupleWithChildren, 'node-6', 'node-2', 'node-6:top → node-2:top'],
  ])('%s', (_name, doc, a, b, expected) => {
    const created = link(doc, a, b, 'proche');
    expect(ends(created)).toBe(expected);
    expect(created.data).toEqual({ structuralType: 'normal', emotionalType: 'proche', direction: '', eventLabel: '', clinicalNotes: '', timeline: [] });
    expect(created.id).toBe(`edge-${doc.nextId}`);
  });

  it('makes a twin link between the tops, left to right, without a quality', () => {
    const created = link(placedFamily, 'patient', 'node-8', 'conflictuelle', 'jumeaux-mono');
    expect(ends(created)).toBe('node-8:top → patient:top');
    expect(created.data).toEqual({ structuralType: 'jumeaux-mono', emotionalType: 'normale', direction: '', eventLabel: '', clinicalNotes: '', timeline: [] });
  });

  it('accepts a second, different quality and refuses the same one twice', () => {
    const counter = { value: placedFamily.nextId };
    const first = linkPersons('patient', 'node-8', 'proche', placedFamily.nodes, placedFamily.edges, counter);
    const doc = applyBuilderResult(placedFamily, first, counter);
    expect(() => linkPersons('node-8', 'patient', 'proche', doc.nodes, doc.edges, { value: doc.nextId })).toThrow(
      'Cette qualité relie déjà ces deux personnes',
    );
    expect(linkPersons('patient', 'node-8', 'conflictuelle', doc.nodes, doc.edges, { value: doc.nextId }).newEdges).toHaveLength(1);
  });

  it('refuses a second link without quality between the same two persons', () => {
    const counter = { value: placedFamily.nextId };
    const first = linkPersons('patient', 'node-8', undefined, placedFamily.nodes, placedFamily.edges, counter);
    const doc = applyBuilderResult(placedFamily, first, counter);
    expect(() => linkPersons('node-8', 'patient', undefined, doc.nodes, doc.edges, { value: doc.nextId })).toThrow(
      'Cette qualité relie déjà ces deux personnes',
    );
  });

  it.each([
    ['twins of different generations', coupleWithChildren, 'patient', 'node-2', 'jumeaux', 'Des jumeaux appartiennent forcément à la même génération.'],
    ['twins who are a couple', coupleWithChildren, 'node-2', 'node-6', 'jumeaux', 'Ces deux personnes sont en couple : sélectionnez leur ligne conjugale pour qualifier cette relation.'],
    ['a missing person', coupleWithChildren, 'patient', 'node-404', 'normal', 'Personne introuvable.'],
    ['a union taken as a person', coupleWithChildren, 'patient', 'union-3', 'normal', 'Personne introuvable.'],
    ['twins who are already twins', twins, 'node-8', 'patient', 'jumeaux-mono', 'Ces deux personnes sont déjà reliées par un lien de fratrie ou de gémellité : sélectionnez son trait pour le modifier.'],
  ] as const)('refuses %s', (_name, doc, a, b, type, message) => {
    const counter = { value: doc.nextId };
    expect(() => linkPersons(a, b, undefined, doc.nodes, doc.edges, counter, type)).toThrow(message);
    expect(counter.value).toBe(doc.nextId);
  });
});

describe('couples', () => {
  it('makes a marriage through a new union, a on the left', () => {
    const doc = remarriageWithHalfSiblings;
    const counter = { value: doc.nextId };
    const { newNodes, newEdges } = linkAsCouple('node-8', 'patient', doc.nodes, doc.edges, counter);
    expect(newNodes.map((n) => [n.id, n.type])).toEqual([['union-14', 'union']]);
    expect(newEdges.map((l) => `${l.id} ${ends(l)} ${l.data.structuralType}`)).toEqual([
      'edge-15 node-8:right → union-14:union-left mariage',
      'edge-16 patient:left → union-14:union-right mariage',
    ]);
    expect(counter.value).toBe(17);
  });

  it.each([
    ['the same person', 'node-2', 'node-2', 'Une personne ne peut pas être en couple avec elle-même.'],
    ['an existing couple', 'node-12', 'node-2', 'Ces deux personnes forment déjà un couple.'],
    ['a missing person', 'node-2', 'node-404', 'Personne introuvable.'],
  ])('refuses %s', (_name, a, b, message) => {
    const { nodes, edges } = remarriageWithHalfSiblings;
    if (message !== 'Personne introuvable.') expect(coupleGuard(a, b, edges)).toBe(message);
    expect(() => linkAsCouple(a, b, nodes, edges, { value: 14 })).toThrow(message);
  });

  it('lets relatives become a couple', () => {
    expect(coupleGuard('patient', 'node-8', remarriageWithHalfSiblings.edges)).toBeUndefined();
  });
});
