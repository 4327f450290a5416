import { describe, expect, it } from 'vitest';
import { areaOutlines } from './household-areas.ts';
import { frameOutlinePath, frameTitleCorners, householdFrames } from './households.ts';
import { person, placed } from './test-helpers.ts';
import type { FrameArea, GenogramNode, HouseholdFrame, PersonNode } from './types.ts';

const BOX = { width: 80, height: 95 };

function at(id: string, x: number, y: number, household = ''): PersonNode {
  const p = placed(person(id, id), x, y);
  return { ...p, ...BOX, data: { metadata: { ...p.data.metadata, household } } };
}

function areasOf(frame: HouseholdFrame): FrameArea[] {
  const areas = frame.data.areas ?? [{ x: 0, y: 0, width: frame.width, height: frame.height }];
  return areas.map((a) => ({ ...a, x: a.x + frame.position.x, y: a.y + frame.position.y }));
}

const covers = (areas: readonly FrameArea[], p: PersonNode, strictly: boolean) =>
  areas.some((a) =>
    strictly
      ? p.position.x >= a.x && p.position.x + BOX.width <= a.x + a.width && p.position.y >= a.y && p.position.y + BOX.height <= a.y + a.height
      : Math.min(p.position.x + BOX.width, a.x + a.width) - Math.max(p.position.x, a.x) > 1 &&
        Math.min(p.position.y + BOX.height, a.y + a.height) - Math.max(p.position.y, a.y) > 1,
  );

describe('a household frame that would hold someone else', () => {
  //   F ═ M                 the parents and two of their children live at home ([…]);
  //   A  X  C               X, born between them, has left: a plain box around the members would hold X
  const home = 'Foyer Martin';
  const cases: [string, GenogramNode[], string[], number][] = [
    [
      'a brother who left home, standing between two who live there',
      [at('F', 0, -230, home), at('M', 260, -230, home), at('A', 0, 0, home), at('X', 130, 0), at('C', 260, 0, home)],
      ['X'],
      1,
    ],
    [
      'two members of one row with nobody of theirs above, a stranger between (framed apart)',
      [at('A', 0, 0, home), at('X', 130, 0), at('C', 260, 0, home)],
      ['X'],
      2,
    ],
    [
      'a grandmother and a grandchild, the generation between elsewhere (framed apart)',
      [at('G', 0, -460, home), at('P', 0, -230), at('Q', 130, -230), at('K', 0, 0, home)],
      ['P', 'Q'],
      2,
    ],
  ];

  it.each(cases)('follows the members around %s', (_label, nodes, outside, pieces) => {
    const frame = householdFrames(nodes).find((f) => f.data.label === home)!;
    const areas = areasOf(frame);
    for (const p of nodes as PersonNode[]) {
      if (outside.includes(p.id)) expect(covers(areas, p, false), p.id).toBe(false);
      else expect(covers(areas, p, true), p.id).toBe(true);
    }
    expect(areaOutlines(frame.data.areas ?? [])).toHaveLength(pieces);
    expect(frameOutlinePath(frame)).toMatch(/^M.*Z$/);
    // A title on each piece, on the piece itself, not in the empty corner of the frame's box.
    const titles = frameTitleCorners(frame);
    expect(titles).toHaveLength(pieces);
    for (const t of titles) {
      const spot = { ...nodes[0], position: { x: frame.position.x + t.x + 1, y: frame.position.y + t.y + 1 } } as PersonNode;
      expect(areas.some((a) => spot.position.x > a.x && spot.position.x < a.x + a.width && spot.position.y > a.y && spot.position.y < a.y + a.height)).toBe(true);
    }
  });

  it('stays a plain box when nobody else stands in it', () => {
    const [frame] = householdFrames([at('F', 0, -230, home), at('M', 260, -230, home), at('A', 130, 0, home), at('X', 520, 0)]);
    expect(frame.data.areas).toBeUndefined();
    expect(frameOutlinePath(frame)).toBeNull();
    expect([frame.position, frame.width, frame.height]).toEqual([{ x: -30, y: -260 }, 400, 385]);
  });
});

describe('the outline of areas', () => {
  it('draws one loop around touching boxes and one around each hole', () => {
    const ring: FrameArea[] = [
      { x: 0, y: 0, width: 30, height: 10 },
      { x: 0, y: 20, width: 30, height: 10 },
      { x: 0, y: 0, width: 10, height: 30 },
      { x: 20, y: 0, width: 10, height: 30 },
    ];
    const loops = areaOutlines(ring);
    expect(loops).toHaveLength(2);
    expect(loops.map((l) => l.length).sort()).toEqual([4, 4]);
    expect(areaOutlines([{ x: 0, y: 0, width: 10, height: 10 }, { x: 5, y: 10, width: 10, height: 10 }])).toEqual([
      [{ x: 0, y: 0 }, { x: 10, y: 0 }, { x: 10, y: 10 }, { x: 15, y: 10 }, { x: 15, y: 20 }, { x: 5, y: 20 }, { x: 5, y: 10 }, { x: 0, y: 10 }],
    ]);
  });
});
