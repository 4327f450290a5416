// The primitives of every link, computed once and drawn by both the canvas and the SVG document.

import { ABUSE_RED, ARROW, CANVAS_LABEL, INK, LINK, SYMBOL } from './constants.ts';
import { coupleLinePoints, coupleMarkOf } from './couple-geometry.ts';
import {
  cutBars,
  cutSegments,
  handlePoint,
  monozygoticBar,
  parallelStrands,
  repairBridge,
  separationMarks,
  twinApex,
  zigzagPath,
} from './link-geometry.ts';
import { labelForHandle, linkDateLabel, wrapCoupleLabel } from './link-texts.ts';
import { isPersonNodeView, isUnionNode, personIdentity, roleOf, structuralTypeOfView, unionCentre, type DrawingIndex } from './link-roles.ts';
import { directEnds, filiationPath } from './link-routes.ts';
import { resolvedStyle, zigzagAlone, type ResolvedLinkStyle } from './link-style.ts';
import { personSvgGroup } from './person-drawing.ts';
import { topAnchor, unionAttachY } from './person-geometry.ts';
import type { LinePrimitive, PolylinePrimitive, Primitive, StrokeStyle, TextPrimitive } from './primitives.ts';
import { estimatedTextWidth } from './text-width.ts';
import type { LinkView, NodeView, Point, Segment } from './types.ts';
import { translate } from '../i18n/index.ts';

/** The canvas and the document differ in a few details (zigzag steps, twin colour, label places, markers). */
export type DrawingTarget = 'canvas' | 'document';

/** Drawing layers of links, lowest first. */
export type LinkLayer = 'normal' | 'partner' | 'filiation' | 'germain' | 'twin';

export interface LinkDrawing {
  readonly id: string;
  readonly layer: LinkLayer;
  /** The line's own strokes, in drawing order. */
  readonly strokes: readonly Primitive[];
  /** The geometric path of the link (couple polyline, children path, twin path or straight segment). */
  readonly path: readonly Point[];
  /** The zigzag when one is drawn (it then serves as the hit area on the canvas). */
  readonly zigzag: readonly Point[] | null;
  readonly style: ResolvedLinkStyle;
  /** Separation and divorce slashes. */
  readonly decor: readonly Primitive[];
  /** Where the label stands: its anchor point and lines (the last line's baseline on the point). */
  readonly label: TextPrimitive | null;
  readonly incest: TextPrimitive | null;
  /** Marker id carrying the arrowheads, when the link has arrows. */
  readonly arrowMarker: string | null;
  readonly opacity: number;
}

function segmentOf(a: Point, b: Point): Segment {
  return { x1: a.x, y1: a.y, x2: b.x, y2: b.y };
}

function lineOf(s: Segment, style: StrokeStyle): LinePrimitive {
  return { kind: 'line', x1: s.x1, y1: s.y1, x2: s.x2, y2: s.y2, ...style };
}

function stroke(style: ResolvedLinkStyle, dashed: boolean): StrokeStyle {
  return {
    stroke: style.colour,
    strokeWidth: style.width,
    fill: 'none',
    ...(dashed && style.dash !== undefined ? { dash: style.dash } : {}),
  };
}

function arrows(style: ResolvedLinkStyle, marker: string | null): StrokeStyle {
  if (marker === null) return {};
  return {
    ...(style.arrowStart ? { markerStart: marker } : {}),
    ...(style.arrowEnd ? { markerEnd: marker } : {}),
  };
}

