import fc from 'fast-check';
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

describe('findLayers on generated families', () => {
  // The definition itself: what the patient reaches only through P, found by one search per person.
  function branchesByDefinition(nodes: readonly { id: string; type: string }[], links: readonly { source: string; target: string }[], patient: string) {
    const type = new Map(nodes.map((n) => [n.id, n.type]));
    const reach = (removed?: string) => {
      const seen = new Set([patient]);
      const stack = [patient];
      while (stack.length > 0) {
        const current = stack.pop()!;
        for (const link of links) {
          if (type.get(link.source) === undefined || type.get(link.target) === undefined) continue;
          if (type.get(link.source) !== 'union' && type.get(link.target) !== 'union') continue;
          const next = link.source === current ? link.target : link.target === current ? link.source : undefined;
          if (next === undefined || next === removed || seen.has(next)) continue;
          seen.add(next);
          stack.push(next);
        }
      }
      return seen;
    };
    const all = reach();
    const result: [string, string[]][] = [];
    for (const node of nodes) {
      if (node.type !== 'genogram' || node.id === patient || !all.has(node.id)) continue;
      const still = reach(node.id);
      const members = nodes.filter((n) => n.id !== node.id && all.has(n.id) && !still.has(n.id)).map((n) => n.id);
      if (members.filter((id) => type.get(id) === 'genogram').length >= 2) result.push([node.id, members]);
    }
    return result;
  }

  it('finds exactly the branches of the definition', () => {
    const genogram = fc.record({
      persons: fc.integer({ min: 1, max: 10 }),
      unions: fc.array(fc.tuple(fc.array(fc.nat(9), { maxLength: 2 }), fc.array(fc.nat(9), { maxLength: 3 })), { maxLength: 6 }),
      bonds: fc.array(fc.tuple(fc.nat(9), fc.nat(9)), { maxLength: 3 }),
    });
    fc.assert(
      fc.property(genogram, ({ persons, unions, bonds }) => {
        const doc = family();
        for (let i = 0; i < persons; i += 1) doc.person(`p${i}`, { patient: i === 0 });
        const person = (i: number) => `p${i % persons}`;
        unions.forEach(([partners, children], u) => {
          doc.couple(`u${u}`, [...new Set(partners.map(person))]);
          doc.children(`u${u}`, [...new Set(children.map(person))]);
        });
        for (const [a, b] of bonds) doc.bond(person(a), person(b));
        const { nodes, links } = doc.frozen();
        const found = flattenLayers(findLayers(nodes, links, 'p0'))
          .map((layer) => [layer.attacheId, [...layer.membres]] as [string, string[]])
          .sort((a, b) => (a[0] < b[0] ? -1 : 1));
        const expected = branchesByDefinition(nodes, links, 'p0').sort((a, b) => (a[0] < b[0] ? -1 : 1));
        expect(found).toEqual(expected);
      }),
      { numRuns: 300 },
    );
  });

  it('handles a line of many generations without exhausting the stack', () => {
    const doc = family().person('n0', { patient: true });
    for (let i = 1; i <= 1500; i += 1) doc.person(`n${i}`).couple(`u${i}`, [`n${i}`]).children(`u${i}`, [`n${i - 1}`]);
    const { nodes, links } = doc.frozen();
    const layers = findLayers(nodes, links, 'n0');
    expect(layers).toHaveLength(1);
    expect(layers[0]).toMatchObject({ attacheId: 'n1', nbPersonnes: 1499 });
    expect(flattenLayers(layers)).toHaveLength(1498);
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
