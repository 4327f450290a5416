// SVG markup of drawing primitives. Texts are escaped; attribute values are escaped for their quotes as well.

import { WHITE } from './constants.ts';
import { formatNumber } from './numbers.ts';
import type { Primitive, StrokeStyle, TextPrimitive } from './primitives.ts';
import type { Point } from './types.ts';

/** Escapes the three markup characters of a text: & < >. */
export function escapeXml(text: string): string {
  return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
}

/** An attribute value also needs its quote escaped, so ids taken from a file cannot break out of it. */
export function escapeAttribute(text: string): string {
  return escapeXml(text).replace(/"/g, '&quot;');
}

const n = formatNumber;

function attrs(pairs: readonly (readonly [string, string | number | undefined])[]): string {
  return pairs
    .filter(([, v]) => v !== undefined)
    .map(([k, v]) => ` ${k}="${typeof v === 'number' ? n(v) : escapeAttribute(v as string)}"`)
    .join('');
}

function styleAttrs(style: StrokeStyle): [string, string | number | undefined][] {
  return [
    ['fill', style.fill],
    ['stroke', style.stroke],
    ['stroke-width', style.strokeWidth],
    ['stroke-dasharray', style.dash],
    ['opacity', style.opacity],
    ['marker-start', style.markerStart ? `url(#${style.markerStart})` : undefined],
    ['marker-end', style.markerEnd ? `url(#${style.markerEnd})` : undefined],
  ];
}

function pointsText(points: readonly Point[]): string {
  return points.map((p) => `${n(p.x)},${n(p.y)}`).join(' ');
}

function pathData(points: readonly Point[]): string {
  return points.map((p, i) => `${i === 0 ? 'M' : 'L'} ${n(p.x)} ${n(p.y)}`).join(' ');
}

function textMarkup(t: TextPrimitive): string {
  const pairs: [string, string | number | undefined][] = [
    ['x', t.x],
    ['y', t.y],
    ['font-size', t.size],
    ['font-weight', t.weight],
    ['font-style', t.italic ? 'italic' : undefined],
    ['fill', t.fill],
    ['text-anchor', t.anchor],
    ['letter-spacing', t.letterSpacing],
    ['textLength', t.textLength],
    ['lengthAdjust', t.textLength !== undefined ? 'spacingAndGlyphs' : undefined],
  ];
  if (t.halo !== undefined) {
    pairs.push(['stroke', WHITE], ['stroke-width', t.halo], ['stroke-linejoin', 'round'], ['paint-order', 'stroke']);
  }
  const count = t.lines.length;
  const lineHeight = t.lineHeight ?? t.size;
  const body =
    count === 1
      ? escapeXml(t.lines[0])
      : t.lines
          .map((line, k) => `<tspan${attrs([['x', t.x], ['y', t.y - (count - 1 - k) * lineHeight]])}>${escapeXml(line)}</tspan>`)
          .join('');
  return `<text${attrs(pairs)}>${body}</text>`;
}

export function primitiveMarkup(p: Primitive): string {
  switch (p.kind) {
    case 'rect':
      return `<rect${attrs([['x', p.x], ['y', p.y], ['width', p.width], ['height', p.height], ['rx', p.rx], ...styleAttrs(p)])}/>`;
    case 'circle':
      return `<circle${attrs([['cx', p.cx], ['cy', p.cy], ['r', p.r], ...styleAttrs(p)])}/>`;
    case 'line':
      return `<line${attrs([['x1', p.x1], ['y1', p.y1], ['x2', p.x2], ['y2', p.y2], ...styleAttrs(p)])}/>`;
    case 'polygon':
      return `<polygon${attrs([['points', pointsText(p.points)], ...styleAttrs(p)])}/>`;
    case 'polyline':
      return `<path${attrs([['d', pathData(p.points)], ...styleAttrs({ fill: 'none', ...p })])}/>`;
    case 'quad':
      return `<path${attrs([
        ['d', `M ${n(p.from.x)} ${n(p.from.y)} Q ${n(p.control.x)} ${n(p.control.y)} ${n(p.to.x)} ${n(p.to.y)}`],
        ...styleAttrs({ fill: 'none', ...p }),
      ])}/>`;
    case 'path':
      return `<path${attrs([['d', p.d], ...styleAttrs(p)])}/>`;
    case 'text':
      return textMarkup(p);
    case 'clip':
      return `<clipPath${attrs([['id', p.id]])}>${p.children.map(primitiveMarkup).join('')}</clipPath>`;
    case 'marker':
      return `<defs>${arrowMarkerMarkup(p.id, p.size, p.fill)}</defs>`;
    case 'group': {
      const transform: string[] = [];
      if (p.translate) transform.push(`translate(${n(p.translate.x)} ${n(p.translate.y)})`);
      if (p.scale !== undefined) transform.push(`scale(${n(p.scale)})`);
      const pairs: [string, string | number | undefined][] = [
        ['transform', transform.length > 0 ? transform.join(' ') : undefined],
        ['clip-path', p.clipPath ? `url(#${p.clipPath})` : undefined],
        ['opacity', p.opacity],
        ...Object.entries(p.attributes ?? {}),
      ];
      return `<g${attrs(pairs)}>${p.children.map(primitiveMarkup).join('')}</g>`;
    }
  }
}

/** An arrowhead marker: triangle (0,0)–(10,5)–(0,10), tip at (9, 5), oriented along the path, reversed at a start. */
export function arrowMarkerMarkup(id: string, size: number, fill: string): string {
  return (
    `<marker${attrs([
      ['id', id],
      ['viewBox', '0 0 10 10'],
      ['refX', 9],
      ['refY', 5],
      ['markerWidth', size],
      ['markerHeight', size],
      ['orient', 'auto-start-reverse'],
    ])}>` + `<path${attrs([['d', 'M 0 0 L 10 5 L 0 10 Z'], ['fill', fill]])}/></marker>`
  );
}
