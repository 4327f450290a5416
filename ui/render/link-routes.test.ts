import { describe, expect, it } from 'vitest';
import { SYMBOL } from './constants.ts';
import { childLink, directLink, partnerLink, person, union } from './drawing-fixtures.ts';
import { drawLink, type LinkDrawing } from './link-drawing.ts';
import { drawLinks } from './link-layer.ts';
import { withDerivedOffsets } from './link-offsets.ts';
import { buildDrawingIndex } from './link-roles.ts';
import { SymbolRows } from './link-routes.ts';
import type { PolylinePrimitive } from './primitives.ts';
import type { LinkView, NodeView, Point } from './types.ts';

function draw(nodes: NodeView[], links: LinkView[], id: string, target: 'canvas' | 'document' = 'document'): LinkDrawing {
  return drawLinks(nodes, links, target).find((d) => d.id === id)!;
}

/** Whether a piece of the path passes through the inside of a person's symbol (less a 3 grazing margin). */
function throughSymbol(path: readonly Point[], node: NodeView): boolean {
  const hit = new Set<string>();
  const rows = new SymbolRows([node]);
  const grazing = { left: -3, top: -3, right: -3, bottom: -3 };
  for (let i = 1; i < path.length; i++) rows.crossed(path[i - 1], path[i], grazing, () => false, hit);
  return hit.size > 0;
}

function pathLength(path: readonly Point[]): number {
  return path.slice(1).reduce((sum, p, i) => sum + Math.hypot(p.x - path[i].x, p.y - path[i].y), 0);
}

describe('sibling lines along a row', () => {
  // Parents p and q; their children a, b, c in a row. s stands in the row but is no child of theirs; h is a child of
  // p by another partner (a half-sibling of a and c through p only).
  const parents = [person('p', 0, -230, { gender: 'homme' }), person('q', 200, -230, { gender: 'femme' }), union('u', 118, -196)];
  const family = (between: NodeView, extra: LinkView[] = []): { nodes: NodeView[]; links: LinkView[] } => ({
    nodes: [...parents, person('a', 0, 0), between, person('c', 240, 0)],
    links: [
      partnerLink('pu', 'p', 'u', 'union-left'),
      partnerLink('qu', 'q', 'u', 'union-right'),
      childLink('fa', 'u', 'a'),
      childLink('fc', 'u', 'c'),
      ...extra,
      directLink('ac', 'a', 'c', { structuralType: 'germain' }),
    ],
  });

  it.each([
    ['a brother of both stays straight', person('b', 120, 0), [childLink('fb', 'u', 'b')], 2],
    ['a stranger goes around the row', person('s', 120, 0), [], 4],
    ['a half-brother of both through their father stays straight', person('h', 120, 0), [childLink('fh', 'p', 'h', {}, true)], 2],
  ])('a sibling line over %s', (_, between, extra, points) => {
    const { nodes, links } = family(between, extra);
    const d = draw(nodes, links, 'ac');
    expect(d.path).toHaveLength(points);
    if (points === 4) {
      // Up from each end, across 46 above the row's tops, down.
      expect(d.path.map((p) => p.y)).toEqual([46, -46, -46, 46]);
      expect(throughSymbol(d.path, between)).toBe(false);
    }
  });

  it('takes the next height rather than run along a children bar', () => {
    // The stranger's single parent stands so that the bar over its child runs 46 above the row, where the run would.
    const { nodes, links } = family(person('s', 120, 0), [childLink('fs', 'o', 's', {}, true)]);
    const all = [...nodes, person('o', -100, -152)];
    expect(draw(all, links, 'fs').path[1].y).toBe(-46);
    expect(draw(all, links, 'ac').path[1].y).toBe(-56);
  });

  it('sets the legs of a sibling line and an emotional line between the same two persons apart, the lower inside', () => {
    const { nodes, links } = family(person('s', 120, 0), [directLink('e', 'a', 'c', { emotionalType: 'proche' })]);
    const [lower, upper] = [draw(nodes, links, 'ac'), draw(nodes, links, 'e')].sort((p, q) => q.path[2].y - p.path[2].y);
    // The legs stand at the two ends of the run across, the path's highest piece.
    const legs = (d: LinkDrawing) => {
      const top = Math.min(...d.path.map((p) => p.y));
      return d.path.filter((p) => p.y === top).map((p) => p.x).sort((x, y) => x - y);
    };
    const [inLeft, inRight] = legs(lower);
    const [outLeft, outRight] = legs(upper);
    expect(inLeft).toBeGreaterThan(outLeft);
    expect(inRight).toBeLessThan(outRight);
  });

  it('stacks a sibling line and an emotional line drawn around one row, the shorter nearer the row', () => {
    const { nodes, links } = family(person('s', 120, 0), [directLink('e', 'a', 'd', { emotionalType: 'proche' })]);
    const lanes = [draw([...nodes, person('d', 360, 0)], links, 'ac'), draw([...nodes, person('d', 360, 0)], links, 'e')].map((d) => d.path[1].y);
    expect(lanes).toEqual([-46, -56]);
  });
});

