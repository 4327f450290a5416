import { describe, expect, it } from 'vitest';
import type { LinkData } from '../model/types.ts';
import { analysisBadges, computeAnalysis } from './analysis.ts';
import { family } from './test-family.ts';

/*
 *   Gaston ═╤═ Gisèle            (Gaston: illnessMental, deceased without date)
 *           │
 *   Paul ══╤══ Marie  ══ (Marie's second union, with Léa's link only: separation not drawn)
 *          │
 *     Camille (patient, illnessMental)   Eva (illnessMental)   fausse-couche (no date)
 */
function clinicalFamily(options: { patient?: boolean } = {}) {
  return family()
    .person('gaston', { firstName: 'Gaston', lastName: 'Aîné', clinical: ['illnessMental'], isDeceased: true })
    .person('gisele', { firstName: 'Gisèle', birthDate: '1931' })
    .couple('u-g', ['gaston', 'gisele'], { dateUnion: '1950' })
    .person('paul', { firstName: 'Paul', birthDate: '1955', clinical: ['addiction', 'illnessMental'] })
    .children('u-g', ['paul'])
    .person('marie', { firstName: 'Marie', birthDate: '1957', isDeceased: true, deathDate: 'vers 2015' })
    .couple('u-pm', ['paul', 'marie'], { structuralType: 'divorce', dateUnion: '1980', dateDivorce: '1990' })
    .person('camille', {
      firstName: 'Camille',
      patient: options.patient ?? true,
      manualAge: '40',
      clinical: ['illnessMental'],
      timeline: [
        { date: '2001-02-30', description: 'Entrée au lycée', type: 'scolarite' },
        { date: 'vers 1990', description: 'Déménagement', type: 'migration' },
        { date: '1999', description: '', type: 'autre' },
        { date: 'n/a', description: 'Fugue', type: 'justice' },
      ],
    })
    .person('eva', { firstName: 'Eva', birthDate: '12/05/1980', clinical: ['illnessMental'] })
    .person('loss', { lifeSymbol: 'fausse-couche', isDeceased: true, clinical: ['addiction'] })
    .children('u-pm', ['camille', 'eva', 'loss'])
    .couple('u-m2', ['marie'], { structuralType: 'separation' })
    .frozen();
}

describe('computeAnalysis: counters', () => {
  const { nodes, links } = clinicalFamily();
  const result = computeAnalysis(nodes, links);
  const counter = (cle: string) => result.compteurs.find((c) => c.cle === cle);

  it('lists categories above zero in display order with their colours and labels', () => {
    expect(result.compteurs.map((c) => [c.cle, c.couleur, c.n])).toEqual([
      ['addiction', '#b45309', 1],
      ['illnessMental', '#6d28d9', 4],
      ['deces', '#182737', 2],
      ['separation', '#64748b', 2],
      ['evenements', '#5b8db8', 4],
    ]);
    expect(counter('addiction')?.libelle).toBe('Abus de substances');
    expect(counter('deces')?.libelle).toBe('Décès');
  });

  it('leaves perinatal entries out of every count', () => {
    for (const c of result.compteurs) expect(c.noeuds).not.toContain('loss');
  });

  it('counts a divorce and a separation not drawn, each with the union and its partners', () => {
    expect(counter('separation')?.noeuds).toEqual(['u-pm', 'paul', 'marie', 'u-m2']);
    expect(result.liensMarquants).toEqual([
      { cle: 'separation', texte: 'Divorce : Paul et Marie', noeuds: ['u-pm', 'paul', 'marie'] },
      { cle: 'separation', texte: 'Séparation : Marie', noeuds: ['u-m2', 'marie'] },
    ]);
  });

  it('counts timeline entries, dated or not, with their persons', () => {
    expect(counter('evenements')?.noeuds).toEqual(['camille']);
  });

  it('gives each person the badges of the counters that hold it', () => {
    const badges = analysisBadges(result.compteurs, nodes);
    expect(badges.get('paul')).toEqual([
      { couleur: '#b45309', libelle: 'Abus de substances' },
      { couleur: '#6d28d9', libelle: 'Trouble psychique' },
      { couleur: '#64748b', libelle: 'Séparations / divorces' },
    ]);
    expect(badges.has('loss')).toBe(false);
    expect(badges.has('u-pm')).toBe(false);
  });
});

