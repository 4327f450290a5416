import { describe, expect, it } from 'vitest';
import { autoLockOptions, canInstallUpdates, shownAutoLockMinutes, vaultFormProblem, type VaultFormMode } from './settings-rules.ts';

describe('vault form checks', () => {
  it.each<[VaultFormMode, string, string, string | null]>([
    ['enable', '1234567', '1234567', 'reglages.coffre.err.min8'],
    ['change', '1234567', '1234567', 'reglages.coffre.err.min8Nouveau'],
    ['enable', '12345678', '12345679', 'reglages.coffre.err.confirmation'],
    ['change', '12345678', '', 'reglages.coffre.err.confirmation'],
    ['enable', '12345678', '12345678', null],
    ['change', 'éééééééé', 'éééééééé', null],
    // The length is checked before the confirmation: a short password is refused for its length first.
    ['change', 'court', 'autre', 'reglages.coffre.err.min8Nouveau'],
    ['recovery-add', '', '', null],
    ['recovery-remove', '', '', null],
  ])('%s with %j / %j → %s', (mode, next, confirmation, problem) => {
    expect(vaultFormProblem(mode, { current: '', next, confirmation })).toBe(problem);
  });
});

describe('auto-lock delay shown', () => {
  it.each([
    [undefined, 15],
    [null, 15],
    [5, 5],
    [30, 30],
    [0, 0],
    // What the root cannot use never locks: the panel says so rather than claiming 15 minutes.
    ['10', 0],
    [-3, 0],
    [45, 45],
  ])('stored %j shows %j', (stored, shown) => {
    expect(shownAutoLockMinutes(stored)).toBe(shown);
  });

  it('keeps the offered order and slips in a delay stored by another version', () => {
    expect(autoLockOptions(15)).toEqual([5, 10, 15, 30, 0]);
    expect(autoLockOptions(45)).toEqual([5, 10, 15, 30, 45, 0]);
    expect(autoLockOptions(7)).toEqual([5, 7, 10, 15, 30, 0]);
  });
});

describe('updates', () => {
  it.each([
    ['appimage', true],
    ['deb', true],
    ['binaire', false],
    [undefined, false],
  ])('packaging %j can install: %s', (packaging, can) => {
    expect(canInstallUpdates(packaging)).toBe(can);
  });
});
