import { describe, expect, it } from 'vitest';
import { createPersonNode } from '../../model/index.ts';
import { groupsClearOfNeighbours, haloPlacement, type ScreenRect } from './halo-placement.ts';

function person(fields: { birthDate?: string; deathDate?: string }, pinned = false) {
  const node = createPersonNode('node-2', { firstName: 'Renée', lastName: 'Exemple', gender: 'femme' });
  const { metadata } = node.data;
  const identity = { ...metadata.identity, ...fields, isDeceased: fields.deathDate !== undefined };
  return { ...node, data: { ...node.data, metadata: { ...metadata, identity, pinned } } };
}

describe('where the halo stands around a person', () => {
  // The dates stand 14 canvas units above the symbol box, 26 when stacked on two lines; the padlock 6.
  it.each([
    ['nothing above the symbol', person({}), 1, 14],
    ['a birth year, natural size', person({ birthDate: '1933' }), 1, 20],
    ['a birth year, zoomed in twice', person({ birthDate: '1933' }), 2, 34],
    ['a birth year, zoomed out', person({ birthDate: '1933' }), 0.5, 14],
    ['stacked dates, natural size', person({ birthDate: '~1933', deathDate: '2018' }), 1, 32],
    ['stacked dates, zoomed in twice', person({ birthDate: '~1933', deathDate: '2018' }), 2, 58],
    ['stacked dates, zoomed out', person({ birthDate: '~1933', deathDate: '2018' }), 0.5, 20],
    ['a padlock only, zoomed in twice', person({}, true), 2, 18],
  ])('with %s, the parents button keeps clear of the labels above the symbol', (_case, node, zoom, parents) => {
    const place = haloPlacement(node, zoom);
    expect(place.parents).toBeCloseTo(parents);
    // The actions toolbar stays one button's height plus a gap above the parents button.
    expect(place.actions - place.parents).toBe(38);
  });

  it.each([0.5, 1, 2])('centres the side groups on the symbol at zoom %s', (zoom) => {
    expect(haloPlacement(person({ birthDate: '1933' }), zoom).symbolMiddle).toBe(30 * zoom);
  });
});

describe('halo groups clear of the neighbours', () => {
  // A symbol of 30 × 30 pixels (zoom 0.5) at (400, 300), and its groups at their usual places.
  const rect = (left: number, top: number, width: number, height: number): ScreenRect => ({ left, top, width, height });
  const groups = {
    parents: rect(355, 256, 120, 30),
    actions: rect(340, 218, 150, 30),
    partner: rect(276, 300, 110, 30),
    link: rect(444, 300, 70, 30),
    child: rect(380, 364, 70, 30),
  };
  const moved = (shift: { dx: number; dy: number } | undefined, from: ScreenRect) => rect(from.left + (shift?.dx ?? 0), from.top + (shift?.dy ?? 0), from.width, from.height);
  const overlap = (a: ScreenRect, b: ScreenRect) =>
    a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height && b.top < a.top + a.height;

  it('leaves every group where it is when nothing is near', () => {
    expect(groupsClearOfNeighbours(groups, [rect(0, 0, 30, 30)])).toEqual({ partner: { dx: 0, dy: 0 }, link: { dx: 0, dy: 0 }, actions: { dx: 0, dy: 0 } });
  });

  it.each([
    ['a partner drawn close on the right (symbol and name)', [rect(470, 300, 30, 30), rect(462, 334, 46, 8)], 'link'],
    ['a sibling drawn close on the left', [rect(330, 300, 30, 30), rect(322, 334, 46, 8)], 'partner'],
    ['parents drawn close above', [rect(360, 190, 30, 30), rect(440, 190, 30, 30), rect(352, 224, 46, 8)], 'actions'],
  ] as const)('moves the group that would hide %s, and no group then hides a neighbour or another group', (_case, neighbours, group) => {
    const shifts = groupsClearOfNeighbours(groups, neighbours);
    expect(shifts[group]).not.toEqual({ dx: 0, dy: 0 });
    const placed = [
      groups.parents,
      groups.child,
      moved(shifts.partner, groups.partner),
      moved(shifts.link, groups.link),
      moved(shifts.actions, groups.actions),
    ];
    for (const [i, a] of placed.entries()) {
      for (const n of neighbours) expect(overlap(a, n)).toBe(false);
      for (const b of placed.slice(i + 1)) expect(overlap(a, b)).toBe(false);
    }
  });

  it('keeps the usual place, or the place that covers least, when there is no clear one', () => {
    const everywhere = [rect(0, 0, 1000, 1000)];
    expect(groupsClearOfNeighbours(groups, everywhere)).toEqual({ partner: { dx: 0, dy: 0 }, link: { dx: 0, dy: 0 }, actions: { dx: 0, dy: 0 } });
  });

  it('never moves a group past the edge of the pane', () => {
    // A sibling close on the left, and the pane's left edge just left of the symbol: the partner button may not go
    // left of the child button, so it goes under it.
    const neighbours = [rect(330, 300, 30, 30), rect(322, 334, 46, 8)];
    const pane = rect(300, 0, 1000, 800);
    const shift = groupsClearOfNeighbours(groups, neighbours, pane).partner!;
    const placed = moved(shift, groups.partner);
    expect(placed.left).toBeGreaterThanOrEqual(pane.left);
    expect(neighbours.some((n) => overlap(placed, n))).toBe(false);
    expect(placed.top).toBeGreaterThan(groups.child.top);
  });
});
