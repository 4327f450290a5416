// The drawing primitives of `ui/render` as React SVG elements. This is the canvas's twin of the document's markup
// writer: every attribute the document writes for a primitive is written here the same way, so a symbol or a line
// looks the same on screen and on paper. Numbers go through the same formatting as the document.
import { Fragment, type ReactElement } from 'react';
import { WHITE, type Primitive, type StrokeStyle, type TextPrimitive } from '../../render/index.ts';
import { formatNumber } from '../../render/numbers.ts';
import type { Point } from '../../render/index.ts';
import { domSafeId } from './dom-ids.ts';

const n = formatNumber;

/**
 * Clip paths and markers are referenced by id from `url(#…)`; ids built from document ids (which come from files)
 * are made safe for both the attribute and the reference.
 */
export interface PrimitiveIds {
  /** Maps an id given by a primitive to the id used in the page. */
  readonly idFor: (id: string) => string;
}

export const pageIds: PrimitiveIds = { idFor: domSafeId };

interface StyleAttributes {
  fill?: string;
  stroke?: string;
  strokeWidth?: string;
  strokeDasharray?: string;
  opacity?: string;
  markerStart?: string;
  markerEnd?: string;
}

function styleProps(style: StrokeStyle, ids: PrimitiveIds): StyleAttributes {
  const props: StyleAttributes = {};
  if (style.fill !== undefined) props.fill = style.fill;
  if (style.stroke !== undefined) props.stroke = style.stroke;
  if (style.strokeWidth !== undefined) props.strokeWidth = n(style.strokeWidth);
  if (style.dash !== undefined) props.strokeDasharray = style.dash;
  if (style.opacity !== undefined) props.opacity = n(style.opacity);
  if (style.markerStart) props.markerStart = `url(#${ids.idFor(style.markerStart)})`;
  if (style.markerEnd) props.markerEnd = `url(#${ids.idFor(style.markerEnd)})`;
  return props;
}

export function pointsText(points: readonly Point[]): string {
  return points.map((p) => `${n(p.x)},${n(p.y)}`).join(' ');
}

export function pathData(points: readonly Point[]): string {
  return points.map((p, i) => `${i === 0 ? 'M' : 'L'} ${n(p.x)} ${n(p.y)}`).join(' ');
}

function SvgText({ text }: { text: TextPrimitive }): ReactElement {
  const count = text.lines.length;
  const lineHeight = text.lineHeight ?? text.size;
  const halo = text.halo !== undefined ? { stroke: WHITE, strokeWidth: n(text.halo), strokeLinejoin: 'round' as const, paintOrder: 'stroke' } : {};
  return (
    <text
      x={n(text.x)}
      y={n(text.y)}
      fontSize={n(text.size)}
      fontWeight={text.weight}
      fontStyle={text.italic ? 'italic' : undefined}
      fill={text.fill}
      textAnchor={text.anchor}
      letterSpacing={text.letterSpacing !== undefined ? n(text.letterSpacing) : undefined}
      textLength={text.textLength !== undefined ? n(text.textLength) : undefined}
      lengthAdjust={text.textLength !== undefined ? 'spacingAndGlyphs' : undefined}
      {...halo}
    >
      {count === 1
        ? text.lines[0]
        : text.lines.map((line, k) => (
            <tspan key={k} x={n(text.x)} y={n(text.y - (count - 1 - k) * lineHeight)}>
              {line}
            </tspan>
          ))}
    </text>
  );
}

/** An arrowhead marker: triangle (0,0)–(10,5)–(0,10), tip at (9, 5), oriented along the path, reversed at a start. */
export function ArrowMarker({ id, size, fill }: { id: string; size: number; fill: string }): ReactElement {
  return (
    <marker id={id} viewBox="0 0 10 10" refX="9" refY="5" markerWidth={n(size)} markerHeight={n(size)} orient="auto-start-reverse">
      <path d="M 0 0 L 10 5 L 0 10 Z" fill={fill} />
    </marker>
  );
}

export function SvgPrimitive({ primitive: p, ids = pageIds }: { primitive: Primitive; ids?: PrimitiveIds }): ReactElement {
  switch (p.kind) {
    case 'rect':
      return <rect x={n(p.x)} y={n(p.y)} width={n(p.width)} height={n(p.height)} rx={p.rx !== undefined ? n(p.rx) : undefined} {...styleProps(p, ids)} />;
    case 'circle':
      return <circle cx={n(p.cx)} cy={n(p.cy)} r={n(p.r)} {...styleProps(p, ids)} />;
    case 'line':
      return <line x1={n(p.x1)} y1={n(p.y1)} x2={n(p.x2)} y2={n(p.y2)} {...styleProps(p, ids)} />;
    case 'polygon':
      return <polygon points={pointsText(p.points)} {...styleProps(p, ids)} />;
    case 'polyline':
      return <path d={pathData(p.points)} {...styleProps({ fill: 'none', ...p }, ids)} />;
    case 'quad':
      return (
        <path
          d={`M ${n(p.from.x)} ${n(p.from.y)} Q ${n(p.control.x)} ${n(p.control.y)} ${n(p.to.x)} ${n(p.to.y)}`}
          {...styleProps({ fill: 'none', ...p }, ids)}
        />
      );
    case 'path':
      return <path d={p.d} {...styleProps(p, ids)} />;
    case 'text':
      return <SvgText text={p} />;
    case 'clip':
      return (
        <clipPath id={ids.idFor(p.id)}>
          <SvgPrimitives primitives={p.children} ids={ids} />
        </clipPath>
      );
    case 'marker':
      return (
        <defs>
          <ArrowMarker id={ids.idFor(p.id)} size={p.size} fill={p.fill} />
        </defs>
      );
    case 'group': {
      const transform: string[] = [];
      if (p.translate) transform.push(`translate(${n(p.translate.x)} ${n(p.translate.y)})`);
      if (p.scale !== undefined) transform.push(`scale(${n(p.scale)})`);
      return (
        <g
          transform={transform.length > 0 ? transform.join(' ') : undefined}
          clipPath={p.clipPath ? `url(#${ids.idFor(p.clipPath)})` : undefined}
          opacity={p.opacity !== undefined ? n(p.opacity) : undefined}
          {...(p.attributes ?? {})}
        >
          <SvgPrimitives primitives={p.children} ids={ids} />
        </g>
      );
    }
  }
}

export function SvgPrimitives({ primitives, ids = pageIds }: { primitives: readonly Primitive[]; ids?: PrimitiveIds }): ReactElement {
  return (
    <>
      {primitives.map((p, i) => (
        <Fragment key={i}>
          <SvgPrimitive primitive={p} ids={ids} />
        </Fragment>
      ))}
    </>
  );
}
