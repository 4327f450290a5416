/**
 * The structural skeleton of one run's nodes and links, drawn again for each placement straight into columns of
 * numbers.
 *
 * What depends only on the run is resolved once: each structural link's two node indices, what kind of line it
 * draws, its handles, style and duplicate offset, the combs of children lines and the sibling lines whose stagger
 * depends on positions. A placement then costs a pass over the links with the same arithmetic as the renderer's
 * geometry (handle points, couple lines with their elbows and strands, children's combs, twin apexes, sibling
 * offsets), no record per node or segment. Styles drawn as more than one plain stroke (strands, cut, bridge,
 * zigzag) go through the renderer's own drawing.
 */
import { LINK, SYMBOL } from '../../render/constants.ts';
import { styledStraightLine } from '../../render/link-drawing.ts';
import { personIdentity } from '../../render/link-roles.ts';
import { round2 } from '../../render/numbers.ts';
import { shapeHalfWidth } from '../../render/person-geometry.ts';
import { strokeSegments } from '../../render/skeleton.ts';
import type { LinkView, NodeView } from '../../render/types.ts';
import { BandLeveller, type CombColumns, combColumns, measureComb } from './skeleton-combs.ts';
import { type PlannedLink, skeletonPlan } from './structural-skeleton.ts';

const { box, centre, shapeInset, unionLevel, unionNode, unionNodeHalf, lineOffset } = SYMBOL;

/** Where a link meets a node: the handle, read for a union or for a person. */
const enum Handle {
  UnionChildren,
  UnionLeft,
  UnionRight,
  UnionTop,
  Top,
  Bottom,
  Left,
  Right,
  PersonCentre,
}

const enum Kind {
  /** A partner link whose end is not a union: one horizontal line to the end's centre. */
  LoosePartner,
  Couple,
  Filiation,
  Twin,
  /** A sibling line. */
  Direct,
}

/** A band's combs (in band order), their trunks, ranks and drops, and the levels they were given. */
interface BandLevels {
  members: Int32Array;
  values: Float64Array;
  levels: Int32Array;
}

/** Levellings remembered per band. */
const BAND_MEMORY = 4;

/** Above this distance from the union level, a union belongs to another generation. */
const OTHER_GENERATION = 115;

/** Segments as columns. */
export class SegmentColumns {
  x1: Float64Array;
  y1: Float64Array;
  x2: Float64Array;
  y2: Float64Array;
  count = 0;

  /** Room for `capacity` segments, the four columns in one buffer. */
  constructor(capacity: number) {
    const buffer = new Float64Array(4 * capacity);
    this.x1 = buffer.subarray(0, capacity);
    this.y1 = buffer.subarray(capacity, 2 * capacity);
    this.x2 = buffer.subarray(2 * capacity, 3 * capacity);
    this.y2 = buffer.subarray(3 * capacity, 4 * capacity);
  }

  push(x1: number, y1: number, x2: number, y2: number): void {
    if (this.count === this.x1.length) this.grow();
    const i = this.count++;
    this.x1[i] = x1;
    this.y1[i] = y1;
    this.x2[i] = x2;
    this.y2[i] = y2;
  }

  private grow(): void {
    const capacity = Math.max(16, this.x1.length * 2);
    const widen = (a: Float64Array) => {
      const b = new Float64Array(capacity);
      b.set(a);
      return b;
    };
    this.x1 = widen(this.x1);
    this.y1 = widen(this.y1);
    this.x2 = widen(this.x2);
    this.y2 = widen(this.y2);
  }
}

function handleOf(union: boolean, handle: string | null | undefined): Handle {
  if (union) {
    if (handle === 'union-children') return Handle.UnionChildren;
    if (handle === 'union-left') return Handle.UnionLeft;
    if (handle === 'union-right') return Handle.UnionRight;
    return Handle.UnionTop;
  }
  if (handle === 'top') return Handle.Top;
  if (handle === 'bottom') return Handle.Bottom;
  if (handle === 'left') return Handle.Left;
  if (handle === 'right') return Handle.Right;
  return Handle.PersonCentre;
}

function hasLifeSymbol(lifeSymbol: unknown): boolean {
  return typeof lifeSymbol === 'string' && lifeSymbol !== '';
}

