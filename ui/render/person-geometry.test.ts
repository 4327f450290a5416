import { describe, expect, it } from 'vitest';
import {
  attachXToward,
  bottomAnchor,
  genderShape,
  shapeHalfWidth,
  sideAnchorX,
  sideFacing,
  topAnchor,
  unionAttachY,
} from './person-geometry.ts';

describe('genderShape', () => {
  it.each([
    ['homme', 5, { kind: 'rect', x: 5, y: 5, width: 50, height: 50 }],
    ['femme', 5, { kind: 'circle', cx: 30, cy: 30, r: 25 }],
    ['femme', 17, { kind: 'circle', cx: 30, cy: 30, r: 13 }],
    ['non-binaire', 5, { kind: 'path', d: 'M 5 30 A 25 25 0 0 1 55 30 L 55 55 L 5 55 Z' }],
    ['non-binaire', 2.5, { kind: 'path', d: 'M 2.5 30 A 27.5 27.5 0 0 1 57.5 30 L 57.5 57.5 L 2.5 57.5 Z' }],
    ['', 5, { kind: 'polygon', points: [{ x: 30, y: 5 }, { x: 55, y: 30 }, { x: 30, y: 55 }, { x: 5, y: 30 }] }],
    ['autre', 2, { kind: 'polygon', points: [{ x: 30, y: 2 }, { x: 58, y: 30 }, { x: 30, y: 58 }, { x: 2, y: 30 }] }],
  ])('%s at inset %d', (gender, inset, expected) => {
    expect(genderShape(gender, inset)).toEqual(expected);
  });
});

describe('shapeHalfWidth', () => {
  it.each([
    ['homme', 16, 25],
    ['femme', 16, 19.21],
    ['non-binaire', 16, 25],
    ['', 16, 9],
    ['non-binaire', -16, 19.21],
    ['femme', 0, 25],
    ['femme', 25, 0],
    ['', -25, 0],
    ['homme', 26, null],
    ['femme', -25.5, null],
  ])('%s at dy %d', (gender, dy, expected) => {
    expect(shapeHalfWidth(gender, dy)).toBe(expected);
  });
});

describe('sideAnchorX', () => {
  it.each([
    [100, 'homme', 'left', 16, '', 105],
    [100, 'homme', 'right', 16, '', 155],
    [100, 'femme', 'left', 16, '', 110.79],
    [100, 'femme', 'right', 16, '', 149.21],
    [100, '', 'right', 16, '', 139],
    [100, 'homme', 'left', 26, '', 100],
    [100, 'femme', 'right', 26, '', 160],
    [100, 'femme', 'left', 16, 'grossesse', 100],
    [100, 'homme', 'right', 0, 'mort-ne', 160],
  ] as const)('x %d %s %s dy %d life "%s"', (x, gender, side, dy, life, expected) => {
    expect(sideAnchorX(x, gender, side, dy, life)).toBe(expected);
  });
});

describe('top and bottom anchors', () => {
  it.each([
    ['', { x: 130, y: 205 }, { x: 130, y: 255 }],
    ['grossesse', { x: 130, y: 200 }, { x: 130, y: 260 }],
    ['fausse-couche', { x: 130, y: 200 }, { x: 130, y: 260 }],
  ])('life symbol "%s"', (life, top, bottom) => {
    expect(topAnchor(100, 200, life)).toEqual(top);
    expect(bottomAnchor(100, 200, life)).toEqual(bottom);
  });
});

describe('union attachment', () => {
  it.each([
    ['union at the union level', 0, 46, 0, 46],
    ['union raised by 10', 0, 36, 0, 36],
    ['union lowered by 10 raises the point too', 0, 56, 0, 36],
    ['never above the shape top', 0, -30, 0, 5],
    ['union in another generation', 0, 46 + 115, 0, 46],
    ['shift is added', 0, 46, -2.5, 43.5],
    ['shift on a far union', 0, 400, 2.5, 48.5],
  ])('%s', (_name, y, cy, shift, expected) => {
    expect(unionAttachY(y, cy, shift)).toBe(expected);
  });

  it('faces the union and meets the outline at the leaving height', () => {
    expect(sideFacing(0, 100)).toBe('right');
    expect(sideFacing(100, 50)).toBe('left');
    expect(sideFacing(0, 30)).toBe('right');
    // A woman at (0, 0) leaving at the union level toward a union on her right.
    expect(attachXToward(0, 0, 'femme', '', 200, 46)).toBe(49.21);
    // A diamond toward a union on the left, at the centre height: half-width 25.
    expect(attachXToward(200, 0, '', '', 0, 30)).toBe(205);
  });
});
