/**
 * Misleading readings of a placed genogram, counted on the drawing as the document draws it.
 *
 * The layout's score counts what makes a drawing harder to follow (crossings, stretched sibships, width). These
 * counts are of another kind: each one is a place where a clinician would read something false at a glance, and
 * every one of them should be zero in a finished drawing:
 *
 * - `twinsApart`: a person standing between two twins of one row, so that the twins no longer read as a pair;
 * - `householdIntruders`: a person who is not a member standing inside a household's frame (read as living under
 *   that roof);
 * - `stackedCoupleLines`: two couple lines of different couples lying over each other at one height, so that
 *   nobody can tell which marriage is which;
 * - `labelOverlaps`: a text of a line (dates of a couple, a label, the incest mark) drawn over another text, over a
 *   person's symbol or texts, over a household's title, or cut by a household frame's edge;
 * - `linesThroughSymbols`: a line drawn through the symbol of a person who is none of its own persons (a couple
 *   line through a third person, a sibling or emotional line running along a row through others);
 * - `strungGroups`: separate family groups lined up one after another far beyond the width the largest group
 *   needs, instead of side by side in a compact block.
 *
 * The bench and the tests use this one counter for every drawing they judge.
 */
import type { GenogramNode, HouseholdFrame } from '../../model/types.ts';
import { frameTitleCorners, householdFrames } from '../../model/households.ts';
import { HOUSEHOLD_FRAME, SYMBOL } from '../../render/constants.ts';
import { drawLinks } from '../../render/link-layer.ts';
import { personSvgGroup } from '../../render/person-drawing.ts';
import type { Primitive, TextPrimitive } from '../../render/primitives.ts';
import { reconciledLinks } from '../../render/reconcile.ts';
import { estimatedTextWidth } from '../../render/text-width.ts';
import type { LinkView, NodeView, Point } from '../../render/types.ts';
import { type LayoutLink, type LayoutNode, connectedGroups, isPartnerLink, isPersonNode, isUnionNode, structuralTypeOf } from '../graph.ts';
import { COMPACT_ROW_WIDTH } from '../placement/placement-rules.ts';

export interface LayoutFaults {
  readonly twinsApart: number;
  readonly householdIntruders: number;
  readonly stackedCoupleLines: number;
  readonly labelOverlaps: number;
  readonly linesThroughSymbols: number;
  readonly strungGroups: number;
}

export function totalFaults(faults: LayoutFaults): number {
  return (
    faults.twinsApart +
    faults.householdIntruders +
    faults.stackedCoupleLines +
    faults.labelOverlaps +
    faults.linesThroughSymbols +
    faults.strungGroups
  );
}

/** Persons of one row: their tops differ by less than this. */
const SAME_ROW = 40;
/** Boxes touching by less than this do not count as drawn over each other. */
const TOUCH = 1;
/** A line passing this close to a symbol's edge only grazes it. */
const GRAZE = 3;

interface Box {
  readonly left: number;
  readonly top: number;
  readonly right: number;
  readonly bottom: number;
}

function inside(a: Box, b: Box): boolean {
  return a.left >= b.left && a.right <= b.right && a.top >= b.top && a.bottom <= b.bottom;
}

function overlaps(a: Box, b: Box): boolean {
  return (
    Math.min(a.right, b.right) - Math.max(a.left, b.left) > TOUCH &&
    Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top) > TOUCH
  );
}

/** The box of a text as drawn: the estimated width, lines stacked upward from the last line's baseline. */
export function textBox(text: TextPrimitive, at: Point = { x: 0, y: 0 }): Box | null {
  const lines = text.lines.filter((l) => l.trim() !== '');
  if (lines.length === 0) return null;
  const width = text.textLength ?? Math.max(...lines.map((l) => estimatedTextWidth(l, text.size)));
  const x = at.x + text.x;
  const left = text.anchor === 'middle' ? x - width / 2 : text.anchor === 'end' ? x - width : x;
  const lineHeight = text.lineHeight ?? text.size * 1.2;
  const baseline = at.y + text.y;
  return {
    left,
    right: left + width,
    top: baseline - (text.lines.length - 1) * lineHeight - text.size * 0.75,
    bottom: baseline + text.size * 0.2,
  };
}

