import { describe, expect, it } from 'vitest';
import { fixtures } from '../../model/fixtures.ts';
import { defaultLinkData, type GenogramDocument, type Link, type LinkData } from '../../model/index.ts';
import { NEW_UNION } from '../../model/types.ts';
import {
  directionOptions,
  hasPeriod,
  linkHeading,
  lookAlike,
  structuralChoices,
  typesForRole,
  unionDateLabelKey,
} from './link-choices.ts';
import { transversalReason, unionChoice, type TransversalRequest } from './TransversalMenu.tsx';

const couple = fixtures.coupleWithChildren;
const edge = (doc: GenogramDocument, id: string): Link => doc.edges.find((l) => l.id === id)!;
const withData = (link: Link, data: Partial<LinkData>): Link => ({ ...link, data: { ...link.data, ...data } as LinkData });

/** The couple of `coupleWithChildren` without Marie's partner link: a union with one partner. */
const onePartner: GenogramDocument = { ...couple, edges: couple.edges.filter((l) => l.id !== 'edge-7') };

/** Jean and Marie, already joined by a direct "proche" link. */
const closeCouple: GenogramDocument = {
  ...couple,
  edges: [
    ...couple.edges,
    { id: 'edge-10', source: 'node-2', target: 'node-6', sourceHandle: 'top', targetHandle: 'top', type: 'relation', data: { ...defaultLinkData('normal'), emotionalType: 'proche' } },
  ],
};

describe('structural types offered per link role', () => {
  it.each([
    ['partner link', couple, 'edge-4', ['mariage', 'union-libre', 'fiancailles', 'separation', 'divorce']],
    ['filiation from a union', couple, 'edge-5', ['filiation']],
    ['filiation straight from a person', fixtures.singleParent, 'edge-3', ['filiation', 'normal']],
    ['direct link (twins)', fixtures.twins, 'edge-10', ['germain', 'jumeaux', 'jumeaux-mono', 'normal']],
  ])('%s', (_name, doc, id, expected) => {
    expect(typesForRole(edge(doc, id), doc.nodes)).toEqual(expected);
    const choices = structuralChoices(edge(doc, id), doc.nodes, doc.edges);
    expect(choices.options.map((o) => o.value)).toEqual(expected);
    expect(choices.options.some((o) => o.outOfRole)).toBe(false);
  });

  it.each([
    ['a partner link holding a sibling type', couple, 'edge-4', 'germain', 'Fratrie (frère/sœur) (ne convient pas à ce trait)'],
    ['a filiation holding a marriage', couple, 'edge-5', 'mariage', 'Mariage (ne convient pas à ce trait)'],
    ['a twin link holding a divorce', fixtures.twins, 'edge-10', 'divorce', 'Divorce (ne convient pas à ce trait)'],
    ['a value no type knows', couple, 'edge-4', 'remariage', 'remariage (ne convient pas à ce trait)'],
  ])('%s is kept, selected and marked rather than changed', (_name, doc, id, stored, label) => {
    const link = withData(edge(doc, id), { structuralType: stored as LinkData['structuralType'] });
    const choices = structuralChoices(link, doc.nodes, doc.edges);
    expect(choices.current).toBe(stored);
    const kept = choices.options.filter((o) => o.outOfRole);
    expect(kept).toEqual([{ value: stored, label, disabled: false, outOfRole: true }]);
  });

  it('a union with one partner disables the ruptures, except one already stored, which is flagged as not drawn', () => {
    const fresh = structuralChoices(edge(onePartner, 'edge-4'), onePartner.nodes, onePartner.edges);
    expect(fresh.ruptureNeedsTwo).toBe(true);
    expect(fresh.ruptureNotDrawn).toBe(false);
    expect(fresh.options.filter((o) => o.disabled).map((o) => o.value)).toEqual(['separation', 'divorce']);

    const divorced = structuralChoices(withData(edge(onePartner, 'edge-4'), { structuralType: 'divorce' }), onePartner.nodes, onePartner.edges);
    expect(divorced.ruptureNotDrawn).toBe(true);
    expect(divorced.options.filter((o) => o.disabled).map((o) => o.value)).toEqual(['separation']);

    const both = structuralChoices(edge(couple, 'edge-4'), couple.nodes, couple.edges);
    expect(both.ruptureNeedsTwo).toBe(false);
    expect(both.options.some((o) => o.disabled)).toBe(false);
  });
});

describe('qualities that look alike on a line', () => {
  it('on a marriage line, "Proche" is drawn like "Fusionnelle" and "Rompue puis renouée"; the couple may get its own link', () => {
    const link = withData(edge(couple, 'edge-4'), { emotionalType: 'proche' });
    expect(lookAlike(link, couple.nodes, couple.edges)).toEqual({
      quality: 'Proche',
      others: ['Fusionnelle', 'Rompue puis renouée'],
      ends: { aId: 'node-2', bId: 'node-6' },
    });
  });

  it('offers no way out when the two persons already share a direct link of that quality', () => {
    const link = withData(edge(closeCouple, 'edge-4'), { emotionalType: 'proche' });
    expect(lookAlike(link, closeCouple.nodes, closeCouple.edges)?.ends).toBeNull();
    // Another quality between them is still allowed.
    const distant = withData(edge(closeCouple, 'edge-4'), { emotionalType: 'distante' });
    expect(lookAlike(distant, closeCouple.nodes, closeCouple.edges)?.ends).toEqual({ aId: 'node-2', bId: 'node-6' });
  });

  it('a filiation from a couple has no single pair of persons to link', () => {
    const link = withData(edge(couple, 'edge-5'), { emotionalType: 'proche' });
    const result = lookAlike(link, couple.nodes, couple.edges);
    expect(result?.others.length).toBeGreaterThan(0);
    expect(result?.ends).toBeNull();
  });

  it.each([
    ['a neutral marriage line', withData(edge(couple, 'edge-4'), { emotionalType: 'normale' })],
    ['a direct link, where every quality has its own look', withData(edge(fixtures.twins, 'edge-10'), { structuralType: 'normal', emotionalType: 'proche' })],
  ])('nothing to warn about on %s', (_name, link) => {
    const doc = link.id === 'edge-10' ? fixtures.twins : couple;
    expect(lookAlike(link, doc.nodes, doc.edges)).toBeNull();
  });
});

