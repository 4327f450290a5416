import { describe, expect, it } from 'vitest';
import { applyBuilderResult } from './document.ts';
import { createDocument } from './factories.ts';
import { coupleWithChildren, remarriageWithHalfSiblings, singleParent, singlePerson } from './fixtures.ts';
import { deepFreeze } from './freeze.ts';
import { addRelative, relativeGuard, validateRelative } from './relatives.ts';
import type { GenogramDocument, Link, NodeCreatingResult, PersonNode, RelativeOptions } from './types.ts';

const describeEdge = (l: Link) => `${l.id} ${l.source}:${l.sourceHandle} → ${l.target}:${l.targetHandle} ${l.data.structuralType}`;

function add(doc: GenogramDocument, kind: string, personId: string, options: RelativeOptions = {}) {
  const counter = { value: doc.nextId };
  const result = addRelative(kind, personId, options, doc.nodes, doc.edges, counter);
  return { result, counter: counter.value, doc: deepFreeze(applyBuilderResult(doc, result, counter)) };
}

const summary = (r: NodeCreatingResult) => ({
  nodes: r.newNodes.map((n) => n.id),
  edges: r.newEdges.map(describeEdge),
  removed: r.removedEdgeIds,
});

describe('adding relatives', () => {
  it('adds a father then a mother to a new record with the documented ids', () => {
    const start = deepFreeze(createDocument('Alice', 'Martin'));
    const father = add(start, 'pere', 'patient');
    expect(summary(father.result)).toEqual({
      nodes: ['union-3', 'node-2'],
      edges: ['edge-4 node-2:right → union-3:union-left mariage', 'edge-5 union-3:union-children → patient:top filiation'],
      removed: [],
    });
    expect(father.result.newPersonId).toBe('node-2');
    expect(father.counter).toBe(6);
    const mother = add(father.doc, 'mere', 'patient');
    expect(summary(mother.result)).toEqual({ nodes: ['node-6'], edges: ['edge-7 node-6:left → union-3:union-right mariage'], removed: [] });
    expect(mother.counter).toBe(8);
    expect(relativeGuard('pere', 'patient', mother.doc.nodes, mother.doc.edges)).toEqual({
      blocked: true,
      reason: 'Cette personne a déjà deux parents renseignés.',
    });
  });

  it.each<[string, GenogramDocument, string, string, RelativeOptions, ReturnType<typeof summary>, number]>([
    [
      'father of a child of a single parent joins both in a new union',
      singleParent, 'pere', 'patient', {},
      {
        nodes: ['union-5', 'node-4'],
        edges: [
          'edge-6 node-2:right → union-5:union-left mariage',
          'edge-7 node-4:left → union-5:union-right mariage',
          'edge-8 union-5:union-children → patient:top filiation',
        ],
        removed: ['edge-3'],
      },
      9,
    ],
    [
      'brother of a person with parents hangs from their union',
      coupleWithChildren, 'frere', 'node-8', {},
      { nodes: ['node-10'], edges: ['edge-11 union-3:union-children → node-10:top filiation'], removed: [] },
      12,
    ],
    [
      'sister of a single parent’s child hangs from that parent',
      singleParent, 'soeur', 'patient', {},
      { nodes: ['node-4'], edges: ['edge-5 node-2:bottom → node-4:top filiation'], removed: [] },
      6,
    ],
    [
      'brother of a person without parents gets an unnamed shared parent',
      singlePerson, 'frere', 'patient', { lastName: 'Martin' },
      {
        nodes: ['union-4', 'node-3', 'node-2'],
        edges: [
          'edge-5 node-3:right → union-4:union-left mariage',
          'edge-6 union-4:union-children → patient:top filiation',
          'edge-7 union-4:union-children → node-2:top filiation',
        ],
        removed: [],
      },
      8,
    ],
    [
      'half-brother on the chosen side',
      coupleWithChildren, 'demi-frere', 'patient', { sharedParentId: 'node-6' },
      {
        nodes: ['union-11', 'node-10'],
        edges: ['edge-12 node-6:right → union-11:union-left mariage', 'edge-13 union-11:union-children → node-10:top filiation'],
        removed: [],
      },
      14,
    ],
    [
      'half-sister without a choice takes the first partner',
      coupleWithChildren, 'demi-soeur', 'patient', {},
      {
        nodes: ['union-11', 'node-10'],
        edges: ['edge-12 node-2:right → union-11:union-left mariage', 'edge-13 union-11:union-children → node-10:top filiation'],
        removed: [],
      },
      14,
    ],
    [
      'half-brother of a single parent’s child shares that parent',
      singleParent, 'demi-frere', 'patient', {},
      {
        nodes: ['union-5', 'node-4'],
        edges: ['edge-6 node-2:right → union-5:union-left mariage', 'edge-7 union-5:union-children → node-4:top filiation'],
        removed: [],
      },
      8,
    ],
    [
      'partner',
      singlePerson, 'conjoint', 'patient', {},
      {
        nodes: ['union-3', 'node-2'],
        edges: ['edge-4 patient:right → union-3:union-left mariage', 'edge-5 node-2:left → union-3:union-right mariage'],
        removed: [],
      },
      6,
    ],
    [
      'child of a person with one union uses it when no choice is given',
      coupleWithChildren, 'enfant', 'node-2', {},
      { nodes: ['node-10'], edges: ['edge-11 union-3:union-children → node-10:top filiation'], removed: [] },
      12,
    ],
    [
      'child with a partner outside the genogram',
      coupleWithChildren, 'enfant', 'node-2', { unionId: 'nouvelle-union' },
      {
        nodes: ['union-11', 'node-10'],
        edges: ['edge-12 node-2:right → union-11:union-left mariage', 'edge-13 union-11:union-children → node-10:top filiation'],
        removed: [],
      },
      14,
    ],
    [
      'child of a person with two unions and no choice gets a new union',
      remarriageWithHalfSiblings, 'enfant', 'node-2', {},
      {
        nodes: ['union-15', 'node-14'],
        edges: ['edge-16 node-2:right → union-15:union-left mariage', 'edge-17 union-15:union-children → node-14:top filiation'],
        removed: [],
      },
      18,
    ],
    [
      'child under a chosen union',
      remarriageWithHalfSiblings, 'enfant', 'node-2', { unionId: 'union-9' },
      { nodes: ['node-14'], edges: ['edge-15 union-9:union-children → node-14:top filiation'], removed: [] },
      16,
    ],
  ])('%s', (_name, doc, kind, personId, options, expected, nextCounter) => {
    const { result, counter } = add(doc, kind, personId, options);
    expect(summary(result)).toEqual(expected);
    expect(counter).toBe(nextCounter);
  });

  it.each([
    ['pere', {}, 'homme'],
    ['soeur', { gender: 'homme' }, 'femme'],
    ['enfant', { gender: 'non-binaire' }, 'non-binaire'],
    ['conjoint', {}, ''],
  ] as const)('gives a %s the gender %s → %s', (kind, options, gender) => {
    const { result } = add(singlePerson, kind, 'patient', { firstName: 'Eva', birthDate: '2001', ...options });
    const created = result.newNodes.at(-1) as PersonNode;
    expect(created.data.metadata.identity).toMatchObject({ firstName: 'Eva', birthDate: '2001', gender });
    expect(created.position).toEqual({ x: 0, y: 0 });
  });

  it('gives the unnamed shared parent only the last name', () => {
    const { result } = add(singlePerson, 'soeur', 'patient', { firstName: 'Eva', lastName: 'Martin', birthDate: '2001' });
    expect((result.newNodes[1] as PersonNode).data.metadata.identity).toMatchObject({ firstName: '', lastName: 'Martin', birthDate: '', gender: '' });
  });
});

