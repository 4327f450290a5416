import { describe, expect, it } from 'vitest';
import { translate } from '../i18n/index.ts';
import { LINK } from './constants.ts';
import { childLink, directLink, partnerLink, person, union } from './drawing-fixtures.ts';
import { canvasLabelPlacement, drawLink, type LinkDrawing } from './link-drawing.ts';
import { drawLinks } from './link-layer.ts';
import { buildDrawingIndex } from './link-roles.ts';
import type { LinePrimitive, PolylinePrimitive, TextPrimitive } from './primitives.ts';
import { estimatedTextWidth } from './text-width.ts';
import type { LinkView, NodeView } from './types.ts';

// Two men side by side: a direct link runs from (55, 46) to (205, 46).
const pair = [person('a', 0, 0, { gender: 'homme' }), person('b', 200, 0, { gender: 'homme' })];

function draw(nodes: NodeView[], links: LinkView[], id: string, target: 'canvas' | 'document' = 'document'): LinkDrawing {
  return drawLinks(nodes, links, target).find((d) => d.id === id)!;
}

function direct(emotionalType: string, extra: Record<string, unknown> = {}): LinkDrawing {
  return draw(pair, [directLink('x', 'a', 'b', { emotionalType, ...extra })], 'x');
}

describe('styled straight lines', () => {
  it('draws proche as two green lines 4 apart, 2 wide', () => {
    const d = direct('proche');
    expect(d.strokes).toEqual([
      { kind: 'line', x1: 55, y1: 44, x2: 205, y2: 44, stroke: '#059669', strokeWidth: 2, fill: 'none' },
      { kind: 'line', x1: 55, y1: 48, x2: 205, y2: 48, stroke: '#059669', strokeWidth: 2, fill: 'none' },
    ]);
    expect(d.zigzag).toBeNull();
  });

  it('draws fusionnelle as three lines at −4, 0 and +4', () => {
    expect(direct('fusionnelle').strokes.map((s) => (s as LinePrimitive).y1)).toEqual([42, 46, 50]);
  });

  it('draws conflictuelle as the zigzag alone, 12 steps in the document and 10 on the canvas', () => {
    const d = direct('conflictuelle');
    expect(d.strokes).toHaveLength(1);
    const zig = d.strokes[0] as PolylinePrimitive;
    expect(zig).toMatchObject({ kind: 'polyline', stroke: '#dc2626', strokeWidth: 2 });
    expect(zig.points).toHaveLength(13);
    expect(zig.points[1]).toEqual({ x: 67.5, y: 39 });
    expect(zig.points[2]).toEqual({ x: 80, y: 53 });
    const canvas = draw(pair, [directLink('x', 'a', 'b', { emotionalType: 'conflictuelle' })], 'x', 'canvas');
    expect((canvas.strokes[0] as PolylinePrimitive).points).toHaveLength(11);
  });

  it('draws distante-conflictuelle as a dashed red line with an undashed zigzag over it', () => {
    const d = direct('distante-conflictuelle');
    expect(d.strokes.map((s) => [s.kind, (s as LinePrimitive).dash])).toEqual([
      ['line', '3,4'],
      ['polyline', undefined],
    ]);
  });

  it('draws proche-conflictuelle as two red strands with the zigzag over them', () => {
    expect(direct('proche-conflictuelle').strokes.map((s) => s.kind)).toEqual(['line', 'line', 'polyline']);
  });

  it('breaks rompue-reparee by 5, with two bars and a bridge rising above the line', () => {
    const d = direct('rompue-reparee');
    expect(d.strokes.map((s) => s.kind)).toEqual(['line', 'line', 'line', 'line', 'quad']);
    expect(d.strokes[0]).toMatchObject({ x1: 55, x2: 127.5, stroke: '#059669' });
    expect(d.strokes[1]).toMatchObject({ x1: 132.5, x2: 205 });
    expect(d.strokes[2]).toMatchObject({ x1: 127.5, y1: 41.5, x2: 127.5, y2: 50.5, strokeWidth: 2 });
    expect(d.strokes[4]).toMatchObject({ from: { x: 125.5, y: 46 }, control: { x: 130, y: 28 }, to: { x: 134.5, y: 46 } });
  });

  it.each([
    ['bToA', 'markerStart'],
    ['aToB', 'markerEnd'],
  ])('puts the arrowhead of violence-sexuelle %s on the %s', (direction, end) => {
    const [line] = direct('violence-sexuelle', { direction }).strokes as LinePrimitive[];
    expect(line).toMatchObject({ stroke: '#b91c1c', strokeWidth: 3, dash: '10,4,2,4', [end]: 'abuse-arrow' });
    expect(Object.keys(line).filter((k) => k.startsWith('marker'))).toEqual([end]);
  });

  it('puts arrowheads at both ends for mutuelle, none without direction, one marker per link on the canvas', () => {
    expect(direct('violence-sexuelle', { direction: 'mutuelle' }).strokes[0]).toMatchObject({ markerStart: 'abuse-arrow', markerEnd: 'abuse-arrow' });
    expect(direct('violence-sexuelle').arrowMarker).toBeNull();
    const canvas = draw(pair, [directLink('x', 'a', 'b', { emotionalType: 'negligence', direction: 'aToB' })], 'x', 'canvas');
    expect(canvas.arrowMarker).toBe('abuse-arrow-x');
    expect(canvas.strokes[0]).toMatchObject({ markerEnd: 'abuse-arrow-x' });
  });

  it('carries the arrows on the zigzag of physical violence', () => {
    const d = direct('violence-physique', { direction: 'aToB' });
    expect(d.strokes).toHaveLength(1);
    expect(d.strokes[0]).toMatchObject({ kind: 'polyline', markerEnd: 'abuse-arrow', strokeWidth: 2.5 });
  });

  it('writes the incest text 15 below the middle and the label 8 above it', () => {
    const d = direct('violence-sexuelle', { incest: true, dateDebut: '1990' });
    expect(d.incest).toMatchObject({ x: 130, y: 61, lines: [translate('notation.inceste')], size: 10.5, fill: '#b91c1c', halo: 3 });
    expect(d.label).toMatchObject({ x: 130, y: 38, lines: [`${translate('notation.periode.depuis')} 1990`] });
  });

  // Parent a at (0, 0) above child c at (0, 230): a filiation from one parent runs from (30, 55) to (30, 235).
  const generations = [person('a', 0, 0, { gender: 'homme' }), person('c', 0, 230), person('b', 200, 0, { gender: 'homme' })];
  it.each([
    ['a sibling line', pair, directLink('x', 'a', 'b', { structuralType: 'germain', incest: true }), { x: 130, y: 61 }],
    ['a filiation from one parent', generations, childLink('x', 'a', 'c', { incest: true }, true), { x: 30, y: 160 }],
    ['a twin line', pair, directLink('x', 'a', 'b', { structuralType: 'jumeaux', incest: true }, ['top', 'top']), { x: 130, y: 20 }],
  ])('writes the incest text of %s on the canvas only, 15 below its middle', (_, nodes, link, at) => {
    expect(draw(nodes, [link], 'x').incest).toBeNull();
    expect(draw(nodes, [link], 'x', 'canvas').incest).toMatchObject({ ...at, lines: [translate('notation.inceste')] });
  });

  // The analysis focus belongs to the screen: printed and exported drawings never carry it.
  it.each([
    ['canvas', 0.15],
    ['document', 1],
  ] as const)('dims a link outside the analysis focus on the %s to %s', (target, opacity) => {
    const links = [directLink('x', 'a', 'b', { emotionalType: 'proche', analyseEstompe: true })];
    expect(draw(pair, links, 'x', target).opacity).toBe(opacity);
  });
});

