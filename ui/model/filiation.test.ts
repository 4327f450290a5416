import { describe, expect, it } from 'vitest';
import { applyBuilderResult } from './document.ts';
import { attachAsChild, filiationGuard } from './filiation.ts';
import { coupleWithChildren, cousinsMarried, remarriageWithHalfSiblings, singleParent } from './fixtures.ts';
import { deepFreeze } from './freeze.ts';
import { descendantsOf } from './descendants.ts';
import { child, frozenDoc, partner, person, union } from './test-helpers.ts';
import type { GenogramDocument, Link } from './types.ts';

const CYCLE = 'Impossible : cela ferait descendre une personne d’elle-même.';
const edgeText = (l: Link) => `${l.id} ${l.source}:${l.sourceHandle} → ${l.target}:${l.targetHandle}`;

/** Grandparent → parent through a union, parent → child through a filiation link straight from the parent. */
const directChain = frozenDoc(
  [person('g'), union('u1'), person('p'), person('c')],
  [partner('e1', 'g', 'u1'), child('e2', 'u1', 'p'), child('e3', 'p', 'c', 'person')],
);

describe('descendants', () => {
  it.each([
    ['through unions', cousinsMarried, 'node-2', ['node-6', 'node-10', 'node-14', 'node-16', 'patient']],
    ['through a filiation straight from a person', directChain, 'g', ['p', 'c']],
    ['a single parent', singleParent, 'node-2', ['patient']],
    ['nobody below', coupleWithChildren, 'patient', []],
  ])('%s', (_name, doc, start, expected) => {
    expect([...descendantsOf(start, doc.edges)].sort()).toEqual([...expected].sort());
  });

  it('ends on a cycle made by hand and lists the start once it is reached again', () => {
    const links = [partner('e1', 'a', 'u'), child('e2', 'u', 'b'), child('e3', 'b', 'a', 'person')];
    expect([...descendantsOf('a', links)].sort()).toEqual(['a', 'b']);
  });
});

describe('filiation guard', () => {
  const { nodes, edges } = coupleWithChildren;

  it.each([
    ['the same person', 'node-2', 'node-2', 'Une personne ne peut pas être son propre enfant.'],
    ['an existing parent', 'node-6', 'patient', 'Cette personne est déjà son enfant.'],
    ['a couple', 'node-2', 'node-6', 'Ces deux personnes forment un couple.'],
    ['a descendant as parent', 'patient', 'node-2', CYCLE],
    ['a sibling', 'node-8', 'patient', undefined],
  ])('%s', (_name, parent, childId, expected) => {
    expect(filiationGuard(parent, childId, nodes, edges)).toBe(expected);
  });

  it('sees a cycle through a filiation link that leaves a person directly', () => {
    expect(filiationGuard('c', 'g', directChain.nodes, directChain.edges)).toBe(CYCLE);
  });
});

describe('attaching as a child', () => {
  function attach(doc: GenogramDocument, parent: string, childId: string, unionId?: string) {
    const counter = { value: doc.nextId };
    const result = attachAsChild(parent, childId, unionId === undefined ? undefined : { unionId }, doc.nodes, doc.edges, counter);
    return { result, counter: counter.value, doc: applyBuilderResult(doc, result, counter) };
  }

  it('moves the filiation under the parent’s only union', () => {
    const { result, counter } = attach(remarriageWithHalfSiblings, 'node-12', 'patient');
    expect(result.newNodes).toEqual([]);
    expect(result.newEdges.map(edgeText)).toEqual(['edge-14 union-9:union-children → patient:top']);
    expect(result.removedEdgeIds).toEqual(['edge-5']);
    expect(counter).toBe(15);
  });

  it('creates a union for a parent with several unions, and the caller prunes the old one', () => {
    const doc = frozenDoc(
      [person('a'), union('u1'), person('b'), person('x')],
      [partner('e1', 'a', 'u1'), child('e2', 'u1', 'b')],
      10,
    );
    const { result, doc: after } = attach(doc, 'x', 'b');
    expect(result.newNodes.map((n) => n.id)).toEqual(['union-10']);
    expect(result.newEdges.map(edgeText)).toEqual(['edge-11 x:right → union-10:union-left', 'edge-12 union-10:union-children → b:top']);
    expect(after.nodes.map((n) => n.id)).toEqual(['a', 'b', 'x', 'union-10']);
    expect(after.edges.map((l) => l.id)).toEqual(['edge-11', 'edge-12']);
  });

  it('uses the chosen union, or a new one for a partner outside the genogram', () => {
    expect(attach(remarriageWithHalfSiblings, 'node-6', 'node-12', 'union-3').result.newEdges.map(edgeText)).toEqual([
      'edge-14 union-3:union-children → node-12:top',
    ]);
    const outside = attach(coupleWithChildren, 'node-8', 'patient', 'nouvelle-union').result;
    expect(outside.newEdges.map(edgeText)).toEqual(['edge-11 node-8:right → union-10:union-left', 'edge-12 union-10:union-children → patient:top']);
    expect(outside.removedEdgeIds).toEqual(['edge-5']);
  });

  it.each([
    ['its own child', coupleWithChildren, 'patient', 'patient', undefined, 'Une personne ne peut pas être son propre enfant.'],
    ['again under its parent', coupleWithChildren, 'node-2', 'node-8', undefined, 'Cette personne est déjà son enfant.'],
    ['under its descendant', cousinsMarried, 'node-14', 'node-6', undefined, CYCLE],
    ['around a filiation straight from a person', directChain, 'c', 'g', undefined, CYCLE],
    ['a missing person', coupleWithChildren, 'node-404', 'patient', undefined, 'Personne introuvable.'],
    ['under a foreign union', remarriageWithHalfSiblings, 'node-6', 'node-8', 'union-9', 'Cette union n’appartient pas à cette personne.'],
    ['under a missing union', remarriageWithHalfSiblings, 'node-6', 'node-8', 'union-404', 'Union introuvable.'],
  ])('refuses a person %s', (_name, doc, parent, childId, unionId, message) => {
    expect(() => attach(doc, parent, childId, unionId)).toThrow(message);
  });

  it('refuses a union whose other partner descends from the child', () => {
    // Marc (node-16) is also Eva's partner: attaching Marc's father Luc (node-10) under Eva's only union would
    // make Marc a parent of his own father.
    const doc = deepFreeze({
      ...cousinsMarried,
      nodes: [...cousinsMarried.nodes, person('eva'), union('union-40')],
      edges: [...cousinsMarried.edges, partner('edge-41', 'eva', 'union-40'), partner('edge-42', 'node-16', 'union-40', 'union-right')],
      nextId: 43,
    });
    expect(filiationGuard('eva', 'node-10', doc.nodes, doc.edges)).toBeUndefined();
    expect(() => attach(doc, 'eva', 'node-10')).toThrow(CYCLE);
    expect(attach(doc, 'eva', 'node-10', 'nouvelle-union').result.newNodes.map((n) => n.id)).toEqual(['union-43']);
  });

  it('keeps the child’s notes and previous parents', () => {
    const { doc } = attach(coupleWithChildren, 'node-8', 'patient', 'nouvelle-union');
    expect(doc.nodes.slice(0, 5)).toEqual(coupleWithChildren.nodes);
    expect(doc.edges.some((l) => l.id === 'edge-5')).toBe(false);
  });
});
