// The legend of a genogram: the notation actually used, with a sample and a label per entry, laid out in columns.

import { translate } from '../i18n/index.ts';
import { drawnDeceased } from '../core/person-labels.ts';
import {
  ABUSE_RED,
  CLINICAL_MARKERS,
  DOCUMENT,
  EVENT_CATEGORY_COLOURS,
  GREEN,
  GREY,
  INK,
  LEGEND,
  RED,
  TEAL,
  WHITE,
} from './constants.ts';
import { metadataOf } from './link-geometry.ts';
import { reconciledLinks } from './reconcile.ts';
import { isPartnerLinkView, isPersonNodeView, roleOf, structuralTypeOfView } from './link-roles.ts';
import { isKnownQuality, styleMaskedByStructure } from './link-style.ts';
import type { Primitive, StrokeStyle, TextPrimitive } from './primitives.ts';
import { estimatedTextWidth } from './text-width.ts';
import { clinicalMarkersOf, eventCategoryLabel, eventCategoryLetter, eventSummary } from './person-notation.ts';
import { primitiveMarkup, escapeXml } from './svg-markup.ts';
import type { LinkView, NodeView, Point } from './types.ts';

export interface LegendSample {
  readonly key: string;
  /** Width of the sample box (30 when not given). */
  readonly width?: number;
  readonly primitives: readonly Primitive[];
}

const markerColour = (key: string): string => CLINICAL_MARKERS.find((m) => m.key === key)!.colour;

const pts = (...coords: number[]): Point[] => {
  const points: Point[] = [];
  for (let i = 0; i < coords.length; i += 2) points.push({ x: coords[i], y: coords[i + 1] });
  return points;
};

const inkOutline = (width: number = LEGEND.sampleStroke): StrokeStyle => ({ fill: 'none', stroke: INK, strokeWidth: width });
const square: Primitive = { kind: 'rect', x: 4, y: 3, width: 20, height: 20, ...inkOutline() };
const line = (y: number, style: StrokeStyle, x1 = 2, x2 = 32): Primitive => ({ kind: 'line', x1, y1: y, x2, y2: y, ...style });
const structural = (dash?: string): Primitive => line(13, { stroke: INK, strokeWidth: 2, ...(dash ? { dash } : {}) });
const zigzagTall = pts(2, 13, 7, 5, 12, 21, 17, 5, 22, 21, 27, 5, 32, 13);
const strands = (ys: number[], colour: string): Primitive[] => ys.map((y) => line(y, { stroke: colour, strokeWidth: 2 }));
const cut = (colour: string): Primitive[] => [
  line(13, { stroke: colour, strokeWidth: 2 }, 2, 14.5),
  line(13, { stroke: colour, strokeWidth: 2 }, 19.5, 32),
  { kind: 'line', x1: 14.5, y1: 8.5, x2: 14.5, y2: 17.5, stroke: colour, strokeWidth: 2 },
  { kind: 'line', x1: 19.5, y1: 8.5, x2: 19.5, y2: 17.5, stroke: colour, strokeWidth: 2 },
];
const abuse = (markerId: string, body: Primitive): Primitive[] => [
  { kind: 'marker', id: markerId, size: LEGEND.abuseArrowSize, fill: ABUSE_RED },
  body,
];
const abuseLine = (markerId: string, width: number, dash: string): Primitive[] =>
  abuse(markerId, { kind: 'line', x1: 2, y1: 13, x2: 26, y2: 13, stroke: ABUSE_RED, strokeWidth: width, dash, markerEnd: markerId });

function eventSample(cle: string, couleur: string): LegendSample {
  return {
    key: `evt:${cle}`,
    primitives: [
      { kind: 'rect', x: 4, y: 3, width: 20, height: 20, rx: 5.5, fill: couleur },
      { kind: 'text', x: 14, y: 18, lines: [eventCategoryLetter(cle)], size: 13, weight: 'bold', fill: WHITE, anchor: 'middle' },
    ],
  };
}

