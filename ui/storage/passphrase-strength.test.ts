import { describe, expect, it } from 'vitest';
import { translate } from '../i18n/index.ts';
import { estimateStrength, WEAK_PASSPHRASES } from './passphrase-strength.ts';

describe('passphrase strength', () => {
  it.each([
    ['', 0, 0],
    ['Ab1!', 0, 12],
    ['bateaux!', 1, 25],
    ['Xyz!Abcd9qwq', 1, 25], // four classes but "abcd" runs the alphabet
    ['Tr0mpette!Abcd', 1, 25],
    ['aaaaaaaa', 1, 25], // eight identical characters
    ['AAAAAAAAAAAAAAAAAAAA', 1, 25],
    ['MotDePasse', 1, 25], // weak list, case ignored
    ['xx7890yy', 1, 25], // digit row
    ['zazertyz', 1, 25], // AZERTY row
    ['moutonsbleus', 2, 50],
    ['Moutons7', 2, 50],
    ['Moutons7bleu', 3, 75],
    ['moutonsbleusdeprairie', 3, 75],
    ['Trompette7Violon', 4, 100], // 16 characters, three classes, no run
    ['Mou7ons!bleus-ciel', 4, 100],
  ])('%j scores %i (%i %%)', (passphrase, score, percent) => {
    const strength = estimateStrength(passphrase);
    expect(strength.score).toBe(score);
    expect(strength.percent).toBe(percent);
  });

  it('labels and colours each level, and hides the meter when empty', () => {
    expect(estimateStrength('')).toEqual({ score: 0, label: '', percent: 0, colour: '' });
    expect(estimateStrength('abc')).toMatchObject({ label: translate('mdp.tropCourt'), colour: '#dc2626' });
    expect(estimateStrength('bateaux!')).toMatchObject({ label: 'Faible', colour: '#dc2626' });
    expect(estimateStrength('moutonsbleus')).toMatchObject({ label: translate('mdp.moyen'), colour: '#f59e0b' });
    expect(estimateStrength('Moutons7bleu')).toMatchObject({ label: translate('mdp.bon'), colour: '#65a30d' });
    expect(estimateStrength('Trompette7Violon')).toMatchObject({ label: translate('mdp.excellent'), colour: '#16a34a' });
  });

  it('keeps fifteen lower-case weak passphrases, each scoring 1', () => {
    expect(WEAK_PASSPHRASES).toHaveLength(15);
    expect(new Set(WEAK_PASSPHRASES).size).toBe(15);
    for (const weak of WEAK_PASSPHRASES) {
      expect(weak).toBe(weak.toLowerCase());
      expect(estimateStrength(weak).score).toBe(1);
    }
  });
});
