import { describe, expect, it } from 'vitest';
import { applyCoupleFields, reconcileCoupleFields } from './couple-fields.ts';
import { deepFreeze } from './freeze.ts';
import { partner } from './test-helpers.ts';
import type { Link, LinkData } from './types.ts';

const withData = (link: Link, data: Partial<LinkData>): Link => ({ ...link, data: { ...link.data, ...data } });

function couple(left: Partial<LinkData>, right: Partial<LinkData>): Link[] {
  return deepFreeze([withData(partner('e1', 'a', 'u'), left), withData(partner('e2', 'b', 'u', 'union-right'), right)]);
}

describe('reconcileCoupleFields', () => {
  it.each([
    ['left divorce, right default', { structuralType: 'divorce' }, { structuralType: 'mariage' }, 'divorce', false],
    ['left separation, right divorce', { structuralType: 'separation' }, { structuralType: 'divorce' }, 'divorce', true],
    ['left default, right union-libre', {}, { structuralType: 'union-libre' }, 'union-libre', false],
  ] as const)('%s settles on %s (disagreement: %s)', (_name, left, right, kept, disagrees) => {
    const result = reconcileCoupleFields(couple(left, right));
    expect(result.settled.get('u')).toEqual({ structuralType: kept });
    expect(result.disagreements.length).toBe(disagrees ? 1 : 0);
  });

  it('records a disagreement with its nodes and reads a missing value as the default', () => {
    const links = couple({ dateUnion: '1990', eventLabel: 'x', clinicalNotes: 'a' }, { dateUnion: '1991', clinicalNotes: 'b', emotionalType: undefined });
    const result = reconcileCoupleFields(links);
    expect(result.settled.get('u')).toEqual({ eventLabel: 'x', clinicalNotes: 'b', dateUnion: '1991' });
    expect(result.disagreements).toEqual([
      { unionId: 'u', champ: 'clinicalNotes', gauche: 'a', droite: 'b', retenu: 'b', noeuds: ['u', 'a', 'b'] },
      { unionId: 'u', champ: 'dateUnion', gauche: '1990', droite: '1991', retenu: '1991', noeuds: ['u', 'a', 'b'] },
    ]);
  });

  it('takes the second link as the right one when neither ends on union-right', () => {
    const links = [withData(partner('e1', 'a', 'u'), { dateUnion: '1990' }), withData(partner('e2', 'b', 'u'), { dateUnion: '1991' })];
    expect(reconcileCoupleFields(links).disagreements[0].noeuds).toEqual(['u', 'a', 'b']);
    expect(reconcileCoupleFields(links).settled.get('u')).toEqual({ dateUnion: '1991' });
  });

  it('ignores unions without exactly two partner links', () => {
    const links = [withData(partner('e1', 'a', 'u'), { structuralType: 'divorce' })];
    expect(reconcileCoupleFields(links)).toEqual({ settled: new Map(), disagreements: [] });
  });
});

describe('applyCoupleFields', () => {
  it('writes the settled values on both partner links without touching the input', () => {
    const links = couple({ structuralType: 'divorce' }, {});
    const applied = applyCoupleFields(links);
    expect(applied.map((l) => l.data.structuralType)).toEqual(['divorce', 'divorce']);
    expect(applied[0]).toBe(links[0]);
    expect(links[1].data.structuralType).toBe('mariage');
  });

  it('returns the same array when the couple agrees', () => {
    const links = couple({ dateUnion: '1990' }, { dateUnion: '1990' });
    expect(applyCoupleFields(links)).toBe(links);
  });
});