describe('computeAnalysis: records that were never normalised', () => {
  it('reads a person without clinical list or timeline as having none', () => {
    const { nodes, links } = family().person('a', { firstName: 'Ana', birthDate: '1980', patient: true }).frozen();
    const bare = nodes.map((node) => {
      if (node.type !== 'genogram') return node;
      const { clinical: _c, ...identity } = node.data.metadata.identity;
      const { timeline: _t, ...metadata } = node.data.metadata;
      return { ...node, data: { metadata: { ...metadata, identity } } } as unknown as typeof node;
    });
    expect(computeAnalysis(bare, links)).toMatchObject({ compteurs: [], schemas: [], chronologie: [] });
  });
});

describe('computeAnalysis: couples and bonds', () => {
  it('reports a couple whose two halves both say divorce once', () => {
    const doc = family()
      .person('a', { firstName: 'Jean' })
      .person('b', { firstName: '' })
      .couple('u', ['a', 'b'], { structuralType: 'divorce' })
      .frozen();
    const result = computeAnalysis(doc.nodes, doc.links);
    expect(result.liensMarquants).toEqual([{ cle: 'separation', texte: 'Divorce : Jean et Sans nom', noeuds: ['u', 'a', 'b'] }]);
    expect(result.compteurs.find((c) => c.cle === 'separation')?.n).toBe(1);
  });

  it('lets the first qualified half of a couple decide between a cut and abuse', () => {
    const doc = family()
      .person('a', { firstName: 'Ana' })
      .person('b', { firstName: 'Bob' })
      .couple('u1', ['a', 'b'], {}, { left: { emotionalType: 'rompue' }, right: { emotionalType: 'negligence' } })
      .person('c', { firstName: 'Cy' })
      .couple('u2', ['a', 'c'], {}, { left: { emotionalType: 'distante' }, right: { emotionalType: 'rompue' } })
      .frozen();
    const result = computeAnalysis(doc.nodes, doc.links);
    expect(result.liensMarquants).toEqual([{ cle: 'rompu', texte: 'Lien rompu : Ana et Bob', noeuds: ['u1', 'a', 'b'] }]);
  });

  it.each([
    ['bToA', 'violence-physique', 'Violence physique : Ana ← Bob'],
    ['aToB', 'violence-sexuelle', 'Violence sexuelle : Ana → Bob'],
    ['', 'negligence', 'Négligence : Ana → Bob'],
    [undefined, 'violence-psychologique', 'Violence psychologique : Ana → Bob'],
    ['mutuelle', 'violence-physique', 'Violence physique : Ana ↔ Bob'],
    ['', 'rompue', 'Lien rompu : Ana ⇸ Bob'],
  ] as const)('writes a direct bond with direction %j and quality %s as %s', (direction, quality, texte) => {
    const doc = family()
      .person('a', { firstName: 'Ana' })
      .person('b', { firstName: 'Bob' })
      .bond('a', 'b', { emotionalType: quality, ...(direction === undefined ? {} : { direction }) })
      .frozen();
    const { liensMarquants, compteurs } = computeAnalysis(doc.nodes, doc.links);
    const cle = quality === 'rompue' ? 'rompu' : 'violence';
    expect(liensMarquants).toEqual([{ cle, texte, noeuds: ['a', 'b'] }]);
    expect(compteurs.find((c) => c.cle === cle)).toMatchObject({ n: 1, noeuds: ['a', 'b'] });
  });

  it('counts the distinct timeline entries of a couple, not those of direct bonds', () => {
    const entry = { date: '1995', description: 'Déménagement' };
    const doc = family()
      .person('a', { firstName: 'Ana' })
      .person('b', { firstName: 'Bob' })
      .couple('u', ['a', 'b'], { timeline: [entry, { date: '1996', description: 'Naissance' }] })
      .bond('a', 'b', { timeline: [entry] })
      .frozen();
    const result = computeAnalysis(doc.nodes, doc.links);
    expect(result.compteurs).toEqual([
      { cle: 'evenements', couleur: '#5b8db8', libelle: 'Événements datés', n: 2, noeuds: ['u', 'a', 'b'] },
    ]);
    expect(result.chronologie.map((item) => item.texte)).toEqual(['Ana et Bob — Déménagement', 'Ana et Bob — Naissance']);
  });
});

