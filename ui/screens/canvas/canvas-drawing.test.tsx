// @vitest-environment happy-dom
// The canvas and the printed document must never disagree: for the sample family (every symbol, every line style),
// the symbols and lines the canvas draws are compared with those of the SVG document, element by element.
import { render } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { buildGenogramSvg, drawLinks, reconciledLinks } from '../../render/index.ts';
import { sampleFamily } from '../../render/sample-family.ts';
import { fixtures } from '../../model/fixtures.ts';
import { testWorkspace } from '../workspace/test-workspace.ts';
import { createFlowConverter } from './canvas-elements.ts';
import { GenogramCanvas } from './GenogramCanvas.tsx';
import { LinkStrokes } from './RelationEdge.tsx';
import { displayedFromDrawing } from './test-displayed.ts';
import { giveElementsASize } from './test-viewport.ts';


giveElementsASize();
const SHAPES = new Set(['path', 'line', 'rect', 'circle', 'polygon', 'g', 'clipPath']);
/** Attributes that say where and how a shape is drawn. Ids and references differ on purpose (see dom-ids.ts). */
const GEOMETRY = ['d', 'points', 'x', 'y', 'x1', 'y1', 'x2', 'y2', 'width', 'height', 'rx', 'cx', 'cy', 'r', 'transform'];
const PAINT = ['fill', 'stroke', 'stroke-width', 'stroke-dasharray', 'opacity'];
const REFERENCES = ['marker-start', 'marker-end', 'clip-path'];

interface Shape {
  readonly tag: string;
  readonly attributes: Record<string, string>;
  readonly children: readonly Shape[];
}

function shapeOf(element: Element, withPaint: boolean): Shape {
  const attributes: Record<string, string> = {};
  for (const name of [...GEOMETRY, ...(withPaint ? PAINT : [])]) {
    const value = element.getAttribute(name);
    if (value !== null) attributes[name] = value;
  }
  // A reference is compared by its presence: the canvas writes page-safe ids.
  for (const name of REFERENCES) if (element.hasAttribute(name)) attributes[name] = 'url(…)';
  return {
    tag: element.tagName.toLowerCase() === 'clippath' ? 'clipPath' : element.tagName.toLowerCase(),
    attributes,
    children: shapesOf([...element.children], withPaint),
  };
}

function shapesOf(elements: readonly Element[], withPaint = true): Shape[] {
  const tagOf = (e: Element) => (e.tagName.toLowerCase() === 'clippath' ? 'clipPath' : e.tagName.toLowerCase());
  return elements.filter((e) => SHAPES.has(tagOf(e))).map((e) => shapeOf(e, withPaint));
}

function parseSvg(markup: string): Document {
  return new DOMParser().parseFromString(markup, 'image/svg+xml');
}

function byAttribute(root: ParentNode, name: string, value: string): Element[] {
  return [...root.querySelectorAll(`[${name}]`)].filter((e) => e.getAttribute(name) === value);
}

function documentLinkShapes(doc: Document, id: string, withPaint: boolean): Shape[] {
  const groups = [...byAttribute(doc, 'data-edge', id), ...byAttribute(doc, 'data-edge-decor', id)];
  return groups.flatMap((g) => shapesOf([...g.children], withPaint));
}

const { nodes, links } = sampleFamily();
const svg = buildGenogramSvg(nodes, links)!;
const printed = parseSvg(svg.markup);
const displayed = displayedFromDrawing(nodes, links);

describe('the canvas draws the printed document', () => {
  it('puts every symbol where the document does, made of the same shapes', () => {
    const { container } = render(
      <div style={{ width: 1200, height: 900 }}>
        <GenogramCanvas workspace={{ ...testWorkspace().api, displayed }} />
      </div>,
    );
    const persons = nodes.filter((n) => n.type === 'genogram');
    expect(persons.length).toBeGreaterThan(20);
    for (const person of persons) {
      const card = byAttribute(container, 'data-id', person.id).find((e) => e.classList.contains('react-flow__node'));
      expect(card, person.id).toBeDefined();
      const group = byAttribute(printed, 'data-node', person.id)[0];
      expect(group.getAttribute('transform')).toBe(`translate(${person.position.x} ${person.position.y})`);
      expect((card as HTMLElement).style.transform).toBe(`translate(${person.position.x}px,${person.position.y}px)`);
      const symbol = shapesOf([...card!.querySelector('svg.dd-person__symbol')!.children]);
      expect(symbol.length, person.id).toBeGreaterThan(0);
      // The document's group holds the symbol first, then the texts.
      expect(symbol, person.id).toEqual(shapesOf([...group.children]).slice(0, symbol.length));
    }
  });

  it('draws every link of the document with the same geometry and, but for the zigzag pitch and twin ink, the same paint', () => {
    const { nodes: _n, edges } = createFlowConverter()(displayed);
    const canvasDrawings = new Map(edges.map((e) => [e.id, e.data!.drawing]));
    const documentDrawings = new Map(drawLinks(nodes, reconciledLinks(links), 'document').map((d) => [d.id, d]));
    expect([...canvasDrawings.keys()].sort()).toEqual([...documentDrawings.keys()].sort());
    expect(canvasDrawings.size).toBe(links.length);

    const { container } = render(
      <svg>
        {edges.map((edge) => (
          <g key={edge.id} data-canvas-link={edge.id}>
            <LinkStrokes drawing={edge.data!.drawing} />
          </g>
        ))}
      </svg>,
    );
    let exact = 0;
    for (const [id, drawing] of canvasDrawings) {
      const printedDrawing = documentDrawings.get(id)!;
      // The geometric path of every line is the same on both.
      expect(drawing.path, id).toEqual(printedDrawing.path);
      const group = byAttribute(container, 'data-canvas-link', id)[0];
      const strokes = [...group.querySelectorAll('.dd-relation__strokes > *, .dd-relation__decor > *')];
      if (drawing.zigzag !== null) {
        // The zigzag has 10 steps on screen and 12 on paper, between the same two ends.
        expect(drawing.zigzag[0]).toEqual(printedDrawing.zigzag![0]);
        expect(drawing.zigzag.at(-1)).toEqual(printedDrawing.zigzag!.at(-1));
        continue;
      }
      const twin = drawing.layer === 'twin';
      // Twins are inked as their quality on screen and always in ink on paper (the same unless a quality was set).
      expect(shapesOf(strokes, !twin), id).toEqual(documentLinkShapes(printed, id, !twin));
      exact += 1;
    }
    expect(exact).toBeGreaterThan(30);
  });

  it('writes the same texts on every line as the document', () => {
    const { edges } = createFlowConverter()(displayed);
    const documentDrawings = new Map(drawLinks(nodes, reconciledLinks(links), 'document').map((d) => [d.id, d]));
    for (const edge of edges) {
      const drawing = edge.data!.drawing;
      const printedLabel = documentDrawings.get(edge.id)!.label;
      expect(drawing.label?.lines ?? null, edge.id).toEqual(printedLabel?.lines ?? null);
    }
  });

  it('draws the workspace fixtures without losing a link', () => {
    for (const [name, document] of Object.entries(fixtures)) {
      const ws = testWorkspace({ document });
      const { edges } = createFlowConverter()(ws.api.displayed);
      expect(edges.length, name).toBe(ws.api.displayed.edges.length);
    }
  });
});