describe('couple lines', () => {
  const nodes = [person('h', 0, 0, { gender: 'homme' }), person('f', 200, 0, { gender: 'femme' }), union('u', 118, 34)];

  it('draws a divorced couple with two slashes 11 apart at the mark and the label on the right link only', () => {
    const data = { structuralType: 'divorce', dateUnion: '1985', dateDivorce: '1996' };
    const links = [partnerLink('l', 'h', 'u', 'union-left', data), partnerLink('r', 'f', 'u', 'union-right', data)];
    const left = draw(nodes, links, 'l');
    const right = draw(nodes, links, 'r');
    expect(left.decor).toEqual([]);
    expect(left.label).toBeNull();
    expect(right.decor).toEqual([
      { kind: 'line', x1: 120.5, y1: 38, x2: 128.5, y2: 54, stroke: '#1f2937', strokeWidth: 2 },
      { kind: 'line', x1: 131.5, y1: 38, x2: 139.5, y2: 54, stroke: '#1f2937', strokeWidth: 2 },
    ]);
    const m = translate('notation.union.mariage');
    const dv = translate('notation.union.divorce');
    expect(right.label).toMatchObject({ x: 130, y: 36, lines: [`${m} 1985 — ${dv} 1996`] });
    // Level couple: straight lines from each outline to the union point.
    expect(left.path).toEqual([{ x: 55, y: 46 }, { x: 130, y: 46 }]);
    expect(right.path).toEqual([{ x: 210.79, y: 46 }, { x: 130, y: 46 }]);
  });

  it('colours a marriage with conflict red, without zigzag', () => {
    const data = { emotionalType: 'conflictuelle' };
    const links = [partnerLink('l', 'h', 'u', 'union-left', data), partnerLink('r', 'f', 'u', 'union-right', data)];
    expect(draw(nodes, links, 'l').strokes).toEqual([
      { kind: 'line', x1: 55, y1: 46, x2: 130, y2: 46, stroke: '#dc2626', strokeWidth: 2, fill: 'none' },
    ]);
  });

  it('draws a consanguineous couple as two lines 5 apart that bend together', () => {
    // The union is lowered by 20: the lines bend 12 before it.
    const lowered = [person('h', 0, 0, { gender: 'homme' }), person('f', 200, 0, { gender: 'femme' }), union('u', 118, 54)];
    const data = { consanguineous: true };
    const links = [partnerLink('l', 'h', 'u', 'union-left', data), partnerLink('r', 'f', 'u', 'union-right', data)];
    const strands = draw(lowered, links, 'l').strokes as PolylinePrimitive[];
    expect(strands).toHaveLength(2);
    // Lowered by 20: the leaving point rises by 20 (26), then ±2.5.
    expect(strands[0].points).toEqual([
      { x: 55, y: 23.5 },
      { x: 120.5, y: 23.5 },
      { x: 120.5, y: 63.5 },
      { x: 130, y: 63.5 },
    ]);
    expect(strands[1].points).toEqual([
      { x: 55, y: 28.5 },
      { x: 115.5, y: 28.5 },
      { x: 115.5, y: 68.5 },
      { x: 130, y: 68.5 },
    ]);
  });

  it('keeps one label line when the union is not level and wraps it in the gap otherwise', () => {
    const data = { dateUnion: '12/05/1985', dateSeparation: '03/04/1990', structuralType: 'separation' };
    const links = [partnerLink('l', 'h', 'u', 'union-left', data), partnerLink('r', 'f', 'u', 'union-right', data)];
    expect(draw(nodes, links, 'r').label!.lines).toHaveLength(2);
    // Consanguinity shifts the two strands, not the couple's level: the label still wraps.
    const marked = links.map((l) => ({ ...l, data: { ...l.data, consanguineous: true } }));
    expect(draw(nodes, marked, 'r').label!.lines).toHaveLength(2);
    const lowered = [nodes[0], nodes[1], union('u', 118, 54)];
    expect(draw(lowered, links, 'r').label!.lines).toHaveLength(1);
  });
});