function symbolBox(node: LayoutNode): Box {
  const { x, y } = node.position;
  return { left: x, top: y, right: x + SYMBOL.box, bottom: y + SYMBOL.box };
}

export function countLayoutFaults(nodes: readonly LayoutNode[], links: readonly LayoutLink[]): LayoutFaults {
  const persons = nodes.filter(isPersonNode);
  const byId = new Map<string, LayoutNode>();
  for (const n of nodes) if (!byId.has(n.id)) byId.set(n.id, n);
  const reconciled = reconciledLinks(links as unknown as readonly LinkView[]) as unknown as LayoutLink[];
  const drawings = drawLinks(nodes as unknown as NodeView[], reconciled as unknown as LinkView[], 'document');
  const linkById = new Map(reconciled.map((l) => [l.id, l]));
  return {
    twinsApart: twinsApart(persons, reconciled, byId),
    householdIntruders: householdIntruders(persons),
    stackedCoupleLines: stackedCoupleLines(drawings, linkById),
    labelOverlaps: labelOverlaps(persons, drawings, linkById),
    linesThroughSymbols: linesThroughSymbols(persons, drawings, linkById, reconciled, byId),
    strungGroups: strungGroups(nodes, links),
  };
}

function isTwinLink(link: LayoutLink): boolean {
  const type = structuralTypeOf(link);
  return type === 'jumeaux' || type === 'jumeaux-mono';
}

function twinsApart(persons: readonly LayoutNode[], links: readonly LayoutLink[], byId: Map<string, LayoutNode>): number {
  let count = 0;
  for (const link of links) {
    if (!isTwinLink(link)) continue;
    const a = byId.get(link.source);
    const b = byId.get(link.target);
    if (!isPersonNode(a) || !isPersonNode(b)) continue;
    if (Math.abs(a!.position.y - b!.position.y) >= SAME_ROW) {
      count++;
      continue;
    }
    const lo = Math.min(a!.position.x, b!.position.x);
    const hi = Math.max(a!.position.x, b!.position.x);
    for (const p of persons) {
      if (p === a || p === b || Math.abs(p.position.y - a!.position.y) >= SAME_ROW) continue;
      if (p.position.x > lo && p.position.x < hi) count++;
    }
  }
  return count;
}

/** The boxes a household frame encloses: its own box, or the areas of a frame that follows its members. */
function frameAreas(frame: HouseholdFrame): Box[] {
  const { x, y } = frame.position;
  const areas = frame.data.areas ?? [{ x: 0, y: 0, width: frame.width, height: frame.height }];
  return areas.map((a) => ({ left: x + a.x, top: y + a.y, right: x + a.x + a.width, bottom: y + a.y + a.height }));
}

function householdIntruders(persons: readonly LayoutNode[]): number {
  let count = 0;
  for (const frame of householdFrames(persons as unknown as GenogramNode[])) {
    const areas = frameAreas(frame);
    for (const p of persons) {
      const label = (p.data?.metadata as { household?: string } | undefined)?.household?.trim() ?? '';
      if (label === frame.data.label) continue;
      if (areas.some((box) => overlaps(symbolBox(p), box))) count++;
    }
  }
  return count;
}

interface DrawnLine {
  readonly id: string;
  readonly points: readonly Point[];
}

type Drawing = ReturnType<typeof drawLinks>[number];

