// A rich family that uses every symbol and every link style, placed by hand. The sample script draws it, and the
// document tests check that its markup is well-formed.
//
//  row 0   GP1 ══ GP2                 GP3 ─/─ GP4            (marriage 1945; separated free union)
//           │                          │        │
//  row 1   D ═fi═ A      B ──//── C    E ∧ F (identical)  H  (consanguineous engagement; divorce)
//            │            │
//  row 2   S  T       P  Q  R  pregnancy  miscarriage  abortion  stillbirth
//  rows 3-4: seven pairs per row, one emotional quality or abuse kind per pair.

import { EMOTIONAL_STYLES } from './constants.ts';
import { childLink, directLink, partnerLink, person, union } from './drawing-fixtures.ts';
import type { LinkView, NodeView } from './types.ts';

const ROW = 230;

export function sampleFamily(): { nodes: NodeView[]; links: LinkView[] } {
  const nodes: NodeView[] = [
    person('gp1', 0, 0, { firstName: 'Louis', lastName: 'Martin', gender: 'homme', birthDate: '1920', deathDate: 'vers 1990', isDeceased: true, clinical: ['addiction'] }),
    person('gp2', 200, 0, { firstName: 'Jeanne', lastName: 'Martin', gender: 'femme', birthDate: '12/05/1925', clinical: ['recovery', 'illnessMental'] }, {
      timeline: [
        { type: 'deuil', date: '1990-03-01' },
        { type: 'sante', date: '1995' },
        { type: 'sante', date: '' },
      ],
    }),
    union('u1', 118, 34),
    person('gp3', 460, 0, { firstName: 'Alex', lastName: 'Durand', gender: 'non-binaire', genderHistory: 'assignee-femme', birthDate: 'avant 1930' }),
    person('gp4', 660, 0, { firstName: 'Camille', lastName: 'Durand', gender: '', birthDate: '1931', clinical: ['illnessPhysical'] }),
    union('u2', 578, 34),
    person('d', -220, ROW, { firstName: 'Denise', lastName: 'Martin', gender: 'femme', birthDate: '1948' }),
    person('a', 0, ROW, { firstName: 'André', lastName: 'Martin', gender: 'homme', birthDate: '1946', genderHistory: 'assigne-homme' }),
    union('u4', -102, ROW + 34),
    person('b', 200, ROW, { firstName: 'Brigitte', lastName: 'Martin-Durand', gender: 'femme', birthDate: '1950' }, {
      timeline: [{ type: 'migration', date: '1975' }, { type: 'travail', date: '1980' }, { type: 'justice', date: '1990' }, { type: 'inconnu', date: '2001' }],
    }),
    person('c', 420, ROW, { firstName: 'Charles', lastName: 'Durand', gender: 'homme', birthDate: '1949' }),
    union('u3', 298, ROW + 34),
    person('e', 620, ROW, { firstName: 'Eve', gender: 'femme', birthDate: '1955' }),
    person('f', 780, ROW, { firstName: 'Fanny', gender: 'femme', birthDate: '1955' }),
    person('g', 940, ROW, { firstName: 'Gilles', gender: 'homme', birthDate: '1957' }),
    person('g2', 1100, ROW, { firstName: 'Gaston', gender: 'homme', birthDate: '1957' }),
    person('h', 1260, ROW, { gender: 'homme', birthDate: '1960' }),
    person('s', -220, 2 * ROW, { firstName: 'Sophie', gender: 'femme', birthDate: '1972' }),
    person('t', 0, 2 * ROW, { firstName: 'Thomas', gender: 'homme', birthDate: '1974' }),
    person('p', 160, 2 * ROW, { firstName: 'Pauline', lastName: 'Durand', gender: 'femme', birthDate: '1975', manualAge: '49 ans' }, {
      isPatient: true,
      household: 'Foyer Durand & fils',
      timeline: [{ type: 'psy', date: '2010' }, { type: 'scolarite', date: '1990' }, { type: 'violence', date: '1988' }, { type: 'autre', date: '2015' }],
    }),
    person('q', 320, 2 * ROW, { firstName: 'Quentin', lastName: 'Durand', gender: 'homme', birthDate: '1977' }, { household: 'Foyer Durand & fils' }),
    person('r', 480, 2 * ROW, { firstName: 'Raphaëlle-Marguerite', lastName: 'Durand-Lefebvre', gender: 'non-binaire', birthDate: '1979' }, { household: 'Foyer Durand & fils' }),
    person('preg', 640, 2 * ROW, { lifeSymbol: 'grossesse', manualAge: '5 mois', birthDate: '2024' }),
    person('mc', 760, 2 * ROW, { lifeSymbol: 'fausse-couche', birthDate: '1981' }),
    person('ab', 880, 2 * ROW, { lifeSymbol: 'ivg', birthDate: '1983' }),
    person('sb', 1000, 2 * ROW, { lifeSymbol: 'mort-ne', gender: 'femme', birthDate: '1985', isDeceased: true }),
  ];
  const links: LinkView[] = [
    partnerLink('l-gp1', 'gp1', 'u1', 'union-left', { dateUnion: '1945' }),
    partnerLink('l-gp2', 'gp2', 'u1', 'union-right', { dateUnion: '1945' }),
    partnerLink('l-gp3', 'gp3', 'u2', 'union-left', { structuralType: 'separation', dateUnion: '1950', dateSeparation: '1962' }),
    partnerLink('l-gp4', 'gp4', 'u2', 'union-right', { structuralType: 'separation', dateUnion: '1950', dateSeparation: '1962' }),
    partnerLink('l-d', 'd', 'u4', 'union-left', { structuralType: 'fiancailles', dateUnion: '1970', consanguineous: true }),
    partnerLink('l-a', 'a', 'u4', 'union-right', { structuralType: 'fiancailles', dateUnion: '1970', consanguineous: true }),
    partnerLink('l-b', 'b', 'u3', 'union-left', { structuralType: 'divorce', dateUnion: '1972', dateDivorce: '1986', emotionalType: 'conflictuelle' }),
    partnerLink('l-c', 'c', 'u3', 'union-right', { structuralType: 'divorce', dateUnion: '1972', dateDivorce: '1986', emotionalType: 'conflictuelle' }),
    childLink('c-a', 'u1', 'a'),
    childLink('c-b', 'u1', 'b'),
    childLink('c-c', 'u2', 'c'),
    childLink('c-e', 'u2', 'e'),
    childLink('c-f', 'u2', 'f'),
    childLink('c-g', 'u2', 'g'),
    childLink('c-g2', 'u2', 'g2'),
    childLink('c-h', 'gp4', 'h', { filiationKind: 'placement' }, true),
    childLink('c-s', 'u4', 's'),
    childLink('c-t', 'u4', 't', { filiationKind: 'adoption' }),
    childLink('c-p', 'u3', 'p'),
    childLink('c-q', 'u3', 'q', { filiationKind: 'biologique' }),
    childLink('c-r', 'u3', 'r', { filiationKind: 'adoption' }),
    childLink('c-preg', 'u3', 'preg'),
    childLink('c-mc', 'u3', 'mc'),
    childLink('c-ab', 'u3', 'ab'),
    childLink('c-sb', 'u3', 'sb'),
    directLink('tw-ef', 'e', 'f', { structuralType: 'jumeaux-mono' }, ['top', 'top']),
    directLink('tw-gg', 'g', 'g2', { structuralType: 'jumeaux' }, ['top', 'top']),
    directLink('sib-pr', 'p', 'r', { structuralType: 'germain' }),
    directLink('sib-pq', 'p', 'q', { structuralType: 'germain' }),
    directLink('sib-qr', 'q', 'r', { structuralType: 'germain', emotionalType: 'conflictuelle' }),
    directLink('dup-pq', 'p', 'q', { emotionalType: 'proche', dateDebut: '1990', dateFin: '2005' }),
    directLink('inc', 'gp1', 'b', { emotionalType: 'violence-sexuelle', direction: 'aToB', incest: true, dateDebut: '1958' }, ['bottom', 'top']),
  ];

  // Rows 3 and 4: one pair of persons per quality, joined by a direct link labelled with the quality.
  const qualities = Object.keys(EMOTIONAL_STYLES);
  qualities.forEach((quality, i) => {
    const x = (i % 7) * 300 - 220;
    const y = (3 + Math.floor(i / 7)) * ROW;
    const left = `q${i}a`;
    const right = `q${i}b`;
    nodes.push(person(left, x, y, { gender: i % 2 === 0 ? 'homme' : 'femme' }), person(right, x + 200, y, { gender: i % 3 === 0 ? 'femme' : '' }));
    const abuse = EMOTIONAL_STYLES[quality].fleche === true;
    const direction = abuse ? (['aToB', 'bToA', 'mutuelle', 'aToB'] as const)[i % 4] : undefined;
    links.push(directLink(`e-${quality}`, left, right, { emotionalType: quality, eventLabel: quality, ...(direction ? { direction } : {}) }));
  });
  return { nodes, links };
}