describe('couple dates beside a third person', () => {
  //   h ══════ [s] ══════ f      the raised couple line of h and f runs behind s, its mark just beside s's symbol
  const nodes = [
    person('h', 0, 0, { gender: 'homme' }),
    person('s', 200, 0, { gender: 'homme' }),
    person('f', 400, 0, { gender: 'femme' }),
    union('u', 218, 18),
  ];
  const data = { dateUnion: '1986', dateDivorce: '1995', structuralType: 'divorce' };
  const links = [partnerLink('l', 'h', 'u', 'union-left', data), partnerLink('r', 'f', 'u', 'union-right', data)];
  const box = (t: TextPrimitive) => {
    const half = Math.max(...t.lines.map((l) => estimatedTextWidth(l, t.size))) / 2;
    return { left: t.x - half, right: t.x + half };
  };

  it.each(['document', 'canvas'] as const)('writes them on the line clear of that symbol (%s)', (target) => {
    const d = draw(nodes, links, 'r', target);
    const { left, right } = box(d.label!);
    // Clear of s's symbol (200 to 260) with their halo, and still over the couple's own line (55 to 405).
    expect(right + LINK.labelHalo <= 200 || left - LINK.labelHalo >= 260).toBe(true);
    expect(left).toBeGreaterThan(55);
    expect(right).toBeLessThan(405);
    // The slashes stay on the mark; only the dates move.
    expect(d.decor.map((s) => (s as LinePrimitive).x1)).toEqual(draw(nodes, links.map((l) => ({ ...l, data: { ...l.data, dateUnion: '', dateDivorce: '' } })), 'r', target).decor.map((s) => (s as LinePrimitive).x1));
  });

  it('sets full dates that fit nowhere on one line one item a line, clear of that symbol', () => {
    const full = { dateUnion: '1986-06-14', dateDivorce: '1995-02-01', structuralType: 'divorce' };
    const couple = [partnerLink('l', 'h', 'u', 'union-left', full), partnerLink('r', 'f', 'u', 'union-right', full)];
    for (const target of ['document', 'canvas'] as const) {
      const label = draw(nodes, couple, 'r', target).label!;
      const { left, right } = box(label);
      expect(label.lines).toEqual([`${translate('notation.union.mariage')} 1986-06-14`, `${translate('notation.union.divorce')} 1995-02-01`]);
      expect(right + LINK.labelHalo <= 200 || left - LINK.labelHalo >= 260).toBe(true);
    }
  });

  it('sets them at the same place on the canvas and in the document', () => {
    const onCanvas = draw(nodes, links, 'r', 'canvas').label!;
    const inDocument = draw(nodes, links, 'r', 'document').label!;
    expect([onCanvas.x, onCanvas.y, onCanvas.lines]).toEqual([inDocument.x, inDocument.y, inDocument.lines]);
  });

  it('does not set them just over the dates of a couple of the person they step aside from', () => {
    //   h ═══ [s]═[g] ═══ f      s ═ g's dates stand level between them, h ═ f's raised line runs behind both; the
    //                            nearest place clear of g's symbol lies just over s ═ g's dates
    const row = [
      person('h', 0, 0, { gender: 'homme' }),
      person('s', 140, 0, { gender: 'homme' }),
      person('g', 260, 0, { gender: 'femme' }),
      person('f', 460, 0, { gender: 'femme' }),
      union('u', 248, 18),
      union('v', 218, 34),
    ];
    const couples = [
      partnerLink('l', 'h', 'u', 'union-left', { dateUnion: '1990' }),
      partnerLink('r', 'f', 'u', 'union-right', { dateUnion: '1990' }),
      partnerLink('sl', 's', 'v', 'union-left', { dateUnion: '2004' }),
      partnerLink('gr', 'g', 'v', 'union-right', { dateUnion: '2004' }),
    ];
    const [p, q] = [box(draw(row, couples, 'r').label!), box(draw(row, couples, 'gr').label!)];
    expect(p.right <= q.left || q.right <= p.left).toBe(true);
  });
});