/**
 * One run's skeleton: fill `x` and `y` with the positions (aligned with the node list it was built from), then
 * `draw()` writes the segments of every drawn link into `segments`, link by link in drawing order.
 */
export class DenseSkeleton {
  readonly x: Float64Array;
  readonly y: Float64Array;
  /** The columns `draw()` writes to: the skeleton's own, or those `drawInto` is given. */
  segments: SegmentColumns;
  private readonly ownSegments: SegmentColumns;
  /** First segment of each drawn link after `draw()`; the last entry is the segment count. */
  readonly linkStart: Int32Array;

  // Per node.
  private readonly union: Uint8Array;
  private readonly life: Uint8Array;
  private readonly gender: (string | undefined)[];
  /** The last height asked of each person's outline, and its half-width there (NaN: none). */
  private readonly widthDy: Float64Array;
  private readonly widthW: Float64Array;

  // Per drawn link, in drawing order.
  readonly linkCount: number;
  readonly linkIds: readonly string[];
  readonly partner: Uint8Array;
  /** Key of the union that exempts a pair (children line leaving it, couple line ending on it); −1 when none. */
  readonly exempt: Int32Array;
  readonly fromUnion: Uint8Array;
  private readonly planned: PlannedLink[];
  private readonly kind: Uint8Array;
  private readonly source: Int32Array;
  private readonly target: Int32Array;
  private readonly sourceHandle: Uint8Array;
  private readonly targetHandle: Uint8Array;
  /** Children-bar offset (filiation) or raise (sibling line) of the current positions. */
  private readonly stagger: Float64Array;

  // Children's combs: one per union with children lines, in order of their first link.
  private readonly combs: CombColumns;
  private readonly combUnion: Int32Array;
  /** Drawn link and child of each drop, aligned with the comb columns' drops. */
  private readonly dropLink: Int32Array;
  private readonly dropChild: Int32Array;
  private readonly combLevels: Int32Array;
  private readonly leveller = new BandLeveller();
  /** Per band, its combs and their numbers at the last placements that levelled it, and the levels found. */
  private readonly bandMemory = new Map<number, BandLevels[]>();

  // Sibling lines between side handles whose ends exist, in link order.
  private readonly siblingSource: Int32Array;
  private readonly siblingTarget: Int32Array;
  private readonly siblingIds: readonly string[];
  /** The drawn link raised by each sibling line's stagger, or −1. */
  private readonly siblingDrawn: Int32Array;
  private readonly siblingMin: Float64Array;
  private readonly siblingMax: Float64Array;
  private readonly siblingLevel: Int32Array;
  private readonly levelStamp: Int32Array;

  /**
   * Null when two links of the list share an id: the renderer's offsets are keyed by id, and such a list is left
   * to the drawing by records.
   */
  static build(nodes: readonly NodeView[], links: readonly LinkView[]): DenseSkeleton | null {
    const ids = new Set<string>();
    for (const link of links) {
      if (ids.has(link.id)) return null;
      ids.add(link.id);
    }
    return new DenseSkeleton(nodes, links);
  }

