import { describe, expect, it } from 'vitest';
import { parentsOf } from '../model/document-queries.ts';
import type { DisplayLink, LinkData } from '../model/types.ts';
import { buildExampleFamily } from './example-family.ts';
import {
  ancestorDistances,
  decorateKinship,
  incestMark,
  kinship,
  maxKinshipDepth,
  resolveConsanguinity,
  unionKinship,
} from './kinship.ts';
import { family } from './test-family.ts';

/*
 *            G1 ═╤═ G2          G1 ═╤═ G3        G1 ═╤ (other parent not entered)
 *           ┌────┴────┐             │                │
 *     A2 ═╤═ A        B ═╤═ B2      H2               H
 *         │              ├──────┐
 *    X ═╤═ A1            B1 ═╤═ Y   Z (first filiation from u-b, a second one from u-a is ignored)
 *       │                    │
 *      A11                  B11 ═╤═ W
 *                                │
 *                              B111
 *   Ad: adopted by G1 and G2.
 */
function tree() {
  return family()
    .person('G1')
    .person('G2')
    .couple('u-g', ['G1', 'G2'])
    .person('A')
    .person('B')
    .children('u-g', ['A', 'B'])
    .person('Ad')
    .children('u-g', ['Ad'], { filiationKind: 'adoption' })
    .person('G3')
    .couple('u-g3', ['G1', 'G3'])
    .person('H2')
    .children('u-g3', ['H2'])
    .couple('u-h', ['G1'])
    .person('H')
    .children('u-h', ['H'])
    .person('A2')
    .couple('u-a', ['A2', 'A'])
    .person('A1')
    .children('u-a', ['A1'])
    .person('X')
    .couple('u-a1', ['A1', 'X'])
    .person('A11')
    .children('u-a1', ['A11'])
    .person('B2')
    .couple('u-b', ['B', 'B2'])
    .person('B1')
    .person('Z')
    .children('u-b', ['B1', 'Z'])
    .children('u-a', ['Z'])
    .person('Y')
    .couple('u-b1', ['B1', 'Y'])
    .person('B11')
    .children('u-b1', ['B11'])
    .person('W')
    .couple('u-b11', ['B11', 'W'])
    .person('B111')
    .children('u-b11', ['B111'])
    .frozen();
}

describe('kinship', () => {
  const { nodes, links } = tree();

  it.each([
    ['two children of one union with two partners', 'A', 'B', 'collaterale', 'frère/sœur'],
    ['a child whose other parent is not entered', 'A', 'H', 'collaterale', 'demi-frère/sœur'],
    ['children of two unions sharing one partner', 'A', 'H2', 'collaterale', 'demi-frère/sœur'],
    ['uncle then niece', 'B', 'A1', 'collaterale', 'oncle/tante × neveu/nièce'],
    ['niece then uncle', 'A1', 'B', 'collaterale', 'oncle/tante × neveu/nièce'],
    ['great-uncle and great-nephew', 'A11', 'B', 'collaterale', 'grand-oncle/tante × petit-neveu/nièce'],
    ['first cousins', 'A1', 'B1', 'collaterale', 'cousins germains'],
    ['first cousins once removed', 'A11', 'B1', 'collaterale', "cousins germains, une génération d'écart"],
    ['second cousins', 'A11', 'B11', 'collaterale', 'cousins issus de germains'],
    ['kin further out', 'A11', 'B111', 'collaterale', 'parenté éloignée'],
    ['child and parent', 'A1', 'A', 'directe', 'parent × enfant'],
    ['parent and child', 'A', 'A1', 'directe', 'parent × enfant'],
    ['grandchild and grandparent', 'A1', 'G1', 'directe', 'grand-parent × petit-enfant'],
    ['great-grandchild and great-grandparent', 'A11', 'G2', 'directe', 'ascendant direct'],
    ['an adopted child and a child of the adoptive parents', 'Ad', 'B', 'collaterale', 'frère/sœur'],
    ['the parentage of the first filiation link only (siblings)', 'Z', 'B1', 'collaterale', 'frère/sœur'],
    ['the parentage of the first filiation link only (cousins)', 'Z', 'A1', 'collaterale', 'cousins germains'],
  ])('names %s', (_case, a, b, kind, degree) => {
    expect(kinship(a, b, nodes, links)).toMatchObject({ related: true, kind, degree });
  });

  it('lists the ancestor alone for a direct line and every shared ancestor for a collateral one', () => {
    expect(kinship('A11', 'G2', nodes, links).commonAncestors).toEqual(['G2']);
    expect(kinship('A1', 'B1', nodes, links).commonAncestors).toEqual(['G1', 'G2']);
    expect(kinship('A', 'H', nodes, links).commonAncestors).toEqual(['G1']);
  });

  it.each([
    ['two spouses without common ancestor', 'A2', 'B2'],
    ['a person and itself', 'A', 'A'],
    ['a missing person', 'A', 'nobody'],
    ['no person', null, 'A'],
  ])('finds %s unrelated', (_case, a, b) => {
    expect(kinship(a, b, nodes, links)).toEqual({ related: false, kind: null, degree: null, commonAncestors: [] });
  });
});

