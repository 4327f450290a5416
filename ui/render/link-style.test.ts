import { describe, expect, it } from 'vitest';
import {
  dashFor,
  isCut,
  isRepaired,
  isStructural,
  lookAlikeTypes,
  resolvedStyle,
  strandCount,
  styleMaskedByStructure,
  styleSignature,
} from './link-style.ts';

describe('style queries', () => {
  it.each([
    ['mariage', true],
    ['divorce', true],
    ['filiation', true],
    ['jumeaux-mono', true],
    ['germain', false],
    ['normal', false],
    [undefined, false],
  ])('isStructural(%s) is %s', (type, expected) => {
    expect(isStructural(type)).toBe(expected);
  });

  it.each([
    ['normal', 'proche', 2, false, false],
    ['normal', 'fusionnelle-conflictuelle', 3, false, false],
    ['germain', 'rompue', 1, true, false],
    ['normal', 'rompue-reparee', 1, true, true],
    ['mariage', 'fusionnelle', 1, false, false],
    ['mariage', 'rompue-reparee', 1, false, false],
    ['normal', 'inconnue', 1, false, false],
  ])('%s %s: %d strands, cut %s, repaired %s', (structuralType, emotionalType, strands, cut, repaired) => {
    const data = { structuralType, emotionalType };
    expect([strandCount(data), isCut(data), isRepaired(data)]).toEqual([strands, cut, repaired]);
  });

  it.each([
    [{ structuralType: 'filiation', filiationKind: 'adoption' }, '7,4'],
    [{ structuralType: 'filiation', filiationKind: 'placement' }, '2,4'],
    [{ structuralType: 'filiation', filiationKind: 'biologique' }, undefined],
    [{ structuralType: 'filiation' }, undefined],
    // Kinds from an imported file that name no dash, inherited object members included, draw solid.
    [{ structuralType: 'filiation', filiationKind: 'toString' }, undefined],
    [{ structuralType: 'filiation', filiationKind: 'inconnue' }, undefined],
    [{ structuralType: 'union-libre' }, '5,4'],
    [{ structuralType: 'fiancailles' }, '2,3'],
    [{ structuralType: 'mariage' }, undefined],
    [{ structuralType: 'normal' }, '3,4'],
    [{ structuralType: 'germain' }, '3,4'],
    [{}, '3,4'],
  ])('dashFor %j with emotional dash 3,4', (data, expected) => {
    expect(dashFor(data, '3,4')).toBe(expected);
  });
});

describe('styleSignature', () => {
  it.each([
    [{ structuralType: 'normal' }, 'encre/2//1////'],
    [{ structuralType: 'normal', emotionalType: 'proche' }, 'vert/2//2////'],
    [{ structuralType: 'normal', emotionalType: 'conflictuelle' }, 'rouge/2//1/zig-seul///'],
    [{ structuralType: 'normal', emotionalType: 'proche-conflictuelle' }, 'rouge/2//2/zig-sur///'],
    [{ structuralType: 'normal', emotionalType: 'distante-conflictuelle' }, 'rouge/2/3,4/1/zig-sur///'],
    [{ structuralType: 'normal', emotionalType: 'rompue-reparee' }, 'vert/2//1//coupure/passerelle/'],
    [{ structuralType: 'normal', emotionalType: 'violence-sexuelle', direction: 'bToA' }, 'abus/3/10,4,2,4/1////fleche:bToA'],
    [{ structuralType: 'normal', emotionalType: 'negligence', direction: 'autre' }, 'abus/2/1,6/1////'],
    [{ structuralType: 'mariage', emotionalType: 'conflictuelle' }, 'rouge/2//1////'],
    [{ structuralType: 'union-libre', emotionalType: 'distante' }, 'gris/1.5/5,4/1////'],
  ])('%j', (data, expected) => {
    expect(styleSignature(data)).toBe(expected);
  });
});

describe('styleMaskedByStructure', () => {
  it.each([
    ['mariage', 'conflictuelle', true],
    ['mariage', 'distante', true],
    ['mariage', 'proche', true],
    ['filiation', 'rompue', true],
    ['germain', 'conflictuelle', false],
    ['normal', 'fusionnelle', false],
    ['mariage', 'normale', false],
    ['mariage', undefined, false],
    // The arrows stay on a filiation line, but its dash gives way to the filiation kind's.
    ['filiation', 'violence-psychologique', true],
  ])('%s with %s: %s', (structuralType, emotionalType, expected) => {
    expect(styleMaskedByStructure({ structuralType, emotionalType, direction: 'aToB' })).toBe(expected);
  });
});

describe('lookAlikeTypes', () => {
  const all = ['proche', 'fusionnelle', 'distante', 'conflictuelle', 'rompue', 'rompue-reparee', 'normale'];
  it('lists the qualities that look the same on a marriage', () => {
    expect(lookAlikeTypes({ structuralType: 'mariage', emotionalType: 'proche' }, all)).toEqual(['fusionnelle', 'rompue-reparee']);
  });

  it('counts a width difference under 1 as alike', () => {
    // On a marriage, distante is grey 1.5 and rompue grey 2: alike apart from the width.
    expect(lookAlikeTypes({ structuralType: 'mariage', emotionalType: 'distante' }, all)).toEqual(['rompue']);
  });

  it('finds none between two persons', () => {
    expect(lookAlikeTypes({ structuralType: 'normal', emotionalType: 'proche' }, all)).toEqual([]);
  });
});

describe('resolvedStyle arrows', () => {
  it.each([
    ['aToB', false, true],
    ['bToA', true, false],
    ['mutuelle', true, true],
    ['', false, false],
    [undefined, false, false],
  ])('violence-sexuelle %s: start %s, end %s', (direction, start, end) => {
    const style = resolvedStyle({ structuralType: 'normal', emotionalType: 'violence-sexuelle', direction });
    expect([style.arrowStart, style.arrowEnd]).toEqual([start, end]);
    expect([style.colour, style.width, style.dash]).toEqual(['#b91c1c', 3, '10,4,2,4']);
  });

  it('never arrows a relationship quality', () => {
    const style = resolvedStyle({ structuralType: 'normal', emotionalType: 'proche', direction: 'aToB' });
    expect(style.arrowStart || style.arrowEnd).toBe(false);
  });
});
