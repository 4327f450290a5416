// The self-contained SVG document of a genogram: household frames, links, persons, labels, and optionally the
// legend and a foot notice. In skeleton mode only the link layer is returned (the layout counts crossings on it).

import { ABUSE_RED, ARROW, DOCUMENT, HOUSEHOLD_FRAME, TEAL, WHITE, GREY } from './constants.ts';
import { frameOutlinePath, frameTitleCorners, householdFrames } from '../model/households.ts';
import type { GenogramNode, HouseholdFrame } from '../model/types.ts';
import { buildLegend } from './legend.ts';
import { reconciledLinks } from './reconcile.ts';
import type { LinkDrawing } from './link-drawing.ts';
import { drawLinks } from './link-layer.ts';
import { metadataOf } from './link-geometry.ts';
import { isPersonNodeView } from './link-roles.ts';
import { formatNumber } from './numbers.ts';
import { personSvgGroup } from './person-drawing.ts';
import type { Primitive } from './primitives.ts';
import { arrowMarkerMarkup, escapeAttribute, primitiveMarkup } from './svg-markup.ts';
import { estimatedTextWidth } from './text-width.ts';
import type { LinkView, NodeView } from './types.ts';

export interface GenogramSvgOptions {
  /** Links only (the skeleton the layout reads back). */
  readonly squeletteSeul?: boolean;
  /** Append the legend of the notation used. */
  readonly legende?: boolean;
  /** Italic notice at the foot of the document. */
  readonly mention?: string;
  /** Event badges under persons. */
  readonly evenements?: boolean;
}

export interface GenogramSvg {
  readonly markup: string;
  readonly width: number;
  readonly height: number;
}

/** Splits a notice into lines whose estimated width (× 1.25) stays within the width; a first word always fits. */
export function wrapMention(text: string, width: number): string[] {
  const lines: string[] = [];
  let line = '';
  for (const word of text.split(/\s+/).filter((w) => w !== '')) {
    const candidate = line === '' ? word : `${line} ${word}`;
    if (line === '' || estimatedTextWidth(candidate, DOCUMENT.noticeSize) * DOCUMENT.noticeFactor <= width) line = candidate;
    else {
      lines.push(line);
      line = word;
    }
  }
  if (line !== '') lines.push(line);
  return lines;
}

function linkGroups(drawings: readonly LinkDrawing[]): string {
  return drawings
    .map((d) => {
      const opacity = d.opacity !== 1 ? { opacity: d.opacity } : {};
      let markup = primitiveMarkup({ kind: 'group', attributes: { 'data-edge': d.id }, ...opacity, children: d.strokes });
      if (d.decor.length > 0) {
        markup += primitiveMarkup({ kind: 'group', attributes: { 'data-edge-decor': d.id }, ...opacity, children: d.decor });
      }
      return markup;
    })
    .join('');
}

function labelGroups(drawings: readonly LinkDrawing[]): string {
  return drawings
    .map((d) => {
      const texts: Primitive[] = [];
      if (d.label) texts.push(d.label);
      if (d.incest) texts.push(d.incest);
      if (texts.length === 0) return '';
      const opacity = d.opacity !== 1 ? { opacity: d.opacity } : {};
      return primitiveMarkup({ kind: 'group', attributes: { 'data-edge-decor': d.id }, ...opacity, children: texts });
    })
    .join('');
}

interface FrameBox {
  readonly label: string;
  /** The outline of a frame that follows its members (absolute path data), and where its title stands. */
  readonly outline: string | null;
  readonly titles: readonly { readonly x: number; readonly y: number }[];
  readonly x: number;
  readonly y: number;
  readonly width: number;
  readonly height: number;
}

/** Household frames of the persons given (anonymised labels when anonymisation is on). */
function frameBoxes(nodes: readonly NodeView[]): FrameBox[] {
  const persons = nodes.filter((n) => isPersonNodeView(n) && metadataOf(n).identity !== undefined);
  return householdFrames(persons as unknown as readonly GenogramNode[]).map((f: HouseholdFrame) => ({
    label: f.data.label,
    outline: frameOutlinePath(f, f.position.x, f.position.y),
    titles: frameTitleCorners(f).map((c) => ({ x: f.position.x + c.x, y: f.position.y + c.y })),
    x: f.position.x,
    y: f.position.y,
    width: f.width,
    height: f.height,
  }));
}