describe('direct lines between rows', () => {
  // a in the upper row; b in the lower row, 600 to the right; n stands left of b, where a straight line from a's
  // right side to b's left side would pass through its symbol.
  const nodes = [person('a', 0, 0, { gender: 'homme' }), person('n', 480, 230, { gender: 'homme' }), person('b', 600, 230, { gender: 'homme' })];

  it('bends a line that would cross a third symbol until it clears it, arrows at the ends, label at the middle', () => {
    const link = directLink('x', 'a', 'b', { emotionalType: 'violence-physique', direction: 'aToB', dateDebut: '1990' });
    const straight = [
      { x: 55, y: 46 },
      { x: 605, y: 276 },
    ];
    expect(throughSymbol(straight, nodes[1])).toBe(true);
    const d = draw(nodes, [link], 'x');
    expect(d.path.length).toBeGreaterThan(2);
    expect(d.path[0]).toEqual(straight[0]);
    expect(d.path.at(-1)).toEqual(straight[1]);
    expect(throughSymbol(d.path, nodes[1])).toBe(false);
    // A small bend: well under twice the straight length.
    expect(pathLength(d.path)).toBeLessThan(1.5 * pathLength(straight));
    // The zigzag of physical violence follows every piece; the arrowhead is on the last piece, at b.
    const marked = d.strokes.filter((s) => 'markerEnd' in s || 'markerStart' in s) as PolylinePrimitive[];
    expect(marked).toHaveLength(1);
    expect(marked[0].points.at(-1)).toEqual(straight[1]);
    expect(d.zigzag![0]).toEqual(straight[0]);
    expect(d.zigzag!.at(-1)).toEqual(straight[1]);
    // The label stands 8 above the point halfway along the path.
    let rest = pathLength(d.path) / 2;
    let half = d.path[0];
    for (let i = 1; i < d.path.length; i++) {
      const piece = Math.hypot(d.path[i].x - d.path[i - 1].x, d.path[i].y - d.path[i - 1].y);
      if (rest <= piece) {
        const t = rest / piece;
        half = { x: d.path[i - 1].x + (d.path[i].x - d.path[i - 1].x) * t, y: d.path[i - 1].y + (d.path[i].y - d.path[i - 1].y) * t };
        break;
      }
      rest -= piece;
    }
    expect(d.label!.x).toBeCloseTo(half.x, 5);
    expect(d.label!.y).toBeCloseTo(half.y - 8, 5);
  });

  it('keeps the straight line when nobody stands on it', () => {
    const clear = [nodes[0], person('n', 480, 460), nodes[2]];
    expect(draw(clear, [directLink('x', 'a', 'b', { emotionalType: 'proche' })], 'x').path).toHaveLength(2);
  });

  it('draws the same route on the canvas as in the document', () => {
    // The canvas draws each link from the displayed copies, which carry the derived offsets and routes.
    const row = [person('r', 120, 0), person('t', 240, 0)];
    const all = [...nodes, ...row];
    const links = [directLink('x', 'a', 'b', { emotionalType: 'conflictuelle' }), directLink('y', 'a', 't', { structuralType: 'germain' })];
    const displayed = withDerivedOffsets(all, links);
    const index = buildDrawingIndex(all, displayed);
    for (const link of displayed) {
      const printed = draw(all, links, link.id).path;
      expect(printed.length, link.id).toBeGreaterThan(2);
      expect(drawLink(link, index, 'canvas')!.path, link.id).toEqual(printed);
    }
  });
});

describe('symbol rows', () => {
  it('finds the same symbols on a segment as a check of every symbol', () => {
    // A fixed pseudo-random scatter: persons on a few rows and some pinned anywhere, segments in every direction.
    let seed = 7;
    const random = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648);
    const nodes: NodeView[] = [];
    for (let i = 0; i < 120; i++) {
      const y = i % 5 === 0 ? Math.round(random() * 900) : 230 * Math.floor(random() * 4);
      nodes.push(person(`p${i}`, Math.round(random() * 2000), y));
    }
    const rows = new SymbolRows(nodes);
    const reach = { left: 8, top: 18, right: 8, bottom: 22 };
    // A symbol is crossed when an end of the segment lies inside its box or the segment crosses one of the box's
    // edges; a segment passing within half a unit of a corner may go either way.
    const cross = (p: Point, q: Point, r: Point, t: Point) => {
      const side = (o: Point, u: Point, v: Point) => Math.sign((u.x - o.x) * (v.y - o.y) - (u.y - o.y) * (v.x - o.x));
      return side(p, q, r) * side(p, q, t) < 0 && side(r, t, p) * side(r, t, q) < 0;
    };
    const sampled = (a: Point, b: Point, slack: number) =>
      nodes
        .filter((n) => {
          const l = n.position.x - reach.left - slack;
          const r = n.position.x + SYMBOL.box + reach.right + slack;
          const t = n.position.y - reach.top - slack;
          const btm = n.position.y + SYMBOL.box + reach.bottom + slack;
          const within = (p: Point) => p.x > l && p.x < r && p.y > t && p.y < btm;
          const corners = [{ x: l, y: t }, { x: r, y: t }, { x: r, y: btm }, { x: l, y: btm }];
          return within(a) || within(b) || corners.some((c, i) => cross(a, b, c, corners[(i + 1) % 4]));
        })
        .map((n) => n.id);
    for (let k = 0; k < 200; k++) {
      const a = { x: random() * 2000, y: random() * 900 };
      const b = k % 4 === 0 ? { x: random() * 2000, y: a.y } : { x: random() * 2000, y: random() * 900 };
      const found = new Set<string>();
      rows.crossed(a, b, reach, () => false, found);
      const where = `${JSON.stringify(a)} ${JSON.stringify(b)}`;
      for (const id of sampled(a, b, -0.5)) expect(found.has(id), `${id} missed on ${where}`).toBe(true);
      const near = new Set(sampled(a, b, 0.5));
      for (const id of found) expect(near.has(id), `${id} wrongly found on ${where}`).toBe(true);
    }
  });
});
