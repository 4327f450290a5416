import { describe, expect, it } from 'vitest';
import { setLocale } from '../i18n/index.ts';
import { describeLinkText, describePerson, isFocusableLink } from './accessible-descriptions.ts';
import { describeLink, type LinkDescription } from './document-queries.ts';
import { createPersonNode } from './factories.ts';
import { child, partner } from './test-helpers.ts';
import type { Identity, Link, PersonNode } from './types.ts';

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

  type Nature = NonNullable<Extract<LinkDescription, { kind: 'direct' }>['nature']>;
  const direct = (nature: Partial<Nature>): LinkDescription => ({
    kind: 'direct',
    names: ['Ana', 'Ben'],
    nature: { structural: 'normal', emotional: 'normale', direction: '', ...nature },
  });
  it.each<[string, LinkDescription, string]>([
    ['a conflictual relationship', direct({ emotional: 'conflictuelle' }), 'Relation conflictuelle entre Ana et Ben'],
    ['a close and conflictual one', direct({ emotional: 'proche-conflictuelle' }), 'Relation proche et conflictuelle entre Ana et Ben'],
    ['a neutral one', direct({}), 'Relation neutre (non qualifiée) entre Ana et Ben'],
    ['an abuse from the source', direct({ emotional: 'violence-physique', direction: 'aToB' }), 'Violence physique de Ana envers Ben'],
    ['an abuse from the target', direct({ emotional: 'violence-sexuelle', direction: 'bToA' }), 'Violence sexuelle de Ben envers Ana'],
    ['a mutual abuse', direct({ emotional: 'violence-psychologique', direction: 'mutuelle' }), 'Violence psychologique entre Ana et Ben'],
    ['an abuse without direction', direct({ emotional: 'negligence' }), 'Négligence entre Ana et Ben'],
    ['identical twins', direct({ structural: 'jumeaux-mono' }), 'Jumeaux / jumelles (monozygotes) : Ana et Ben'],
    ['siblings, whatever their quality', direct({ structural: 'germain', emotional: 'distante' }), 'Fratrie (frère/sœur) : Ana et Ben'],
  ])('names %s by its kind', (_name, description, expected) => {
    expect(describeLinkText(description)).toBe(expected);
  });

  it('says the kind in English too', () => {
    setLocale('en');
    try {
      expect(describeLinkText(direct({ emotional: 'conflictuelle' }))).toBe('Relationship between Ana and Ben: conflictual');
      expect(describeLinkText(direct({ emotional: 'violence-physique', direction: 'aToB' }))).toBe('Physical abuse by Ana towards Ben');
    } finally {
      setLocale('fr');
    }
  });
});

describe('link kinds read from the document', () => {
  it('gives a direct link its structure, quality or abuse kind and direction, with the source named first', () => {
    const ana = withIdentity({ firstName: 'Ana' });
    const ben = { ...withIdentity({ firstName: 'Ben' }), id: 'q' };
    const link: Link = { id: 'e1', source: 'q', target: 'p', sourceHandle: 'right', targetHandle: 'left', type: 'relation', data: { structuralType: 'normal', emotionalType: 'violence-physique', direction: 'aToB' } };
    expect(describeLinkText(describeLink(link, [ana, ben], [link]))).toBe('Violence physique de Ben envers Ana');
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
