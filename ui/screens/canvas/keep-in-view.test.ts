import { describe, expect, it } from 'vitest';
import { haloReach, VIEW_MARGIN, viewportShowing, type CanvasBox, type Viewport } from './keep-in-view.ts';

const PANE = { width: 800, height: 600 };
const box = (x: number, y: number, width = 84, height = 118): CanvasBox => ({ x, y, width, height });
const show = (b: CanvasBox, viewport: Viewport) => viewportShowing(b, viewport, PANE.width, PANE.height);

describe('the pan that shows a box whole', () => {
  it.each<[string, CanvasBox, Viewport, Viewport | null]>([
    ['already inside, left alone', box(300, 200), { x: 0, y: 0, zoom: 1 }, null],
    ['above the view: moved down to the margin', box(100, -900), { x: 0, y: 0, zoom: 1 }, { x: 0, y: 900 + VIEW_MARGIN, zoom: 1 }],
    ['past the right edge: moved left to the margin', box(1000, 200), { x: 0, y: 0, zoom: 1 }, { x: 800 - VIEW_MARGIN - 1084, y: 0, zoom: 1 }],
    ['too close to the bottom edge for the name field', box(300, 500), { x: 0, y: 0, zoom: 1 }, { x: 0, y: 600 - VIEW_MARGIN - 618, zoom: 1 }],
    ['at half zoom, in screen pixels, the zoom kept', box(-400, 0), { x: 10, y: 20, zoom: 0.5 }, { x: VIEW_MARGIN + 200, y: VIEW_MARGIN, zoom: 0.5 }],
  ])('%s', (_case, b, viewport, expected) => {
    expect(show(b, viewport)).toEqual(expected);
  });

  it('aligns a box larger than the pane on its top-left corner', () => {
    expect(show(box(0, 0, 2000, 2000), { x: 500, y: 500, zoom: 1 })).toEqual({ x: 0, y: 0, zoom: 1 });
  });

  it.each([0.5, 1, 2])('leaves room for the halo of a selected person, in screen pixels, at zoom %s', (zoom) => {
    const reach = haloReach(zoom);
    expect(Math.min(reach.top, reach.left, reach.right, reach.bottom)).toBeGreaterThanOrEqual(0);
    // A person just inside the top edge: its footprint is in view, its halo's top groups are not.
    const viewport = { x: 300, y: VIEW_MARGIN, zoom };
    const person = box(0, 0, 84, 118);
    expect(show(person, viewport)).toBeNull();
    const moved = viewportShowing(person, viewport, PANE.width, PANE.height, VIEW_MARGIN, reach);
    expect(moved).toEqual({ x: 300, y: viewport.y + reach.top, zoom });
    // Beside the left edge, the partner button needs room too.
    const left = viewportShowing(box(-300 / zoom, 200), { x: 0, y: 0, zoom }, PANE.width, PANE.height, VIEW_MARGIN, reach)!;
    expect(left.x).toBeCloseTo(300 + VIEW_MARGIN + reach.left);
  });
});
