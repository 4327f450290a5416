import { afterEach, describe, expect, it } from 'vitest';
import { setLocale } from '../i18n/index.ts';
import {
  clearJournal,
  journalCount,
  journalFileName,
  journalText,
  readJournal,
  recordError,
  JOURNAL_STORAGE_KEY,
  type JournalEntry,
  type KeyValueStorage,
} from './error-journal.ts';

afterEach(() => setLocale('fr'));

/** An in-memory storage; `refuse` makes every access throw as a disabled or full storage does. */
function memoryStorage(initial: Record<string, string> = {}, refuse: { reads?: boolean; writes?: boolean } = {}) {
  const values = new Map(Object.entries(initial));
  const storage: KeyValueStorage = {
    getItem(key) {
      if (refuse.reads) throw new DOMException('refused', 'SecurityError');
      return values.get(key) ?? null;
    },
    setItem(key, value) {
      if (refuse.writes) throw new DOMException('full', 'QuotaExceededError');
      values.set(key, value);
    },
    removeItem(key) {
      if (refuse.writes) throw new DOMException('refused', 'SecurityError');
      values.delete(key);
    },
  };
  return { storage, values };
}

const at = (seconds: number) => new Date(Date.UTC(2026, 11, 15, 8, 0, seconds, 123));

describe('recordError', () => {
  it('stores a normalised entry with the time of the error', () => {
    const { storage, values } = memoryStorage();
    recordError({ type: 'promesse', message: 'échec', pile: 'at f (a.js:1)' }, storage, at(1));
    expect(JSON.parse(values.get(JOURNAL_STORAGE_KEY)!)).toEqual([
      { quand: '2026-12-15T08:00:01.123Z', type: 'promesse', message: 'échec', pile: 'at f (a.js:1)', fois: 1 },
    ]);
  });

  it('collapses identical consecutive errors into one entry with the time of the last', () => {
    const { storage } = memoryStorage();
    for (const second of [1, 2, 3]) recordError({ type: 'erreur', message: 'boom' }, storage, at(second));
    const journal = readJournal(storage);
    expect(journal).toHaveLength(1);
    expect(journal[0]).toMatchObject({ fois: 3, quand: '2026-12-15T08:00:03.123Z' });
    expect(journalText(journal, { version: '0.14.1', agent: '' })).toContain('[2026-12-15T08:00:03.123Z] erreur ×3');
  });

  it.each([
    ['the same message of another type', [{ type: 'erreur', message: 'A' }, { type: 'rendu', message: 'A' }], 2],
    ['A, then B, then A again', [{ message: 'A' }, { message: 'B' }, { message: 'A' }], 3],
    ['two unknown types counted as the same', [{ type: 'inconnu', message: 'A' }, { type: 'erreur', message: 'A' }], 1],
  ])('keeps apart or together: %s', (_case, reports, entries) => {
    const { storage } = memoryStorage();
    reports.forEach((report, i) => recordError(report, storage, at(i)));
    expect(readJournal(storage)).toHaveLength(entries);
  });

  it('keeps the last 50 distinct errors', () => {
    const { storage } = memoryStorage();
    for (let i = 1; i <= 51; i += 1) recordError({ message: `erreur ${i}` }, storage, at(i));
    const journal = readJournal(storage);
    expect(journal).toHaveLength(50);
    expect(journal[0].message).toBe('erreur 2');
    expect(journal[49].message).toBe('erreur 51');
  });

  it.each([
    ['a long message is cut to 300', { message: 'm'.repeat(400) }, { message: 'm'.repeat(300) }],
    ['a long stack is cut to 2000', { message: 'x', pile: 'p'.repeat(2500) }, { pile: 'p'.repeat(2000) }],
    ['no message', { type: 'rendu' }, { message: 'Erreur sans message', type: 'rendu' }],
    ['an empty message', { message: '' }, { message: 'Erreur sans message' }],
    ['a message that is not text', { message: { code: 3 }, pile: 42 }, { message: 'Erreur sans message', pile: '' }],
    ['an unknown type', { type: 'inconnu', message: 'x' }, { type: 'erreur' }],
    ['an update failure', { type: 'mise-a-jour', message: 'x' }, { type: 'mise-a-jour' }],
  ])('%s', (_case, report, expected) => {
    const { storage } = memoryStorage();
    recordError(report, storage, at(0));
    expect(readJournal(storage)[0]).toMatchObject({ ...expected, fois: 1 });
  });

  it('replaces a stored value that is not a journal on the next record', () => {
    const { storage, values } = memoryStorage({ [JOURNAL_STORAGE_KEY]: '{"pas":"un tableau"}' });
    expect(readJournal(storage)).toEqual([]);
    recordError({ message: 'nouvelle' }, storage, at(0));
    expect(JSON.parse(values.get(JOURNAL_STORAGE_KEY)!)).toHaveLength(1);
  });

  it('never throws when the storage refuses or is missing', () => {
    expect(() => recordError({ message: 'x' }, memoryStorage({}, { writes: true }).storage)).not.toThrow();
    expect(() => recordError({ message: 'x' }, memoryStorage({}, { reads: true }).storage)).not.toThrow();
    expect(() => recordError({ message: 'x' }, null)).not.toThrow();
    expect(() => clearJournal(memoryStorage({}, { writes: true }).storage)).not.toThrow();
  });
});