  private constructor(nodes: readonly NodeView[], links: readonly LinkView[]) {
    const n = nodes.length;
    this.x = new Float64Array(n);
    this.y = new Float64Array(n);
    this.union = new Uint8Array(n);
    this.life = new Uint8Array(n);
    this.gender = new Array(n);
    this.widthDy = new Float64Array(n).fill(NaN);
    this.widthW = new Float64Array(n);
    // The last record of an id is the one drawn.
    const indexOf = new Map<string, number>();
    for (let i = 0; i < n; i++) {
      const node = nodes[i];
      indexOf.set(node.id, i);
      const { gender, lifeSymbol } = personIdentity(node);
      this.union[i] = node.type === 'union' ? 1 : 0;
      this.life[i] = hasLifeSymbol(lifeSymbol) ? 1 : 0;
      this.gender[i] = gender;
    }

    const plan = skeletonPlan(links);
    const drawn: { planned: PlannedLink; source: number; target: number }[] = [];
    for (const planned of plan.planned) {
      const source = indexOf.get(planned.link.source);
      const target = indexOf.get(planned.link.target);
      if (source !== undefined && target !== undefined) drawn.push({ planned, source, target });
    }
    const count = drawn.length;
    this.linkCount = count;
    this.planned = drawn.map((d) => d.planned);
    this.linkIds = drawn.map((d) => d.planned.link.id);
    this.kind = new Uint8Array(count);
    this.source = Int32Array.from(drawn, (d) => d.source);
    this.target = Int32Array.from(drawn, (d) => d.target);
    this.sourceHandle = new Uint8Array(count);
    this.targetHandle = new Uint8Array(count);
    this.partner = new Uint8Array(count);
    this.exempt = new Int32Array(count).fill(-1);
    this.fromUnion = new Uint8Array(count);
    this.stagger = new Float64Array(count);
    this.linkStart = new Int32Array(count + 1);
    const unionKeys = new Map<string, number>();
    const keyOf = (id: string) => {
      let key = unionKeys.get(id);
      if (key === undefined) unionKeys.set(id, (key = unionKeys.size));
      return key;
    };
    const drawnIndex = new Map<string, number>();
    const perUnion = new Map<number, number[]>();
    drawn.forEach(({ planned, source, target }, k) => {
      const { link, layer } = planned;
      drawnIndex.set(link.id, k);
      this.sourceHandle[k] = handleOf(this.union[source] === 1, link.sourceHandle);
      this.targetHandle[k] = handleOf(this.union[target] === 1, link.targetHandle);
      if (layer === 'partner') {
        this.kind[k] = this.union[target] ? Kind.Couple : Kind.LoosePartner;
        this.partner[k] = 1;
        this.exempt[k] = keyOf(link.target);
      } else if (layer === 'filiation') {
        this.kind[k] = Kind.Filiation;
        if (this.union[source]) {
          this.fromUnion[k] = 1;
          this.exempt[k] = keyOf(link.source);
          const list = perUnion.get(source);
          if (list) list.push(k);
          else perUnion.set(source, [k]);
        }
      } else this.kind[k] = layer === 'twin' ? Kind.Twin : Kind.Direct;
    });

    const combLists = [...perUnion.values()];
    const combStart = new Int32Array(combLists.length + 1);
    combLists.forEach((list, c) => (combStart[c + 1] = combStart[c] + list.length));
    this.combs = combColumns(
      [...perUnion.keys()].map((u) => nodes[u].id),
      combStart,
    );
    this.combUnion = Int32Array.from(perUnion.keys());
    this.dropLink = Int32Array.from(combLists.flat());
    this.dropChild = Int32Array.from(this.dropLink, (k) => this.target[k]);
    this.combLevels = new Int32Array(combLists.length);

    const siblings = plan.siblingLines.filter((l) => indexOf.has(l.source) && indexOf.has(l.target));
    this.siblingSource = Int32Array.from(siblings, (l) => indexOf.get(l.source)!);
    this.siblingTarget = Int32Array.from(siblings, (l) => indexOf.get(l.target)!);
    this.siblingIds = siblings.map((l) => l.id);
    this.siblingDrawn = Int32Array.from(siblings, (l) => {
      const k = drawnIndex.get(l.id);
      return k !== undefined && this.kind[k] === Kind.Direct && this.planned[k].sideHandles ? k : -1;
    });
    this.siblingMin = new Float64Array(siblings.length);
    this.siblingMax = new Float64Array(siblings.length);
    this.siblingLevel = new Int32Array(siblings.length);
    this.levelStamp = new Int32Array(siblings.length + 1);
    this.ownSegments = new SegmentColumns(4 * count + 16);
    this.segments = this.ownSegments;
  }

  /** Draws into other columns (emptied first), as `draw()` does into the skeleton's own. */
  drawInto(target: SegmentColumns): void {
    this.segments = target;
    try {
      this.draw();
    } finally {
      this.segments = this.ownSegments;
    }
  }

