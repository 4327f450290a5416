import { afterEach, describe, expect, it } from 'vitest';
import { setLocale, translate } from '../i18n/index.ts';
import { labelForHandle, linkDateLabel, wrapCoupleLabel } from './link-texts.ts';

const m = translate('notation.union.mariage');
const ul = translate('notation.union.unionLibre');
const fi = translate('notation.union.fiancailles');
const s = translate('notation.union.separation');
const d = translate('notation.union.divorce');
const since = translate('notation.periode.depuis');
const until = translate('notation.periode.jusquen');

describe('linkDateLabel', () => {
  it.each([
    ['marriage date', { structuralType: 'mariage', dateUnion: '1985' }, `${m} 1985`],
    ['free union prefix', { structuralType: 'union-libre', dateUnion: 'vers 1990' }, `${ul} vers 1990`],
    ['engagement prefix', { structuralType: 'fiancailles', dateUnion: '2001' }, `${fi} 2001`],
    ['divorce type keeps the marriage prefix', { structuralType: 'divorce', dateUnion: '1985', dateDivorce: '1996' }, `${m} 1985 — ${d} 1996`],
    ['all three couple dates in order', { structuralType: 'separation', dateDivorce: '2000', dateSeparation: '1998', dateUnion: '1980' }, `${m} 1980 — ${s} 1998 — ${d} 2000`],
    ['period with both ends, en dash without spaces', { structuralType: 'mariage', dateDebut: '2001', dateFin: '2005' }, '2001–2005'],
    ['period start only', { structuralType: 'normal', dateDebut: '2001' }, `${since} 2001`],
    ['period end only', { structuralType: 'normal', dateFin: '2005' }, `${until} 2005`],
    ['no period on siblings', { structuralType: 'germain', dateDebut: '2001', eventLabel: 'x' }, 'x'],
    ['no period on twins', { structuralType: 'jumeaux-mono', dateFin: '2001' }, ''],
    ['free label without dates', { structuralType: 'normal', eventLabel: 'Rencontre' }, 'Rencontre'],
    ['dates replace the free label', { structuralType: 'mariage', eventLabel: 'Rencontre', dateUnion: '1985' }, `${m} 1985`],
    ['blank dates count as absent', { structuralType: 'mariage', dateUnion: '  ', eventLabel: 'L' }, 'L'],
    ['nothing at all', { structuralType: 'mariage' }, ''],
  ])('%s', (_name, data, expected) => {
    expect(linkDateLabel(data)).toBe(expected);
  });

  describe('in each language', () => {
    afterEach(() => setLocale('fr'));
    it.each([
      ['fr', { structuralType: 'divorce', dateUnion: '1985', dateDivorce: '1996' }, 'm 1985 — d 1996'],
      ['fr', { structuralType: 'union-libre', dateUnion: '1990', dateSeparation: '1995' }, 'u.l. 1990 — s 1995'],
      ['fr', { structuralType: 'normal', dateFin: '2005' }, 'jusqu’en 2005'],
      ['en', { structuralType: 'union-libre', dateUnion: '1990' }, 'LT 1990'],
      ['en', { structuralType: 'fiancailles', dateUnion: '1990' }, 'eng. 1990'],
      ['en', { structuralType: 'normal', dateDebut: '2001' }, 'since 2001'],
      ['en', { structuralType: 'normal', dateFin: '2005' }, 'until 2005'],
    ])('%s %j', (locale, data, expected) => {
      setLocale(locale);
      expect(linkDateLabel(data)).toBe(expected);
    });
  });

  it('gives nothing for a link without data', () => {
    expect(linkDateLabel(undefined)).toBe('');
  });
});

describe('labelForHandle', () => {
  it.each([
    ['m 1985', 'union-right', 'm 1985'],
    ['m 1985', 'union-left', null],
    ['', 'union-right', null],
    ['label', 'top', 'label'],
  ])('%j on %s', (text, handle, expected) => {
    expect(labelForHandle(text, handle)).toBe(expected);
  });
});

describe('wrapCoupleLabel', () => {
  const long = 'm 12/05/1985 — s 1990 — d 03/04/1996';
  it('keeps one line when the union is not level or a partner is unknown', () => {
    expect(wrapCoupleLabel(long, 0, 100, true)).toEqual([long]);
    expect(wrapCoupleLabel(long, null, 100, false)).toEqual([long]);
  });

  it('keeps one line when the estimated width fits the gap between the boxes', () => {
    // 6 characters ≈ 32.7 wide, the gap is 160 − 60 = 100.
    expect(wrapCoupleLabel('m 1985', 0, 160, false)).toEqual(['m 1985']);
  });

  it('cuts at each dash and fills the pieces with words', () => {
    // Room 140 − 60 = 80: each piece fits on its own line, "m 12/05/1985" (12 chars ≈ 65) included.
    expect(wrapCoupleLabel(long, 140, 0, false)).toEqual(['m 12/05/1985', 's 1990', 'd 03/04/1996']);
  });

  it('puts a word wider than the room alone on its line', () => {
    // Room 20: "m" fits, "12/05/1985" does not and stands alone.
    expect(wrapCoupleLabel('m 12/05/1985 — d 1996', 0, 80, false)).toEqual(['m', '12/05/1985', 'd', '1996']);
  });
});
