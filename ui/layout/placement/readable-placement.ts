/**
 * The last stage of a placement: room for what the drawing must be able to say without misleading.
 *
 * The rows placed from an order keep every least spacing, but a few drawings still read falsely once texts and
 * frames are drawn over them. This stage widens gaps, never narrows one, and never changes the left-to-right
 * order of a row, so everything the placement guarantees still holds afterwards:
 *
 * 1. Twins. The order keeps twins side by side, but the placement regroups loose siblings and can set one between
 *    them, or set them on either side of a couple standing next to their married siblings. The twins and the
 *    persons between them then exchange places (the same places, so nothing else moves): the twins side by side,
 *    the others on the side where their own couples stand, each moved couple's union point back between its
 *    partners. A pinned person between them stays, and so do they.
 * 2. Couple texts. The dates of a couple are written in the gap between the two partners, wrapped at each " — ".
 *    When the widest piece (or the whole text, on a raised union point, which keeps one line) does not fit, the
 *    right partner and everything right of it in the row move right until it fits (when a pinned person holds that
 *    side, the left partner and everything left of it move left instead), so the dates stand between the partners
 *    instead of piling up or lying over a symbol.
 * 3. Household frames. A frame is drawn around its members; a person who is not a member but stands in it reads
 *    as living under that roof. A person standing in the frame beside the members of its row, or in a row the
 *    frame spans, is moved out past the frame's edge with everything beyond it in its row, so that the frame stays
 *    a plain box. The dates of a couple of which one partner lives there and the other not are likewise moved clear
 *    of the frame's edge. These moves, added up, may widen the drawing by half its width at most: each can bring a
 *    person into another household's frame, whose clearing moves others in turn, and without a bound dense
 *    households strung families out thousands of times as wide. Whoever is left inside (between two members of a
 *    row, or once the room is spent) stays where the family's order puts it, and the frame follows the members
 *    around them (the search already prefers orders that keep each row's members side by side).
 * 4. Separate groups. Family groups joined by no line at all would otherwise stand in one long row. The groups
 *    after the main one (the index patient's, else the first) are laid left to right beside it while the block
 *    stays within a compact width, then on further shelves below, each shelf two rows under the last, so that no
 *    group reads as the next generation of another.
 *
 * Pinned persons never move: a gap that would have to move one is left as it is.
 */
import { UNMEASURED_PERSON_SIZE } from '../../model/households.ts';
import { LINK } from '../../render/constants.ts';
import { linkDateLabel } from '../../render/link-texts.ts';
import { reconciledLinks } from '../../render/reconcile.ts';
import { estimatedTextWidth } from '../../render/text-width.ts';
import type { LinkView } from '../../render/types.ts';
import { type BalancingBasis, balanceCouples } from './balancing.ts';
import { type TwoWayBasis, balanceBothWays } from './two-way-balancing.ts';
import { type LayoutLink, type LayoutNode, type NodeId, connectedGroups, isPartnerLink, isPersonNode, isUnionNode } from '../graph.ts';
import type { NodePositions } from '../positions.ts';
import { COMPACT_ROW_WIDTH, PERSON_BOX, PERSONS_LEAST, ROW_PITCH, SIBLING_SPACING, STRANGER_SPACING, UNION_LEVEL, UNION_SIZE } from './placement-rules.ts';

/** Free space kept on each side of a couple's dates, so that their white halo clears both symbols. */
const LABEL_PAD = 6;
/** Space kept between a moved person's symbol and a household frame's edge. */
const FRAME_CLEARANCE = 12;
/**
 * Moves made for household frames, added up, widen a drawing by this share of its width at most (or by
 * FRAME_ROOM_LEAST): each move can bring a person into another household's frame, whose clearing moves others in
 * turn, and without a bound dense households strung families out thousands of times as wide.
 */
const FRAME_ROOM_SHARE = 0.5;
const FRAME_ROOM_LEAST = 1000;
/** Shelves of separate groups stand this many rows below the lowest row above them. */
const SHELF_ROWS = 2;
/** A household frame stands this far outside its members' boxes. */
const HOUSEHOLD_FRAME_MARGIN = 30;
/** Least distance between a union point and its neighbour. */
const UNION_SPACING_LEAST = 60;

