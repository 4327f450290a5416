import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  allLocaleValues,
  compareText,
  currentLocale,
  intlLocale,
  offeredLocales,
  setLocale,
  startLocale,
  startupLocale,
  subscribeLocale,
  translate,
} from './index.ts';

afterEach(() => {
  setLocale('fr');
  vi.unstubAllGlobals();
});

describe('translate', () => {
  it.each([
    ['fr', 0, '0 personne'],
    ['fr', 1, '1 personne'],
    ['fr', 2, '2 personnes'],
    ['en', 0, '0 people'],
    ['en', 1, '1 person'],
    ['en', 2, '2 people'],
    ['pseudo', 0, '⟦0 þéŕšøññé···⟧'],
    ['pseudo', 1, '⟦1 þéŕšøññé···⟧'],
    ['pseudo', 3, '⟦3 þéŕšøññéš···⟧'],
  ])('plural of calques.personnes in %s with n = %d gives %s', (locale, n, expected) => {
    setLocale(locale);
    expect(translate('calques.personnes', { n })).toBe(expected);
  });

  it.each([
    ['fr', 1_000_000, '1000000 personnes'],
    ['fr', 1.5, '1.5 personne'],
    ['en', 1.5, '1.5 people'],
  ])('reads the other form for plural categories the dictionaries do not carry (%s, %d)', (locale, n, expected) => {
    setLocale(locale);
    expect(translate('calques.personnes', { n })).toBe(expected);
  });

  it('returns the key itself for a missing key, without substitution', () => {
    expect(translate('nulle.part.{n}', { n: 3 })).toBe('nulle.part.{n}');
    expect(translate('calques.personnes')).toBe('calques.personnes');
  });

  it('keeps a placeholder that has no parameter, braces included', () => {
    expect(translate('relation.err.typeInconnu', { autre: 'x' })).toBe('Type de relation inconnu : {type}');
  });

  it('returns the raw text without parameters, and substitutes numbers in plain decimal form', () => {
    expect(translate('relation.err.typeInconnu')).toBe('Type de relation inconnu : {type}');
    expect(translate('imports.tropVolumineux', { taille: 12000, max: 8 })).toBe(
      'Import impossible : fichier trop volumineux (12000 Mo). Taille maximale : 8 Mo.',
    );
  });

  it('substitutes into pseudo texts as into French ones', () => {
    setLocale('pseudo');
    expect(translate('notation.foyerAnonyme', { lettre: 'B' })).toBe('⟦Ƒøýéŕ B··⟧');
  });

  it('does not fall back to another language and ignores inherited object members', () => {
    expect(translate('toString')).toBe('toString');
    expect(translate('constructor')).toBe('constructor');
  });
});

describe('setLocale and listeners', () => {
  it('switches, stores the code, marks the document and calls listeners in order', () => {
    const stored: Record<string, string> = {};
    vi.stubGlobal('localStorage', { setItem: (k: string, v: string) => (stored[k] = v) });
    const root = { lang: 'fr' };
    vi.stubGlobal('document', { documentElement: root });
    const calls: string[] = [];
    const offA = subscribeLocale(() => calls.push(`a:${currentLocale()}`));
    const offB = subscribeLocale(() => calls.push(`b:${currentLocale()}`));
    setLocale('en');
    expect(calls).toEqual(['a:en', 'b:en']);
    expect(stored['vididezida-langue']).toBe('en');
    expect(root.lang).toBe('en');
    offA();
    setLocale('pseudo');
    expect(calls).toEqual(['a:en', 'b:en', 'b:pseudo']);
    expect(root.lang).toBe('pseudo');
    offB();
  });

  it.each([['de'], ['fr']])('setLocale(%s) from French changes nothing and calls no listener', (code) => {
    const listener = vi.fn();
    const off = subscribeLocale(listener);
    setLocale(code);
    expect(listener).not.toHaveBeenCalled();
    expect(currentLocale()).toBe('fr');
    off();
  });

  it('keeps working when the storage refuses writes', () => {
    vi.stubGlobal('localStorage', {
      setItem: () => {
        throw new Error('refusé');
      },
    });
    setLocale('en');
    expect(currentLocale()).toBe('en');
    expect(translate('notation.sansNom')).toBe('Unnamed');
  });
});

describe('start-up choice of the locale', () => {
  it.each([
    ['pseudo', 'en-US', 'pseudo'],
    ['en', 'fr-FR', 'en'],
    ['de', 'en-GB', 'en'],
    ['de', 'de-DE', 'fr'],
    [null, 'en-GB', 'en'],
    [null, 'fr-CA', 'fr'],
    [null, 'de-DE', 'fr'],
    [null, 'EN-us', 'en'],
    [null, undefined, 'fr'],
    ['', '', 'fr'],
  ])('stored %s with platform language %s gives %s', (stored, platform, expected) => {
    expect(startupLocale(stored, platform)).toBe(expected);
  });

  it('reads the stored preference guardedly and marks the document', () => {
    const root = { lang: '' };
    vi.stubGlobal('document', { documentElement: root });
    vi.stubGlobal('navigator', { language: 'en-GB' });
    vi.stubGlobal('localStorage', {
      getItem: () => {
        throw new Error('refusé');
      },
    });
    expect(startLocale()).toBe('en');
    expect(currentLocale()).toBe('en');
    expect(root.lang).toBe('en');
  });

  it('honours a stored pseudo-locale over the platform language', () => {
    vi.stubGlobal('navigator', { language: 'en-US' });
    vi.stubGlobal('localStorage', { getItem: (k: string) => (k === 'vididezida-langue' ? 'pseudo' : null) });
    expect(startLocale()).toBe('pseudo');
    expect(intlLocale()).toBe('fr');
  });
});

describe('locale-dependent helpers', () => {
  it('offers French then English, never the pseudo-locale', () => {
    expect(offeredLocales).toEqual([
      { cle: 'fr', nom: 'Français' },
      { cle: 'en', nom: 'English' },
    ]);
  });

  it('hands French to the platform while the pseudo-locale is current', () => {
    expect(intlLocale()).toBe('fr');
    setLocale('en');
    expect(intlLocale()).toBe('en');
    setLocale('pseudo');
    expect(intlLocale()).toBe('fr');
  });

  it('sorts names with the collation of the locale, options passed through', () => {
    const names = ['Zoé', 'élise', 'Émile', 'eric'];
    expect([...names].sort(compareText)).toEqual(['élise', 'Émile', 'eric', 'Zoé']);
    const ids = ['node-10', 'node-2', 'node-1'];
    expect([...ids].sort((a, b) => compareText(a, b, { numeric: true }))).toEqual(['node-1', 'node-2', 'node-10']);
    expect(compareText(10, 9)).toBeLessThan(0);
    expect(compareText(10, 9, { numeric: true })).toBeGreaterThan(0);
  });

  it('lists the distinct texts of a key in French then English, whatever the current locale', () => {
    setLocale('pseudo');
    expect(allLocaleValues('dates.saisie.avant')).toEqual(['avant|av.|av', 'before|bef.|bef']);
    expect(allLocaleValues('notation.date.vers')).toEqual(['~{annee}']);
    expect(allLocaleValues('cle.absente')).toEqual([]);
  });
});
