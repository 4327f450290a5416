import { describe, expect, it } from 'vitest';
import { applyBuilderResult, importedDocument, openStoredDocument, removeLinks } from './document.ts';
import { coupleWithChildren } from './fixtures.ts';
import { deepFreeze } from './freeze.ts';
import { takeId } from './ids.ts';
import { child, partner, person, union } from './test-helpers.ts';

const stored = (nextId: unknown, extra: object = {}) =>
  deepFreeze({
    nodes: [person('patient'), person('node-2'), union('union-3'), union('union-9')],
    edges: [
      { id: 'edge-4', source: 'node-2', target: 'union-3', sourceHandle: 'right', targetHandle: 'union-left', type: 'relation', data: { relationType: 'mariage' } },
      child('edge-5', 'union-3', 'patient'),
      partner('edge-10', 'patient', 'union-9'),
    ],
    nextId,
    ...extra,
  });

describe('opening a stored document', () => {
  it('normalises links and nodes, prunes orphan unions and keeps the layout order', () => {
    const order = { '0': ['patient'], '-1': ['node-2', 'union-3'] };
    const doc = openStoredDocument(stored(11, { ordreDisposition: order }));
    expect(doc.nodes.map((n) => n.id)).toEqual(['patient', 'node-2', 'union-3']);
    expect(doc.edges.map((l) => l.id)).toEqual(['edge-4', 'edge-5']);
    expect(doc.edges[0].data.structuralType).toBe('mariage');
    expect(doc.ordreDisposition).toBe(order);
    expect(doc.nextId).toBe(11);
  });

  it.each([
    ['stored counter', 40, 40],
    ['missing counter, raised past the ids', undefined, 6],
    ['zero counter, raised past the ids', 0, 6],
    ['counter behind the ids in use', 3, 6],
  ])('sets the counter from the %s', (_name, nextId, expected) => {
    expect(openStoredDocument(stored(nextId)).nextId).toBe(expected);
  });

  it('leaves the layout order absent when none was stored', () => {
    expect('ordreDisposition' in openStoredDocument(stored(11))).toBe(false);
  });

  it('takes in an imported file without pruning, with counter 1 when the file has none', () => {
    const doc = importedDocument({ nodes: [person('a'), union('union-9')], edges: [partner('edge-10', 'a', 'union-9')], nextId: 'x' });
    expect(doc.nodes.map((n) => n.id)).toEqual(['a', 'union-9']);
    expect(doc.nextId).toBe(11);
    expect(importedDocument({ nodes: [person('a')], edges: [] }).nextId).toBe(1);
  });

  it('skips entries that are not records', () => {
    const doc = openStoredDocument({ nodes: [null, person('a'), 'x'], edges: 'nope', nextId: 5 });
    expect(doc.nodes.map((n) => n.id)).toEqual(['a']);
    expect(doc.edges).toEqual([]);
  });
});

describe('applying edits', () => {
  it('returns the same document when a result changes nothing', () => {
    const counter = { value: coupleWithChildren.nextId };
    expect(applyBuilderResult(coupleWithChildren, { newEdges: [] }, counter)).toBe(coupleWithChildren);
    expect(removeLinks(coupleWithChildren, ['edge-404']).document).toBe(coupleWithChildren);
  });

  it('appends new records, removes replaced links and copies the counter back', () => {
    const counter = { value: coupleWithChildren.nextId };
    const id = takeId(counter, 'edge');
    const doc = applyBuilderResult(coupleWithChildren, { newEdges: [child(id, 'node-2', 'node-8', 'person')], removedEdgeIds: ['edge-9'] }, counter);
    expect(doc.edges.map((l) => l.id)).toEqual(['edge-4', 'edge-5', 'edge-7', 'edge-10']);
    expect(doc.nextId).toBe(11);
    expect(doc.nodes).toBe(coupleWithChildren.nodes);
  });

  it('removing a filiation link reports the union it orphans as a cascade', () => {
    const { document, cascadeLinkIds } = removeLinks(
      deepFreeze({ nodes: [person('a'), union('u'), person('c')], edges: [partner('e1', 'a', 'u'), child('e2', 'u', 'c')], nextId: 3 }),
      ['e2'],
    );
    expect(document.nodes.map((n) => n.id)).toEqual(['a', 'c']);
    expect(cascadeLinkIds).toEqual(['e1']);
  });
});
