import { describe, expect, it } from 'vitest';
import { sampleFamily } from '../../render/sample-family.ts';
import { createFlowConverter } from './canvas-elements.ts';
import { createAreaCuller, DRAW_AHEAD_PX, nextDrawnArea, overlaps, REDRAW_WITHIN_PX, viewBox, type Box } from './drawn-area.ts';
import { displayedFromDrawing } from './test-displayed.ts';

const PANE = { width: 1000, height: 600 };

function viewAt(x: number, y: number, zoom: number): Box {
  return viewBox([-x * zoom, -y * zoom, zoom], PANE.width, PANE.height)!;
}

describe('the area drawn around the view', () => {
  it('is the view and some room ahead on every side, in screen pixels whatever the zoom', () => {
    for (const zoom of [0.5, 1, 2]) {
      const view = viewAt(100, 50, zoom);
      expect(view).toEqual({ x: 100, y: 50, width: PANE.width / zoom, height: PANE.height / zoom });
      const area = nextDrawnArea(null, view, zoom)!;
      expect(area.x).toBeCloseTo(100 - DRAW_AHEAD_PX / zoom);
      expect(area.width).toBeCloseTo(PANE.width / zoom + (2 * DRAW_AHEAD_PX) / zoom);
    }
  });

  const zoom = 1;
  const start = viewAt(0, 0, zoom);
  const area = nextDrawnArea(null, start, zoom)!;
  const travel = DRAW_AHEAD_PX - REDRAW_WITHIN_PX;
  it.each([
    ['a pan that stays well inside it', viewAt(travel, 0, zoom), false],
    ['a pan that brings its edge near', viewAt(travel + 1, 0, zoom), true],
    ['a pan upwards as far', viewAt(0, -travel - 1, zoom), true],
    ['a small zoom out (the view grows inside it)', viewBox([-40, -24, 0.92], PANE.width, PANE.height)!, false],
    ['a zoom out to half', viewAt(0, 0, 0.5), true],
    ['a zoom in to four times (it is far too large)', viewAt(300, 200, 4), true],
  ] as const)('is kept for %s: new area %s', (_what, view, redrawn) => {
    const zoomOf = PANE.width / view.width;
    const next = nextDrawnArea(area, view, zoomOf);
    expect(next !== null).toBe(redrawn);
    if (next) expect(overlaps(next, view) && next.x < view.x && next.x + next.width > view.x + view.width).toBe(true);
  });

  it('has no view before the pane is measured', () => {
    expect(viewBox([0, 0, 1], 0, 600)).toBeNull();
  });
});

describe('what is drawn of the family', () => {
  const { nodes, links } = sampleFamily();
  const elements = createFlowConverter()(displayedFromDrawing(nodes, links, { selectedPersonId: 'a' }));
  const xs = elements.nodes.map((n) => n.position.x);
  const middle = (Math.min(...xs) + Math.max(...xs)) / 2;
  // The left half of the family, and nothing of the right.
  const left: Box = { x: Math.min(...xs) - 500, y: -5000, width: middle - Math.min(...xs) + 500, height: 10000 };

  it('keeps the elements in the area as they are, hides the rest as copies of their records, and always draws the selected person', () => {
    const cull = createAreaCuller();
    const drawn = cull(elements, left);
    drawn.nodes.forEach((node, i) => {
      const original = elements.nodes[i];
      const inside = original.position.x + 100 < middle;
      const outside = original.position.x - 60 > middle;
      if (original.selected) expect(node).toBe(original);
      else if (inside) expect(node).toBe(original);
      else if (outside) expect(node).toEqual({ ...original, hidden: true });
    });
    expect(drawn.nodes.some((n) => n.hidden)).toBe(true);
    expect(drawn.nodes.find((n) => n.id === 'a')?.hidden).toBeUndefined();
    // Lines whose drawing lies wholly on the right are left out; the others are kept as they are.
    const kept = new Set(drawn.edges);
    const sides = { left: 0, right: 0 };
    for (const edge of elements.edges) {
      const xsOfLine = edge.data!.drawing.path.map((p) => p.x);
      if (Math.min(...xsOfLine) - 60 > middle) {
        sides.right += 1;
        expect(kept.has(edge)).toBe(false);
      }
      if (Math.max(...xsOfLine) + 60 < middle) {
        sides.left += 1;
        expect(kept.has(edge)).toBe(true);
      }
    }
    expect(sides.left > 0 && sides.right > 0).toBe(true);
  });

  it('hands back the same records for the same elements and area, and the same hidden copies for another area', () => {
    const cull = createAreaCuller();
    const first = cull(elements, left);
    expect(cull(elements, left)).toBe(first);
    const again = cull(elements, { ...left, y: left.y - 1 });
    expect(again.nodes.every((n, i) => n === first.nodes[i])).toBe(true);
  });

  it('draws nothing but the selected person before the pane has a size', () => {
    const drawn = createAreaCuller()(elements, null);
    expect(drawn.nodes.filter((n) => !n.hidden).map((n) => n.id)).toEqual(['a']);
    expect(drawn.edges).toEqual([]);
  });
});