describe('heading line and direction options', () => {
  it.each([
    ['a filiation from a couple', couple, edge(couple, 'edge-5'), 'Jean Martin & Marie Durand → Alice Martin'],
    ['a filiation from one person', fixtures.singleParent, edge(fixtures.singleParent, 'edge-3'), 'Henri Leroy → Paul Leroy'],
    ['a partner link', couple, edge(couple, 'edge-7'), 'Jean Martin — Marie Durand'],
    ['a partner link of a one-partner union', onePartner, edge(onePartner, 'edge-4'), 'Jean Martin'],
    ['a twin link', fixtures.twins, edge(fixtures.twins, 'edge-10'), 'Léa Moreau — Zoé Moreau'],
  ])('%s', (_name, doc, link, heading) => {
    expect(linkHeading(link, doc.nodes, doc.edges)).toBe(heading);
  });

  it('names the source and the target in both directions', () => {
    expect(directionOptions(edge(fixtures.twins, 'edge-10'), fixtures.twins.nodes).map((o) => [o.value, o.label])).toEqual([
      ['', 'Sens non précisé'],
      ['aToB', 'Léa Moreau → Zoé Moreau'],
      ['bToA', 'Zoé Moreau → Léa Moreau'],
      ['mutuelle', 'Réciproque'],
    ]);
  });

  it.each([
    ['union-libre', 'fiche.lien.debut'],
    ['fiancailles', 'fiche.lien.dateFiancailles'],
    ['mariage', 'fiche.lien.dateMariage'],
    ['divorce', 'fiche.lien.dateMariage'],
  ])('the union date of a %s is labelled by %s', (type, key) => {
    expect(unionDateLabelKey(type)).toBe(key);
  });

  it.each([
    ['a twin link', withData(edge(fixtures.twins, 'edge-10'), {}), false],
    ['a sibling link', withData(edge(fixtures.twins, 'edge-10'), { structuralType: 'germain' }), false],
    ['a direct affective link', withData(edge(fixtures.twins, 'edge-10'), { structuralType: 'normal' }), true],
    ['a partner link', edge(couple, 'edge-4'), false],
    ['a filiation from a union', edge(couple, 'edge-5'), false],
    ['a filiation from a person', edge(fixtures.singleParent, 'edge-3'), true],
  ])('%s has a period: %s', (_name, link, expected) => {
    const nodes = [...fixtures.twins.nodes, ...couple.nodes, ...fixtures.singleParent.nodes];
    expect(hasPeriod(link, nodes)).toBe(expected);
  });
});

describe('transversal menu guards', () => {
  const request = (personId: string, otherId: string, nature: TransversalRequest['nature'], quality: TransversalRequest['quality'] = 'proche') => ({
    personId,
    otherId,
    nature,
    quality,
  });

  it.each([
    ['a couple again', request('node-2', 'node-6', 'union'), 'Ces deux personnes forment déjà un couple.'],
    ['one\'s own parent as child', request('node-2', 'patient', 'enfant-de'), 'Impossible : cela ferait descendre une personne d’elle-même.'],
    ['a parent of one\'s own parent', request('patient', 'node-2', 'parent-de'), 'Impossible : cela ferait descendre une personne d’elle-même.'],
    ['a child attached twice', request('patient', 'node-2', 'enfant-de'), 'Cette personne est déjà son enfant.'],
    ['twins who are a couple', request('node-2', 'node-6', 'jumeaux'), 'Ces deux personnes sont en couple : sélectionnez leur ligne conjugale pour qualifier cette relation.'],
    ['a sibling allowed', request('patient', 'node-8', 'jumeaux-mono'), undefined],
    ['a new quality allowed', request('node-2', 'node-6', 'normal', 'distante'), undefined],
  ])('%s', (_name, req, reason) => {
    expect(transversalReason(req, couple.nodes, couple.edges)).toBe(reason);
  });

  it('refuses a second link of the same quality between the same persons', () => {
    expect(transversalReason(request('node-6', 'node-2', 'normal', 'proche'), closeCouple.nodes, closeCouple.edges)).toBe(
      'Cette qualité relie déjà ces deux personnes : sélectionnez son trait pour la modifier. Une AUTRE qualité reste possible entre elles.',
    );
  });

  it('the union list shows picked what the builder will use: the only union, or a new one', () => {
    expect(unionChoice('patient', couple.nodes, couple.edges)).toBeNull();
    const one = unionChoice('node-2', couple.nodes, couple.edges)!;
    expect(one.initial).toBe('union-3');
    expect(one.options.map((o) => o.label)).toEqual(['Avec Marie Durand', 'Avec un·e autre partenaire (hors génogramme)']);
    const remarried = fixtures.remarriageWithHalfSiblings;
    expect(unionChoice('node-2', remarried.nodes, remarried.edges)!.initial).toBe(NEW_UNION);
  });
});