interface CoupleRoom {
  readonly union: number;
  readonly partners: readonly [number, number];
  /** Room the dates need between the two boxes when the union point is level, and when it is raised. */
  readonly level: number;
  readonly raised: number;
}

/** What the stage reads of one document, worked out once per run. */
export class ReadingBasis {
  /** Node numbers of each row (by generation), unsorted. */
  private readonly rows: Int32Array[];
  private readonly rowOf: Int32Array;
  private readonly isUnion: Uint8Array;
  private readonly isPerson: Uint8Array;
  private readonly couples: CoupleRoom[];
  /** Partners of each union, by node number. */
  private readonly partnersOfUnion = new Map<number, number[]>();
  private readonly households: { readonly members: Int32Array; readonly memberSet: Set<number> }[];
  private readonly twins: (readonly [number, number])[] = [];
  private readonly patient: number | undefined;
  /** Children of each union point or single parent, by node number. */
  private readonly childrenOf = new Map<number, number[]>();
  /** Unions of each person, by node number. */
  private readonly unionsOfPerson = new Map<number, number[]>();
  /** Separate groups, each its node numbers; the main group first. Empty when there is only one. */
  private readonly groups: Int32Array[];

  constructor(nodes: readonly LayoutNode[], links: readonly LayoutLink[], generations: ReadonlyMap<NodeId, number>, patientId: NodeId | undefined) {
    const count = nodes.length;
    const index = new Map<NodeId, number>();
    nodes.forEach((n, i) => {
      if (!index.has(n.id)) index.set(n.id, i);
    });
    this.isUnion = new Uint8Array(count);
    this.isPerson = new Uint8Array(count);
    this.rowOf = new Int32Array(count);
    const byRow = new Map<number, number[]>();
    nodes.forEach((n, i) => {
      this.isUnion[i] = isUnionNode(n) ? 1 : 0;
      this.isPerson[i] = isPersonNode(n) ? 1 : 0;
      const g = generations.get(n.id) ?? 0;
      this.rowOf[i] = g;
      const row = byRow.get(g);
      if (row) row.push(i);
      else byRow.set(g, [i]);
    });
    this.rows = [...byRow.values()].map((r) => Int32Array.from(r));

    for (const link of links) {
      if (isPartnerLink(link) || link.data?.structuralType !== 'filiation') continue;
      const parent = index.get(link.source);
      const child = index.get(link.target);
      if (parent === undefined || child === undefined) continue;
      const list = this.childrenOf.get(parent) ?? [];
      list.push(child);
      this.childrenOf.set(parent, list);
    }
    for (const link of links) {
      const type = link.data?.structuralType;
      if (type !== 'jumeaux' && type !== 'jumeaux-mono') continue;
      const a = index.get(link.source);
      const b = index.get(link.target);
      if (a !== undefined && b !== undefined && a !== b && this.rowOf[a] === this.rowOf[b]) this.twins.push([a, b]);
    }
    const reconciled = reconciledLinks(links as unknown as LinkView[]) as unknown as LayoutLink[];
    const labelOf = new Map<number, string>();
    for (const link of reconciled) {
      if (!isPartnerLink(link)) continue;
      const u = index.get(link.target);
      const p = index.get(link.source);
      if (u === undefined || p === undefined || !this.isUnion[u] || !this.isPerson[p]) continue;
      const list = this.partnersOfUnion.get(u) ?? [];
      if (!list.includes(p)) list.push(p);
      this.partnersOfUnion.set(u, list);
      const unions = this.unionsOfPerson.get(p) ?? [];
      if (!unions.includes(u)) unions.push(u);
      this.unionsOfPerson.set(p, unions);
      if (link.targetHandle === 'union-right' || !labelOf.has(u)) labelOf.set(u, linkDateLabel(link.data as never));
    }
    this.couples = [];
    for (const [u, partners] of this.partnersOfUnion) {
      const text = labelOf.get(u) ?? '';
      if (partners.length !== 2 || text === '') continue;
      const [a, b] = partners;
      if (this.rowOf[a] !== this.rowOf[b]) continue;
      const whole = estimatedTextWidth(text, LINK.labelSize);
      // Each piece goes on its own line when the whole text does not fit; words of a piece are kept together when
      // the room allows, and a piece never needs more than its own width.
      const widestPiece = Math.max(...text.split(/\s*—\s*/).map((piece) => estimatedTextWidth(piece, LINK.labelSize)));
      this.couples.push({ union: u, partners: [a, b], level: Math.min(whole, widestPiece) + 2 * LABEL_PAD, raised: whole + 2 * LABEL_PAD });
    }

    const householdMembers = new Map<string, number[]>();
    nodes.forEach((n, i) => {
      if (!this.isPerson[i]) return;
      const label = (n.data?.metadata as { household?: unknown } | undefined)?.household;
      const trimmed = typeof label === 'string' ? label.trim() : '';
      if (trimmed === '') return;
      const list = householdMembers.get(trimmed) ?? [];
      list.push(i);
      householdMembers.set(trimmed, list);
    });
    this.households = [...householdMembers.values()].map((m) => ({ members: Int32Array.from(m), memberSet: new Set(m) }));

    const patient = patientId === undefined ? undefined : index.get(patientId);
    this.patient = patient;
    const group = connectedGroups(nodes, links);
    const members = new Map<number, number[]>();
    group.forEach((g, i) => {
      const list = members.get(g);
      if (list) list.push(i);
      else members.set(g, [i]);
    });
    if (members.size < 2) this.groups = [];
    else {
      const main = patient === undefined ? group[0] : group[patient];
      this.groups = [members.get(main)!, ...[...members].filter(([g]) => g !== main).map(([, m]) => m)].map((m) => Int32Array.from(m));
    }
  }