function stackedCoupleLines(drawings: readonly Drawing[], linkById: Map<string, LayoutLink>): number {
  // Horizontal pieces of couple lines, keyed by their union.
  const pieces: { union: string; y: number; lo: number; hi: number }[] = [];
  for (const d of drawings) {
    const link = linkById.get(d.id);
    if (!link || !isPartnerLink(link)) continue;
    for (let i = 1; i < d.path.length; i++) {
      const a = d.path[i - 1];
      const b = d.path[i];
      if (Math.abs(a.y - b.y) > 0.5 || Math.abs(a.x - b.x) <= TOUCH) continue;
      pieces.push({ union: link.target, y: a.y, lo: Math.min(a.x, b.x), hi: Math.max(a.x, b.x) });
    }
  }
  pieces.sort((p, q) => p.y - q.y || p.lo - q.lo);
  let count = 0;
  for (let i = 0; i < pieces.length; i++) {
    for (let j = i + 1; j < pieces.length && pieces[j].y - pieces[i].y <= 2; j++) {
      const p = pieces[i];
      const q = pieces[j];
      if (p.union === q.union) continue;
      if (Math.min(p.hi, q.hi) - Math.max(p.lo, q.lo) > TOUCH) count++;
    }
  }
  return count;
}

/** Every text drawn around persons (dates, names) with the person it belongs to. */
function personTextBoxes(persons: readonly LayoutNode[]): { owner: string; box: Box }[] {
  const boxes: { owner: string; box: Box }[] = [];
  for (const p of persons) {
    const group = personSvgGroup(p as unknown as NodeView);
    const walk = (items: readonly Primitive[]) => {
      for (const item of items) {
        if (item.kind === 'text') {
          const box = textBox(item, p.position);
          if (box) boxes.push({ owner: p.id, box });
        } else if (item.kind === 'group') walk(item.children);
      }
    };
    walk(group.children);
  }
  return boxes;
}

function labelOverlaps(persons: readonly LayoutNode[], drawings: readonly Drawing[], linkById: Map<string, LayoutLink>): number {
  const labels: { link: string; box: Box }[] = [];
  for (const d of drawings) {
    for (const text of [d.label, d.incest]) {
      if (!text) continue;
      const box = textBox(text);
      if (box) labels.push({ link: d.id, box });
    }
  }
  const obstacles: Box[] = persons.map(symbolBox);
  for (const t of personTextBoxes(persons)) obstacles.push(t.box);
  const frames = householdFrames(persons as unknown as GenogramNode[]);
  const edges: Box[][] = frames.map(frameAreas);
  for (const frame of frames) {
    for (const corner of frameTitleCorners(frame)) {
      const left = frame.position.x + corner.x + HOUSEHOLD_FRAME.labelBoxDx;
      const top = frame.position.y + corner.y + HOUSEHOLD_FRAME.labelBoxDy;
      const width =
        estimatedTextWidth(frame.data.label, HOUSEHOLD_FRAME.labelSize) * HOUSEHOLD_FRAME.labelBoxFactor +
        HOUSEHOLD_FRAME.labelBoxPadding;
      obstacles.push({ left, top, right: left + width, bottom: top + HOUSEHOLD_FRAME.labelBoxHeight });
    }
  }
  let count = 0;
  for (let i = 0; i < labels.length; i++) {
    for (let j = i + 1; j < labels.length; j++) {
      if (labels[i].link !== labels[j].link && overlaps(labels[i].box, labels[j].box)) count++;
    }
    for (const box of obstacles) if (overlaps(labels[i].box, box)) count++;
    // A frame's edge drawn through a text: partly inside the frame, partly out.
    for (const areas of edges) {
      if (areas.some((a) => overlaps(labels[i].box, a)) && !areas.some((a) => inside(labels[i].box, a))) count++;
    }
  }
  void linkById;
  return count;
}

/** The persons a link belongs to: its two ends, and for couple and children's lines the whole couple. */
function ownPersons(link: LayoutLink, partnersOf: Map<string, string[]>): Set<string> {
  const own = new Set<string>([link.source, link.target]);
  for (const end of [link.source, link.target]) for (const p of partnersOf.get(end) ?? []) own.add(p);
  return own;
}

