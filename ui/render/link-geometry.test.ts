import { describe, expect, it } from 'vitest';
import {
  coupleMarkX,
  cutBars,
  cutSegments,
  elbowPath,
  handlePoint,
  monozygoticBar,
  offsetElbow,
  offsetSegment,
  parallelStrands,
  repairBridge,
  separationMarks,
  twinApex,
  unitFrame,
  zigzagPath,
} from './link-geometry.ts';
import type { NodeView } from './types.ts';

const person = (gender: string, lifeSymbol = ''): NodeView => ({
  id: 'p',
  type: 'genogram',
  position: { x: 100, y: 200 },
  data: { metadata: { identity: { gender, lifeSymbol } } },
});
const union: NodeView = { id: 'u', type: 'union', position: { x: 100, y: 200 }, data: {} };

describe('handlePoint', () => {
  it.each([
    [union, 'union-children', { x: 112, y: 212 }],
    [union, 'union-left', { x: 100, y: 212 }],
    [union, 'union-right', { x: 124, y: 212 }],
    [union, 'top', { x: 112, y: 200 }],
    [person('homme'), 'top', { x: 130, y: 205 }],
    [person('homme', 'grossesse'), 'top', { x: 130, y: 200 }],
    [person('femme'), 'bottom', { x: 130, y: 255 }],
    [person('femme'), 'left', { x: 110.79, y: 246 }],
    [person(''), 'right', { x: 139, y: 246 }],
    [person('femme', 'ivg'), 'right', { x: 160, y: 246 }],
    [person('homme'), 'autre', { x: 130, y: 246 }],
  ])('%#: %s', (node, handle, expected) => {
    expect(handlePoint(node, handle)).toEqual(expected);
  });
});

describe('elbowPath and offsetElbow', () => {
  it.each([
    ['level', [0, 46, 200, 46], [[0, 46], [200, 46]]],
    ['bends 12 before a union on the right', [0, 46, 200, 80], [[0, 46], [188, 46], [188, 80], [200, 80]]],
    ['bends 12 before a union on the left', [300, 46, 200, 20], [[300, 46], [212, 46], [212, 20], [200, 20]]],
    ['bends in the middle when close', [0, 46, 10, 80], [[0, 46], [5, 46], [5, 80], [10, 80]]],
  ])('%s', (_name, [x1, y1, x2, y2], expected) => {
    expect(elbowPath(x1, y1, x2, y2).map((p) => [p.x, p.y])).toEqual(expected);
  });

  it.each([
    ['right and down, upper strand moves out', [[0, 46], [188, 46], [188, 80], [200, 80]], -2.5, 190.5],
    ['right and down, lower strand moves in', [[0, 46], [188, 46], [188, 80], [200, 80]], 2.5, 185.5],
    ['left and down', [[300, 46], [212, 46], [212, 80], [200, 80]], -2.5, 209.5],
    ['right and up', [[0, 46], [188, 46], [188, 20], [200, 20]], -2.5, 185.5],
  ])('%s', (_name, points, s, bendX) => {
    const moved = offsetElbow(points.map(([x, y]) => ({ x, y })), s);
    expect(moved[1].x).toBe(bendX);
    expect(moved[2].x).toBe(bendX);
    expect(moved[0]).toEqual({ x: points[0][0], y: points[0][1] });
    expect(moved[3]).toEqual({ x: points[3][0], y: points[3][1] });
  });

  it('leaves two-point paths unchanged', () => {
    const line = [{ x: 0, y: 0 }, { x: 10, y: 0 }];
    expect(offsetElbow(line, 2.5)).toEqual(line);
  });
});