  /** What the balancing pass reads, made when first asked for. */
  private balancingBasis: { basis: BalancingBasis; bottomUp: number[] } | undefined;

  /** Moves couples over their children (see `balanceCouples`), in place; whether anything moved. */
  balance(positions: NodePositions): boolean {
    if (!this.balancingBasis) {
      const parentOf = new Map<number, number>();
      for (const [parent, children] of this.childrenOf) for (const c of children) parentOf.set(c, parent);
      const basis: BalancingBasis = {
        rows: this.rows,
        isUnion: this.isUnion,
        partnersOf: this.partnersOfUnion,
        childrenOf: this.childrenOf,
        unionsOf: this.unionsOfPerson,
        parentOf,
        patient: this.patient,
      };
      const bottomUp = this.rows.map((_, r) => r).sort((a, b) => this.rowOf[this.rows[b][0]] - this.rowOf[this.rows[a][0]]);
      this.balancingBasis = { basis, bottomUp };
    }
    return balanceCouples(this.balancingBasis.basis, positions, this.balancingBasis.bottomUp);
  }

  private twoWayBasis: TwoWayBasis | undefined;

  /** Moves parents over their children and children under their parents (see `balanceBothWays`), in place. */
  balanceBothWays(positions: NodePositions, sweeps: number): boolean {
    if (!this.twoWayBasis) {
      const parentOf = new Map<number, number>();
      for (const [parent, children] of this.childrenOf) for (const c of children) parentOf.set(c, parent);
      this.twoWayBasis = {
        rows: this.rows,
        isUnion: this.isUnion,
        partnersOf: this.partnersOfUnion,
        childrenOf: this.childrenOf,
        parentOf,
        rowOf: this.rowOf,
        patient: this.patient,
      };
    }
    const before = Float64Array.from(positions.x);
    const moved = balanceBothWays(this.twoWayBasis, positions, sweeps);
    // The balancing keeps the least spacing of neighbours, but a person moved toward its parents can come to stand
    // beside a person of another family across a union point, nearer than persons ever stand (in about 1 family in
    // 60, symbols over each other): that placement is then kept unbalanced.
    if (moved && this.personsTooClose(positions)) {
      positions.x.set(before);
      return false;
    }
    return moved;
  }

  /** Whether two persons of a row stand nearer than across a couple's union point. */
  private personsTooClose(positions: NodePositions): boolean {
    const { x, y } = positions;
    for (const row of this.rows) {
      let previous = -1;
      for (const id of this.rowSortedByX(row, x)) {
        if (!this.isPerson[id]) continue;
        if (previous !== -1 && y[previous] === y[id] && x[id] - x[previous] < PERSONS_LEAST - 0.5) return true;
        previous = id;
      }
    }
    return false;
  }

