// Integrity of the two dictionaries: every screen relies on both holding the same keys and placeholders.
import { describe, expect, it } from 'vitest';
import fr from './fr.json';
import en from './en.json';

type Dictionary = Record<string, string>;
const dictionaries: [string, Dictionary][] = [
  ['fr', fr],
  ['en', en],
];

const PLURAL_BASES = [
  'accueil.recherche.resultats',
  'apercu.pied',
  'canevas.supprimer.confirmeAvecLiens',
  'canevas.supprimerLien.confirmeAvecCascade',
  'imports.remplaceTout',
  'reglages.journal.corps',
  'recap.page.exporter',
  'recap.page.compte',
  'recap.page.comptesDates',
  'recap.page.masques',
  'foyer.compte',
  'calques.personnes',
];

function placeholders(text: string): string[] {
  return [...new Set([...text.matchAll(/\{([\p{L}\p{N}_]+)\}/gu)].map((match) => match[1]))].sort();
}

describe('dictionaries', () => {
  it('hold exactly the same keys in French and English', () => {
    const onlyFr = Object.keys(fr).filter((key) => !(key in en));
    const onlyEn = Object.keys(en).filter((key) => !(key in fr));
    expect({ onlyFr, onlyEn }).toEqual({ onlyFr: [], onlyEn: [] });
  });

  it('give both texts of a key the same placeholders', () => {
    const mismatched = Object.keys(fr).filter(
      (key) => key in en && placeholders((fr as Dictionary)[key]).join() !== placeholders((en as Dictionary)[key]).join(),
    );
    expect(mismatched).toEqual([]);
  });

  // A question mark, semicolon or exclamation mark left after a plain space wraps alone to the next line of a
  // message; French sentences hold it to the word before with a no-break space.
  it('French sentences keep ? ; ! on the line of the word before', () => {
    const loose = Object.entries(fr as Dictionary).filter(([, text]) => text.length > 40 && / [?;!]/.test(text));
    expect(loose.map(([key]) => key)).toEqual([]);
  });

  it.each(dictionaries)('%s: every text is a non-empty string', (_, dictionary) => {
    const bad = Object.entries(dictionary).filter(([, text]) => typeof text !== 'string' || text.trim() === '');
    expect(bad).toEqual([]);
  });

  it.each(dictionaries)('%s: keys have two to four dot-separated segments', (_, dictionary) => {
    const bad = Object.keys(dictionary).filter((key) => {
      const segments = key.split('.');
      return segments.length < 2 || segments.length > 4 || segments.some((segment) => segment === '');
    });
    expect(bad).toEqual([]);
  });

  it.each(dictionaries)('%s: plural pairs are complete, with n, and nothing under the bare base', (_, dictionary) => {
    const bases = new Set(
      Object.keys(dictionary)
        .filter((key) => /_(one|other)$/.test(key))
        .map((key) => key.replace(/_(one|other)$/, '')),
    );
    expect([...bases].sort()).toEqual([...PLURAL_BASES].sort());
    for (const base of bases) {
      expect(dictionary).toHaveProperty([`${base}_one`]);
      expect(dictionary).toHaveProperty([`${base}_other`]);
      expect(dictionary).not.toHaveProperty([base]);
      expect(dictionary[`${base}_other`]).toContain('{n}');
    }
  });

  // Only the help dialog, the link sheet, the home screen, the settings, the event recap and the linking prompt
  // render **strong** and *emphasis*; anywhere else the asterisks would show literally.
  const MARKUP_VIEWS = ['aide.', 'fiche.lien.', 'accueil.', 'secours.', 'reglages.', 'apropos.', 'recap.', 'app.relier'];

  it.each(dictionaries)('%s: markup appears only in texts of views that render it', (_, dictionary) => {
    const stray = Object.entries(dictionary)
      .filter(([key, text]) => /\*[^*]+\*/.test(text) && !MARKUP_VIEWS.some((prefix) => key.startsWith(prefix)))
      .map(([key]) => key);
    expect(stray).toEqual([]);
  });

  it.each(dictionaries)('%s: keys are stored in sorted order', (_, dictionary) => {
    const keys = Object.keys(dictionary);
    const sorted = [...keys].sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));
    expect(keys).toEqual(sorted);
  });

  it.each(dictionaries)('%s: web addresses of the maker stay on the reserved example domain', (_, dictionary) => {
    for (const key of ['marque.site', 'marque.siteUrl', 'marque.contact', 'marque.cgvUrl']) {
      expect(dictionary[key]).toMatch(/(^|[/@.])ardoval\.example(\/|$)/);
    }
  });
});