describe('ancestorDistances', () => {
  it('gives each ancestor its smallest distance, in the order found', () => {
    const { nodes, links } = tree();
    expect([...ancestorDistances('A11', nodes, links)]).toEqual([
      ['A1', 1],
      ['X', 1],
      ['A2', 2],
      ['A', 2],
      ['G1', 3],
      ['G2', 3],
    ]);
  });

  it("reads each person's parents exactly as the model's parentsOf does", () => {
    // A filiation from a single person, one from a union that no longer exists, and one to a missing parent.
    const odd = family()
      .person('p')
      .person('k1')
      .children('p', ['k1'])
      .person('k2')
      .children('gone', ['k2'])
      .couple('u', ['ghost', 'p'])
      .person('k3')
      .children('u', ['k3'])
      .frozen();
    const example = buildExampleFamily();
    for (const { nodes, links } of [tree(), odd, { nodes: example.nodes, links: example.edges }]) {
      for (const node of nodes) {
        const parents = [...ancestorDistances(node.id, nodes, links)].filter(([, d]) => d === 1).map(([id]) => id);
        expect(parents).toEqual(parentsOf(node.id, nodes, links).map((parent) => parent.id));
      }
    }
  });

  // A chain c0 ← c1 ← … ← c13: c0's climb stops at c12. q hangs from the ancestor named in each row.
  function chainWith(ancestorOfQ: string) {
    const doc = family();
    for (let i = 0; i <= 13; i += 1) doc.person(`c${i}`);
    for (let i = 1; i <= 13; i += 1) doc.children(`c${i}`, [`c${i - 1}`]);
    doc.person('q').children(ancestorOfQ, ['q']);
    return doc.frozen();
  }

  it('climbs at most 12 generations', () => {
    const { nodes, links } = chainWith('c13');
    const distances = ancestorDistances('c0', nodes, links);
    expect(maxKinshipDepth).toBe(12);
    expect(distances.get('c12')).toBe(12);
    expect(distances.has('c13')).toBe(false);
  });

  it.each([
    ['12', 'c12', true],
    ['13', 'c13', false],
  ])('relates two persons whose only common ancestor is %s generations above one of them: %s', (_n, top, related) => {
    const { nodes, links } = chainWith(top);
    expect(kinship('c0', 'q', nodes, links).related).toBe(related);
  });
});

describe('consanguinity', () => {
  const related = { related: true, kind: 'collaterale', degree: 'cousins germains', commonAncestors: ['G1'] } as const;
  const unrelated = { related: false, kind: null, degree: null, commonAncestors: [] } as const;

  it.each([
    ['auto', related, { marked: true, degree: 'cousins germains', source: 'auto' }],
    ['auto', unrelated, { marked: false, degree: null, source: 'auto' }],
    ['force', related, { marked: true, degree: 'cousins germains', source: 'manuelle' }],
    ['force', unrelated, { marked: true, degree: null, source: 'manuelle' }],
    ['off', related, { marked: false, degree: null, source: 'masquee' }],
    ['bizarre', related, { marked: true, degree: 'cousins germains', source: 'auto' }],
    [undefined, related, { marked: true, degree: 'cousins germains', source: 'auto' }],
  ])('mode %s resolves %o', (mode, k, expected) => {
    expect(resolveConsanguinity(mode, k)).toEqual(expected);
  });

  it("reads the union's first two partners", () => {
    const doc = tree();
    const married = family()
      .person('G1')
      .person('G2')
      .couple('u-g', ['G1', 'G2'])
      .person('A')
      .person('B')
      .children('u-g', ['A', 'B'])
      .couple('u-ab', ['A', 'B'])
      .frozen();
    expect(unionKinship('u-ab', married.nodes, married.links).degree).toBe('frère/sœur');
    expect(unionKinship('u-h', doc.nodes, doc.links).related).toBe(false);
    expect(unionKinship('u-a', doc.nodes, doc.links).related).toBe(false);
  });
});