  /** Widens the gaps the drawing needs, in place. */
  mend(positions: NodePositions): void {
    this.twinsSideBySide(positions);
    this.coupleRoom(positions);
    // Moving one household's intruders out can move another household's members: a second pass settles that.
    this.frameRoom = this.households.length === 0 ? 0 : Math.max(FRAME_ROOM_LEAST, FRAME_ROOM_SHARE * this.personWidth(positions));
    this.clearHouseholds(positions);
    this.clearHouseholds(positions);
    this.packGroups(positions);
  }

  /** What household moves may still widen the drawing by, in this mend. */
  private frameRoom = 0;

  /** Takes a move of `delta` from the room left for household moves; false when there is not enough left. */
  private spend(delta: number): boolean {
    if (Math.abs(delta) > this.frameRoom) return false;
    this.frameRoom -= Math.abs(delta);
    return true;
  }

  private personWidth(positions: NodePositions): number {
    let lo = Infinity;
    let hi = -Infinity;
    for (let i = 0; i < this.isPerson.length; i++) {
      if (!this.isPerson[i]) continue;
      lo = Math.min(lo, positions.x[i]);
      hi = Math.max(hi, positions.x[i]);
    }
    return hi > lo ? hi - lo : 0;
  }

  private rowSortedByX(row: Int32Array, x: Float64Array): number[] {
    return [...row].sort((a, b) => x[a] - x[b] || a - b);
  }

  /**
   * Moves the nodes of `ids` (one row, sorted by x) from place `from` to place `to` by `delta`, unless a pinned one
   * is among them. Their descendants in the rows below follow, so that children stay under their parents, when
   * they can without changing any row's order or bringing anyone closer to a neighbour that stays.
   */
  private shiftFrom(positions: NodePositions, ids: readonly number[], from: number, to: number, delta: number): boolean {
    for (let k = from; k <= to; k++) if (positions.pinned[ids[k]]) return false;
    const moved = new Set<number>();
    for (let k = from; k <= to; k++) {
      positions.x[ids[k]] += delta;
      moved.add(ids[k]);
    }
    this.shiftDescendants(positions, moved, delta);
    return true;
  }

  private shiftDescendants(positions: NodePositions, moved: Set<number>, delta: number): void {
    const { x } = positions;
    const followers: number[] = [];
    const queue = [...moved];
    const met = new Set(moved);
    while (queue.length > 0) {
      const id = queue.pop()!;
      for (const child of this.childrenOf.get(id) ?? []) {
        if (met.has(child) || this.rowOf[child] <= this.rowOf[id]) continue;
        met.add(child);
        followers.push(child);
        queue.push(child);
        for (const u of this.unionsOfPerson.get(child) ?? []) {
          if (met.has(u) || this.rowOf[u] !== this.rowOf[child]) continue;
          met.add(u);
          followers.push(u);
          queue.push(u);
        }
      }
    }
    if (followers.length === 0 || followers.some((id) => positions.pinned[id])) return;
    const rows = new Set(followers.map((id) => this.rowOf[id]));
    const before = new Map<number, number[]>();
    for (const row of this.rows) if (rows.has(this.rowOf[row[0]])) before.set(this.rowOf[row[0]], this.rowSortedByX(row, x));
    const following = new Set(followers);
    for (const id of followers) x[id] += delta;
    for (const [g, sorted] of before) {
      // The row's order must hold, and no gap between a follower and a node that stays may shrink.
      for (let k = 1; k < sorted.length; k++) {
        const a = sorted[k - 1];
        const b = sorted[k];
        if (following.has(a) === following.has(b)) continue;
        const oldGap = x[b] - x[a] + (following.has(a) ? delta : 0) - (following.has(b) ? delta : 0);
        if (x[b] - x[a] < Math.min(oldGap, this.isUnion[a] || this.isUnion[b] ? UNION_SPACING_LEAST : STRANGER_SPACING)) {
          for (const id of followers) x[id] -= delta;
          return;
        }
      }
      void g;
    }
  }