/** Whether a segment passes through the inside of a box (shrunk by the grazing margin). */
function segmentThroughBox(a: Point, b: Point, box: Box): boolean {
  const left = box.left + GRAZE;
  const right = box.right - GRAZE;
  const top = box.top + GRAZE;
  const bottom = box.bottom - GRAZE;
  // Liang–Barsky clipping of the segment against the box.
  let t0 = 0;
  let t1 = 1;
  const dx = b.x - a.x;
  const dy = b.y - a.y;
  const edges: [number, number][] = [
    [-dx, a.x - left],
    [dx, right - a.x],
    [-dy, a.y - top],
    [dy, bottom - a.y],
  ];
  for (const [p, q] of edges) {
    if (p === 0) {
      if (q < 0) return false;
      continue;
    }
    const r = q / p;
    if (p < 0) {
      if (r > t1) return false;
      if (r > t0) t0 = r;
    } else {
      if (r < t0) return false;
      if (r < t1) t1 = r;
    }
  }
  return t1 - t0 > 1e-9;
}

function linesThroughSymbols(
  persons: readonly LayoutNode[],
  drawings: readonly Drawing[],
  linkById: Map<string, LayoutLink>,
  links: readonly LayoutLink[],
  byId: Map<string, LayoutNode>,
): number {
  const partnersOf = new Map<string, string[]>();
  for (const link of links) {
    if (!isPartnerLink(link) || !isUnionNode(byId.get(link.target))) continue;
    const list = partnersOf.get(link.target) ?? [];
    list.push(link.source);
    partnersOf.set(link.target, list);
  }
  // The parents of each child: the partners of its union point, or its single parent.
  const parentsOf = new Map<string, readonly string[]>();
  for (const link of links) {
    if (isPartnerLink(link) || structuralTypeOf(link) !== 'filiation') continue;
    parentsOf.set(link.target, isUnionNode(byId.get(link.source)) ? (partnersOf.get(link.source) ?? []) : [link.source]);
  }
  const sharesParent = (a: string, b: string) => (parentsOf.get(a) ?? []).some((p) => (parentsOf.get(b) ?? []).includes(p));
  const boxes = persons.map((p) => ({ id: p.id, box: symbolBox(p) }));
  let count = 0;
  for (const d of drawings) {
    const link = linkById.get(d.id);
    if (!link) continue;
    const own = ownPersons(link, partnersOf);
    // A sibling line runs along its own sibship: one passing over a brother or sister of both its persons (the
    // longest of three nested sibling lines, or a half-sibling line over the parent's other child) says nothing
    // false.
    if (structuralTypeOf(link) === 'germain') {
      for (const { id } of boxes) if (sharesParent(id, link.source) && sharesParent(id, link.target)) own.add(id);
    }
    const lines: DrawnLine[] = [{ id: d.id, points: d.path }];
    for (const line of lines) {
      const hit = new Set<string>();
      for (let i = 1; i < line.points.length; i++) {
        const a = line.points[i - 1];
        const b = line.points[i];
        const lo = Math.min(a.x, b.x);
        const hi = Math.max(a.x, b.x);
        const top = Math.min(a.y, b.y);
        const bottom = Math.max(a.y, b.y);
        for (const { id, box } of boxes) {
          if (own.has(id) || hit.has(id)) continue;
          if (box.right < lo || box.left > hi || box.bottom < top || box.top > bottom) continue;
          if (segmentThroughBox(a, b, box)) hit.add(id);
        }
      }
      count += hit.size;
    }
  }
  return count;
}

function strungGroups(nodes: readonly LayoutNode[], links: readonly LayoutLink[]): number {
  const group = connectedGroups(nodes, links);
  const extent = new Map<number, { lo: number; hi: number; top: number }>();
  nodes.forEach((n, i) => {
    const e = extent.get(group[i]) ?? { lo: Infinity, hi: -Infinity, top: Infinity };
    e.lo = Math.min(e.lo, n.position.x);
    e.hi = Math.max(e.hi, n.position.x + SYMBOL.box);
    e.top = Math.min(e.top, n.position.y);
    extent.set(group[i], e);
  });
  if (extent.size < 2) return 0;
  let widest = 0;
  let lo = Infinity;
  for (const e of extent.values()) {
    widest = Math.max(widest, e.hi - e.lo);
    lo = Math.min(lo, e.lo);
  }
  const limit = lo + Math.max(widest, COMPACT_ROW_WIDTH);
  let count = 0;
  for (const e of extent.values()) if (e.hi > limit + TOUCH) count++;
  return count;
}