describe('the shared fixtures', () => {
  it('match the family entered through the builder', () => {
    let doc = deepFreeze(createDocument('Alice', 'Martin', '1980'));
    doc = add(doc, 'pere', 'patient', { firstName: 'Jean', lastName: 'Martin', birthDate: '1950' }).doc;
    doc = add(doc, 'mere', 'patient', { firstName: 'Marie', lastName: 'Durand', birthDate: '1952' }).doc;
    doc = add(doc, 'frere', 'patient', { firstName: 'Paul', lastName: 'Martin', birthDate: '1978' }).doc;
    const withPatientGender = {
      ...doc,
      nodes: doc.nodes.map((n) =>
        n.id === 'patient' && n.type === 'genogram'
          ? { ...n, data: { metadata: { ...n.data.metadata, identity: { ...n.data.metadata.identity, gender: 'femme' as const } } } }
          : n,
      ),
    };
    expect(withPatientGender).toEqual(coupleWithChildren);
  });
});

describe('refused relative requests', () => {
  const withDanglingSource = deepFreeze({
    ...singleParent,
    nodes: singleParent.nodes.filter((n) => n.id !== 'node-2'),
  });
  const emptyUnion = deepFreeze({
    ...coupleWithChildren,
    edges: coupleWithChildren.edges.filter((l) => l.id !== 'edge-4' && l.id !== 'edge-7'),
  });

  it.each<[string, GenogramDocument, string, string, RelativeOptions, string]>([
    ['unknown kind', singlePerson, 'cousin', 'patient', {}, 'Type de relation inconnu : cousin'],
    ['unknown person', singlePerson, 'pere', 'node-404', {}, 'Personne introuvable : node-404'],
    ['father with two parents', coupleWithChildren, 'pere', 'patient', {}, 'Cette personne a déjà deux parents renseignés.'],
    ['mother with a missing parentage source', withDanglingSource, 'mere', 'patient', {}, 'Nœud source de filiation introuvable.'],
    ['brother with a missing parentage source', withDanglingSource, 'frere', 'patient', {}, 'Nœud source de filiation introuvable.'],
    ['half-sibling without parents', singlePerson, 'demi-frere', 'patient', {}, 'Impossible d’ajouter cette relation : aucun parent connu pour cette personne.'],
    ['half-sibling with a missing source', withDanglingSource, 'demi-soeur', 'patient', {}, 'Nœud source de filiation introuvable.'],
    ['half-sibling of a union without partners', emptyUnion, 'demi-soeur', 'patient', {}, 'Impossible d’ajouter cette relation : aucun parent connu pour cette personne.'],
    ['half-sibling with a foreign shared parent', coupleWithChildren, 'demi-frere', 'patient', { sharedParentId: 'node-8' }, 'Parent partagé invalide.'],
    ['child under a missing union', coupleWithChildren, 'enfant', 'node-2', { unionId: 'union-404' }, 'Union introuvable.'],
    ['child under a person taken as union', coupleWithChildren, 'enfant', 'node-2', { unionId: 'node-6' }, 'Union introuvable.'],
    ['child under another person’s union', remarriageWithHalfSiblings, 'enfant', 'node-6', { unionId: 'union-9' }, 'Cette union n’appartient pas à cette personne.'],
  ])('%s', (_name, doc, kind, personId, options, message) => {
    expect(() => validateRelative(kind, personId, options, doc.nodes, doc.edges)).toThrow(message);
    const counter = { value: doc.nextId };
    expect(() => addRelative(kind, personId, options, doc.nodes, doc.edges, counter)).toThrow(message);
    expect(counter.value).toBe(doc.nextId);
  });
});

