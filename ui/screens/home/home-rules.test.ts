import { afterEach, describe, expect, it } from 'vitest';
import { setLocale, translate } from '../../i18n/index.ts';
import type { PatientSummary } from '../../storage/index.ts';
import {
  avatarLetter,
  cardDetail,
  daysSinceRecoveryTest,
  nameInQuestion,
  orderDossiers,
  recoverySectionText,
  recoveryTestDue,
  searchDossiers,
  shownName,
  type ReadableSummary,
  type RecoverySectionInput,
} from './home-rules.ts';

afterEach(() => setLocale('fr'));

function summary(id: string, firstName: string, lastName: string, birthDate = '', updatedAt = '2026-01-01T00:00:00.000Z'): ReadableSummary {
  return { id, firstName, lastName, birthDate, createdAt: updatedAt, updatedAt, exemple: false };
}

const DAY = 86_400_000;
const NOW = Date.UTC(2026, 2, 15, 10, 0, 0);
const daysAgo = (n: number, extraMs = 0) => new Date(NOW - n * DAY - extraMs).toISOString();

describe('list order', () => {
  it('puts the most recently saved first and unreadable entries without a date last', () => {
    const list: PatientSummary[] = [
      summary('a', 'Ana', 'A', '', '2026-01-02T00:00:00.000Z'),
      { id: 'x', illisible: true, updatedAt: undefined },
      summary('b', 'Bea', 'B', '', '2026-03-01T00:00:00.000Z'),
      { id: 'y', illisible: true, updatedAt: '2026-02-01T00:00:00.000Z' },
    ];
    expect(orderDossiers(list).map((s) => s.id)).toEqual(['b', 'y', 'a', 'x']);
  });
});

describe('card texts', () => {
  it.each([
    ['Élise', 'Martin', false, 'Élise Martin', 'Élise Martin', 'É'],
    ['Élise', 'Martin', true, 'É. M.', 'É. M.', 'É'],
    ['', 'Martin', false, 'Martin', 'Martin', 'M'],
    ['  ', '', false, 'Sans nom', 'ce dossier', '?'],
    ['', '', true, 'Sans nom', 'ce dossier', '?'],
    ['ölaf', '', false, 'ölaf', 'ölaf', 'Ö'],
  ])('%j %j initials=%s → %j, question %j, avatar %j', (first, last, initials, shown, question, letter) => {
    const s = summary('p', first, last);
    expect(shownName(s, initials)).toBe(shown);
    expect(nameInQuestion(s, initials)).toBe(question);
    expect(avatarLetter(s)).toBe(letter);
  });

  it.each([
    ['12/05/1980', '45 ans'],
    ['vers 1980', '~46 ans'],
    ['quelque part', 'quelque part'],
    ['', 'Date de naissance non renseignée'],
    ['01/01/2030', '01/01/2030'],
  ])('birth date %j reads %j on 15 March 2026', (birth, expected) => {
    expect(cardDetail(summary('p', 'A', 'B', birth), { annee: 2026, mois: 3, jour: 15 })).toBe(expected);
  });

  it('follows the interface language', () => {
    setLocale('en');
    expect(shownName(summary('p', '', ''), false)).toBe(translate('notation.sansNom'));
    expect(cardDetail(summary('p', 'A', 'B', '12/05/1980'), { annee: 2026, mois: 3, jour: 15 })).toBe('45 years old');
  });
});

describe('search', () => {
  const list: PatientSummary[] = [
    summary('1', 'Élodie', 'Durand', '1980'),
    summary('2', 'Marc', 'Lefèvre', '12/05/1975'),
    { id: '3', illisible: true, updatedAt: undefined },
  ];

  it.each([
    ['', ['1', '2', '3']],
    ['   ', ['1', '2', '3']],
    ['elodie', ['1']],
    ['LEFEVRE marc', ['2']],
    ['dur', ['1']],
    ['1975', ['2']],
    ['marc durand', []],
    ['illisible', []],
  ])('%j keeps %j', (query, ids) => {
    expect(searchDossiers(list, query).map((s) => s.id)).toEqual(ids);
  });
});

describe('recovery-code test', () => {
  it.each([
    [undefined, null],
    ['pas une date', null],
    [daysAgo(0), 0],
    [daysAgo(3, DAY - 1), 3],
    [new Date(NOW + 5 * DAY).toISOString(), 0],
    [daysAgo(182), 182],
  ])('days since %j: %j', (testedAt, days) => {
    expect(daysSinceRecoveryTest(testedAt, NOW)).toBe(days);
  });

  it.each([
    [undefined, true],
    [daysAgo(181, DAY - 1), false],
    [daysAgo(182), true],
    [daysAgo(400), true],
  ])('due for a test made at %j: %s', (testedAt, due) => {
    expect(recoveryTestDue(testedAt, NOW)).toBe(due);
  });

  const base: RecoverySectionInput = { vaultExists: true, hasRecoveryCode: true, postponed: false, testedAt: undefined, answer: null, now: NOW };

  it.each<[string, Partial<RecoverySectionInput>, string | null]>([
    ['never tested', {}, translate('secours.jamais')],
    ['due', { testedAt: daysAgo(200) }, translate('secours.due', { n: 200 })],
    ['tested recently', { testedAt: daysAgo(10) }, null],
    ['tested just now with the right code', { testedAt: daysAgo(0), answer: 'bon' }, translate('secours.aJour', { n: 0 })],
    ['a wrong answer while due', { testedAt: daysAgo(200), answer: 'mauvais' }, translate('secours.due', { n: 200 })],
    ['postponed', { postponed: true }, null],
    ['no recovery code', { hasRecoveryCode: false }, null],
    ['no vault', { vaultExists: false }, null],
  ])('%s', (_case, change, text) => {
    expect(recoverySectionText({ ...base, ...change })).toBe(text);
  });
});