function frameMarkup(frame: FrameBox): string {
  const line = { fill: 'none', stroke: TEAL, strokeWidth: HOUSEHOLD_FRAME.stroke, dash: HOUSEHOLD_FRAME.dash } as const;
  const primitives: Primitive[] = [
    frame.outline
      ? { kind: 'path', d: frame.outline, ...line }
      : { kind: 'rect', x: frame.x, y: frame.y, width: frame.width, height: frame.height, rx: HOUSEHOLD_FRAME.radius, ...line },
    // A frame drawn in pieces carries its title on each.
    ...frame.titles.flatMap((title): Primitive[] => [
      {
        kind: 'rect',
        x: title.x + HOUSEHOLD_FRAME.labelBoxDx,
        y: title.y + HOUSEHOLD_FRAME.labelBoxDy,
        width:
          estimatedTextWidth(frame.label, HOUSEHOLD_FRAME.labelSize) * HOUSEHOLD_FRAME.labelBoxFactor +
          HOUSEHOLD_FRAME.labelBoxPadding,
        height: HOUSEHOLD_FRAME.labelBoxHeight,
        fill: WHITE,
      },
      {
        kind: 'text',
        x: title.x + HOUSEHOLD_FRAME.labelDx,
        y: title.y + HOUSEHOLD_FRAME.labelDy,
        lines: [frame.label],
        size: HOUSEHOLD_FRAME.labelSize,
        weight: 'bold',
        fill: TEAL,
      },
    ]),
  ];
  return primitiveMarkup({ kind: 'group', attributes: { 'data-foyer': frame.label }, children: primitives });
}

export function buildGenogramSvg(
  nodes: readonly NodeView[],
  links: readonly LinkView[],
  options: GenogramSvgOptions = {},
): GenogramSvg | null {
  const reconciled = reconciledLinks(links);
  const persons = nodes.filter(isPersonNodeView);
  if (persons.length === 0) return null;

  const frames = frameBoxes(nodes);
  const drawings = drawLinks(nodes, reconciled, 'document');
  const linkLayer = linkGroups(drawings);
  if (options.squeletteSeul === true) return { markup: linkLayer, width: 0, height: 0 };

  const evenements = options.evenements === true;
  const personBottom = evenements ? DOCUMENT.personHeightWithBadges : DOCUMENT.personHeight;
  let minX = Infinity;
  let minY = Infinity;
  let maxX = -Infinity;
  let maxY = -Infinity;
  for (const p of persons) {
    minX = Math.min(minX, p.position.x);
    minY = Math.min(minY, p.position.y - DOCUMENT.personTop);
    maxX = Math.max(maxX, p.position.x + 60);
    maxY = Math.max(maxY, p.position.y + personBottom);
  }
  // A direct link drawn around its row runs above the row's symbols, one bent between rows may pass beyond the
  // outermost symbols: the route must stay on the page, with its label and incest mark.
  for (const d of drawings) {
    if ((d.layer !== 'normal' && d.layer !== 'germain') || d.path.length < 3) continue;
    const texts = [d.label, d.incest].filter((t) => t !== null);
    minY = Math.min(minY, ...d.path.map((pt) => pt.y), ...texts.map((t) => t!.y - t!.size));
    maxY = Math.max(maxY, ...d.path.map((pt) => pt.y));
    minX = Math.min(minX, ...d.path.map((pt) => pt.x));
    maxX = Math.max(maxX, ...d.path.map((pt) => pt.x));
  }
  for (const f of frames) {
    minX = Math.min(minX, f.x);
    minY = Math.min(minY, f.y);
    maxX = Math.max(maxX, f.x + f.width);
    maxY = Math.max(maxY, f.y + f.height);
  }
  minX -= DOCUMENT.margin;
  minY -= DOCUMENT.margin;
  maxX += DOCUMENT.margin;
  maxY += DOCUMENT.margin;
  const width = Math.round(maxX - minX);
  const drawingHeight = Math.round(maxY - minY);
  const inner = width - 2 * DOCUMENT.margin;

  const legend = options.legende === true ? buildLegend(nodes, reconciled, inner, { evenements }) : { markup: '', hauteur: 0 };
  const notice = options.mention ? wrapMention(options.mention, inner) : [];
  const noticeHeight = notice.length > 0 ? notice.length * DOCUMENT.noticeLine + DOCUMENT.noticeExtra : 0;
  const height = drawingHeight + (legend.hauteur > 0 ? legend.hauteur + DOCUMENT.legendGap : 0) + noticeHeight;

  const n = formatNumber;
  const parts: string[] = [];
  parts.push(
    `<svg xmlns="http://www.w3.org/2000/svg" viewBox="${n(minX)} ${n(minY)} ${width} ${height}" width="${width}" height="${height}" font-family="${escapeAttribute(DOCUMENT.fontFamily)}">`,
  );
  parts.push(`<defs>${arrowMarkerMarkup(ARROW.sharedId, ARROW.size, ABUSE_RED)}</defs>`);
  parts.push(frames.map(frameMarkup).join(''));
  parts.push(linkLayer);
  parts.push(persons.map((p) => primitiveMarkup(personSvgGroup(p, { evenements }))).join(''));
  parts.push(labelGroups(drawings));
  if (legend.markup !== '') {
    parts.push(
      `<g transform="translate(${n(minX + DOCUMENT.margin)} ${n(minY + drawingHeight + DOCUMENT.legendOffset)})">${legend.markup}</g>`,
    );
  }
  if (notice.length > 0) {
    parts.push(
      primitiveMarkup({
        kind: 'text',
        x: minX + DOCUMENT.margin,
        y: minY + height - DOCUMENT.noticeBottom,
        lines: notice,
        lineHeight: DOCUMENT.noticeLine,
        size: DOCUMENT.noticeSize,
        italic: true,
        fill: GREY,
      }),
    );
  }
  parts.push('</svg>');
  return { markup: parts.join(''), width, height };
}
