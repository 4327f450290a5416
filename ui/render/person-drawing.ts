// The drawing of one person: the symbol composition (shared by the canvas card and the SVG document), the texts
// around it and the event badges.

import { ageText } from '../core/age.ts';
import { displayName, drawnDeceased, lifeSpanLabels, namelessLifeSymbols } from '../core/person-labels.ts';
import {
  BADGE,
  CLIP_ID_PREFIX,
  DECEASED_CROSS_INSET,
  INK,
  LIFE_SYMBOL_DRAWING,
  PAPER,
  PERSON_CARD,
  PERSON_TEXT,
  SYMBOL,
  WHITE,
} from './constants.ts';
import { metadataOf } from './link-geometry.ts';
import type { GroupPrimitive, Primitive, StrokeStyle, TextPrimitive } from './primitives.ts';
import { badgeRowWidth, clinicalMarkersOf, eventCategoryLetter, eventSummary, eventTooltip, type EventSummaryEntry } from './person-notation.ts';
import { genderShape } from './person-geometry.ts';
import { estimatedTextWidth } from './text-width.ts';
import type { IdentityView, NodeView, Point } from './types.ts';

const outline: StrokeStyle = { fill: PAPER, stroke: INK, strokeWidth: SYMBOL.stroke };
const ring: StrokeStyle = { fill: 'none', stroke: INK, strokeWidth: SYMBOL.stroke };

function parsePoints(text: string): Point[] {
  return text.split(' ').map((pair) => {
    const [x, y] = pair.split(',').map(Number);
    return { x, y };
  });
}

function deceasedCross(gender: string | undefined): Primitive[] {
  const t = gender === 'homme' ? DECEASED_CROSS_INSET.homme : DECEASED_CROSS_INSET.other;
  const far = SYMBOL.box - t;
  const style = { stroke: INK, strokeWidth: SYMBOL.stroke };
  return [
    { kind: 'line', x1: t, y1: t, x2: far, y2: far, ...style },
    { kind: 'line', x1: far, y1: t, x2: t, y2: far, ...style },
  ];
}

function lifeSymbolDrawing(identity: IdentityView): Primitive[] {
  switch (identity.lifeSymbol) {
    case 'grossesse':
      return [{ kind: 'polygon', points: parsePoints(LIFE_SYMBOL_DRAWING.pregnancyTriangle), ...outline }];
    case 'fausse-couche':
      return [
        { kind: 'circle', cx: SYMBOL.centre, cy: SYMBOL.centre, r: LIFE_SYMBOL_DRAWING.miscarriageRadius, fill: INK, stroke: INK, strokeWidth: SYMBOL.stroke },
      ];
    case 'ivg':
      return LIFE_SYMBOL_DRAWING.abortionLines.map(([x1, y1, x2, y2]) => ({
        kind: 'line' as const,
        x1,
        y1,
        x2,
        y2,
        stroke: INK,
        strokeWidth: LIFE_SYMBOL_DRAWING.abortionStroke,
      }));
    case 'mort-ne':
      return [
        {
          kind: 'group',
          translate: { x: LIFE_SYMBOL_DRAWING.stillbirthTranslate, y: LIFE_SYMBOL_DRAWING.stillbirthTranslate },
          scale: LIFE_SYMBOL_DRAWING.stillbirthScale,
          children: [{ ...genderShape(identity.gender, SYMBOL.shapeInset), ...outline }, ...deceasedCross(identity.gender)],
        },
      ];
    default:
      return [];
  }
}

/**
 * The symbol in its 60 by 60 box, later elements over earlier ones. `nodeId` names the clip path of the clinical
 * markers, which must be unique in a document.
 */
export function personSymbol(nodeId: string, node: NodeView): Primitive[] {
  const metadata = metadataOf(node);
  const identity = metadata.identity ?? {};
  if (identity.lifeSymbol) {
    const drawing = lifeSymbolDrawing(identity);
    // An unknown life symbol still hides the notation; draw it as a born person's shape rather than nothing.
    if (drawing.length > 0) return drawing;
  }
  const gender = identity.gender;
  const primitives: Primitive[] = [];
  if (metadata.isPatient === true) primitives.push({ ...genderShape(gender, SYMBOL.patientRingInset), ...ring });
  primitives.push({ ...genderShape(gender, SYMBOL.shapeInset), ...outline });
  const markers = clinicalMarkersOf(identity.clinical);
  if (markers.length > 0) {
    const clipId = `${CLIP_ID_PREFIX}${nodeId}`;
    primitives.push({ kind: 'clip', id: clipId, children: [genderShape(gender, SYMBOL.shapeInset)] });
    primitives.push({
      kind: 'group',
      clipPath: clipId,
      children: markers.map((m): Primitive =>
        m.region
          ? { kind: 'rect', ...m.region, fill: m.colour, opacity: m.opacity }
          : { kind: 'polygon', points: parsePoints(m.triangle ?? ''), fill: m.colour, opacity: m.opacity },
      ),
    });
  }
  if (identity.genderHistory === 'assignee-femme') {
    primitives.push({ ...genderShape('femme', SYMBOL.assignedSexInset), ...ring });
  } else if (identity.genderHistory === 'assigne-homme') {
    primitives.push({ ...genderShape('homme', SYMBOL.assignedSexInset), ...ring });
  }
  if (drawnDeceased(identity)) primitives.push(...deceasedCross(gender));
  return primitives;
}

