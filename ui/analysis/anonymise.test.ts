import { describe, expect, it } from 'vitest';
import type { PersonNode } from '../model/types.ts';
import { linkDateLabel } from '../render/link-texts.ts';
import { anonymiseDocument, anonymisedNames, householdLetter, initialOf, personNumbering } from './anonymise.ts';
import { family } from './test-family.ts';

describe('personNumbering', () => {
  it('numbers the index patient first, then ids in numeric order, skipping union nodes', () => {
    const { nodes } = family()
      .person('node-1')
      .person('node-10')
      .person('node-2', { patient: true })
      .couple('union-3', ['node-1', 'node-10'])
      .person('node-9')
      .frozen();
    expect([...personNumbering(nodes)]).toEqual([
      ['node-2', 1],
      ['node-1', 2],
      ['node-9', 3],
      ['node-10', 4],
    ]);
  });
});

describe('householdLetter', () => {
  it.each([
    [0, 'A'],
    [1, 'B'],
    [25, 'Z'],
    [26, 'AA'],
    [27, 'AB'],
    [51, 'AZ'],
    [52, 'BA'],
    [701, 'ZZ'],
    [702, 'AAA'],
  ])('%i gives %s', (index, letters) => {
    expect(householdLetter(index)).toBe(letters);
  });
});

describe('initials and replacement names', () => {
  it.each([
    ['élise', 'É.'],
    ['jean', 'J.'],
    ['  jean', 'J.'],
    ['', ''],
    ['   ', ''],
  ])('initialOf(%j) is %j', (text, initial) => {
    expect(initialOf(text)).toBe(initial);
  });

  it.each([
    ['initiales', 'Jean', 'Exemple', { firstName: 'J.', lastName: 'E.' }],
    ['initiales', '', 'Exemple', { firstName: '', lastName: 'E.' }],
    ['codes', 'Jean', 'Exemple', { firstName: 'P7', lastName: '' }],
    ['codes', ' ', 'Exemple', { firstName: 'P7', lastName: '' }],
    ['initiales', '  ', '', null],
    ['codes', '', '', null],
  ])('%s of %j %j', (mode, firstName, lastName, expected) => {
    expect(anonymisedNames({ firstName, lastName }, mode, 7)).toEqual(expected);
  });
});

describe('anonymiseDocument', () => {
  function dossier() {
    return family()
      .person('node-1', {
        firstName: 'Jean',
        lastName: 'Exemple',
        gender: 'homme',
        birthDate: '1950',
        deathDate: '2010',
        isDeceased: true,
        clinical: ['addiction'],
        household: 'Foyer maternel',
        clinicalNotes: 'Boit depuis 1980',
        timeline: [{ date: '1980', description: 'Licenciement chez Dupont', type: 'travail' }],
      })
      .person('patient', { firstName: 'élise', lastName: 'Exemple', patient: true, household: '  foyer paternel ' })
      .person('node-2', { household: 'Foyer maternel' })
      .person('node-3', { household: '   ' })
      .couple('union-4', ['node-1', 'node-2'], {
        structuralType: 'mariage',
        dateUnion: '1987',
        eventLabel: 'm 87 (second mariage)',
        clinicalNotes: 'Couple fusionnel',
        timeline: [{ date: '1990', description: 'Déménagement à Lyon' }],
      })
      .bond('node-1', 'patient', { emotionalType: 'proche' })
      .frozen();
  }

  it('returns the inputs unchanged, with no household map, when no mode is active', () => {
    const { nodes, links } = dossier();
    for (const mode of ['aucun', undefined, 'autre']) {
      const result = anonymiseDocument(nodes, links, mode);
      expect(result.nodes).toBe(nodes);
      expect(result.edges).toBe(links);
      expect(result.foyers.size).toBe(0);
    }
  });

  it.each([
    ['codes', ['P2', ''], ['P1', '']],
    ['initiales', ['J.', 'E.'], ['É.', 'E.']],
  ])('replaces names in %s mode', (mode, jean, elise) => {
    const { nodes, links } = dossier();
    const people = anonymiseDocument(nodes, links, mode).nodes as PersonNode[];
    const names = (id: string) => {
      const { firstName, lastName } = people.find((p) => p.id === id)!.data.metadata.identity;
      return [firstName, lastName];
    };
    expect(names('node-1')).toEqual(jean);
    expect(names('patient')).toEqual(elise);
    expect(names('node-2')).toEqual(['', '']);
  });

  it('replaces household labels in collation order and maps them back', () => {
    const { nodes, links } = dossier();
    const { nodes: shown, foyers } = anonymiseDocument(nodes, links, 'codes');
    const household = (id: string) => (shown.find((n) => n.id === id) as PersonNode).data.metadata.household;
    expect(household('node-1')).toBe('Foyer A');
    expect(household('node-2')).toBe('Foyer A');
    expect(household('patient')).toBe('Foyer B');
    expect(household('node-3')).toBe('   ');
    expect([...foyers]).toEqual([
      ['Foyer A', 'Foyer maternel'],
      ['Foyer B', 'foyer paternel'],
    ]);
  });

  it('empties notes and descriptions and keeps everything else of a person', () => {
    const { nodes, links } = dossier();
    const [jean] = anonymiseDocument(nodes, links, 'initiales').nodes as PersonNode[];
    const original = nodes[0] as PersonNode;
    expect(jean.data.metadata).toEqual({
      ...original.data.metadata,
      identity: { ...original.data.metadata.identity, firstName: 'J.', lastName: 'E.' },
      household: 'Foyer A',
      clinicalNotes: '',
      timeline: [{ date: '1980', description: '', type: 'travail' }],
    });
    expect(jean.position).toBe(original.position);
  });

  it('empties the free texts of links but keeps the union dates on the line', () => {
    const { nodes, links } = dossier();
    const { edges } = anonymiseDocument(nodes, links, 'codes');
    const [left, right, bond] = edges;
    for (const link of [left, right]) {
      expect(link.data).toMatchObject({
        eventLabel: '',
        clinicalNotes: '',
        dateUnion: '1987',
        timeline: [{ date: '1990', description: '' }],
      });
      expect(linkDateLabel(link.data)).toBe('m 1987');
    }
    expect(bond).toBe(links[2]);
  });

  it('passes union nodes on unchanged and never changes the document', () => {
    const doc = dossier();
    const before = JSON.stringify(doc);
    const { nodes } = anonymiseDocument(doc.nodes, doc.links, 'initiales');
    expect(nodes[4]).toBe(doc.nodes[4]);
    expect(JSON.stringify(doc)).toBe(before);
  });
});
