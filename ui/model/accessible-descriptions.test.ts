import { describe, expect, it } from 'vitest';
import { describeLinkText, describePerson, isFocusableLink } from './accessible-descriptions.ts';
import { createPersonNode } from './factories.ts';
import { child, partner } from './test-helpers.ts';
import type { Identity, PersonNode } from './types.ts';

const withIdentity = (identity: Partial<Identity>): PersonNode => {
  const node = createPersonNode('p');
  return { ...node, data: { metadata: { ...node.data.metadata, identity: { ...node.data.metadata.identity, ...identity } } } };
};

describe('person description', () => {
  it.each<[string, Partial<Identity>, string]>([
    ['a man born about 1950, deceased in 2001', { firstName: 'Jean', lastName: 'Martin', gender: 'homme', birthDate: 'vers 1950', deathDate: '2001', isDeceased: true }, 'Jean Martin, homme, né vers 1950, décédé en 2001'],
    ['a woman born before 1920', { firstName: 'Rose', gender: 'femme', birthDate: 'avant 1920', deathDate: '1990', isDeceased: true }, 'Rose, femme, née avant 1920, décédée en 1990'],
    ['a non-binary person', { lastName: 'Petit', gender: 'non-binaire', birthDate: '2000-05-01' }, 'Petit, non-binaire, né·e en 2000'],
    ['no gender', { firstName: 'Sam', birthDate: 'après 1990', deathDate: '2020', isDeceased: true }, 'Sam, né après 1990, décédé en 2020'],
    ['a death date without the flag', { firstName: 'Sam', deathDate: '2020' }, 'Sam'],
    ['a stillbirth is not deceased', { firstName: 'Léo', gender: 'homme', lifeSymbol: 'mort-ne', isDeceased: true, deathDate: '2010' }, 'Léo, homme'],
    ['an unreadable birth date', { firstName: 'Ana', birthDate: 'un jour' }, 'Ana'],
    ['no name', { gender: 'femme', birthDate: '1990' }, 'Personne sans nom'],
  ])('%s', (_name, identity, expected) => {
    expect(describePerson(withIdentity(identity))).toBe(expected);
  });
});

describe('link description', () => {
  it.each<[string, Parameters<typeof describeLinkText>[0], string | undefined, string]>([
    ['a couple', { kind: 'couple', names: ['Jean', 'Marie'] }, undefined, 'Lien de couple entre Jean et Marie'],
    ['a couple with one known partner', { kind: 'couple', names: ['Jean'] }, undefined, 'Lien de couple de Jean'],
    ['a couple with no known partner', { kind: 'couple', names: [] }, undefined, 'Lien de couple de personne inconnue'],
    ['a filiation', { kind: 'filiation', parents: ['Jean', 'Marie'], child: 'Alice' }, undefined, 'Filiation : Alice, enfant de Jean et Marie'],
    ['a filiation without parents', { kind: 'filiation', parents: [], child: 'Alice' }, undefined, 'Filiation vers Alice'],
    ['a filiation to a non-person', { kind: 'filiation', parents: ['Jean'], child: undefined }, undefined, 'Filiation : une personne sans nom, enfant de Jean'],
    ['a direct link with a label', { kind: 'direct', names: ['Ana', 'Ben'] }, 'depuis 1990', 'Lien entre Ana et Ben, depuis 1990'],
    ['three names', { kind: 'direct', names: ['A', 'B', 'C'] }, '', 'Lien entre A, B et C'],
  ])('%s', (_name, description, label, expected) => {
    expect(describeLinkText(description, label)).toBe(expected);
  });
});

describe('keyboard stops on links', () => {
  it('makes a couple one stop, on its right partner link', () => {
    const left = partner('e1', 'a', 'u');
    const right = partner('e2', 'b', 'u', 'union-right');
    const filiation = child('e3', 'u', 'c');
    const links = [left, right, filiation];
    expect([left, right, filiation].map((l) => isFocusableLink(l, links))).toEqual([false, true, true]);
    expect(isFocusableLink(left, [left, filiation])).toBe(true);
  });
});
