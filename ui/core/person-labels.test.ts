import { afterEach, describe, expect, it } from 'vitest';
import { setLocale } from '../i18n/index.ts';
import { displayName, drawnDeceased, hasLifeSymbol, lifeSpanLabels, type PersonTextFields } from './person-labels.ts';

afterEach(() => setLocale('fr'));

describe('lifeSpanLabels', () => {
  it.each<[string, PersonTextFields, { naissance: string; deces: string; empile: boolean }]>([
    ['exact dates side by side', { birthDate: '1920', deathDate: '1990', isDeceased: true }, { naissance: '1920', deces: '1990', empile: false }],
    ['a qualified birth stacks', { birthDate: 'vers 1920', deathDate: '1990', isDeceased: true }, { naissance: '~1920', deces: '1990', empile: true }],
    ['a qualified death stacks', { birthDate: '12/05/1920', deathDate: 'après 1990', isDeceased: true }, { naissance: '1920', deces: 'ap. 1990', empile: true }],
    ['one label alone never stacks', { birthDate: 'vers 1920', isDeceased: true }, { naissance: '~1920', deces: '', empile: false }],
    ['an unreadable death date gives no label', { birthDate: 'vers 1920', deathDate: 'n/a', isDeceased: true }, { naissance: '~1920', deces: '', empile: false }],
    ['the living show no death date', { birthDate: '1920', deathDate: '1990', isDeceased: false }, { naissance: '1920', deces: '', empile: false }],
    ['a life symbol hides the death date', { birthDate: '2020', deathDate: '2020', isDeceased: true, lifeSymbol: 'grossesse' }, { naissance: '2020', deces: '', empile: false }],
    ['no dates at all', {}, { naissance: '', deces: '', empile: false }],
  ])('%s', (_case, identity, labels) => {
    expect(lifeSpanLabels(identity)).toEqual(labels);
  });
});

describe('displayName', () => {
  it.each<[string, PersonTextFields, { texte: string; absent: boolean; prenom: string; nom: string }]>([
    ['both names', { firstName: 'Jeanne', lastName: 'Martin' }, { texte: 'Jeanne Martin', absent: false, prenom: 'Jeanne', nom: 'Martin' }],
    ['first name only', { firstName: ' Jeanne ' }, { texte: 'Jeanne', absent: false, prenom: ' Jeanne ', nom: '' }],
    ['last name only', { firstName: '', lastName: 'Martin' }, { texte: 'Martin', absent: false, prenom: '', nom: 'Martin' }],
    ['nameless stillbirth', { lifeSymbol: 'mort-ne' }, { texte: '', absent: false, prenom: '', nom: '' }],
    ['nameless miscarriage', { firstName: '  ', lifeSymbol: 'fausse-couche' }, { texte: '', absent: false, prenom: '', nom: '' }],
    ['pregnancy without a name', { lifeSymbol: 'grossesse' }, { texte: 'Sans nom', absent: true, prenom: '', nom: '' }],
    ['born person without a name', { firstName: '', lastName: '', lifeSymbol: '' }, { texte: 'Sans nom', absent: true, prenom: '', nom: '' }],
  ])('%s', (_case, identity, name) => {
    expect(displayName(identity)).toEqual(name);
  });

  it('names the unnamed in the current language', () => {
    setLocale('en');
    expect(displayName({}).texte).toBe('Unnamed');
  });
});

describe('person facts', () => {
  it.each<[PersonTextFields, boolean, boolean]>([
    [{ isDeceased: true, lifeSymbol: '' }, false, true],
    [{ isDeceased: true }, false, true],
    [{ isDeceased: true, lifeSymbol: 'mort-ne' }, true, false],
    [{ isDeceased: false }, false, false],
  ])('%j: life symbol %s, drawn deceased %s', (identity, symbol, deceased) => {
    expect(hasLifeSymbol(identity)).toBe(symbol);
    expect(drawnDeceased(identity)).toBe(deceased);
  });
});