/** The texts around a symbol, shared by the canvas card and the SVG group. */
export interface PersonTexts {
  readonly naissance: string;
  readonly deces: string;
  readonly empile: boolean;
  readonly age: string | null;
  readonly name: string;
  readonly nameAbsent: boolean;
  /** The name as the card sets it: two lines (first name, last name) when long and both are given. */
  readonly cardNameLines: readonly string[];
  readonly events: readonly EventSummaryEntry[];
}

export function personTexts(node: NodeView): PersonTexts {
  const metadata = metadataOf(node);
  const identity = metadata.identity ?? {};
  const spans = lifeSpanLabels(identity);
  const nameless = typeof identity.lifeSymbol === 'string' && namelessLifeSymbols.has(identity.lifeSymbol);
  const age = nameless ? null : ageText(identity.birthDate, identity.deathDate, identity.manualAge);
  const name = displayName(identity);
  const twoLines =
    [...name.texte].length > PERSON_CARD.nameTwoLinesAbove && name.prenom.trim() !== '' && name.nom.trim() !== '';
  return {
    naissance: spans.naissance,
    deces: spans.deces,
    empile: spans.empile,
    age,
    name: name.texte,
    nameAbsent: name.absent,
    cardNameLines: twoLines ? [name.prenom.trim(), name.nom.trim()] : name.texte === '' ? [] : [name.texte],
    events: eventSummary(metadata),
  };
}

export interface Badge {
  readonly entry: EventSummaryEntry;
  readonly letter: string;
  readonly tooltip: string;
  /** Left edge of the badge in box coordinates. */
  readonly x: number;
}

/** The row of event badges, centred under the symbol. */
export function badgeRow(events: readonly EventSummaryEntry[]): Badge[] {
  const start = SYMBOL.centre - badgeRowWidth(events.length) / 2;
  return events.map((entry, i) => ({
    entry,
    letter: eventCategoryLetter(entry.cle),
    tooltip: eventTooltip(entry),
    x: start + i * PERSON_TEXT.badgePitch,
  }));
}

function dateText(x: number, y: number, text: string, anchor: 'start' | 'end'): TextPrimitive {
  return {
    kind: 'text',
    x,
    y,
    lines: [text],
    size: PERSON_TEXT.dateSize,
    weight: PERSON_TEXT.dateWeight,
    fill: PERSON_TEXT.dateFill,
    anchor,
    halo: PERSON_TEXT.labelHalo,
  };
}

/** The person group of the SVG document: symbol, date labels, age, name and (optionally) badges. */
export function personSvgGroup(node: NodeView, options: { evenements?: boolean } = {}): GroupPrimitive {
  const texts = personTexts(node);
  const children: Primitive[] = [...personSymbol(node.id, node)];
  if (texts.naissance !== '') {
    children.push(dateText(0, texts.empile ? PERSON_TEXT.dateBaselineStacked : PERSON_TEXT.dateBaseline, texts.naissance, 'start'));
  }
  if (texts.deces !== '') children.push(dateText(SYMBOL.box, PERSON_TEXT.dateBaseline, texts.deces, 'end'));
  if (texts.age !== null) {
    children.push({
      kind: 'text',
      x: PERSON_TEXT.ageX,
      y: PERSON_TEXT.ageY,
      lines: [texts.age],
      size: PERSON_TEXT.ageSize,
      weight: 'bold',
      fill: INK,
      anchor: 'middle',
      halo: PERSON_TEXT.ageHalo,
    });
  }
  if (texts.name !== '') {
    const squeeze = estimatedTextWidth(texts.name, PERSON_TEXT.nameSize) > PERSON_TEXT.nameMaxWidth;
    children.push({
      kind: 'text',
      x: PERSON_TEXT.nameX,
      y: PERSON_TEXT.nameY,
      lines: [texts.name],
      size: PERSON_TEXT.nameSize,
      weight: texts.nameAbsent ? PERSON_TEXT.absentNameWeight : PERSON_TEXT.nameWeight,
      italic: texts.nameAbsent,
      fill: texts.nameAbsent ? PERSON_TEXT.absentNameFill : INK,
      anchor: 'middle',
      halo: PERSON_TEXT.labelHalo,
      ...(squeeze ? { textLength: PERSON_TEXT.nameMaxWidth } : {}),
    });
  }
  if (options.evenements === true) {
    for (const badge of badgeRow(texts.events)) {
      children.push(
        { kind: 'rect', x: badge.x, y: PERSON_TEXT.badgeY, width: BADGE.taille, height: BADGE.taille, rx: BADGE.rayon, fill: badge.entry.couleur },
        {
          kind: 'text',
          x: badge.x + PERSON_TEXT.badgeLetterDx,
          y: PERSON_TEXT.badgeLetterY,
          lines: [badge.letter],
          size: BADGE.police,
          weight: 'bold',
          fill: WHITE,
          anchor: 'middle',
        },
      );
    }
  }
  return { kind: 'group', translate: node.position, attributes: { 'data-node': node.id }, children };
}