  /** Writes the segments of every drawn link for the positions in `x`, `y`. */
  draw(): void {
    if (this.combUnion.length > 0) this.placeCombs();
    if (this.siblingSource.length > 0) this.raiseSiblingLines();
    const { x: X, y: Y, segments, kind, source, target, life } = this;
    segments.count = 0;
    for (let k = 0; k < this.linkCount; k++) {
      this.linkStart[k] = segments.count;
      const s = source[k];
      const t = target[k];
      switch (kind[k]) {
        case Kind.LoosePartner: {
          // Without a union point, a straight line at the height of the far end's centre.
          const cy = Y[t] + unionNodeHalf;
          segments.push(this.handleX(s, this.sourceHandle[k]), cy, X[t] + unionNodeHalf, cy);
          break;
        }
        case Kind.Couple:
          if (this.planned[k].consanguineous) {
            this.coupleLine(k, -LINK.consanguinityGap, false);
            this.coupleLine(k, LINK.consanguinityGap, false);
          } else this.coupleLine(k, 0, true);
          break;
        case Kind.Filiation: {
          let sx: number;
          let sy: number;
          if (this.fromUnion[k]) {
            sx = X[s] + unionNodeHalf;
            sy = Y[s] + unionNodeHalf;
          } else {
            sx = X[s] + centre;
            sy = life[s] ? Y[s] + box : Y[s] + box - shapeInset;
          }
          const tx = X[t] + centre;
          const ty = life[t] ? Y[t] : Y[t] + shapeInset;
          const bar = (sy + ty) / 2 + this.stagger[k];
          segments.push(sx, sy, sx, bar);
          segments.push(sx, bar, tx, bar);
          segments.push(tx, bar, tx, ty);
          break;
        }
        case Kind.Twin: {
          const ax = X[s] + centre;
          const ay = life[s] ? Y[s] : Y[s] + shapeInset;
          const bx = X[t] + centre;
          const by = life[t] ? Y[t] : Y[t] + shapeInset;
          const px = (ax + bx) / 2;
          const py = Math.min(ay, by) - LINK.twinApex;
          segments.push(ax, ay, px, py);
          segments.push(px, py, bx, by);
          if (this.planned[k].structuralType === 'jumeaux-mono') {
            const m = LINK.monozygoticBar;
            segments.push(px + m * (ax - px), py + m * (ay - py), px + m * (bx - px), py + m * (by - py));
          }
          break;
        }
        default:
          this.directLine(k, s, t);
      }
    }
    this.linkStart[this.linkCount] = segments.count;
  }

  private handleX(i: number, handle: number): number {
    const x = this.x[i];
    switch (handle) {
      case Handle.UnionChildren:
      case Handle.UnionTop:
        return x + unionNodeHalf;
      case Handle.UnionLeft:
        return x;
      case Handle.UnionRight:
        return x + unionNode;
      case Handle.Left:
        return this.sideX(i, true, lineOffset);
      case Handle.Right:
        return this.sideX(i, false, lineOffset);
      default:
        return x + centre;
    }
  }

  private handleY(i: number, handle: number): number {
    const y = this.y[i];
    switch (handle) {
      case Handle.UnionChildren:
      case Handle.UnionLeft:
      case Handle.UnionRight:
        return y + unionNodeHalf;
      case Handle.UnionTop:
        return y;
      case Handle.Top:
        return this.life[i] ? y : y + shapeInset;
      case Handle.Bottom:
        return this.life[i] ? y + box : y + box - shapeInset;
      default:
        return y + unionLevel;
    }
  }

  /** Where a line `dy` below the centre meets the left or right outline of person i. */
  private sideX(i: number, left: boolean, dy: number): number {
    const x = this.x[i];
    if (this.life[i]) return left ? x : x + box;
    let w: number;
    if (dy === this.widthDy[i]) w = this.widthW[i];
    else {
      const width = shapeHalfWidth(this.gender[i], dy);
      w = width === null ? NaN : width;
      this.widthDy[i] = dy;
      this.widthW[i] = w;
    }
    if (w !== w) return left ? x : x + box;
    return round2(left ? x + centre - w : x + centre + w);
  }