/** Every legend sample, in legend order. Built on demand: event letters depend on the current language. */
export function legendSamples(): LegendSample[] {
  return [
    { key: 'homme', primitives: [square] },
    { key: 'femme', primitives: [{ kind: 'circle', cx: 14, cy: 13, r: 10, ...inkOutline() }] },
    { key: 'indetermine', primitives: [{ kind: 'polygon', points: pts(14, 2, 25, 13, 14, 24, 3, 13), ...inkOutline() }] },
    { key: 'non-binaire', primitives: [{ kind: 'path', d: 'M 4 13 A 10 10 0 0 1 24 13 L 24 23 L 4 23 Z', ...inkOutline() }] },
    { key: 'historique-genre', primitives: [square, { kind: 'circle', cx: 14, cy: 13, r: 5, ...inkOutline(2) }] },
    {
      key: 'patient',
      primitives: [
        { kind: 'circle', cx: 14, cy: 13, r: 12, ...inkOutline(1.5) },
        { kind: 'circle', cx: 14, cy: 13, r: 8, ...inkOutline() },
      ],
    },
    {
      key: 'deces',
      primitives: [
        { kind: 'circle', cx: 14, cy: 13, r: 10, ...inkOutline() },
        { kind: 'line', x1: 6, y1: 5, x2: 22, y2: 21, stroke: INK, strokeWidth: LEGEND.sampleStroke },
        { kind: 'line', x1: 22, y1: 5, x2: 6, y2: 21, stroke: INK, strokeWidth: LEGEND.sampleStroke },
      ],
    },
    { key: 'grossesse', primitives: [{ kind: 'polygon', points: pts(14, 4, 24, 22, 4, 22), ...inkOutline(2) }] },
    { key: 'fausse-couche', primitives: [{ kind: 'circle', cx: 14, cy: 13, r: 5, fill: INK }] },
    {
      key: 'ivg',
      primitives: [
        { kind: 'line', x1: 8, y1: 7, x2: 20, y2: 19, stroke: INK, strokeWidth: 2.6 },
        { kind: 'line', x1: 20, y1: 7, x2: 8, y2: 19, stroke: INK, strokeWidth: 2.6 },
      ],
    },
    {
      key: 'mort-ne',
      primitives: [
        { kind: 'rect', x: 8, y: 7, width: 12, height: 12, ...inkOutline(2) },
        { kind: 'line', x1: 10, y1: 9, x2: 18, y2: 17, stroke: INK, strokeWidth: 1.6 },
        { kind: 'line', x1: 18, y1: 9, x2: 10, y2: 17, stroke: INK, strokeWidth: 1.6 },
      ],
    },
    { key: 'addiction', primitives: [{ kind: 'rect', x: 4, y: 13, width: 20, height: 10, fill: markerColour('addiction'), opacity: 0.5 }, square] },
    { key: 'illnessPhysical', primitives: [{ kind: 'rect', x: 14, y: 3, width: 10, height: 20, fill: markerColour('illnessPhysical'), opacity: 0.5 }, square] },
    { key: 'illnessMental', primitives: [{ kind: 'rect', x: 4, y: 3, width: 10, height: 20, fill: markerColour('illnessMental'), opacity: 0.5 }, square] },
    { key: 'recovery', primitives: [square, { kind: 'polygon', points: pts(14, 12, 9, 22, 19, 22), fill: markerColour('recovery') }] },
    ...EVENT_CATEGORY_COLOURS.map((c) => eventSample(c.cle, c.couleur)),
    { key: 'union-filiation', width: 34, primitives: [structural()] },
    { key: 'union-libre', width: 34, primitives: [structural('5,4')] },
    { key: 'fiancailles', width: 34, primitives: [structural('2,3')] },
    {
      key: 'separation',
      width: 34,
      primitives: [structural(), { kind: 'line', x1: 15, y1: 6, x2: 21, y2: 20, stroke: INK, strokeWidth: 2 }],
    },
    {
      key: 'divorce',
      width: 34,
      primitives: [
        structural(),
        { kind: 'line', x1: 13, y1: 6, x2: 19, y2: 20, stroke: INK, strokeWidth: 2 },
        { kind: 'line', x1: 17, y1: 6, x2: 23, y2: 20, stroke: INK, strokeWidth: 2 },
      ],
    },
    { key: 'adoption', width: 34, primitives: [structural('7,4')] },
    { key: 'placement', width: 34, primitives: [structural('2,4')] },
    { key: 'jumeaux', width: 34, primitives: [{ kind: 'polyline', points: pts(4, 22, 17, 5, 30, 22), ...inkOutline(2) }] },
    {
      key: 'jumeaux-mono',
      width: 34,
      primitives: [
        { kind: 'polyline', points: pts(4, 22, 17, 5, 30, 22), ...inkOutline(2) },
        { kind: 'line', x1: 10, y1: 13.5, x2: 24, y2: 13.5, stroke: INK, strokeWidth: 2 },
      ],
    },
    {
      key: 'foyer',
      width: 34,
      primitives: [{ kind: 'rect', x: 2, y: 4, width: 30, height: 18, rx: 6, fill: 'none', stroke: TEAL, strokeWidth: 2, dash: '6,5' }],
    },
    { key: 'proche', width: 34, primitives: strands([11, 15], GREEN) },
    { key: 'fusionnelle', width: 34, primitives: strands([9, 13, 17], GREEN) },
    { key: 'distante', width: 34, primitives: [line(13, { stroke: GREY, strokeWidth: 1.5, dash: '3,4' })] },
    {
      key: 'conflictuelle',
      width: 34,
      primitives: [{ kind: 'polyline', points: pts(2, 13, 7, 7, 12, 19, 17, 7, 22, 19, 27, 7, 32, 13), fill: 'none', stroke: RED, strokeWidth: 2 }],
    },
    {
      key: 'fusionnelle-conflictuelle',
      width: 34,
      primitives: [...strands([9, 13, 17], RED), { kind: 'polyline', points: zigzagTall, fill: 'none', stroke: RED, strokeWidth: 2 }],
    },
    {
      key: 'proche-conflictuelle',
      width: 34,
      primitives: [...strands([11, 15], RED), { kind: 'polyline', points: zigzagTall, fill: 'none', stroke: RED, strokeWidth: 2 }],
    },
    {
      key: 'distante-conflictuelle',
      width: 34,
      primitives: [
        line(13, { stroke: RED, strokeWidth: 2, dash: '3,4' }),
        { kind: 'polyline', points: zigzagTall, fill: 'none', stroke: RED, strokeWidth: 2 },
      ],
    },
    { key: 'rompue', width: 34, primitives: cut(GREY) },
    {
      key: 'rompue-reparee',
      width: 34,
      primitives: [
        ...cut(GREEN),
        { kind: 'quad', from: { x: 12.5, y: 13 }, control: { x: 17, y: -1 }, to: { x: 21.5, y: 13 }, fill: 'none', stroke: GREEN, strokeWidth: 2 },
      ],
    },
    { key: 'consanguine', width: 34, primitives: strands([10.5, 15.5], INK) },
    {
      key: 'violence-physique',
      width: 34,
      primitives: abuse('lg-vph', {
        kind: 'polyline',
        points: pts(2, 13, 6, 7, 10, 19, 14, 7, 18, 19, 22, 10),
        fill: 'none',
        stroke: ABUSE_RED,
        strokeWidth: 2.2,
        markerEnd: 'lg-vph',
      }),
    },
    { key: 'violence-psychologique', width: 34, primitives: abuseLine('lg-vps', 2.2, '10,4') },
    { key: 'violence-sexuelle', width: 34, primitives: abuseLine('lg-vsx', 2.6, '10,4,2,4') },
    { key: 'negligence', width: 34, primitives: abuseLine('lg-neg', 2, '1,6') },
    {
      key: 'inceste',
      width: 46,
      primitives: [
        { kind: 'text', x: 0, y: 17, lines: [translate('notation.inceste')], size: 10.5, weight: 'bold', fill: ABUSE_RED },
      ],
    },
  ];
}

