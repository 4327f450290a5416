import { describe, expect, it } from 'vitest';
import { removeNodes } from './document.ts';
import { pruneOrphanUnions } from './prune.ts';
import { child, direct, frozenDoc, partner, person, union } from './test-helpers.ts';

describe('pruneOrphanUnions', () => {
  it.each([
    ['one partner and one child', [partner('e1', 'a', 'u'), child('e2', 'u', 'c')], true],
    ['two partners and no child', [partner('e1', 'a', 'u'), partner('e2', 'b', 'u', 'union-right')], true],
    ['no partner and one child', [child('e2', 'u', 'c')], true],
    ['one partner and no child', [partner('e1', 'a', 'u')], false],
    ['one partner, retyped as filiation', [{ ...partner('e1', 'a', 'u'), data: { structuralType: 'filiation' as const } }], false],
    ['nothing at all', [], false],
  ])('a union with %s', (_name, edges, kept) => {
    const doc = frozenDoc([person('a'), person('b'), person('c'), union('u')], edges);
    const result = pruneOrphanUnions(doc.nodes, doc.edges);
    expect(result.nodes.some((n) => n.id === 'u')).toBe(kept);
    expect(result.edges.length).toBe(kept ? edges.length : 0);
    expect(result.removedLinkIds).toEqual(kept ? [] : edges.map((e) => e.id));
  });

  it('returns the very same arrays when nothing is orphaned', () => {
    const doc = frozenDoc([person('a'), union('u'), person('c')], [partner('e1', 'a', 'u'), child('e2', 'u', 'c')]);
    const result = pruneOrphanUnions(doc.nodes, doc.edges);
    expect(result.nodes).toBe(doc.nodes);
    expect(result.edges).toBe(doc.edges);
    expect(result.removedLinkIds).toEqual([]);
  });

  it('deleting one partner of a childless couple takes the union and the other partner link along', () => {
    const doc = frozenDoc(
      [person('a'), person('b'), union('u'), person('x')],
      [partner('e1', 'a', 'u'), partner('e2', 'b', 'u', 'union-right'), direct('e3', 'b', 'x')],
    );
    const { document, cascadeLinkIds } = removeNodes(doc, ['a']);
    expect(document.nodes.map((n) => n.id)).toEqual(['b', 'x']);
    expect(document.edges.map((l) => l.id)).toEqual(['e3']);
    expect(cascadeLinkIds).toEqual(['e2']);
  });
});
