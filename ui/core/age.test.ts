import { afterEach, describe, expect, it } from 'vitest';
import { setLocale } from '../i18n/index.ts';
import { ageText, completedYears, todayLocal, type CalendarDay } from './age.ts';

afterEach(() => setLocale('fr'));

const day = (annee: number, mois: number, jour: number): CalendarDay => ({ annee, mois, jour });

describe('completedYears', () => {
  it.each([
    [day(1980, 5, 12), day(2020, 5, 11), 39],
    [day(1980, 5, 12), day(2020, 5, 12), 40],
    [day(1980, 5, 12), day(2020, 4, 30), 39],
    [day(1980, 5, 12), day(2020, 6, 1), 40],
    [day(1980, 2, 29), day(2021, 2, 28), 40],
    [day(1980, 2, 29), day(2021, 3, 1), 41],
    [day(1980, 5, 12), day(1980, 5, 12), 0],
    [day(1980, 5, 12), day(1980, 5, 11), null],
    [day(1980, 5, 12), day(1979, 12, 31), null],
  ])('from %j to %j is %s', (from, to, years) => {
    expect(completedYears(from, to)).toBe(years);
  });

  it("counts to today's local date when no end day is given", () => {
    const now = new Date();
    const today = todayLocal(now);
    expect(today).toEqual({ annee: now.getFullYear(), mois: now.getMonth() + 1, jour: now.getDate() });
    expect(completedYears(day(today.annee - 30, today.mois, today.jour))).toBe(30);
  });
});

describe('ageText', () => {
  const may11 = day(2020, 5, 11);
  const may12 = day(2020, 5, 12);

  it.each([
    // Exact to the day: the day before and the day of the anniversary.
    ['12/05/1980', '', '', may11, '39'],
    ['12/05/1980', '', '', may12, '40'],
    ['1980-05-12', undefined, undefined, may12, '40'],
    ['12/05/1980', '1990-05-11', '', may12, '9'],
    ['12/05/1980', '1990-05-12', '', may12, '10'],
    ['12/05/1980', '   ', '', may12, '40'],
    ['12/05/2021', '', '', may12, null],
    ['12/05/1980', '11/05/1980', '', may12, null],
    // Approximate: by years.
    ['vers 1980', '', '', may12, '~40'],
    ['1980', '2000', '', may12, '~20'],
    ['1980', '12/05/2000', '', may12, '~20'],
    ['12/05/1980', 'vers 2000', '', may12, '~20'],
    ['12/05/1980', '2000', '', may12, '~20'],
    ['05/1980', '', '', may12, '~40'],
    ['2020', '', '', may12, '~0'],
    ['2021', '', '', may12, null],
    ['1980', 'vers 1970', '', may12, null],
    ['avant 1980', '', '', may12, null],
    ['après 12/05/1980', '', '', may12, null],
    ['1980', 'après 2000', '', may12, null],
    ['1980', 'avant 2000', '', may12, null],
    // Unreadable dates.
    ['', '', '', may12, null],
    ['mai 1980', '', '', may12, null],
    ['12/05/1980', 'n/a', '', may12, null],
    // A typed age wins, even without dates; a typed age that is not a number gives none at all.
    ['', '', '7', may12, '7'],
    ['12/05/1980', '', '42 ans', may12, '42'],
    ['12/05/1980', '', '  +5 mois', may12, '5'],
    ['', '', '-3', may12, '-3'],
    ['', '', '007', may12, '7'],
    ['12/05/1980', '', 'abc', may12, null],
    ['12/05/1980', '', '   ', may12, null],
    ['12/05/1980', '', 'ans 42', may12, null],
  ])('born «%s», died «%s», typed age «%s» on %j: %s', (birth, death, manual, today, age) => {
    expect(ageText(birth, death, manual, today)).toBe(age);
  });

  it('uses the English approximate form in English', () => {
    setLocale('en');
    expect(ageText('about 1980', '', '', may12)).toBe('~40');
  });
});