/** Strokes of a styled straight line from a to b (direct links, sibling lines, straight couple lines). */
export function styledStraightLine(
  a: Point,
  b: Point,
  style: ResolvedLinkStyle,
  steps: number,
  marker: string | null,
): { strokes: Primitive[]; zigzag: Point[] | null } {
  const segment = segmentOf(a, b);
  if (style.zigzag && zigzagAlone(style)) {
    const points = zigzagPath(a.x, a.y, b.x, b.y, steps);
    return { strokes: [{ kind: 'polyline', points, ...stroke(style, false), ...arrows(style, marker) }], zigzag: points };
  }
  const strokes: Primitive[] = [];
  const base = style.cut ? cutSegments(segment) : parallelStrands(segment, style.strands);
  base.forEach((s, i) => strokes.push(lineOf(s, { ...stroke(style, true), ...(i === 0 ? arrows(style, marker) : {}) })));
  if (style.cut) {
    for (const bar of cutBars(segment)) strokes.push(lineOf(bar, { stroke: style.colour, strokeWidth: LINK.cutBarWidth }));
  }
  if (style.bridge) {
    const bridge = repairBridge(segment);
    if (bridge) strokes.push({ kind: 'quad', ...bridge, ...stroke(style, false) });
  }
  let zigzag: Point[] | null = null;
  if (style.zigzag) {
    zigzag = zigzagPath(a.x, a.y, b.x, b.y, steps);
    strokes.push({ kind: 'polyline', points: zigzag, ...stroke(style, false) });
  }
  return { strokes, zigzag };
}

function labelAt(point: Point, lines: readonly string[]): TextPrimitive | null {
  if (lines.length === 0 || lines.every((l) => l === '')) return null;
  return {
    kind: 'text',
    x: point.x,
    y: point.y,
    lines,
    lineHeight: LINK.labelLine,
    size: LINK.labelSize,
    weight: LINK.labelWeight,
    fill: INK,
    anchor: 'middle',
    halo: LINK.labelHalo,
  };
}

interface Box {
  readonly left: number;
  readonly right: number;
  readonly top: number;
  readonly bottom: number;
}

/** Texts around a symbol (dates, age, name) reach this far above or below it. */
const PERSON_TEXT_REACH = 40;

/** Person nodes of a drawing with their symbol boxes, sorted by top; worked out once per drawing index. */
const personsOf = new WeakMap<DrawingIndex, { node: NodeView; box: Box }[]>();

function personsByTop(index: DrawingIndex): { node: NodeView; box: Box }[] {
  let persons = personsOf.get(index);
  if (!persons) {
    persons = [...index.nodes.values()]
      .filter(isPersonNodeView)
      .map((node) => {
        const { x, y } = node.position;
        return { node, box: { left: x, right: x + SYMBOL.box, top: y, bottom: y + SYMBOL.box } };
      })
      .sort((p, q) => p.box.top - q.box.top);
    personsOf.set(index, persons);
  }
  return persons;
}

/** The boxes of a person's texts as drawn (estimated widths), worked out when a couple's dates come near them. */
const textBoxesOf = new WeakMap<NodeView, { at: Point; boxes: Box[] }>();

function personTextBoxes(node: NodeView): Box[] {
  const known = textBoxesOf.get(node);
  if (known && known.at.x === node.position.x && known.at.y === node.position.y) return known.boxes;
  const found: Box[] = [];
  const walk = (items: readonly Primitive[]) => {
    for (const item of items) {
      if (item.kind === 'group') walk(item.children);
      if (item.kind !== 'text' || item.lines.every((l) => l.trim() === '')) continue;
      const width = item.textLength ?? Math.max(...item.lines.map((l) => estimatedTextWidth(l, item.size)));
      const x = node.position.x + item.x;
      const left = item.anchor === 'middle' ? x - width / 2 : item.anchor === 'end' ? x - width : x;
      const baseline = node.position.y + item.y;
      const top = baseline - (item.lines.length - 1) * (item.lineHeight ?? item.size * 1.2) - item.size * 0.75;
      found.push({ left, right: left + width, top, bottom: baseline + item.size * 0.2 });
    }
  };
  walk(personSvgGroup(node).children);
  textBoxesOf.set(node, { at: { ...node.position }, boxes: found });
  return found;
}

