import { describe, expect, it } from 'vitest';
import { childLink, directLink, partnerLink, person, union } from '../../render/drawing-fixtures.ts';
import { sampleFamily } from '../../render/sample-family.ts';
import type { DisplayedDocument, DisplayedLink, DisplayedNode } from '../workspace/contracts.ts';
import { createFlowConverter } from './canvas-elements.ts';
import { domSafeId } from './dom-ids.ts';
import { displayedFromDrawing } from './test-displayed.ts';

const { nodes, links } = sampleFamily();

function moved(displayed: DisplayedDocument, id: string, dx: number): DisplayedDocument {
  const nodesAfter = displayed.nodes.map((n) => (n.id === id ? ({ ...n, position: { x: n.position.x + dx, y: n.position.y } } as DisplayedNode) : n));
  return { ...displayed, nodes: nodesAfter };
}

/** The same document with another person selected: the workspace rebuilds the display records, not the links' data. */
function reselected(displayed: DisplayedDocument, id: string): DisplayedDocument {
  return {
    ...displayed,
    nodes: displayed.nodes.map((n) => ({ ...n, display: { ...n.display, selected: n.id === id } }) as DisplayedNode),
    edges: displayed.edges.map((e) => ({ ...e, display: { ...e.display } })),
  };
}

describe('canvas elements from the displayed document', () => {
  it('orders links by drawing layer, as the document does: direct, couple, children, siblings, twins', () => {
    const { edges } = createFlowConverter()(displayedFromDrawing(nodes, links));
    const layers = edges.map((e) => e.data!.drawing.layer);
    const order = ['normal', 'partner', 'filiation', 'germain', 'twin'];
    expect(layers.map((l) => order.indexOf(l))).toEqual([...layers.map((l) => order.indexOf(l))].sort((a, b) => a - b));
  });

  it('hands back the very same records when only the selection changes, but for the two persons concerned', () => {
    const convert = createFlowConverter();
    const displayed = displayedFromDrawing(nodes, links, { selectedPersonId: 'a' });
    const before = convert(displayed);
    const after = convert(reselected(displayed, 'b'));
    const changed = after.nodes.filter((n, i) => n !== before.nodes[i]).map((n) => n.id);
    expect(changed.sort()).toEqual(['a', 'b']);
    expect(after.nodes.find((n) => n.id === 'b')?.selected).toBe(true);
    expect(after.edges.every((e, i) => e === before.edges[i])).toBe(true);
  });

  it('draws again only the lines that touch a moved person (and the couple it belongs to)', () => {
    const convert = createFlowConverter();
    const displayed = displayedFromDrawing(nodes, links);
    const before = convert(displayed);
    const after = convert(moved(displayed, 's', -30));
    const redrawn = after.edges.filter((e) => before.edges.find((b) => b.id === e.id) !== e).map((e) => e.id);
    // Sophie hangs from union u4 (her parents' comb): only her own children line moves.
    expect(redrawn).toEqual(['c-s']);
    expect(after.nodes.filter((n, i) => n !== before.nodes[i]).map((n) => n.id)).toEqual(['s']);
  });

  it('redraws a couple line when the other partner moves (the label and the couple mark read both)', () => {
    const convert = createFlowConverter();
    const displayed = displayedFromDrawing(nodes, links);
    const before = convert(displayed);
    const after = convert(moved(displayed, 'gp2', 40));
    const redrawn = new Set(after.edges.filter((e) => before.edges.find((b) => b.id === e.id) !== e).map((e) => e.id));
    expect(redrawn.has('l-gp1')).toBe(true);
    expect(redrawn.has('l-gp2')).toBe(true);
    expect(redrawn.has('c-c')).toBe(false);
  });

  it('draws the dates of a couple again when a third person comes to stand where they were', () => {
    //   h ══════ s ══════ f      s moves from far below the row into it, beside the couple's mark: the dates step aside
    const row = [person('h', 0, 0, { gender: 'homme' }), person('s', 200, 400), person('f', 400, 0, { gender: 'femme' }), union('u', 218, 18)];
    const data = { dateUnion: '1986' };
    const couple = [partnerLink('l', 'h', 'u', 'union-left', data), partnerLink('r', 'f', 'u', 'union-right', data)];
    const convert = createFlowConverter();
    const displayed = displayedFromDrawing(row, couple);
    const before = convert(displayed).edges.find((e) => e.id === 'r')!.data!.drawing.label!;
    const into = { ...displayed, nodes: displayed.nodes.map((n) => (n.id === 's' ? ({ ...n, position: { x: 200, y: 0 } } as DisplayedNode) : n)) };
    const after = convert(into).edges.find((e) => e.id === 'r')!.data!.drawing.label!;
    expect(after.x).not.toBe(before.x);
  });

  it('dims a link outside the analysis focus through the drawing, and union points without pointer events', () => {
    const displayed = displayedFromDrawing(nodes, links);
    const dimmed: DisplayedDocument = {
      ...displayed,
      edges: displayed.edges.map((e) => (e.id === 'inc' ? ({ ...e, display: { ...e.display, dimmed: true } } as DisplayedLink) : e)),
      nodes: displayed.nodes.map((n) => (n.id === 'u1' ? ({ ...n, display: { ...n.display, dimmed: true } } as DisplayedNode) : n)),
    };
    const { edges, nodes: flowNodes } = createFlowConverter()(dimmed);
    expect(edges.find((e) => e.id === 'inc')!.data!.drawing.opacity).toBe(0.15);
    expect(edges.find((e) => e.id === 'c-a')!.data!.drawing.opacity).toBe(1);
    expect(flowNodes.find((n) => n.id === 'u1')!.style).toEqual({ opacity: 0.15, pointerEvents: 'none' });
  });

  it('keeps union points and frames out of the keyboard order, and persons in it', () => {
    const { nodes: flowNodes, edges } = createFlowConverter()(displayedFromDrawing(nodes, links));
    expect(flowNodes.filter((n) => n.type === 'union').every((n) => n.focusable === false)).toBe(true);
    expect(flowNodes.filter((n) => n.type === 'genogram').every((n) => n.focusable === true && n.connectable === false)).toBe(true);
    // A couple is one stop: the left half is not focusable.
    expect(edges.find((e) => e.id === 'l-gp1')!.focusable).toBe(false);
    expect(edges.find((e) => e.id === 'l-gp2')!.focusable).toBe(true);
  });

  it('gives frames ids of their own when a file holds a person whose id looks like a frame', () => {
    const clash = displayedFromDrawing([person('foyer:Nord', 0, 0, { firstName: 'A' }, { household: 'Nord' })], []);
    const frame = { ...clash.nodes[0], id: 'foyer:Nord', type: 'household', position: { x: -30, y: -30 }, width: 140, height: 155, data: { label: 'Nord', width: 140, height: 155 }, display: { realLabel: 'Nord', selected: false, dimmed: false } } as unknown as DisplayedNode;
    const { nodes: flowNodes } = createFlowConverter()({ ...clash, nodes: [frame, ...clash.nodes] });
    expect(new Set(flowNodes.map((n) => n.id)).size).toBe(2);
    expect(flowNodes.find((n) => n.type === 'genogram')!.id).toBe('foyer:Nord');
  });

  it('writes arrow marker references that no id from a file can break out of', () => {
    const hostile = 'x") url(#evil';
    const doc = displayedFromDrawing(
      [person('a', 0, 0), person('b', 200, 0)],
      [directLink(hostile, 'a', 'b', { emotionalType: 'negligence', direction: 'aToB' })],
    );
    const { edges } = createFlowConverter()(doc);
    const drawing = edges[0].data!.drawing;
    expect(drawing.arrowMarker).toBe(`abuse-arrow-${hostile}`);
    expect(domSafeId(drawing.arrowMarker!)).toMatch(/^[A-Za-z0-9_-]+$/);
    expect(domSafeId('a_b')).not.toBe(domSafeId('a b'));
  });

  it('keeps a link whose end is missing off the canvas instead of failing', () => {
    const doc = displayedFromDrawing([person('a', 0, 0), union('u', 100, 34)], [partnerLink('p', 'a', 'u', 'union-left'), childLink('c', 'u', 'gone')]);
    const { edges } = createFlowConverter()(doc);
    expect(edges.map((e) => e.id)).toEqual(['p']);
  });
});

describe('canvas elements and the interface language', () => {
  it('writes the line texts of the new language when it changes', async () => {
    const { setLocale } = await import('../../i18n/index.ts');
    const convert = createFlowConverter();
    const displayed = displayedFromDrawing(nodes, links);
    const french = convert(displayed, undefined, { person: 'personne', union: 'point d’union', household: 'foyer', link: 'trait' });
    const label = (elements: typeof french) => elements.edges.find((e) => e.id === 'inc')!.data!.drawing.label!.lines.join(' ');
    expect(label(french)).toBe('depuis 1958');
    try {
      setLocale('en');
      const english = convert(displayed, undefined, { person: 'person', union: 'union point', household: 'household', link: 'line' });
      expect(label(english)).toBe('since 1958');
      expect(english.nodes.find((n) => n.type === 'genogram')!.domAttributes).toEqual({ 'aria-roledescription': 'person' });
    } finally {
      setLocale('fr');
    }
  });
});