const GENDER_KEYS = new Set(['homme', 'femme', 'non-binaire']);
const OWN_STRUCTURAL_ENTRIES = new Set(['union-libre', 'fiancailles', 'separation', 'divorce', 'jumeaux', 'jumeaux-mono']);


export function legendKeys(
  nodes: readonly NodeView[],
  links: readonly LinkView[],
  options: { evenements?: boolean } = {},
): Set<string> {
  const keys = new Set<string>();
  for (const node of nodes) {
    if (!isPersonNodeView(node)) continue;
    const metadata = metadataOf(node);
    const identity = metadata.identity ?? {};
    if (options.evenements === true) for (const entry of eventSummary(metadata)) keys.add(`evt:${entry.cle}`);
    if (identity.lifeSymbol) keys.add(identity.lifeSymbol);
    else {
      keys.add(GENDER_KEYS.has(identity.gender ?? '') ? identity.gender! : 'indetermine');
      if (identity.genderHistory) keys.add('historique-genre');
      if (drawnDeceased(identity)) keys.add('deces');
      for (const marker of clinicalMarkersOf(identity.clinical)) keys.add(marker.key);
    }
    if (metadata.isPatient === true) keys.add('patient');
    if (typeof metadata.household === 'string' && metadata.household.trim() !== '') keys.add('foyer');
  }
  for (const link of reconciledLinks(links)) {
    const data = link.data ?? {};
    const type = structuralTypeOfView(link);
    keys.add(OWN_STRUCTURAL_ENTRIES.has(type) ? type : 'union-filiation');
    if (roleOf(link) === 'filiation' && data.filiationKind && data.filiationKind !== 'biologique') keys.add(data.filiationKind);
    const quality = data.emotionalType;
    if (quality && quality !== 'normale' && isKnownQuality(quality) && !styleMaskedByStructure(data)) keys.add(quality);
    if (isPartnerLinkView(link) && data.consanguineous === true) keys.add('consanguine');
    if (data.incest === true) keys.add('inceste');
  }
  return keys;
}