describe('relative guard', () => {
  const { nodes, edges } = remarriageWithHalfSiblings;

  it.each([
    ['pere', 'node-8', { blocked: true, reason: 'Cette personne a déjà deux parents renseignés.' }],
    ['mere', 'node-2', { blocked: false }],
    ['frere', 'node-2', { blocked: false }],
    ['conjoint', 'node-2', { blocked: false }],
    ['demi-frere', 'node-2', { blocked: true, reason: "Ajoutez d'abord un père ou une mère à cette personne." }],
    ['enfant', 'node-8', { blocked: false }],
    ['cousin', 'node-8', { blocked: true, reason: 'Type de relation inconnu : cousin' }],
  ])('%s of %s', (kind, personId, expected) => {
    expect(relativeGuard(kind, personId, nodes, edges)).toEqual(expected);
  });

  it('asks on whose side a half-sibling goes when there are two parents', () => {
    expect(relativeGuard('demi-soeur', 'patient', nodes, edges)).toEqual({
      blocked: false,
      choices: {
        key: 'sharedParentId',
        prompt: 'Du côté de qui ?',
        options: [
          { id: 'node-2', label: 'Marc Bernard' },
          { id: 'node-6', label: 'Anne Roux' },
        ],
      },
    });
    expect(relativeGuard('demi-soeur', 'patient', singleParent.nodes, singleParent.edges)).toEqual({ blocked: false });
  });

  it('asks with whom a child is, even for a single union', () => {
    expect(relativeGuard('enfant', 'node-2', nodes, edges).choices).toEqual({
      key: 'unionId',
      prompt: 'Avec qui ?',
      options: [
        { id: 'union-3', label: 'Avec Anne Roux' },
        { id: 'union-9', label: 'Avec Claire Petit' },
        { id: 'nouvelle-union', label: 'Avec un·e autre partenaire (hors génogramme)' },
      ],
    });
    const lone = deepFreeze({ ...coupleWithChildren, edges: coupleWithChildren.edges.filter((l) => l.id !== 'edge-7') });
    expect(relativeGuard('enfant', 'node-2', lone.nodes, lone.edges).choices?.options).toEqual([
      { id: 'union-3', label: 'Union' },
      { id: 'nouvelle-union', label: 'Avec un·e autre partenaire (hors génogramme)' },
    ]);
  });
});