  /** One couple line from the partner to the union, `shift` along the union's height (strands of a double line). */
  private coupleLine(k: number, shift: number, single: boolean): void {
    const s = this.source[k];
    const u = this.target[k];
    const x = this.x[s];
    const y = this.y[s];
    const cx = this.x[u] + unionNodeHalf;
    const cy = this.y[u] + unionNodeHalf;
    const r = y + unionLevel;
    const d = Math.abs(cy - r);
    const attach = d >= OTHER_GENERATION ? r + shift : r - d + shift;
    const h = Math.max(attach, y + shapeInset);
    const a = this.sideX(s, cx < x + centre, h - (y + centre));
    const end = cy + shift;
    if (h === end) {
      if (single) this.straight(k, a, h, cx, end);
      else this.segments.push(a, h, cx, end);
      return;
    }
    const bend = Math.abs(cx - a) <= LINK.elbow ? (a + cx) / 2 : a < cx ? cx - LINK.elbow : cx + LINK.elbow;
    let moved = bend;
    if (shift !== 0) {
      // The bend of each strand moves sideways so that the two stay apart around it.
      const across = Math.sign(bend - a) || Math.sign(cx - bend) || 1;
      const down = Math.sign(end - h) || 1;
      moved = bend + -across * down * shift;
    }
    this.segments.push(a, h, moved, h);
    this.segments.push(moved, h, moved, end);
    this.segments.push(moved, end, cx, end);
  }

  /** A sibling or twin-free direct line: raised when nested, moved sideways when doubled. */
  private directLine(k: number, s: number, t: number): void {
    const planned = this.planned[k];
    let ax: number;
    let ay: number;
    let bx: number;
    let by: number;
    if (planned.sideHandles) {
      const raise = this.stagger[k];
      ax = this.sideX(s, planned.link.sourceHandle === 'left', lineOffset - raise);
      ay = this.y[s] + unionLevel - raise;
      bx = this.sideX(t, planned.link.targetHandle === 'left', lineOffset - raise);
      by = this.y[t] + unionLevel - raise;
    } else {
      ax = this.handleX(s, this.sourceHandle[k]);
      ay = this.handleY(s, this.sourceHandle[k]);
      bx = this.handleX(t, this.targetHandle[k]);
      by = this.handleY(t, this.targetHandle[k]);
    }
    const d = planned.duplicateOffset;
    if (d !== 0) {
      const length = Math.hypot(bx - ax, by - ay);
      if (length !== 0) {
        const nx = -((by - ay) / length);
        const ny = (bx - ax) / length;
        ax = ax + d * nx;
        ay = ay + d * ny;
        bx = bx + d * nx;
        by = by + d * ny;
      }
    }
    this.straight(k, ax, ay, bx, by);
  }

  /** A straight line of link k's style: one segment, or the pieces of the renderer's styled drawing. */
  private straight(k: number, ax: number, ay: number, bx: number, by: number): void {
    const planned = this.planned[k];
    if (planned.plain) {
      this.segments.push(ax, ay, bx, by);
      return;
    }
    const drawn = styledStraightLine({ x: ax, y: ay }, { x: bx, y: by }, planned.style, LINK.zigzagStepsDocument, null);
    for (const stroke of drawn.strokes) {
      for (const s of strokeSegments(stroke)) this.segments.push(s.x1, s.y1, s.x2, s.y2);
    }
  }

  /** Children-bar offsets of the current positions (the renderer's levels per band). */
  private placeCombs(): void {
    const { combs, x: X, y: Y, dropChild } = this;
    const bands = new Map<number, number[]>();
    for (let c = 0; c < this.combUnion.length; c++) {
      const u = this.combUnion[c];
      combs.trunk[c] = X[u] + unionNodeHalf;
      const first = combs.dropStart[c];
      for (let j = first; j < combs.dropStart[c + 1]; j++) combs.drops[j] = X[dropChild[j]] + centre;
      combs.rank[c] = Math.round(Y[dropChild[first]]);
      measureComb(combs, c);
      const band = Math.round(Y[u] / LINK.bandHeight);
      const members = bands.get(band);
      if (members) members.push(c);
      else bands.set(band, [c]);
    }
    for (const [band, members] of bands) this.levelBand(band, members);
    for (let c = 0; c < this.combUnion.length; c++) {
      const level = this.combLevels[c];
      const offset = level > 0 ? LINK.staggerStep * level : 0;
      for (let j = combs.dropStart[c]; j < combs.dropStart[c + 1]; j++) this.stagger[this.dropLink[j]] = offset;
    }
  }