interface LevelPiece {
  readonly y: number;
  readonly min: number;
  readonly max: number;
}

/** The level pieces of a couple's lines (the single line's geometry, also for a consanguineous couple). */
function levelPieces(links: readonly LinkView[], union: NodeView, index: DrawingIndex): LevelPiece[] {
  if (!isUnionNode(union)) return [];
  const pieces: LevelPiece[] = [];
  for (const l of links) {
    const person = index.nodes.get(l.source);
    if (!person) continue;
    const [line] = coupleLinePoints(person, union, false);
    for (let k = 0; k + 1 < line.points.length; k++) {
      const [a, b] = [line.points[k], line.points[k + 1]];
      if (a.y === b.y) pieces.push({ y: a.y, min: Math.min(a.x, b.x), max: Math.max(a.x, b.x) });
    }
  }
  return pieces;
}

/**
 * The lines of a couple's dates, drawn once from the link of the right partner and wrapped into the gap between
 * the partners (one line on a raised or lowered union); null when the link draws none.
 */
function coupleLabelLines(link: LinkView, index: DrawingIndex, target: DrawingTarget): string[] | null {
  const shown = labelForHandle(linkDateLabel(link.data ?? {}), link.targetHandle ?? undefined);
  const source = index.nodes.get(link.source);
  const union = index.nodes.get(link.target);
  if (shown === null || !source || !union) return null;
  const c = unionCentre(union);
  // On the document, the leaving height of the single line before any strand shift: a level consanguineous couple
  // stays level.
  const notLevel =
    target === 'canvas'
      ? c.y !== source.position.y + SYMBOL.unionLevel
      : isUnionNode(union) && unionAttachY(source.position.y, c.y) !== c.y;
  const otherLink = index.partners.get(link.target)?.links.find((l) => l !== link);
  const other = otherLink ? index.nodes.get(otherLink.source) : undefined;
  return wrapCoupleLabel(shown, source.position.x, other?.position.x, notLevel);
}

/** The box of dates of `lines` standing with their last baseline on `at` (halo included). */
function labelBox(at: Point, lines: readonly string[]): Box {
  const half = Math.max(...lines.map((l) => estimatedTextWidth(l, LINK.labelSize))) / 2 + LINK.labelHalo;
  return {
    left: at.x - half,
    right: at.x + half,
    top: at.y - (lines.length - 1) * LINK.labelLine - LINK.labelSize * 0.75 - LINK.labelHalo,
    bottom: at.y + LINK.labelSize * 0.2 + LINK.labelHalo,
  };
}

/** Where each couple's dates stand on its mark, by union; worked out once per drawing index and target. */
const markLabelsOf = new WeakMap<DrawingIndex, Map<DrawingTarget, { union: string; box: Box }[]>>();

function markLabels(index: DrawingIndex, target: DrawingTarget): { union: string; box: Box }[] {
  let byTarget = markLabelsOf.get(index);
  if (!byTarget) {
    byTarget = new Map();
    markLabelsOf.set(index, byTarget);
  }
  let boxes = byTarget.get(target);
  if (!boxes) {
    boxes = [];
    for (const [unionId, partners] of index.partners) {
      for (const link of partners.links) {
        const lines = coupleLabelLines(link, index, target);
        const mark = lines === null ? null : coupleMarkOf(link, index);
        if (lines !== null && mark !== null) boxes.push({ union: unionId, box: labelBox(lifted(mark, LINK.labelLiftCouple), lines) });
      }
    }
    byTarget.set(target, boxes);
  }
  return boxes;
}

/**
 * Where a couple's dates stand: their last baseline 10 above a point of the couple's lines. The couple mark is kept
 * clear of symbols only as a point (it carries the slashes); the dates are wider. When a third person stands
 * between the partners (a long or raised line running behind or above them), dates centred on the mark would lie
 * over that person's symbol or texts, or over the dates of a couple of that person: they move along the lines to
 * the nearest place (a rise costing as much more as it does for the mark) where their box, halo included, clears
 * every symbol, every person's texts and the other couples' dates. Null when the lines have no such place.
 */
