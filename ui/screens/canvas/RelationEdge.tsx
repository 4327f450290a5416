// The one link type of the canvas. It draws the strokes and marks that `ui/render` computed for this link (the
// same primitives the printed document draws), a wider transparent line along it to make it easy to click, and its
// texts as boxes laid over the drawing.
import { EdgeLabelRenderer, type EdgeProps } from '@xyflow/react';
import { memo, type CSSProperties } from 'react';
import { ARROW, canvasLabelPlacement, type LinkDrawing, type TextPrimitive } from '../../render/index.ts';
import { domSafeId } from './dom-ids.ts';
import type { RelationFlowEdge } from './node-data.ts';
import { ArrowMarker, SvgPrimitives, pathData } from './svg-primitives.tsx';

/** Width of the invisible line that takes clicks along a link. */
const HIT_WIDTH = 14;

/** The strokes of a link as SVG: what the canvas and the tests both read. */
export function LinkStrokes({ drawing, selected = false }: { drawing: LinkDrawing; selected?: boolean }) {
  const hitPath = pathData(drawing.zigzag ?? drawing.path);
  return (
    <g
      className="dd-relation"
      opacity={drawing.opacity !== 1 ? drawing.opacity : undefined}
      data-estompe={drawing.opacity !== 1 ? '1' : undefined}
    >
      {drawing.arrowMarker !== null && (
        <defs>
          <ArrowMarker id={domSafeId(drawing.arrowMarker)} size={ARROW.size} fill={drawing.style.colour} />
        </defs>
      )}
      {selected && <path className="dd-relation__selection" d={hitPath} />}
      <g className="dd-relation__strokes">
        <SvgPrimitives primitives={drawing.strokes} />
      </g>
      {drawing.decor.length > 0 && (
        <g className="dd-relation__decor">
          <SvgPrimitives primitives={drawing.decor} />
        </g>
      )}
      <path className="dd-relation__hit" d={hitPath} strokeWidth={HIT_WIDTH} />
    </g>
  );
}

function textStyle(text: TextPrimitive): CSSProperties {
  return {
    fontSize: text.size,
    fontWeight: text.weight,
    color: text.fill,
    fontStyle: text.italic ? 'italic' : undefined,
  };
}

function LabelBox({ text, className, opacity }: { text: TextPrimitive; className: string; opacity: number }) {
  const place = canvasLabelPlacement(text);
  const shift = place.align === 'centre' ? 'translate(-50%, -50%)' : 'translate(-50%, -100%)';
  return (
    <div
      className={`dd-link-label ${className}`}
      style={{ ...textStyle(text), transform: `${shift} translate(${place.x}px, ${place.y}px)`, opacity: opacity !== 1 ? opacity : undefined }}
      aria-hidden="true"
    >
      {text.lines.map((line, i) => (
        <div key={i}>{line}</div>
      ))}
    </div>
  );
}

/** The texts of a link, laid over the canvas. */
export function LinkTexts({ drawing }: { drawing: LinkDrawing }) {
  if (drawing.label === null && drawing.incest === null) return null;
  return (
    <>
      {drawing.label !== null && <LabelBox text={drawing.label} className="dd-link-label--text" opacity={drawing.opacity} />}
      {drawing.incest !== null && <LabelBox text={drawing.incest} className="dd-link-label--incest" opacity={drawing.opacity} />}
    </>
  );
}

function RelationEdgeView({ data, selected }: EdgeProps<RelationFlowEdge>) {
  if (!data) return null;
  const { drawing } = data;
  const hasTexts = drawing.label !== null || drawing.incest !== null;
  return (
    <>
      <LinkStrokes drawing={drawing} selected={selected === true} />
      {hasTexts && (
        <EdgeLabelRenderer>
          <LinkTexts drawing={drawing} />
        </EdgeLabelRenderer>
      )}
    </>
  );
}

export const RelationEdge = memo(RelationEdgeView);
