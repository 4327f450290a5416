import { afterEach, describe, expect, it } from 'vitest';
import { setLocale, translate } from '../../i18n/index.ts';
import { GUIDE_SECTION_IDS, guideSections, numberedItems, sectionPosition } from './help-content.ts';

afterEach(() => setLocale('fr'));

/** A lookup over a small dictionary, answering a missing key with the key itself as the real one does. */
const lookupIn = (dictionary: Record<string, string>) => (key: string) => dictionary[key] ?? key;

describe('numberedItems', () => {
  it('reads the reference lists of the dictionary: ten steps, four gestures, five things to know', () => {
    expect(numberedItems('aide.prise')).toHaveLength(10);
    expect(numberedItems('aide.gestes')).toHaveLength(4);
    expect(numberedItems('aide.savoir')).toEqual([1, 2, 3, 4, 5].map((n) => translate(`aide.savoir.${n}`)));
  });

  it('follows the dictionary: a fifth gesture shows as a fifth item, a gap ends the list', () => {
    const dictionary = {
      'aide.gestes.1': 'un',
      'aide.gestes.2': 'deux',
      'aide.gestes.3': 'trois',
      'aide.gestes.4': 'quatre',
      'aide.gestes.5': 'cinq',
      'aide.gestes.7': 'après un trou',
    };
    expect(numberedItems('aide.gestes', lookupIn(dictionary))).toEqual(['un', 'deux', 'trois', 'quatre', 'cinq']);
    expect(numberedItems('aide.rien', lookupIn(dictionary))).toEqual([]);
  });

  it('keeps an item whose text is empty, since only a missing key ends the list', () => {
    expect(numberedItems('x', lookupIn({ 'x.1': '', 'x.2': 'b' }))).toEqual(['', 'b']);
  });
});

describe('sectionPosition', () => {
  it.each([
    ['base.dossier', 1, null, 'base.proches'],
    ['base.fiche', 3, 'base.proches', 'base.liens'],
    ['base.restaurer', 6, 'base.rendre', 'avance.anonymiser'],
    ['avance.anonymiser', 7, 'base.restaurer', 'avance.evenements'],
    ['avance.proteger', 12, 'avance.clavier', null],
    ['base.inconnue', 0, null, null],
    ['', 0, null, null],
    ['base', 0, null, null],
  ])('%s → position %i', (id, position, precedente, suivante) => {
    expect(sectionPosition(id)).toEqual({ position, total: 12, precedente, suivante });
  });
});

describe('guideSections', () => {
  it('gives two chapters of six sections in the order of the section ids, every text present', () => {
    const chapters = guideSections();
    expect(chapters.map((c) => [c.id, c.title])).toEqual([
      ['base', 'Fonctions de base'],
      ['avance', 'Fonctions avancées'],
    ]);
    const sections = chapters.flatMap((c) => c.sections);
    expect(sections.map((s) => s.id)).toEqual(GUIDE_SECTION_IDS);
    expect(sections.find((s) => s.id === 'base.fiche')?.title).toBe('Remplir la fiche');
    for (const section of sections) {
      for (const text of [section.title, section.text, section.tip]) expect(text).not.toMatch(/^guide\./);
    }
  });

  it('is read in the current language', () => {
    setLocale('en');
    const [base] = guideSections();
    expect(base.title).toBe(translate('guide.base.titre'));
    expect(base.title).not.toBe('Fonctions de base');
    expect(base.sections.every((s) => !s.text.startsWith('guide.'))).toBe(true);
  });
});
