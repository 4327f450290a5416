import { describe, expect, it } from 'vitest';
import { imageFileName, imageSubject, recapFileName, safeFileNamePart, SUBJECT_MAX_CHARACTERS } from './file-names.ts';

// 15 December 2026, 23:30 UTC: still the 15th in universal time, whatever the machine's zone.
const NOW = Date.UTC(2026, 11, 15, 23, 30);

describe('image file name', () => {
  it.each([
    ['accents kept as typed', 'Élise', 'Müller-Nuñez', 'vididezida-Élise-Müller-Nuñez-2026-12-15.png'],
    ['first name alone loses its trailing hyphen', 'Camille', '', 'vididezida-Camille-2026-12-15.png'],
    ['last name alone loses its leading hyphen', '', 'Exemple', 'vididezida-Exemple-2026-12-15.png'],
    ['no name at all', '', '', 'vididezida-sans-nom-2026-12-15.png'],
    ['names made of blanks', '   ', '\t', 'vididezida-sans-nom-2026-12-15.png'],
    ['slashes become hyphens, never a folder', 'Jean/Marc', '..\\..\\etc', 'vididezida-Jean-Marc-..-..-etc-2026-12-15.png'],
    ['reserved characters', 'A<b>:"c"|?*', 'D', 'vididezida-A-b---c-----D-2026-12-15.png'],
    ['control characters dropped', 'Ja\u0000n\u0007e', 'Doe\n', 'vididezida-Jane-Doe-2026-12-15.png'],
    ['an override cannot disguise the extension', 'Anne\u202Egnp.exe', 'X', 'vididezida-Annegnp.exe-X-2026-12-15.png'],
    ['a name of slashes alone names nothing', '///', '', 'vididezida-sans-nom-2026-12-15.png'],
    ['inner white space collapsed', 'Marie   Claire', ' de  la Tour ', 'vididezida-Marie Claire-de la Tour-2026-12-15.png'],
    ['only one hyphen removed at either end', '-Jean', 'Dupont-', 'vididezida-Jean-Dupont-2026-12-15.png'],
  ])('%s', (_case, firstName, lastName, expected) => {
    const name = imageFileName({ anonymise: false, firstName, lastName }, NOW);
    expect(name).toBe(expected);
    expect(name).not.toMatch(/[/\\<>:"|?*\p{Cc}\p{Cf}]/u);
  });

  it('names an anonymised image "anonyme" whatever the patient is called', () => {
    expect(imageFileName({ anonymise: true, firstName: 'Camille', lastName: 'Exemple' }, NOW)).toBe(
      'vididezida-anonyme-2026-12-15.png',
    );
  });

  it('keeps a very long name within the limits of a file name', () => {
    const subject = imageSubject({ anonymise: false, firstName: 'é'.repeat(300), lastName: 'Z' });
    expect(Array.from(subject)).toHaveLength(SUBJECT_MAX_CHARACTERS);
    expect(new TextEncoder().encode(imageFileName({ anonymise: false, firstName: 'é'.repeat(300) }, NOW)).length).toBeLessThan(255);
  });

  it('makes pieces safe without touching letters', () => {
    expect(safeFileNamePart(' Zoé  Ø/ß ')).toBe('Zoé Ø-ß');
  });
});

describe('recap file name', () => {
  it('is the universal day of the export', () => {
    expect(recapFileName(NOW)).toBe('evenements-2026-12-15.json');
    expect(recapFileName(Date.UTC(2027, 0, 1, 0, 5))).toBe('evenements-2027-01-01.json');
  });
});
