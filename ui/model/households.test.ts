import { describe, expect, it } from 'vitest';
import { deepFreeze } from './freeze.ts';
import {
  dissolveHousehold,
  householdAfterRename,
  householdFrames,
  householdLabels,
  householdMembers,
  removeFromHousehold,
  renameHousehold,
} from './households.ts';
import { person, placed, union } from './test-helpers.ts';
import type { GenogramDocument, GenogramNode, PersonNode } from './types.ts';

function inHousehold(node: PersonNode, household: string, size?: { width: number; height: number }): PersonNode {
  return { ...node, ...size, data: { metadata: { ...node.data.metadata, household } } };
}

//   a(0,0) b(200,0)  in « Foyer maternel » (b with a trailing space, measured 60 × 70)
//   c(100,230)       in « Foyer maternel »
//   d(500,230)       in « Chez Paul », unmeasured
//   e(900,0)         no household
const nodes: GenogramNode[] = deepFreeze([
  inHousehold(placed(person('a', 'Ana'), 0, 0), 'Foyer maternel'),
  inHousehold(placed(person('d', 'Dan'), 500, 230), 'Chez Paul'),
  inHousehold(placed(person('b', 'Ben'), 200, 0), 'Foyer maternel ', { width: 60, height: 70 }),
  placed(union('u'), 300, 300),
  inHousehold(placed(person('c', 'Cat'), 100, 230), 'Foyer maternel'),
  inHousehold(placed(person('e', 'Eva'), 900, 0), '   '),
]);
const doc: GenogramDocument = deepFreeze({ nodes, edges: [], nextId: 10 });

describe('household frames', () => {
  it('frames each household around its members, in the order labels first occur', () => {
    expect(householdFrames(nodes).map((f) => [f.id, f.position, f.width, f.height])).toEqual([
      ['foyer:Foyer maternel', { x: -30, y: -30 }, 260 + 60, 325 + 60],
      ['foyer:Chez Paul', { x: 470, y: 200 }, 140, 155],
    ]);
  });

  it('is a fixed, inert node drawn below the others', () => {
    const [frame] = householdFrames(nodes);
    expect(frame).toMatchObject({
      type: 'household',
      data: { label: 'Foyer maternel', width: 320, height: 385 },
      draggable: false,
      selectable: false,
      connectable: false,
      focusable: false,
      deletable: false,
      zIndex: 0,
    });
  });

  it('lists the distinct labels in the locale’s order', () => {
    expect(householdLabels(nodes)).toEqual(['Chez Paul', 'Foyer maternel']);
    expect(householdLabels([inHousehold(person('x'), 'élan'), inHousehold(person('y'), 'Zoo'), inHousehold(person('z'), 'abri')])).toEqual([
      'abri',
      'élan',
      'Zoo',
    ]);
  });
});

describe('household edits', () => {
  const householdOf = (d: GenogramDocument, id: string) => (d.nodes.find((n) => n.id === id) as PersonNode).data.metadata.household;

  it('lists members whose label differs only by surrounding spaces', () => {
    expect(householdMembers(nodes, 'Foyer maternel').map((p) => p.id)).toEqual(['a', 'b', 'c']);
  });

  it('renames every member as typed, and merges into a label already in use', () => {
    const renamed = renameHousehold(doc, 'Foyer maternel', 'Chez Paul');
    expect(['a', 'b', 'c', 'd'].map((id) => householdOf(renamed, id))).toEqual(['Chez Paul', 'Chez Paul', 'Chez Paul', 'Chez Paul']);
    expect(householdFrames(renamed.nodes).map((f) => f.id)).toEqual(['foyer:Chez Paul']);
    expect(renamed.nodes[3]).toBe(doc.nodes[3]);
    expect(renamed.nodes[1]).toBe(doc.nodes[1]);
  });

  it('clearing the name releases every member and closes the panel', () => {
    const cleared = renameHousehold(doc, 'Foyer maternel', '');
    expect(householdFrames(cleared.nodes).map((f) => f.id)).toEqual(['foyer:Chez Paul']);
    expect(householdAfterRename('')).toBeUndefined();
    expect(householdAfterRename('  ')).toBeUndefined();
    expect(householdAfterRename('Foyer A')).toBe('Foyer A');
  });

  it('removes one member, or dissolves the whole household without deleting anyone', () => {
    const removed = removeFromHousehold(doc, 'c');
    expect(householdMembers(removed.nodes, 'Foyer maternel').map((p) => p.id)).toEqual(['a', 'b']);
    const dissolved = dissolveHousehold(doc, 'Foyer maternel');
    expect(dissolved.nodes.map((n) => n.id)).toEqual(doc.nodes.map((n) => n.id));
    expect(['a', 'b', 'c', 'd'].map((id) => householdOf(dissolved, id))).toEqual(['', '', '', 'Chez Paul']);
  });

  it.each([
    ['renaming to the same text', (d: GenogramDocument) => renameHousehold(d, 'Chez Paul', 'Chez Paul')],
    ['renaming a household nobody has', (d: GenogramDocument) => renameHousehold(d, 'Ailleurs', 'Ici')],
    ['removing a union or a missing person', (d: GenogramDocument) => removeFromHousehold(removeFromHousehold(d, 'u'), 'x')],
    ['dissolving the empty label', (d: GenogramDocument) => dissolveHousehold(d, '')],
  ])('returns the same document when %s', (_name, edit) => {
    expect(edit(doc)).toBe(doc);
  });
});