function clearLabelPlace(
  unionId: string,
  mark: Point,
  lines: readonly string[],
  pieces: readonly LevelPiece[],
  index: DrawingIndex,
  target: DrawingTarget,
): Point | null {
  const lift = LINK.labelLiftCouple;
  const at = lifted(mark, lift);
  const own = labelBox(at, lines);
  const half = (own.right - own.left) / 2;
  const others = markLabels(index, target).filter((l) => l.union !== unionId);
  /** The stretches of a piece where the dates' centre may not stand. */
  const bannedOn = (piece: LevelPiece, apart: boolean) => {
    const top = piece.y - lift - (at.y - own.top);
    const bottom = piece.y - lift + (own.bottom - at.y);
    const banned: { min: number; max: number }[] = [];
    const ban = (b: Box) => {
      if (b.bottom <= top || b.top >= bottom || b.right + half <= piece.min || b.left - half >= piece.max) return;
      banned.push({ min: b.left - half, max: b.right + half });
    };
    const persons = personsByTop(index);
    // Sorted by top, and every symbol is as high: those reaching down to the dates start past a binary search.
    let lo = 0;
    let hi = persons.length;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (persons[mid].box.top + SYMBOL.box + PERSON_TEXT_REACH <= top) lo = mid + 1;
      else hi = mid;
    }
    for (let k = lo; k < persons.length; k++) {
      const { node, box } = persons[k];
      if (box.top >= bottom + PERSON_TEXT_REACH) break;
      if (box.bottom + PERSON_TEXT_REACH <= top || box.right + half + PERSON_TEXT_REACH <= piece.min) continue;
      if (box.left - half - PERSON_TEXT_REACH >= piece.max) continue;
      ban(box);
      // A person's texts stand above and below the symbol (the age inside it): dates within its height need only
      // clear the symbol.
      if (top < box.top || bottom > box.bottom) for (const t of personTextBoxes(node)) ban(t);
    }
    // Another couple's dates are kept clear, halos touching; where there is room, by half a line more above and
    // below, so that the dates of two couples do not stand one just over the other, where either could be read as
    // the other's.
    const h = LINK.labelHalo;
    const v = apart ? LINK.labelLine / 2 - h : -h;
    for (const { box: o } of others) ban({ left: o.left + h, right: o.right - h, top: o.top - v, bottom: o.bottom + v });
    return banned;
  };
  const free = (banned: readonly { min: number; max: number }[], x: number) => banned.every((b) => x <= b.min || x >= b.max);
  const onMark = pieces.find((p) => p.y === mark.y && p.min <= mark.x && mark.x <= p.max);
  if (onMark === undefined || free(bannedOn(onMark, true), mark.x)) return at;
  for (const apart of [true, false]) {
    let best: { x: number; y: number; cost: number } | null = null;
    for (const piece of pieces) {
      const banned = bannedOn(piece, apart);
      // The nearest free place of a piece lies on the edge of a banned stretch, on its end, or level with the mark.
      const within = Math.min(Math.max(mark.x, piece.min), piece.max);
      for (const x of [within, piece.min, piece.max, ...banned.flatMap((b) => [b.min, b.max])]) {
        if (x < piece.min || x > piece.max || !free(banned, x)) continue;
        const cost = Math.abs(x - mark.x) + LINK.markVerticalCost * Math.abs(piece.y - mark.y);
        if (best === null || cost < best.cost) best = { x, y: piece.y - lift, cost };
      }
    }
    if (best) return { x: best.x, y: best.y };
  }
  return null;
}

/**
 * The lines of a couple's dates and where they stand, or null when this link writes none. The canvas also reads
 * it to know when a couple's drawing must be made again: the place depends on persons and couples around.
 */