describe('incestMark', () => {
  const base = () => tree();

  it.each([
    ['sexual violence from a grandfather to his grandchild', 'G1', 'A1', 'violence-sexuelle', true, 'grand-parent × petit-enfant'],
    ['physical violence between the same persons', 'G1', 'A1', 'violence-physique', false, null],
    ['sexual violence between unrelated spouses', 'A2', 'B2', 'violence-sexuelle', false, null],
    ['sexual violence between siblings', 'A', 'B', 'violence-sexuelle', true, 'frère/sœur'],
  ] as const)('marks %s: %s', (_case, source, target, quality, incest, degree) => {
    const { nodes, links } = base();
    const link = { ...links[0], id: 'bond', source, target, sourceHandle: 'bottom', targetHandle: 'top', data: { structuralType: 'normal', emotionalType: quality } } as const;
    expect(incestMark(link, nodes, [...links, link])).toEqual({ incest, degree });
  });

  it('needs two persons at the ends', () => {
    const { nodes, links } = base();
    const toUnion = { ...links[0], data: { structuralType: 'normal', emotionalType: 'violence-sexuelle' } } as const;
    expect(incestMark(toUnion, nodes, links)).toEqual({ incest: false, degree: null });
  });
});

describe('decorateKinship', () => {
  // First cousins A1 and B1 made a couple; an unrelated couple; a grandfather's abuse of his grandchild.
  function cousinsMarried(mode?: string, unrelatedMode?: string, extra: Partial<LinkData> = {}) {
    return family()
      .person('G1')
      .person('G2')
      .couple('u-g', ['G1', 'G2'])
      .person('A')
      .person('B')
      .children('u-g', ['A', 'B'])
      .person('A1')
      .person('B1')
      .couple('u-a', ['A'])
      .children('u-a', ['A1'])
      .couple('u-b', ['B'])
      .children('u-b', ['B1'])
      .couple('u-c', ['A1', 'B1'], { ...(mode ? { consanguinity: mode } : {}), ...extra } as Partial<LinkData>)
      .person('S')
      .couple('u-s', ['A', 'S'], unrelatedMode ? ({ consanguinity: unrelatedMode } as Partial<LinkData>) : {})
      .bond('G1', 'A1', { emotionalType: 'violence-sexuelle', direction: 'aToB' })
      .bond('G1', 'A1', { emotionalType: 'violence-physique' })
      .frozen();
  }

  const partnerLinksOf = (links: readonly DisplayLink[], union: string) => links.filter((l) => l.target === union);

  it('marks both partner links of a union of first cousins in mode auto, and the incest of a relative', () => {
    const { nodes, links } = cousinsMarried();
    const decorated = decorateKinship(nodes, links);
    for (const link of partnerLinksOf(decorated, 'u-c')) {
      expect(link.data).toMatchObject({ consanguineous: true, consanguinityDegree: 'cousins germains' });
    }
    const [sexual, physical] = decorated.slice(-2);
    expect(sexual.data).toMatchObject({ incest: true, incestDegree: 'grand-parent × petit-enfant' });
    expect(physical).toBe(links[links.length - 1]);
    for (const link of partnerLinksOf(decorated, 'u-s')) expect(link.data.consanguineous).toBeUndefined();
  });

  it('leaves a first-cousin union unmarked in mode off and marks an unrelated couple without degree in mode force', () => {
    const { nodes, links } = cousinsMarried('off', 'force');
    const decorated = decorateKinship(nodes, links);
    for (const link of partnerLinksOf(decorated, 'u-c')) expect('consanguineous' in link.data).toBe(false);
    for (const link of partnerLinksOf(decorated, 'u-s')) {
      expect(link.data).toMatchObject({ consanguineous: true, consanguinityDegree: null });
    }
  });

  it('passes unchanged links on as the same objects, and the same array when nothing changes', () => {
    const { nodes, links } = cousinsMarried();
    const decorated = decorateKinship(nodes, links);
    expect(decorated).not.toBe(links);
    decorated.forEach((link, index) => {
      const changed = link.target === 'u-c' || index === links.length - 2;
      expect(link === links[index]).toBe(!changed);
    });
    // A second pass over decorated links changes nothing.
    expect(decorateKinship(nodes, decorated)).toBe(decorated);
  });

  it('removes marks the structure no longer supports', () => {
    const { nodes, links } = cousinsMarried(undefined, undefined);
    const stale = links.map((link) =>
      link.target === 'u-s'
        ? { ...link, data: { ...link.data, consanguineous: true, consanguinityDegree: 'frère/sœur' } }
        : link.id === links[links.length - 1].id
          ? { ...link, data: { ...link.data, incest: true, incestDegree: 'parent × enfant' } }
          : link,
    );
    const decorated = decorateKinship(nodes, stale);
    for (const link of partnerLinksOf(decorated, 'u-s')) {
      expect('consanguineous' in link.data || 'consanguinityDegree' in link.data).toBe(false);
    }
    const last = decorated[decorated.length - 1];
    expect('incest' in last.data || 'incestDegree' in last.data).toBe(false);
    expect(stale[stale.length - 1].data).toHaveProperty('incest', true);
  });
});