  /** Union points of a row back between their partners after the partners moved apart. */
  private recentreUnions(positions: NodePositions, ids: readonly number[]): void {
    for (const u of ids) {
      if (!this.isUnion[u] || positions.pinned[u]) continue;
      const partners = this.partnersOfUnion.get(u);
      if (!partners || partners.length < 2) continue;
      let sum = 0;
      for (const p of partners) sum += positions.x[p];
      positions.x[u] = sum / partners.length + PERSON_BOX / 2 - UNION_SIZE / 2;
    }
  }

  private twinsSideBySide(positions: NodePositions): void {
    const { x, y } = positions;
    for (const [a, b] of this.twins) {
      if (y[a] !== y[b] || positions.pinned[a] || positions.pinned[b]) continue;
      const lo = Math.min(x[a], x[b]);
      const hi = Math.max(x[a], x[b]);
      const between: number[] = [];
      const unions: number[] = [];
      let movable = true;
      for (const id of this.rowAt(a)) {
        if (id === a || id === b || !(x[id] > lo && x[id] < hi)) continue;
        if (positions.pinned[id]) movable = false;
        // A couple's union point between the twins goes wherever its partners go.
        if (this.isUnion[id]) unions.push(id);
        else if (this.isPerson[id]) between.push(id);
        else movable = false;
      }
      if (between.length === 0 || !movable) continue;
      const [left, right] = x[a] <= x[b] ? [a, b] : [b, a];
      const slots = [left, ...between, right].map((id) => x[id]).sort((p, q) => p - q);
      const middle = (lo + hi) / 2;
      // Siblings whose couples stand to the left take the left places. Two twins of another pair standing between
      // go to one side together (the side of the leftmost of them), or mending this pair would part them and
      // mending theirs part this one again.
      const ownSide = (id: number) => (this.unionsOfPerson.get(id) ?? []).some((u) => x[u] < middle);
      const twinOf = (id: number) => {
        for (const [p, q] of this.twins) if (p === id && between.includes(q)) return q;
        for (const [p, q] of this.twins) if (q === id && between.includes(p)) return p;
        return -1;
      };
      const towardLeft = (id: number) => {
        const twin = twinOf(id);
        return ownSide(twin >= 0 && x[twin] < x[id] ? twin : id);
      };
      const lefts = between.filter(towardLeft).sort((p, q) => x[p] - x[q]);
      const rights = between.filter((id) => !towardLeft(id)).sort((p, q) => x[p] - x[q]);
      [...lefts, left, right, ...rights].forEach((id, k) => {
        if (x[id] === slots[k]) return;
        x[id] = slots[k];
        for (const u of this.unionsOfPerson.get(id) ?? []) if (!unions.includes(u)) unions.push(u);
      });
      this.recentreUnions(positions, unions.filter((u) => this.rowOf[u] === this.rowOf[a]));
    }
  }

  private rowAt(id: number): Int32Array {
    const g = this.rowOf[id];
    for (const row of this.rows) if (this.rowOf[row[0]] === g) return row;
    return new Int32Array(0);
  }

  /** How much room a couple's dates have beyond what they need (negative when they lack room). */
  private roomOf(c: CoupleRoom, x: Float64Array, y: Float64Array): number {
    const [a, b] = x[c.partners[0]] <= x[c.partners[1]] ? c.partners : [c.partners[1], c.partners[0]];
    const level = Math.abs(y[c.union] - (y[b] + UNION_LEVEL - UNION_SIZE / 2)) < 0.5;
    return x[b] - x[a] - PERSON_BOX - (level ? c.level : c.raised);
  }