export function coupleDates(link: LinkView, index: DrawingIndex, target: DrawingTarget): { lines: string[]; at: Point } | null {
  const union = index.nodes.get(link.target);
  const lines = union ? coupleLabelLines(link, index, target) : null;
  if (!union || lines === null) return null;
  const mark = coupleMarkOf(link, index) ?? unionCentre(union);
  const pieces = levelPieces(index.partners.get(link.target)?.links ?? [link], union, index);
  const at = clearLabelPlace(link.target, mark, lines, pieces, index, target);
  if (at !== null) return { lines, at };
  // Dates kept on one line (a raised or lowered union) with room between the partners, but none left by the persons
  // standing between them: one item a line, when that narrower block finds a clear place; else they stay on the
  // mark.
  const ends = (index.partners.get(link.target)?.links ?? []).map((l) => index.nodes.get(l.source)?.position.x ?? NaN);
  const room = ends.length === 2 ? Math.abs(ends[0] - ends[1]) - SYMBOL.box : NaN;
  if (lines.length === 1 && room >= estimatedTextWidth(lines[0])) {
    const items = lines[0].split(/\s*—\s*/);
    if (items.length > 1) {
      const widest = Math.max(...items.map((item) => estimatedTextWidth(item)));
      const stacked = wrapCoupleLabel(lines[0], 0, widest + SYMBOL.box, false);
      const place = clearLabelPlace(link.target, mark, stacked, pieces, index, target);
      if (place !== null) return { lines: stacked, at: place };
    }
  }
  return { lines, at: lifted(mark, LINK.labelLiftCouple) };
}

/** "Inceste" 15 below the middle of a link that carries the incest mark. */
function incestText(data: { incest?: boolean }, m: Point): TextPrimitive | null {
  if (data.incest !== true) return null;
  return {
    kind: 'text',
    x: m.x,
    y: m.y + LINK.incestDrop,
    lines: [translate('notation.inceste')],
    size: LINK.incestSize,
    weight: 'bold',
    fill: ABUSE_RED,
    anchor: 'middle',
    halo: LINK.labelHalo,
  };
}

function middle(a: Point, b: Point): Point {
  return { x: (a.x + b.x) / 2, y: (a.y + b.y) / 2 };
}

function lifted(p: Point, by: number): Point {
  return { x: p.x, y: p.y - by };
}

function layerOf(link: LinkView): LinkLayer {
  const role = roleOf(link);
  if (role === 'partner') return 'partner';
  if (role === 'filiation') return 'filiation';
  const type = structuralTypeOfView(link);
  if (type === 'germain') return 'germain';
  if (type === 'jumeaux' || type === 'jumeaux-mono') return 'twin';
  return 'normal';
}

/**
 * The drawing of one link, or null when an end is missing. Links are expected to carry their reconciled couple
 * fields and derived offsets.
 */
