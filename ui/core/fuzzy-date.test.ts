import { afterEach, describe, expect, it } from 'vitest';
import { setLocale } from '../i18n/index.ts';
import {
  dateSortKey,
  formatDateLabel,
  isQualified,
  isRealDay,
  parseFuzzyDate,
  qualifierWords,
  spokenDate,
} from './fuzzy-date.ts';

afterEach(() => setLocale('fr'));

describe('parseFuzzyDate', () => {
  it.each([
    ['1980', 1980, null, null, 'exact', 'annee'],
    ['1980-05-12', 1980, 5, 12, 'exact', 'jour'],
    ['1980-5-2', 1980, 5, 2, 'exact', 'jour'],
    ['1980-05', 1980, 5, null, 'exact', 'mois'],
    ['12/05/1980', 1980, 5, 12, 'exact', 'jour'],
    ['2/5/1980', 1980, 5, 2, 'exact', 'jour'],
    ['05/1980', 1980, 5, null, 'exact', 'mois'],
    ['5/1980', 1980, 5, null, 'exact', 'mois'],
    ['  Vers   1980 ', 1980, null, null, 'vers', 'annee'],
    ['vers1980', 1980, null, null, 'vers', 'annee'],
    ['~1980', 1980, null, null, 'vers', 'annee'],
    ['VERS 1980', 1980, null, null, 'vers', 'annee'],
    ['environ 1980', 1980, null, null, 'vers', 'annee'],
    ['env. 1980', 1980, null, null, 'vers', 'annee'],
    ['env 1980', 1980, null, null, 'vers', 'annee'],
    ['c.1980', 1980, null, null, 'vers', 'annee'],
    ['about 1980', 1980, null, null, 'vers', 'annee'],
    ['Around 1980-05', 1980, 5, null, 'vers', 'mois'],
    ['circa 1980', 1980, null, null, 'vers', 'annee'],
    ['avant 1982', 1982, null, null, 'avant', 'annee'],
    ['av. 1982', 1982, null, null, 'avant', 'annee'],
    ['av1982', 1982, null, null, 'avant', 'annee'],
    ['before 1982', 1982, null, null, 'avant', 'annee'],
    ['bef. 1982', 1982, null, null, 'avant', 'annee'],
    ['après 12/05/1980', 1980, 5, 12, 'apres', 'jour'],
    ['APRÈS 1980', 1980, null, null, 'apres', 'annee'],
    ['apres 1980', 1980, null, null, 'apres', 'annee'],
    ['ap. 1980', 1980, null, null, 'apres', 'annee'],
    ['after 1980', 1980, null, null, 'apres', 'annee'],
    ['aft 1980', 1980, null, null, 'apres', 'annee'],
    ['1000', 1000, null, null, 'exact', 'annee'],
    ['2999', 2999, null, null, 'exact', 'annee'],
    ['29/02/1980', 1980, 2, 29, 'exact', 'jour'],
    ['2000-02-29', 2000, 2, 29, 'exact', 'jour'],
  ])('reads «%s»', (text, annee, mois, jour, qualificatif, precision) => {
    expect(parseFuzzyDate(text)).toEqual({ annee, mois, jour, qualificatif, precision });
  });

  it.each([
    '',
    '   ',
    '1980 environ',
    'mai 1980',
    '80',
    '12.05.1980',
    '12-05-1980',
    '1980/05/12',
    '12 05 1980',
    '0999',
    '999',
    '3000',
    '19800',
    '1980-13',
    '1980-0',
    '13/1980',
    '0/1980',
    '1980-2-30',
    '1900-02-29',
    '31/04/1980',
    '29/02/1981',
    '0/05/1980',
    'ca. 1980',
    'vers',
    'vers vers 1980',
    '１９８０',
    '1980-05-12T00:00',
  ])('refuses «%s»', (text) => {
    expect(parseFuzzyDate(text)).toBeNull();
  });

  it.each([[undefined], [null], [1980], [{ annee: 1980 }]])('refuses the non-text %j', (value) => {
    expect(parseFuzzyDate(value)).toBeNull();
  });

  it('understands the qualifier words of both languages whatever the current language', () => {
    setLocale('en');
    expect(parseFuzzyDate('environ 1980')?.qualificatif).toBe('vers');
    expect(parseFuzzyDate('before 1982')?.qualificatif).toBe('avant');
    setLocale('pseudo');
    expect(parseFuzzyDate('après 1980')?.qualificatif).toBe('apres');
  });

  it('orders the words of a qualifier longest first, French before English on equal lengths', () => {
    const words = qualifierWords('dates.saisie.vers');
    expect(words.slice(0, 4)).toEqual(['environ', 'around', 'about', 'circa']);
    expect(words.indexOf('env.')).toBeLessThan(words.indexOf('env'));
    expect(words.indexOf('vers')).toBeLessThan(words.indexOf('env.'));
  });
});

describe('isRealDay', () => {
  it.each([
    [1980, 2, 29, true],
    [1981, 2, 29, false],
    [1900, 2, 29, false],
    [2000, 2, 29, true],
    [1980, 4, 30, true],
    [1980, 4, 31, false],
    [1980, 12, 31, true],
    [1980, 1, 0, false],
    [1980, 13, 1, false],
    [1980, 0, 1, false],
    [1980, 1.5, 1, false],
  ])('%i-%i-%i is %s', (year, month, day, real) => {
    expect(isRealDay(year, month, day)).toBe(real);
  });
});

describe('labels and sort keys', () => {
  it.each([
    ['1980', '1980', 'en 1980', 19809999],
    ['12/05/1980', '1980', 'en 1980', 19800512],
    ['1980-05', '1980', 'en 1980', 19800599],
    ['vers 1980', '~1980', 'vers 1980', 19809999],
    ['avant 1980', 'av. 1980', 'avant 1980', 19799999],
    ['après 1980', 'ap. 1980', 'après 1980', 19819999],
    ['après 12/05/1980', 'ap. 1980', 'après 1980', 19810512],
    ['before 1982-03', 'av. 1982', 'avant 1982', 19810399],
  ])('«%s» gives the label «%s», the spoken «%s» and the key %i', (text, label, spoken, key) => {
    expect(formatDateLabel(text)).toBe(label);
    expect(spokenDate(text)).toBe(spoken);
    expect(dateSortKey(text)).toBe(key);
  });

  it.each([
    ['avant 1982', 'bef. 1982', 'before 1982'],
    ['before 1982', 'bef. 1982', 'before 1982'],
    ['vers 1980', '~1980', 'circa 1980'],
    ['ap. 1980', 'aft. 1980', 'after 1980'],
    ['1980', '1980', 'in 1980'],
  ])('in English «%s» gives «%s» and «%s»', (text, label, spoken) => {
    setLocale('en');
    expect(formatDateLabel(text)).toBe(label);
    expect(spokenDate(text)).toBe(spoken);
  });

  it('gives nothing for a date that does not parse', () => {
    expect(formatDateLabel('mai 1980')).toBeNull();
    expect(spokenDate('mai 1980')).toBeNull();
    expect(dateSortKey('mai 1980')).toBeNull();
  });

  it.each([
    ['vers 1980', true],
    ['avant 1980', true],
    ['après 1980', true],
    ['1980', false],
    ['12/05/1980', false],
    ['n/a', false],
    ['', false],
  ])('isQualified(«%s») is %s', (text, qualified) => {
    expect(isQualified(text)).toBe(qualified);
  });
});