describe('children, twins and siblings', () => {
  it('draws each child as a comb tooth from the union centre through the shared bar', () => {
    const nodes = [union('u', 118, 34), person('c', 50, 230), person('d', 200, 230, { lifeSymbol: 'grossesse' })];
    const links = [childLink('f1', 'u', 'c', { filiationKind: 'adoption' }), childLink('f2', 'u', 'd')];
    const [a, b] = drawLinks(nodes, links, 'document');
    expect(a.path).toEqual([{ x: 130, y: 46 }, { x: 130, y: 140.5 }, { x: 80, y: 140.5 }, { x: 80, y: 235 }]);
    expect(a.strokes[0]).toMatchObject({ dash: '7,4' });
    // A pregnancy is met at its box top.
    expect(b.path.at(-1)).toEqual({ x: 230, y: 230 });
  });

  it('starts a filiation from a single parent at the bottom anchor', () => {
    const nodes = [person('p', 0, 0), person('c', 0, 230)];
    const d = draw(nodes, [childLink('f', 'p', 'c', {}, true)], 'f');
    expect(d.path[0]).toEqual({ x: 30, y: 55 });
  });

  it('joins twins through an apex 34 above the higher top, identical twins with a bar', () => {
    const nodes = [person('a', 0, 230, { gender: 'femme' }), person('b', 100, 230, { gender: 'femme' })];
    const links = [directLink('t', 'a', 'b', { structuralType: 'jumeaux-mono', emotionalType: 'proche' }, ['top', 'top'])];
    const d = draw(nodes, links, 't');
    expect(d.path).toEqual([{ x: 30, y: 235 }, { x: 80, y: 201 }, { x: 130, y: 235 }]);
    expect(d.strokes[0]).toMatchObject({ stroke: '#1f2937', strokeWidth: 2 });
    const bar = d.strokes[1] as LinePrimitive;
    expect([bar.x1, bar.x2]).toEqual([52.5, 107.5]);
    expect(bar.y1).toBeCloseTo(219.7);
    // The canvas uses the resolved colour.
    expect(draw(nodes, links, 't', 'canvas').strokes[0]).toMatchObject({ stroke: '#059669' });
  });

  it('raises a nested sibling line by its stagger at both ends', () => {
    // Three children of one parent: the long line runs straight over their brother b.
    const nodes = [person('a', 0, 0, { gender: 'femme' }), person('b', 110, 0, { gender: 'homme' }), person('c', 220, 0), person('p', 110, -230)];
    const links = [
      directLink('ac', 'a', 'c', { structuralType: 'germain' }),
      directLink('ab', 'a', 'b', { structuralType: 'germain' }),
      ...['a', 'b', 'c'].map((child) => childLink(`p${child}`, 'p', child, {}, true)),
    ];
    expect(draw(nodes, links, 'ac').path).toEqual([{ x: 49.21, y: 46 }, { x: 241, y: 46 }]);
    // Stagger 16: at the centre height the circle's half-width is 25.
    expect(draw(nodes, links, 'ab').path).toEqual([{ x: 55, y: 30 }, { x: 115, y: 30 }]);
  });

  it('skips a link whose end is missing', () => {
    const index = buildDrawingIndex(pair, []);
    expect(drawLink(directLink('x', 'a', 'zz'), index, 'document')).toBeNull();
  });
});