export function drawLink(
  link: LinkView,
  index: DrawingIndex,
  target: DrawingTarget,
  options: { texts?: boolean } = {},
): LinkDrawing | null {
  const source = index.nodes.get(link.source);
  const end = index.nodes.get(link.target);
  if (!source || !end) return null;
  const data = link.data ?? {};
  const style = resolvedStyle(data);
  const hasArrows = style.arrowStart || style.arrowEnd;
  const marker = hasArrows ? (target === 'document' ? ARROW.sharedId : `${ARROW.canvasIdPrefix}${link.id}`) : null;
  const steps = target === 'document' ? LINK.zigzagStepsDocument : LINK.zigzagStepsCanvas;
  const layer = layerOf(link);
  // The skeleton needs no texts; leaving them out keeps the layout's scoring cheap.
  const withTexts = options.texts !== false;
  const text = withTexts ? linkDateLabel(data) : '';
  const base = {
    id: link.id,
    layer,
    style,
    arrowMarker: marker,
    // Dimming follows the analysis panel on screen; nothing of the analysis reaches a printed or exported drawing.
    opacity: target === 'canvas' && data.analyseEstompe === true ? LINK.dimmedOpacity : 1,
  };

  if (layer === 'partner') {
    const union = end;
    const c = unionCentre(union);
    const mark = coupleMarkOf(link, index) ?? c;
    const strokes: Primitive[] = [];
    let path: Point[];
    let zigzag: Point[] | null = null;
    if (!isUnionNode(union)) {
      // Without a union point, fall back to a straight line at the height of the far end's centre.
      const a = handlePoint(source, link.sourceHandle);
      path = [{ x: a.x, y: c.y }, c];
      strokes.push({ kind: 'polyline', points: path, ...stroke(style, true) });
    } else {
      const lines = coupleLinePoints(source, union, data.consanguineous === true);
      path = [...lines[0].points];
      for (const line of lines) {
        if (line.points.length === 2 && lines.length === 1) {
          // Couple types are structural: no arrows on a couple line, whatever its direction says.
          const drawn = styledStraightLine(line.points[0], line.points[1], style, steps, null);
          strokes.push(...drawn.strokes);
          zigzag = drawn.zigzag;
        } else {
          strokes.push({ kind: 'polyline', points: line.points, ...stroke(style, true) });
        }
      }
    }
    const decor: Primitive[] = [];
    if (link.targetHandle === 'union-right') {
      const type = structuralTypeOfView(link);
      const kind = type === 'separation' ? 'single' : type === 'divorce' ? 'double' : 'none';
      for (const s of separationMarks(kind, mark.x, mark.y)) {
        decor.push(lineOf(s, { stroke: INK, strokeWidth: LINK.slashWidth }));
      }
    }
    const dates = withTexts ? coupleDates(link, index, target) : null;
    const label = dates === null ? null : labelAt(dates.at, dates.lines);
    return { ...base, strokes, path, zigzag, decor, label, incest: null };
  }

  if (layer === 'filiation') {
    const path = filiationPath(source, end, data.filiationStagger ?? 0);
    const [s, { y: bar }, , t] = path;
    const strokes: PolylinePrimitive[] = [{ kind: 'polyline', points: path, ...stroke(style, true), ...arrows(style, marker) }];
    const labelPoint = target === 'document' ? { x: (s.x + t.x) / 2, y: bar - LINK.labelLiftOther } : lifted(middle(s, t), LINK.labelLiftOther);
    // The canvas marks incest on any link; the document on direct links only.
    const incest = withTexts && target === 'canvas' ? incestText(data, middle(s, t)) : null;
    return { ...base, strokes, path, zigzag: null, decor: [], label: labelAt(labelPoint, [text]), incest };
  }

  if (layer === 'twin') {
    const a = topAnchor(source.position.x, source.position.y, personIdentity(source).lifeSymbol);
    const b = topAnchor(end.position.x, end.position.y, personIdentity(end).lifeSymbol);
    const apex = twinApex(a.x, a.y, b.x, b.y);
    const twinStroke: StrokeStyle =
      target === 'document'
        ? { stroke: INK, strokeWidth: LINK.twinStroke, fill: 'none' }
        : { stroke: style.colour, strokeWidth: style.width, fill: 'none' };
    const path = [a, apex, b];
    const strokes: Primitive[] = [{ kind: 'polyline', points: path, ...twinStroke }];
    if (structuralTypeOfView(link) === 'jumeaux-mono') strokes.push(lineOf(monozygoticBar([a, b], apex), twinStroke));
    return {
      ...base,
      strokes,
      path,
      zigzag: null,
      decor: [],
      label: labelAt(lifted(middle(a, b), LINK.labelLiftOther), [text]),
      incest: withTexts && target === 'canvas' ? incestText(data, middle(a, b)) : null,
    };
  }

  // Sibling lines and other direct links: styled straight lines, moved apart when duplicated, or drawn along their
  // derived route around the symbols of persons they do not join.
  const [a, b] = directEnds(link, source, end);
  // The canvas marks incest on any link; the document on direct links only.
  const marksIncest = withTexts && (target === 'canvas' || layer === 'normal');
  if (data.detour && data.detour.length > 0) {
    return detourDrawing(base, [a, ...data.detour, b], style, steps, marker, withTexts ? text : '', marksIncest ? data : {});
  }
  const drawn = styledStraightLine(a, b, style, steps, marker);
  const m = middle(a, b);
  const incest = marksIncest ? incestText(data, m) : null;
  return {
    ...base,
    strokes: drawn.strokes,
    path: [a, b],
    zigzag: drawn.zigzag,
    decor: [],
    label: labelAt(lifted(m, LINK.labelLiftOther), [text]),
    incest,
  };
}

