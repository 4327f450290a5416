import { describe, expect, it } from 'vitest';
import { unionSortYear, yearsInLabel } from './union-sort-year.ts';
import { partner } from '../test-doc.ts';

describe('yearsInLabel', () => {
  it.each([
    ['1990', [1990]],
    ['85', [1985]],
    ['05', [2005]],
    ['30 31', [2030, 1931]],
    ['31/12/1995', [1931, 2012, 1995]],
    ['7 123 19955', [1995]],
    ['sans date', []],
  ])('reads %j as %j', (label, years) => {
    expect(yearsInLabel(label)).toEqual(years);
  });
});

describe('unionSortYear', () => {
  it.each([
    ['a union date', { dateUnion: '1990' }, [], 1990],
    ['a two-digit year', { dateUnion: 'vers 85' }, [], 1985],
    ['a day written in full, whose day counts as a short year', { dateUnion: '31/12/1995' }, [], 1931],
    ['a divorce earlier than the label says', { dateUnion: '2001', dateDivorce: '1999' }, [], 1999],
    ['a free label', { eventLabel: 'rencontre 1972' }, [], 1972],
    ['a dated event of the couple', { timeline: [{ date: '1968-05-01', description: '' }] }, [], 1968],
    ['a child born earlier', { dateUnion: '1990' }, [19850512], 1985],
    ['nothing dated', {}, [null], Infinity],
  ])('takes %s', (_label, data, childKeys, expected) => {
    const links = [partner('e1', 'A', 'u', 'left', data), partner('e2', 'B', 'u', 'right', data)];
    expect(unionSortYear(links, childKeys)).toBe(expected);
  });

  it('ignores events whose date does not begin with a year', () => {
    const links = [partner('e1', 'A', 'u', 'left', { timeline: [{ date: 'vers 1950', description: '' }] })];
    expect(unionSortYear(links, [])).toBe(Infinity);
  });
});
