import { describe, expect, it } from 'vitest';
import { applyBuilderResult } from './document.ts';
import { defaultLinkData } from './factories.ts';
import { coupleWithChildren, remarriageWithHalfSiblings, singleParent, twins } from './fixtures.ts';
import { deepFreeze } from './freeze.ts';
import { affectiveLinkEnds, linkHalfSiblings, nonDefaultLinkFields } from './half-siblings.ts';
import { child, direct, frozenDoc, partner, person, placed, union } from './test-helpers.ts';
import type { GenogramDocument, Link, LinkData } from './types.ts';

const edgeText = (l: Link) => `${l.id} ${l.source}:${l.sourceHandle} → ${l.target}:${l.targetHandle}`;

function run(doc: GenogramDocument) {
  const counter = { value: doc.nextId };
  const result = linkHalfSiblings(doc.nodes, doc.edges, counter);
  const removed = applyBuilderResult(doc, { newEdges: result.newEdges, removedEdgeIds: result.retirees }, counter);
  return { result, doc: deepFreeze(removed) };
}

const withLink = (doc: GenogramDocument, link: Link): GenogramDocument => deepFreeze({ ...doc, edges: [...doc.edges, link], nextId: doc.nextId + 1 });

describe('half-sibling connectors', () => {
  it('joins the outermost children of a parent with two unions, once', () => {
    const placedDoc = deepFreeze({
      ...remarriageWithHalfSiblings,
      nodes: remarriageWithHalfSiblings.nodes.map((n) => (n.id === 'node-8' ? placed(n, -300, 0) : n)),
    });
    const first = run(placedDoc);
    expect(first.result.newEdges.map(edgeText)).toEqual(['edge-14 node-8:right → patient:left']);
    expect(first.result.newEdges[0].data).toEqual({ ...defaultLinkData('germain'), siblingClass: 'node-2' });
    expect(first.result.retirees).toEqual([]);
    const second = run(first.doc);
    expect(second.result).toEqual({ newEdges: [], retirees: [], conservees: [] });
  });

  it('replaces a plain sibling link without input by the connector', () => {
    const doc = withLink(remarriageWithHalfSiblings, direct('edge-14', 'patient', 'node-8', { structuralType: 'germain' }));
    const { result } = run(doc);
    expect(result.retirees).toEqual(['edge-14']);
    expect(result.newEdges.map(edgeText)).toEqual(['edge-15 patient:right → node-8:left']);
  });

  it.each<[string, Partial<LinkData>, { id: string; motif: string }[]]>([
    ['notes', { structuralType: 'germain', clinicalNotes: 'proches' }, [{ id: 'edge-14', motif: 'clinicalNotes' }]],
    ['a quality and a period', { structuralType: 'germain', emotionalType: 'distante', dateDebut: '1990' }, [{ id: 'edge-14', motif: 'emotionalType, dateDebut (champ inconnu)' }]],
  ])('keeps a sibling link that carries %s and adds no connector', (_name, data, conservees) => {
    const { result } = run(withLink(remarriageWithHalfSiblings, direct('edge-14', 'patient', 'node-8', data)));
    expect(result).toEqual({ newEdges: [], retirees: [], conservees });
  });

  it.each<[string, Partial<LinkData>]>([
    ['a quality link', { structuralType: 'normal', emotionalType: 'proche' }],
    ['a connector of another parent', { structuralType: 'germain', siblingClass: 'node-12' }],
  ])('leaves a parent alone when %s already joins the half-siblings', (_name, data) => {
    const { result } = run(withLink(remarriageWithHalfSiblings, direct('edge-14', 'node-8', 'patient', data)));
    expect(result).toEqual({ newEdges: [], retirees: [], conservees: [] });
  });

  it('creates nothing for full siblings or a single parent', () => {
    expect(run(coupleWithChildren).result.newEdges).toEqual([]);
    expect(run(singleParent).result.newEdges).toEqual([]);
  });

  // a ─ u1 ─ b     a ─ u2
  //    ┌──┴──┐       │
  //    x     z       y        x at 0, y at 100, z at 200: the outermost children x and z are full siblings.
  const outermostFullSiblings = (extra: Link[]) =>
    frozenDoc(
      [person('a'), person('b'), union('u1'), union('u2'), placed(person('x'), 0), placed(person('y'), 100), placed(person('z'), 200)],
      [
        partner('e1', 'a', 'u1'),
        partner('e2', 'b', 'u1', 'union-right'),
        partner('e3', 'a', 'u2'),
        child('e4', 'u1', 'x'),
        child('e5', 'u2', 'y'),
        child('e6', 'u1', 'z'),
        ...extra,
      ],
      10,
    );

  it('does not double a twin line between outermost full siblings', () => {
    const twinLink = { ...direct('e7', 'x', 'z', { structuralType: 'jumeaux' }), sourceHandle: 'top', targetHandle: 'top' } as Link;
    expect(run(outermostFullSiblings([twinLink])).result.newEdges).toEqual([]);
  });

  it('finds its own connector between outermost full siblings on a second run', () => {
    const first = run(outermostFullSiblings([]));
    expect(first.result.newEdges.map(edgeText)).toEqual(['edge-10 x:right → z:left']);
    expect(run(first.doc).result.newEdges).toEqual([]);
  });
});

describe('fields that carry user input', () => {
  it.each<[string, object, string | undefined]>([
    ['defaults only', defaultLinkData('germain'), undefined],
    ['structural type alone', { structuralType: 'divorce' }, undefined],
    ['quality, direction, label, notes', { structuralType: 'normal', emotionalType: 'violence-physique', direction: 'aToB', eventLabel: 'x', clinicalNotes: 'y' }, 'emotionalType, direction, eventLabel, clinicalNotes'],
    ['in the data’s own order', { structuralType: 'mariage', timeline: [{ date: '1990', description: '' }], consanguinity: 'force', emotionalType: 'proche' }, 'timeline, consanguinity, emotionalType'],
    ['defaults of each', { structuralType: 'mariage', timeline: [], consanguinity: 'auto', emotionalType: 'normale', direction: '' }, undefined],
    ['unknown members', { structuralType: 'germain', siblingClass: 'p', color: 'red' }, 'siblingClass (champ inconnu), color (champ inconnu)'],
  ])('%s', (_name, data, expected) => {
    expect(nonDefaultLinkFields({ ...direct('e', 'a', 'b'), data: data as unknown as LinkData })).toBe(expected);
  });
});

describe('ends of an affective link for a structural line', () => {
  it.each([
    ['a couple', coupleWithChildren, 'edge-7', { aId: 'node-2', bId: 'node-6' }],
    ['a filiation from two parents', coupleWithChildren, 'edge-5', undefined],
    ['a filiation from a single person', singleParent, 'edge-3', { aId: 'node-2', bId: 'patient' }],
    ['a twin link', twins, 'edge-10', undefined],
  ])('%s', (_name, doc, linkId, expected) => {
    const link = doc.edges.find((l) => l.id === linkId)!;
    expect(affectiveLinkEnds(link, doc.nodes, doc.edges)).toEqual(expected);
  });

  it('counts only parents that are persons', () => {
    const doc = frozenDoc([person('a'), union('u'), person('c')], [partner('e1', 'a', 'u'), partner('e2', 'ghost', 'u', 'union-right'), child('e3', 'u', 'c')]);
    expect(affectiveLinkEnds(doc.edges[2], doc.nodes, doc.edges)).toEqual({ aId: 'a', bId: 'c' });
    expect(affectiveLinkEnds(doc.edges[0], doc.nodes, doc.edges)).toBeUndefined();
  });
});