/**
 * Where the canvas sets a label box: a one-line label is centred on its point raised by a further 2; a label of
 * several lines has its bottom centre 4 below its point.
 */
export function canvasLabelPlacement(label: TextPrimitive): { x: number; y: number; align: 'centre' | 'bottom' } {
  if (label.lines.length <= 1) return { x: label.x, y: label.y - CANVAS_LABEL.oneLineRaise, align: 'centre' };
  return { x: label.x, y: label.y + CANVAS_LABEL.bottomDrop, align: 'bottom' };
}

/** The point halfway along a path, and the index of the piece it lies on. */
function halfway(path: readonly Point[]): { point: Point; piece: number } {
  const lengths = path.slice(1).map((p, i) => Math.hypot(p.x - path[i].x, p.y - path[i].y));
  let rest = lengths.reduce((sum, l) => sum + l, 0) / 2;
  for (let i = 0; i < lengths.length; i++) {
    if (rest <= lengths[i] || i === lengths.length - 1) {
      const t = lengths[i] === 0 ? 0 : Math.min(1, rest / lengths[i]);
      const [p, q] = [path[i], path[i + 1]];
      return { point: { x: p.x + (q.x - p.x) * t, y: p.y + (q.y - p.y) * t }, piece: i };
    }
    rest -= lengths[i];
  }
  return { point: path[0], piece: 0 };
}

/** A direct link drawn along a route of several pieces: around a row, or bent aside between rows. */
function detourDrawing(
  base: Pick<LinkDrawing, 'id' | 'layer' | 'style' | 'arrowMarker' | 'opacity'>,
  path: Point[],
  style: ResolvedLinkStyle,
  steps: number,
  marker: string | null,
  text: string,
  data: LinkView['data'] & object,
): LinkDrawing {
  const strokes: Primitive[] = [];
  const zigzag: Point[] = [];
  const last = path.length - 2;
  const { point: m, piece: middlePiece } = halfway(path);
  for (let i = 0; i <= last; i++) {
    // Arrowheads only at the two ends; the cut and its bridge only once, on the middle piece (the run across).
    const piece: ResolvedLinkStyle = {
      ...style,
      arrowStart: style.arrowStart && i === 0,
      arrowEnd: style.arrowEnd && i === last,
      cut: style.cut && i === middlePiece,
      bridge: style.bridge && i === middlePiece,
    };
    const drawn = styledStraightLine(path[i], path[i + 1], piece, steps, marker);
    strokes.push(...drawn.strokes);
    if (drawn.zigzag) zigzag.push(...(zigzag.length > 0 ? drawn.zigzag.slice(1) : drawn.zigzag));
  }
  return {
    ...base,
    strokes,
    path,
    zigzag: zigzag.length > 0 ? zigzag : null,
    decor: [],
    label: labelAt(lifted(m, LINK.labelLiftOther), [text]),
    // Above the middle (and above its label): around a row, clear of the dates over the symbols below the run.
    incest: incestText(data, lifted(m, LINK.incestDrop + LINK.labelLiftOther + (text === '' ? 0 : LINK.labelLine))),
  };
}