describe('readJournal', () => {
  it.each([
    ['missing', undefined],
    ['not JSON', '[{'],
    ['an object', '{"quand":"x"}'],
    ['a number', '42'],
    ['null', 'null'],
  ])('reads %s as empty', (_case, raw) => {
    const { storage } = memoryStorage(raw === undefined ? {} : { [JOURNAL_STORAGE_KEY]: raw });
    expect(readJournal(storage)).toEqual([]);
  });

  it('reads as empty when the storage refuses reads', () => {
    expect(readJournal(memoryStorage({}, { reads: true }).storage)).toEqual([]);
  });

  it('drops entries that are not records and repairs damaged fields', () => {
    const raw = JSON.stringify([null, 'texte', [1], { quand: 5, type: 'autre', message: 'ok', fois: 0 }]);
    expect(readJournal(memoryStorage({ [JOURNAL_STORAGE_KEY]: raw }).storage)).toEqual([
      { quand: '', type: 'erreur', message: 'ok', pile: '', fois: 1 },
    ]);
  });

  it('clears the journal and counts repeats', () => {
    const { storage, values } = memoryStorage();
    recordError({ message: 'A' }, storage, at(0));
    recordError({ message: 'A' }, storage, at(1));
    recordError({ message: 'B' }, storage, at(2));
    expect(journalCount(readJournal(storage))).toBe(3);
    clearJournal(storage);
    expect(values.has(JOURNAL_STORAGE_KEY)).toBe(false);
    expect(journalCount(readJournal(storage))).toBe(0);
  });
});

describe('journalText', () => {
  const entries: JournalEntry[] = [
    { quand: '2026-12-15T08:00:00.000Z', type: 'erreur', message: 'A', pile: 'at a\nat b', fois: 1 },
    { quand: '2026-12-15T08:01:00.000Z', type: 'promesse', message: 'B', pile: '', fois: 2 },
  ];

  it('writes the header, every entry and no final line feed', () => {
    expect(journalText(entries, { version: '0.14.1', agent: 'Agent/1.0' })).toBe(
      [
        'Journal d’erreurs — Duredivoru v0.14.1',
        'Navigateur : Agent/1.0',
        'Ce fichier ne contient aucune donnée de dossier : uniquement des messages',
        'techniques d’erreur, à joindre si besoin à une demande de support.',
        '',
        '[2026-12-15T08:00:00.000Z] erreur',
        'A',
        'at a\nat b',
        '---',
        '[2026-12-15T08:01:00.000Z] promesse ×2',
        'B',
        '---',
      ].join('\n'),
    );
  });

  it('says the journal is empty and leaves out an empty agent', () => {
    const text = journalText([], { version: '0.14.1', agent: '' });
    expect(text.split('\n')).toEqual([
      'Journal d’erreurs — Duredivoru v0.14.1',
      'Ce fichier ne contient aucune donnée de dossier : uniquement des messages',
      'techniques d’erreur, à joindre si besoin à une demande de support.',
      '',
      '(journal vide)',
    ]);
  });

  it('follows the current language', () => {
    setLocale('en');
    const text = journalText([], { version: '0.14.1', agent: '' });
    expect(text).not.toContain('Journal d’erreurs');
    expect(text).toContain('0.14.1');
  });

  it('names the file after the UTC day', () => {
    expect(journalFileName(new Date(Date.UTC(2026, 0, 5, 23, 59)))).toBe('vididezida-journal-erreurs-2026-01-05.txt');
  });
});