describe('canvas label placement', () => {
  it.each([
    [['m 1985'], { x: 10, y: 18, align: 'centre' }],
    [['m 1985', 'd 1996'], { x: 10, y: 24, align: 'bottom' }],
  ])('%j', (lines, expected) => {
    expect(canvasLabelPlacement({ kind: 'text', x: 10, y: 20, lines, size: 11, fill: '#000' })).toEqual(expected);
  });
});

describe('direct links around a row', () => {
  // a, b and c side by side in one row; a link from a to c would run through b's symbol.
  const row = [...pair, person('c', 400, 0, { gender: 'homme' })];

  it('draws a link that would cross a third symbol up, across above the row and down, arrows only at the ends', () => {
    const d = draw(row, [directLink('x', 'a', 'c', { emotionalType: 'violence-physique', direction: 'aToB', eventLabel: 'depuis 2001' })], 'x');
    expect(d.path).toEqual([
      { x: 55, y: 46 },
      { x: 55, y: -46 },
      { x: 405, y: -46 },
      { x: 405, y: 46 },
    ]);
    const withArrows = d.strokes.filter((s) => 'markerEnd' in s || 'markerStart' in s);
    expect(withArrows).toHaveLength(1);
    expect((withArrows[0] as PolylinePrimitive).points.at(-1)).toEqual({ x: 405, y: 46 });
    // The label stands over the run across, above the row's symbols and dates.
    expect(d.label).toMatchObject({ x: 230, y: -54 });
  });

  it('stacks two lines drawn around one row, the shorter nearer the row', () => {
    const nodes = [...row, person('e', 600, 0, { gender: 'homme' })];
    const links = [directLink('long', 'a', 'e', { emotionalType: 'distante' }), directLink('short', 'a', 'c', { emotionalType: 'proche' })];
    const lane = (id: string) => draw(nodes, links, id).path[1].y;
    expect([lane('short'), lane('long')]).toEqual([-46, -56]);
  });

  it.each([
    ['two neighbours with nobody between', 'a', 'b'],
    ['persons of different rows', 'a', 'd'],
  ])('keeps the straight line for %s', (_, from, to) => {
    const nodes = [...row, person('d', 200, 230, { gender: 'homme' })];
    const d = draw(nodes, [directLink('x', from, to, { emotionalType: 'conflictuelle' })], 'x');
    expect(d.path).toHaveLength(2);
  });
});