export function legendEntries(
  nodes: readonly NodeView[],
  links: readonly LinkView[],
  options: { evenements?: boolean } = {},
): LegendSample[] {
  const keys = legendKeys(nodes, links, options);
  return legendSamples().filter((sample) => keys.has(sample.key));
}

const CLINICAL_KEYS = new Set(CLINICAL_MARKERS.map((m) => m.key as string));

export function legendLabel(sample: LegendSample): string {
  if (sample.key.startsWith('evt:')) {
    return translate('notation.legende.evenement', { libelle: eventCategoryLabel(sample.key.slice(4)) });
  }
  if (CLINICAL_KEYS.has(sample.key)) return translate(`notation.clinique.${sample.key}`);
  return translate(`notation.legende.${sample.key}`);
}

/**
 * The label beside a sample. A label longer than its column would run into the next entry: it is squeezed to the
 * room left in the column instead.
 */
function legendLabelText(sample: LegendSample): TextPrimitive {
  const x = (sample.width ?? LEGEND.sampleWidth) + LEGEND.labelGap;
  const text = legendLabel(sample);
  const room = DOCUMENT.legendColumn - x - LEGEND.labelGap;
  const squeeze = estimatedTextWidth(text, LEGEND.labelSize) > room;
  return {
    kind: 'text',
    x,
    y: LEGEND.labelY,
    lines: [text],
    size: LEGEND.labelSize,
    fill: LEGEND.labelFill,
    ...(squeeze ? { textLength: room } : {}),
  };
}

export interface LegendLayout {
  readonly columns: number;
  readonly hauteur: number;
  /** The title and one group per entry, in a coordinate space starting at the legend's top-left corner. */
  readonly primitives: readonly Primitive[];
}

export function legendLayout(
  nodes: readonly NodeView[],
  links: readonly LinkView[],
  width: number,
  options: { evenements?: boolean } = {},
): LegendLayout {
  const entries = legendEntries(nodes, links, options);
  if (entries.length === 0) return { columns: 0, hauteur: 0, primitives: [] };
  const columns = Math.max(1, Math.floor(width / DOCUMENT.legendColumn));
  const rows = Math.ceil(entries.length / columns);
  const primitives: Primitive[] = [
    {
      kind: 'text',
      x: 0,
      y: LEGEND.titleY,
      lines: [translate('notation.legende.titre')],
      size: LEGEND.titleSize,
      weight: 'bold',
      fill: LEGEND.titleFill,
      letterSpacing: LEGEND.titleLetterSpacing,
    },
  ];
  entries.forEach((sample, t) => {
    primitives.push({
      kind: 'group',
      translate: {
        x: (t % columns) * DOCUMENT.legendColumn,
        y: DOCUMENT.legendHead + Math.floor(t / columns) * DOCUMENT.legendRow,
      },
      attributes: { 'data-legende': sample.key },
      children: [
        ...sample.primitives,
        legendLabelText(sample),
      ],
    });
  });
  return { columns, hauteur: DOCUMENT.legendHead + rows * DOCUMENT.legendRow, primitives };
}

export function buildLegend(
  nodes: readonly NodeView[],
  links: readonly LinkView[],
  width: number,
  options: { evenements?: boolean } = {},
): { markup: string; hauteur: number } {
  const layout = legendLayout(nodes, links, width, options);
  if (layout.primitives.length === 0) return { markup: '', hauteur: 0 };
  return { markup: `<g>${layout.primitives.map(primitiveMarkup).join('')}</g>`, hauteur: layout.hauteur };
}

export { escapeXml };
