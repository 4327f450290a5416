import { describe, expect, it } from 'vitest';
import { findLayers, flattenLayers, hiddenIds, withoutHidden } from './layers.ts';
import { family } from './test-family.ts';

/*
 *   GF ═╤═ GM
 *       ├──────┐
 *   SF ═╤═ SM   SMB        F ═╤═ M
 *       ├──┐                  │
 *       S   SB                P (patient) ─ ─ ─ X (emotional link only, X ═ XP)
 *       ║                     ║
 *       ╚══════ u-ps ═════════╝
 *                │
 *             C1  C2
 *   L ═ u-l ─ S2 ═ u-p2 ═ P   (a second spouse whose one parent is entered)
 */
function inLaws() {
  return family()
    .person('P', { firstName: 'Paula', lastName: 'Test', patient: true })
    .person('F', { firstName: 'Fred' })
    .person('M', { firstName: 'Mona' })
    .couple('u-p', ['F', 'M'])
    .children('u-p', ['P'])
    .person('S', { firstName: 'Sam', lastName: 'Autre' })
    .couple('u-ps', ['P', 'S'])
    .person('C1')
    .person('C2')
    .children('u-ps', ['C1', 'C2'])
    .person('SF')
    .person('SM', { firstName: 'Sue' })
    .couple('u-s', ['SF', 'SM'])
    .person('SB')
    .children('u-s', ['S', 'SB'])
    .person('GF')
    .person('GM')
    .couple('u-sm', ['GF', 'GM'])
    .person('SMB')
    .children('u-sm', ['SM', 'SMB'])
    .person('S2', { lastName: 'Seul' })
    .couple('u-p2', ['P', 'S2'])
    .person('L')
    .couple('u-l', ['L'])
    .children('u-l', ['S2'])
    .person('X')
    .person('XP')
    .couple('u-x', ['X', 'XP'])
    .bond('P', 'X', { emotionalType: 'proche' })
    .frozen();
}

describe('findLayers', () => {
  const { nodes, links } = inLaws();
  const layers = findLayers(nodes, links, 'P');

  it("folds the spouse's family without the spouse or the couple's children", () => {
    expect(layers.map((layer) => layer.attacheId)).toEqual(['S']);
    const [spouse] = layers;
    expect(spouse.nom).toBe('Sam Autre');
    expect(spouse.membres).toEqual(['SF', 'SM', 'u-s', 'SB', 'GF', 'GM', 'u-sm', 'SMB']);
    expect(spouse.nbPersonnes).toBe(6);
  });

  it("nests the spouse's mother's family inside the spouse's layer", () => {
    const [spouse] = layers;
    expect(spouse.enfants).toHaveLength(1);
    expect(spouse.enfants[0]).toMatchObject({ attacheId: 'SM', nom: 'Sue', nbPersonnes: 3 });
    expect(spouse.enfants[0].membres).toEqual(['GF', 'GM', 'u-sm', 'SMB']);
    expect(flattenLayers(layers).map((layer) => layer.attacheId)).toEqual(['S', 'SM']);
  });

  it('offers no branch of a single person and none for persons held only by an emotional link', () => {
    const ids = flattenLayers(layers).map((layer) => layer.attacheId);
    expect(ids).not.toContain('S2');
    expect(ids).not.toContain('X');
    expect(flattenLayers(layers).some((layer) => layer.membres.includes('X'))).toBe(false);
  });

  it('gives no layer without an index patient or with a patient outside the document', () => {
    expect(findLayers(nodes, links, null)).toEqual([]);
    expect(findLayers(nodes, links, 'nobody')).toEqual([]);
  });

  it('orders each level by persons, most first, then by attach id', () => {
    // Two spouses each bringing a family of two persons, and one bringing three.
    const doc = family()
      .person('P', { patient: true })
      .person('b')
      .person('a')
      .person('c')
      .couple('u1', ['P', 'b'])
      .couple('u2', ['P', 'a'])
      .couple('u3', ['P', 'c'])
      .person('b1')
      .person('b2')
      .couple('ub', ['b1', 'b2'])
      .children('ub', ['b'])
      .person('a1')
      .person('a2')
      .couple('ua', ['a1', 'a2'])
      .children('ua', ['a'])
      .person('c1')
      .person('c2')
      .person('c3')
      .couple('uc', ['c1', 'c2'])
      .children('uc', ['c', 'c3'])
      .frozen();
    expect(findLayers(doc.nodes, doc.links, 'P').map((layer) => [layer.attacheId, layer.nbPersonnes])).toEqual([
      ['c', 3],
      ['a', 2],
      ['b', 2],
    ]);
  });

  it('names a nameless attach person "Sans nom"', () => {
    const doc = family()
      .person('P', { patient: true })
      .person('S')
      .couple('u', ['P', 'S'])
      .person('s1')
      .person('s2')
      .couple('us', ['s1', 's2'])
      .children('us', ['S'])
      .frozen();
    expect(findLayers(doc.nodes, doc.links, 'P')[0].nom).toBe('Sans nom');
  });
});

describe('folding', () => {
  const { nodes, links } = inLaws();
  const layers = findLayers(nodes, links, 'P');
  const spouseMembers = ['SF', 'SM', 'u-s', 'SB', 'GF', 'GM', 'u-sm', 'SMB'];
  const innerMembers = ['GF', 'GM', 'u-sm', 'SMB'];

  it.each([
    ['nothing folded', [], []],
    ['the outer layer, nested members included', ['S'], spouseMembers],
    ['the inner layer alone', ['SM'], innerMembers],
    ['both', ['S', 'SM'], spouseMembers],
    ['an id whose layer no longer exists', ['gone'], []],
  ])('hides the members of %s', (_case, folded, expected) => {
    expect([...hiddenIds(layers, new Set(folded))].sort()).toEqual([...expected].sort());
  });

  it('keeps the same arrays when nothing is hidden', () => {
    const shown = withoutHidden(nodes, links, new Set());
    expect(shown.nodes).toBe(nodes);
    expect(shown.edges).toBe(links);
  });

  it('drops hidden nodes and every link that touches one, leaving the attach person and the rest', () => {
    const hidden = hiddenIds(layers, new Set(['S']));
    const shown = withoutHidden(nodes, links, hidden);
    expect(shown.nodes.map((node) => node.id)).not.toContain('SF');
    expect(shown.nodes.map((node) => node.id)).toContain('S');
    expect(shown.nodes).toHaveLength(nodes.length - spouseMembers.length);
    for (const link of shown.edges) {
      expect(hidden.has(link.source) || hidden.has(link.target)).toBe(false);
    }
    // S's own filiation link from u-s is gone; the couple links of S stay.
    expect(shown.edges.some((link) => link.target === 'S')).toBe(false);
    expect(shown.edges.some((link) => link.source === 'S' && link.target === 'u-ps')).toBe(true);
  });
});