describe('computeAnalysis: patterns across generations', () => {
  it('follows a condition over the generations relative to the index patient, elders first', () => {
    const { nodes, links } = clinicalFamily();
    expect(computeAnalysis(nodes, links).schemas).toEqual([
      {
        cle: 'illnessMental',
        texte: 'Trouble psychique sur 3 générations',
        detail: 'Gaston (G-2) → Paul (G-1) → Camille (G0) → Eva (G0)',
        noeuds: ['gaston', 'paul', 'camille', 'eva'],
      },
    ]);
  });

  it('writes younger generations with a plus sign', () => {
    const doc = family()
      .person('p', { firstName: 'Pia', patient: true, clinical: ['recovery'] })
      .couple('u', ['p'])
      .person('k', { firstName: 'Kim', clinical: ['recovery'] })
      .children('u', ['k'])
      .frozen();
    expect(computeAnalysis(doc.nodes, doc.links).schemas[0]?.detail).toBe('Pia (G0) → Kim (G+1)');
  });

  it('needs two distinct generations and an index patient', () => {
    const sameGeneration = family()
      .person('p', { patient: true, clinical: ['addiction'] })
      .person('s', { clinical: ['addiction'] })
      .couple('u', ['p', 's'])
      .frozen();
    expect(computeAnalysis(sameGeneration.nodes, sameGeneration.links).schemas).toEqual([]);
    const noPatient = clinicalFamily({ patient: false });
    expect(computeAnalysis(noPatient.nodes, noPatient.links).schemas).toEqual([]);
  });
});

describe('computeAnalysis: family timeline', () => {
  it('shows readable dates, sorts by key text and leaves out undescribed or unreadable entries', () => {
    const { nodes, links } = clinicalFamily();
    expect(computeAnalysis(nodes, links).chronologie).toEqual([
      { tri: '1990', affiche: '~1990', texte: 'Camille — Déménagement' },
      { tri: '2001-02-30', affiche: '30/02/2001', texte: 'Camille — Entrée au lycée' },
      { tri: '2015', affiche: '~2015', texte: 'Décès de Marie' },
    ]);
  });

  it.each([
    ['1980', '1980', '1980'],
    ['12/05/1980', '1980', '1980'],
    ['avant 1970', '1970', 'avant 1970'],
    ['après 1970', '1970', 'après 1970'],
  ])('reads %s as key %s shown %s', (date, tri, affiche) => {
    const doc = family().person('a', { firstName: 'Ana', timeline: [{ date, description: 'X', type: 'autre' }] }).frozen();
    expect(computeAnalysis(doc.nodes, doc.links).chronologie).toEqual([{ tri, affiche, texte: 'Ana — X' }]);
  });

  it('puts a year before the days of that year', () => {
    const doc = family()
      .person('a', {
        firstName: 'Ana',
        timeline: [
          { date: '1980-05-12', description: 'Jour', type: 'autre' },
          { date: '1980', description: 'Année', type: 'autre' },
        ],
      })
      .frozen();
    expect(computeAnalysis(doc.nodes, doc.links).chronologie.map((i) => i.tri)).toEqual(['1980', '1980-05-12']);
  });
});