  /**
   * Levels of one band's combs. The levels depend only on the band's combs and their numbers, and a search tries
   * placements that differ from a few others by a few nodes: a band drawn as at one of its last placements keeps
   * the levels found then.
   */
  private levelBand(band: number, members: readonly number[]): void {
    // A comb alone in its band keeps the first level.
    if (members.length === 1) {
      this.combLevels[members[0]] = 0;
      return;
    }
    const { combs } = this;
    let size = 0;
    for (const c of members) size += 2 + combs.dropStart[c + 1] - combs.dropStart[c];
    let memory = this.bandMemory.get(band);
    if (!memory) this.bandMemory.set(band, (memory = []));
    for (let k = 0; k < memory.length; k++) {
      const known = memory[k];
      if (!this.sameBand(known, members, size)) continue;
      for (let m = 0; m < members.length; m++) this.combLevels[members[m]] = known.levels[m];
      // Most recent first.
      memory.splice(k, 1);
      memory.unshift(known);
      return;
    }
    this.leveller.level(combs, members, this.combLevels);
    const known =
      memory.length < BAND_MEMORY
        ? {
            members: new Int32Array(members.length),
            values: new Float64Array(size),
            levels: new Int32Array(members.length),
          }
        : memory.pop()!;
    if (known.members.length !== members.length) {
      known.members = new Int32Array(members.length);
      known.levels = new Int32Array(members.length);
    }
    if (known.values.length !== size) known.values = new Float64Array(size);
    let v = 0;
    for (let m = 0; m < members.length; m++) {
      const c = members[m];
      known.members[m] = c;
      known.levels[m] = this.combLevels[c];
      known.values[v++] = combs.trunk[c];
      known.values[v++] = combs.rank[c];
      for (let j = combs.dropStart[c]; j < combs.dropStart[c + 1]; j++) known.values[v++] = combs.drops[j];
    }
    memory.unshift(known);
  }

  private sameBand(known: BandLevels, members: readonly number[], size: number): boolean {
    if (known.members.length !== members.length || known.values.length !== size) return false;
    const { combs } = this;
    const { values } = known;
    let v = 0;
    for (let m = 0; m < members.length; m++) {
      const c = members[m];
      if (known.members[m] !== c || values[v++] !== combs.trunk[c] || values[v++] !== combs.rank[c]) return false;
      for (let j = combs.dropStart[c]; j < combs.dropStart[c + 1]; j++) {
        if (values[v++] !== combs.drops[j]) return false;
      }
    }
    return true;
  }

  /**
   * Raises of nested sibling lines of the current positions: per row, longest first, each line takes the lowest
   * level no earlier overlapping line of the row holds.
   */
  private raiseSiblingLines(): void {
    const { x: X, y: Y, siblingSource, siblingTarget, siblingMin: min, siblingMax: max, siblingIds: ids } = this;
    const rows = new Map<number, number[]>();
    for (let m = 0; m < siblingSource.length; m++) {
      const a = siblingSource[m];
      const b = siblingTarget[m];
      min[m] = Math.min(X[a], X[b]);
      max[m] = Math.max(X[a], X[b]);
      const row = Math.round(Y[a]);
      const list = rows.get(row);
      if (list) list.push(m);
      else rows.set(row, [m]);
    }
    const level = this.siblingLevel;
    const stamp = this.levelStamp;
    for (const row of rows.values()) {
      row.sort((a, b) => {
        const la = max[a] - min[a];
        const lb = max[b] - min[b];
        if (la !== lb) return lb - la;
        if (min[a] !== min[b]) return min[a] - min[b];
        return ids[a] < ids[b] ? -1 : ids[a] > ids[b] ? 1 : 0;
      });
      for (let i = 0; i < row.length; i++) {
        const m = row[i];
        stamp.fill(-1, 0, i + 1);
        for (let j = 0; j < i; j++) {
          const o = row[j];
          if (min[o] < max[m] && min[m] < max[o]) stamp[level[o]] = i;
        }
        let l = 0;
        while (stamp[l] === i) l++;
        level[m] = l;
        const k = this.siblingDrawn[m];
        if (k >= 0) this.stagger[k] = l > 0 ? Math.min(LINK.staggerStep * l, LINK.siblingStaggerCap) : 0;
      }
    }
  }
}