  private coupleRoom(positions: NodePositions): void {
    if (this.couples.length === 0) return;
    const { x, y } = positions;
    const byRow = new Map<number, CoupleRoom[]>();
    for (const c of this.couples) {
      const list = byRow.get(this.rowOf[c.union]) ?? [];
      list.push(c);
      byRow.set(this.rowOf[c.union], list);
    }
    for (const row of this.rows) {
      const couples = byRow.get(this.rowOf[row[0]]);
      if (!couples) continue;
      // Most couples already have room: the row is sorted only when one lacks it.
      if (couples.every((c) => this.roomOf(c, x, y) >= 0)) continue;
      const ids = this.rowSortedByX(row, x);
      const place = new Map<number, number>();
      ids.forEach((id, k) => place.set(id, k));
      // Left to right, so that a couple's extra room moves the couples beyond it before they are measured.
      const ordered = [...couples].sort((c, d) => Math.max(x[c.partners[0]], x[c.partners[1]]) - Math.max(x[d.partners[0]], x[d.partners[1]]));
      let moved = false;
      for (const c of ordered) {
        const [a, b] = x[c.partners[0]] <= x[c.partners[1]] ? c.partners : [c.partners[1], c.partners[0]];
        const level = Math.abs(y[c.union] - (y[b] + UNION_LEVEL - UNION_SIZE / 2)) < 0.5;
        const need = level ? c.level : c.raised;
        const room = x[b] - x[a] - PERSON_BOX;
        if (room >= need) continue;
        if (this.shiftFrom(positions, ids, place.get(b)!, ids.length - 1, need - room)) moved = true;
        // A pinned person beyond the couple holds the right side where it is: the left side moves left instead.
        else if (this.shiftFrom(positions, ids, 0, place.get(a)!, room - need)) moved = true;
      }
      if (moved) this.recentreUnions(positions, ids);
    }
  }

  private clearHouseholds(positions: NodePositions): void {
    const { x, y } = positions;
    for (const household of this.households) {
      let left = Infinity;
      let right = -Infinity;
      let top = Infinity;
      let bottom = -Infinity;
      for (const m of household.members) {
        left = Math.min(left, x[m]);
        right = Math.max(right, x[m] + UNMEASURED_PERSON_SIZE.width);
        top = Math.min(top, y[m]);
        bottom = Math.max(bottom, y[m] + UNMEASURED_PERSON_SIZE.height);
      }
      left -= HOUSEHOLD_FRAME_MARGIN;
      right += HOUSEHOLD_FRAME_MARGIN;
      top -= HOUSEHOLD_FRAME_MARGIN;
      bottom += HOUSEHOLD_FRAME_MARGIN;
      for (const row of this.rows) {
        const rowY = this.personY(row, y);
        if (rowY === null || rowY + PERSON_BOX <= top || rowY >= bottom) continue;
        let ids = this.rowSortedByX(row, x);
        let moved = false;
        // Intruders right of the members, nearest first, then those left of them.
        const memberPlaces = ids.flatMap((id, k) => (household.memberSet.has(id) ? [k] : []));
        const firstMember = memberPlaces.length ? memberPlaces[0] : ids.length;
        const lastMember = memberPlaces.length ? memberPlaces[memberPlaces.length - 1] : -1;
        for (let k = Math.max(lastMember + 1, 0); k < ids.length; k++) {
          const p = ids[k];
          if (!this.isPerson[p] || household.memberSet.has(p) || x[p] >= right || x[p] + PERSON_BOX <= left) continue;
          if (lastMember < 0 && x[p] + PERSON_BOX / 2 < (left + right) / 2) continue;
          if (this.spend(right + FRAME_CLEARANCE - x[p]) && this.shiftFrom(positions, ids, k, ids.length - 1, right + FRAME_CLEARANCE - x[p])) moved = true;
          break;
        }
        for (let k = Math.min(firstMember - 1, ids.length - 1); k >= 0; k--) {
          const p = ids[k];
          if (!this.isPerson[p] || household.memberSet.has(p) || x[p] >= right || x[p] + PERSON_BOX <= left) continue;
          if (this.spend(x[p] + PERSON_BOX + FRAME_CLEARANCE - left) && this.shiftFrom(positions, ids, 0, k, left - FRAME_CLEARANCE - PERSON_BOX - x[p])) moved = true;
          break;
        }
        if (moved) {
          ids = this.rowSortedByX(row, x);
          this.recentreUnions(positions, ids);
        }
        if (this.datesOutOfFrame(positions, ids, household.memberSet, left, right)) this.recentreUnions(positions, ids);
      }
    }
  }