describe('computeAnalysis: missing fields', () => {
  const { nodes, links } = clinicalFamily();
  const manques = computeAnalysis(nodes, links).manques;

  it('lists deaths without a date, births without a date or manual age, and unorderable siblings', () => {
    expect(manques.map((m) => [m.cle, m.n, m.noeuds])).toEqual([
      ['manque-deces', 1, ['gaston']],
      ['manque-naissance', 1, ['gaston']],
      ['manque-ordre-fratrie', 2, ['camille', 'eva']],
    ]);
    expect(manques[0]).toMatchObject({ libelle: 'Décès sans année' });
    expect(manques[1]).toMatchObject({ libelle: 'Naissance non renseignée' });
    expect(manques[2]).toMatchObject({ libelle: 'Fratrie non ordonnable' });
    for (const m of manques) expect(m.aide).not.toBe(`${m.cle}.aide`);
  });

  it('never reports a perinatal entry', () => {
    for (const m of manques) expect(m.noeuds).not.toContain('loss');
  });

  it('reports couples without any date on their line or readable date in their timeline', () => {
    const couple = (fields: Partial<LinkData>) => {
      const doc = family().person('a').person('b').couple('u', ['a', 'b'], fields).frozen();
      return computeAnalysis(doc.nodes, doc.links).manques.find((m) => m.cle === 'manque-date-union');
    };
    expect(couple({})).toMatchObject({ libelle: 'Union sans date', n: 1, noeuds: ['u', 'a', 'b'] });
    expect(couple({ timeline: [{ date: 'un jour', description: 'Rencontre' }] })).toBeDefined();
    expect(couple({ eventLabel: 'PACS' })).toBeUndefined();
    expect(couple({ dateSeparation: '1990' })).toBeUndefined();
    expect(couple({ timeline: [{ date: '1990', description: '' }] })).toBeUndefined();
  });
});

describe('computeAnalysis: inconsistencies', () => {
  it('reports a disagreement between the two halves of a couple, keeping the right half', () => {
    const doc = family()
      .person('a', { firstName: 'Ana' })
      .person('b', { firstName: 'Bob' })
      .couple('u', ['a', 'b'], { dateUnion: '1990' }, { left: { emotionalType: 'proche' }, right: { emotionalType: 'distante' } })
      .frozen();
    const [disagreement] = computeAnalysis(doc.nodes, doc.links).incoherences;
    expect(disagreement).toMatchObject({
      cle: 'desaccord-u-emotionalType',
      libelle: 'Ana et Bob : qualité de la relation',
      n: 1,
      noeuds: ['u', 'a', 'b'],
    });
    expect(disagreement.aide).toContain("« proche » d'un côté, « distante » de l'autre");
  });

  it('reports no disagreement when one half keeps the default', () => {
    const doc = family()
      .person('a')
      .person('b')
      .couple('u', ['a', 'b'], { dateUnion: '1990' }, { left: { emotionalType: 'normale' }, right: { emotionalType: 'distante' } })
      .frozen();
    expect(computeAnalysis(doc.nodes, doc.links).incoherences.filter((i) => i.cle.startsWith('desaccord'))).toEqual([]);
  });

  it('reports a breakup that cannot be drawn for want of a second partner', () => {
    const { nodes, links } = clinicalFamily();
    const rupture = computeAnalysis(nodes, links).incoherences.find((i) => i.cle === 'rupture-invisible-u-m2');
    expect(rupture).toMatchObject({ libelle: 'Marie : séparation non dessiné', n: 1, noeuds: ['marie', 'u-m2'] });
  });

  it('reports a quality hidden by the structure once per couple, with full names', () => {
    const doc = family()
      .person('a', { firstName: 'Ana', lastName: 'Roy' })
      .person('b', { firstName: 'Bob', lastName: 'Roy' })
      .couple('u', ['a', 'b'], { dateUnion: '1990', emotionalType: 'proche' })
      .frozen();
    const muted = computeAnalysis(doc.nodes, doc.links).incoherences.filter((i) => i.cle.startsWith('qualite-muette'));
    expect(muted).toHaveLength(1);
    expect(muted[0]).toMatchObject({
      cle: 'qualite-muette-u-proche',
      libelle: 'Ana Roy et Bob Roy : « Proche » n’est pas dessinée',
      n: 1,
      noeuds: ['a', 'u'],
    });
  });

  it('does not report qualities drawn as themselves on a direct link', () => {
    const doc = family().person('a').person('b').bond('a', 'b', { emotionalType: 'proche' }).frozen();
    expect(computeAnalysis(doc.nodes, doc.links).incoherences).toEqual([]);
  });
});
