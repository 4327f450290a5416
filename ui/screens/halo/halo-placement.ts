// Where the halo's groups stand around the selected person, in screen pixels, so that no button covers what the
// card draws: the date labels and the padlock stand above the symbol box (outside the measured card, at the view's
// scale), the age inside the symbol, the name, badges and analysis dots below it inside the card.
import { PERSON_CARD, SYMBOL, personTexts, type NodeView } from '../../render/index.ts';

/** Least space between a top group and what is drawn above the symbol. */
const CLEARANCE = 6;
/** The parents button sits this far above the symbol box when nothing is drawn above it. */
const PARENTS_OFFSET = 14;
/** The actions toolbar stands this much higher than the parents button. */
const ACTIONS_ABOVE_PARENTS = 38;
/** A second row of dates (stacked birth and death labels) pushes the top groups up by one line. */
const STACKED_LINE = 12;
/** Offset of the partner, link and child groups from the card's edge. */
const SIDE_OFFSET = 14;

export interface HaloPlacement {
  /** Offsets from the card's edge, in screen pixels. */
  readonly parents: number;
  readonly actions: number;
  readonly side: number;
  readonly child: number;
  /** Distance from the card's top to the middle of the symbol, in screen pixels: the side groups centre there. */
  readonly symbolMiddle: number;
}

/** Height, in canvas units, of what the card draws above its symbol box. */
export function labelsAboveSymbol(person: NodeView): number {
  const texts = personTexts(person);
  const pinned = (person.data as { metadata?: { pinned?: boolean } }).metadata?.pinned === true;
  const dates = texts.naissance !== '' || texts.deces !== '' ? (texts.empile ? PERSON_CARD.dateLabelTopStacked : PERSON_CARD.dateLabelTop) : 0;
  return Math.max(dates, pinned ? PERSON_CARD.padlockOffset : 0);
}

export function haloPlacement(person: NodeView, zoom: number): HaloPlacement {
  const stacked = personTexts(person).empile;
  const usual = PARENTS_OFFSET + (stacked ? STACKED_LINE * zoom : 0);
  const above = labelsAboveSymbol(person);
  const parents = Math.max(usual, above > 0 ? above * zoom + CLEARANCE : 0);
  return {
    parents,
    actions: parents + ACTIONS_ABOVE_PARENTS,
    side: SIDE_OFFSET,
    child: SIDE_OFFSET,
    symbolMiddle: SYMBOL.centre * zoom,
  };
}

// --- Clear of the neighbours ---------------------------------------------------------------------------------------

/** A rectangle on screen, in pixels. */
export interface ScreenRect {
  readonly left: number;
  readonly top: number;
  readonly width: number;
  readonly height: number;
}

export interface GroupShift {
  readonly dx: number;
  readonly dy: number;
}

/** The groups that may leave their usual place; the parents and child buttons stay where they are. */
export type MovableGroup = 'partner' | 'link' | 'actions';

/** Space between two groups set side by side or one under the other. */
const GROUP_GAP = 8;
/** Room kept around what another person draws. */
const OBSTACLE_PAD = 3;

function intersection(a: ScreenRect, b: ScreenRect): number {
  const w = Math.min(a.left + a.width, b.left + b.width) - Math.max(a.left, b.left);
  const h = Math.min(a.top + a.height, b.top + b.height) - Math.max(a.top, b.top);
  return w > 0 && h > 0 ? w * h : 0;
}

function padded(rect: ScreenRect, by: number): ScreenRect {
  return { left: rect.left - by, top: rect.top - by, width: rect.width + 2 * by, height: rect.height + 2 * by };
}

function at(rect: ScreenRect, left: number, top: number): ScreenRect {
  return { left, top, width: rect.width, height: rect.height };
}

/**
 * Where the movable groups go so that none hides another person's symbol, dates or name when there is room elsewhere.
 * The halo's groups keep their screen size at every zoom, so at small zooms a side group beside the symbol can cover a
 * partner or a sibling drawn close by. Each movable group keeps its usual place when that is clear; otherwise it takes
 * the first clear place among: beside the child button, beside the parents button, under the child button (the
 * partner on the left, the link on the right). When no place is
 * clear, the one that covers least is taken. Groups never cover each other. The actions toolbar, above the parents
 * button, may go beside it on either side, or under the child button.
 *
 * `groups` gives each shown group's rectangle at its usual place; `obstacles` what the other persons draw; `bounds`
 * the canvas's pane, which another place must not leave. The answer gives the shift of each movable group from its
 * usual place ({0, 0} when it stays).
 */
export function groupsClearOfNeighbours(
  groups: Partial<Record<'parents' | 'child' | MovableGroup, ScreenRect>>,
  obstacles: readonly ScreenRect[],
  bounds?: ScreenRect,
): Partial<Record<MovableGroup, GroupShift>> {
  const taken: ScreenRect[] = [groups.parents, groups.child].filter((g): g is ScreenRect => g !== undefined);
  const blockers = obstacles.map((o) => padded(o, OBSTACLE_PAD));
  const cost = (rect: ScreenRect) => blockers.reduce((sum, o) => sum + intersection(rect, o), 0);
  const collides = (rect: ScreenRect) => taken.some((t) => intersection(padded(rect, GROUP_GAP / 2 - 0.5), t) > 0);
  const { parents, child } = groups;
  // Another place must lie wholly inside the pane: a group moved past its edge would be cut, or hidden.
  const inside = (rect: ScreenRect) =>
    !bounds ||
    (rect.left >= bounds.left && rect.top >= bounds.top && rect.left + rect.width <= bounds.left + bounds.width && rect.top + rect.height <= bounds.top + bounds.height);
  const below = (rect: ScreenRect, under: ScreenRect | undefined) =>
    under ? at(rect, under.left + under.width / 2 - rect.width / 2, under.top + under.height + GROUP_GAP) : null;

  const candidates: Record<MovableGroup, (rect: ScreenRect) => (ScreenRect | null)[]> = {
    partner: (rect) => [
      rect,
      child ? at(rect, child.left - GROUP_GAP - rect.width, child.top + (child.height - rect.height) / 2) : null,
      parents ? at(rect, parents.left - GROUP_GAP - rect.width, parents.top + (parents.height - rect.height) / 2) : null,
      below(rect, child),
    ],
    link: (rect) => [
      rect,
      child ? at(rect, child.left + child.width + GROUP_GAP, child.top + (child.height - rect.height) / 2) : null,
      parents ? at(rect, parents.left + parents.width + GROUP_GAP, parents.top + (parents.height - rect.height) / 2) : null,
      below(rect, child),
    ],
    actions: (rect) => [
      rect,
      parents ? at(rect, parents.left - GROUP_GAP - rect.width, parents.top + (parents.height - rect.height) / 2) : null,
      parents ? at(rect, parents.left + parents.width + GROUP_GAP, parents.top + (parents.height - rect.height) / 2) : null,
      below(rect, child),
    ],
  };

  const shifts: Partial<Record<MovableGroup, GroupShift>> = {};
  for (const name of ['partner', 'link', 'actions'] as const) {
    const usual = groups[name];
    if (!usual) continue;
    let best: { rect: ScreenRect; cost: number } | null = null;
    for (const place of candidates[name](usual)) {
      if (!place || collides(place) || (place !== usual && !inside(place))) continue;
      const covered = cost(place);
      if (!best || covered < best.cost) best = { rect: place, cost: covered };
      if (covered === 0) break;
    }
    const chosen = best?.rect ?? usual;
    taken.push(chosen);
    shifts[name] = { dx: chosen.left - usual.left, dy: chosen.top - usual.top };
  }
  return shifts;
}