describe('frames, offsets and strands', () => {
  it('gives the unit direction and normal, none for a point', () => {
    expect(unitFrame(0, 0, 10, 0)).toEqual({ u: { x: 1, y: 0 }, n: { x: -0, y: 1 } });
    expect(unitFrame(5, 5, 5, 5)).toBeNull();
  });

  it('moves a segment along its normal', () => {
    expect(offsetSegment(0, 0, 10, 0, 4.5)).toEqual({ x1: 0, y1: 4.5, x2: 10, y2: 4.5 });
    expect(offsetSegment(0, 0, 0, 10, 4.5)).toEqual({ x1: -4.5, y1: 0, x2: -4.5, y2: 10 });
    expect(offsetSegment(1, 1, 1, 1, 4)).toEqual({ x1: 1, y1: 1, x2: 1, y2: 1 });
  });

  const seg = { x1: 0, y1: 0, x2: 100, y2: 0 };
  it.each([
    [1, [0]],
    [2, [-2, 2]],
    [3, [-4, 0, 4]],
  ])('%d strands lie at %j', (count, offsets) => {
    expect(parallelStrands(seg, count).map((s) => s.y1)).toEqual(offsets);
  });

  it('rounds diagonal strands to 0.01', () => {
    const [a] = parallelStrands({ x1: 0, y1: 0, x2: 30, y2: 40 }, 2);
    expect(a).toEqual({ x1: 1.6, y1: -1.2, x2: 31.6, y2: 38.8 });
  });
});

describe('cut and bridge', () => {
  const seg = { x1: 0, y1: 10, x2: 100, y2: 10 };
  it('breaks the line by 5 at its middle', () => {
    expect(cutSegments(seg)).toEqual([
      { x1: 0, y1: 10, x2: 47.5, y2: 10 },
      { x1: 52.5, y1: 10, x2: 100, y2: 10 },
    ]);
  });

  it('puts two bars 9 long across the gap', () => {
    expect(cutBars(seg)).toEqual([
      { x1: 47.5, y1: 5.5, x2: 47.5, y2: 14.5 },
      { x1: 52.5, y1: 5.5, x2: 52.5, y2: 14.5 },
    ]);
  });

  it('arcs 9 wide above a line drawn left to right', () => {
    expect(repairBridge(seg)).toEqual({ from: { x: 45.5, y: 10 }, control: { x: 50, y: -8 }, to: { x: 54.5, y: 10 } });
  });
});

describe('zigzagPath', () => {
  it.each([
    ['horizontal, moves in y', [0, 0, 40, 0, 4], [[0, 0], [10, -7], [20, 7], [30, -7], [40, 0]]],
    ['vertical, moves in x', [0, 0, 0, 30, 3], [[0, 0], [-7, 10], [7, 20], [0, 30]]],
    ['diagonal at 45° moves in y', [0, 0, 20, 20, 2], [[0, 0], [10, 3], [20, 20]]],
  ])('%s', (_name, [x1, y1, x2, y2, steps], expected) => {
    expect(zigzagPath(x1, y1, x2, y2, steps).map((p) => [p.x, p.y])).toEqual(expected);
  });
});

describe('twins', () => {
  it('puts the apex 34 above the higher twin, and the bar at 0.55 from it', () => {
    const apex = twinApex(0, 100, 100, 90);
    expect(apex).toEqual({ x: 50, y: 56 });
    const bar = monozygoticBar([{ x: 0, y: 100 }, { x: 100, y: 100 }], { x: 50, y: 66 });
    expect(bar.x1).toBeCloseTo(22.5);
    expect(bar.x2).toBeCloseTo(77.5);
    expect(bar.y1).toBeCloseTo(84.7);
    expect(bar.y2).toBeCloseTo(84.7);
  });
});

describe('separationMarks', () => {
  it.each([
    ['single', [{ x1: 96, y1: 42, x2: 104, y2: 58 }]],
    ['double', [{ x1: 90.5, y1: 42, x2: 98.5, y2: 58 }, { x1: 101.5, y1: 42, x2: 109.5, y2: 58 }]],
    ['none', []],
  ])('%s', (kind, expected) => {
    expect(separationMarks(kind, 100, 50)).toEqual(expected);
  });
});

describe('coupleMarkX', () => {
  it.each([
    ['middle of the gap', [0, 200, 77, false], 130],
    ['order does not matter', [200, 0, 77, false], 130],
    ['not level', [0, 200, 77, true], 77],
    ['a missing partner', [null, 200, 77, false], 77],
  ] as const)('%s', (_name, [x1, x2, fallback, notLevel], expected) => {
    expect(coupleMarkX(x1, x2, fallback, notLevel)).toBe(expected);
  });
});