  /**
   * The dates of a couple of which one partner lives in the household and the other not stand between the two,
   * where the frame's edge would cut through them: the partner outside, with everything beyond in the row, moves
   * away until the dates clear the edge. `ids` is the row sorted by x; returns whether something moved.
   */
  private datesOutOfFrame(positions: NodePositions, ids: readonly number[], members: ReadonlySet<number>, left: number, right: number): boolean {
    const { x, y } = positions;
    let moved = false;
    for (const c of this.couples) {
      const [p, q] = c.partners;
      if (members.has(p) === members.has(q) || y[p] !== y[q] || this.rowOf[p] !== this.rowOf[ids[0]]) continue;
      const [a, b] = x[p] <= x[q] ? [p, q] : [q, p];
      // The dates stand centred between the partners' centres, on one line when the gap holds the whole text.
      const whole = c.raised - 2 * LABEL_PAD;
      const wrapped = c.level - 2 * LABEL_PAD;
      const place = ids.indexOf(members.has(a) ? b : a);
      if (members.has(a)) {
        // Frame on the left: the dates must start past its right edge, so b moves right to where they do.
        const farthest = (width: number) => 2 * (right + LABEL_PAD + width / 2 - PERSON_BOX / 2) - x[a];
        let wanted = farthest(wrapped);
        if (wanted - x[a] - PERSON_BOX >= c.raised) wanted = farthest(whole);
        if (wanted > x[b] && this.spend(wanted - x[b]) && this.shiftFrom(positions, ids, place, ids.length - 1, wanted - x[b])) moved = true;
      } else {
        const nearest = (width: number) => 2 * (left - LABEL_PAD - width / 2 - PERSON_BOX / 2) - x[b];
        let wanted = nearest(wrapped);
        if (x[b] - wanted - PERSON_BOX >= c.raised) wanted = nearest(whole);
        if (wanted < x[a] && this.spend(x[a] - wanted) && this.shiftFrom(positions, ids, 0, place, wanted - x[a])) moved = true;
      }
    }
    return moved;
  }

  /** The top of the persons of a row (null for a row of union points only). */
  private personY(row: Int32Array, y: Float64Array): number | null {
    for (const id of row) if (this.isPerson[id]) return y[id];
    return null;
  }

  private packGroups(positions: NodePositions): void {
    if (this.groups.length < 2) return;
    const { x, y } = positions;
    const extent = this.groups.map((g) => {
      let lo = Infinity;
      let hi = -Infinity;
      let top = Infinity;
      let bottom = -Infinity;
      let pinned = false;
      for (const id of g) {
        lo = Math.min(lo, x[id]);
        hi = Math.max(hi, x[id] + (this.isUnion[id] ? UNION_SIZE : PERSON_BOX));
        if (this.isPerson[id]) {
          top = Math.min(top, y[id]);
          bottom = Math.max(bottom, y[id]);
        }
        if (positions.pinned[id]) pinned = true;
      }
      if (top === Infinity) top = bottom = Math.round(y[g[0]] / ROW_PITCH) * ROW_PITCH;
      return { lo, hi, top, bottom, pinned };
    });
    const main = extent[0];
    const width = Math.max(COMPACT_ROW_WIDTH, ...extent.map((e) => e.hi - e.lo));
    const start = main.lo;
    // The other groups in their reading order, pinned ones left where they are.
    const others = extent.map((e, k) => k).slice(1).filter((k) => !extent[k].pinned).sort((a, b) => extent[a].lo - extent[b].lo || a - b);
    let cursor = main.hi + STRANGER_SPACING;
    let shelfGap = SHELF_ROWS;
    let shelfTop = main.top;
    let shelfBottom = main.bottom;
    let lowest = Math.max(main.bottom, ...extent.filter((e, k) => k > 0 && e.pinned).map((e) => e.bottom));
    for (const k of others) {
      const e = extent[k];
      const w = e.hi - e.lo;
      let dy = shelfTop - e.top;
      if (cursor + w > start + width && cursor > start) {
        shelfTop = lowest + shelfGap * ROW_PITCH;
        shelfBottom = shelfTop;
        cursor = start;
        dy = shelfTop - e.top;
        // Further shelves stand one row apart: only the first needs to read as apart from the family above.
        shelfGap = 1;
      }
      // In the main group's shelf a group keeps its own rows.
      if (shelfTop === main.top) dy = 0;
      const dx = cursor - e.lo;
      for (const id of this.groups[k]) {
        x[id] += dx;
        y[id] += dy;
      }
      cursor += w + STRANGER_SPACING;
      shelfBottom = Math.max(shelfBottom, e.bottom + dy);
      lowest = Math.max(lowest, shelfBottom);
    }
  }
}
