// Where the tour's spotlight and bubble go, from the target's rectangle and the window's size (pure, in CSS pixels
// of the viewport).

export interface Box {
  readonly left: number;
  readonly top: number;
  readonly width: number;
  readonly height: number;
}

/** The spotlight stands this far outside the target on every side. */
export const SPOTLIGHT_MARGIN = 6;
/** A move smaller than this (on every coordinate and dimension) keeps the spotlight where it is. */
export const SPOTLIGHT_TOLERANCE = 0.5;
export const BUBBLE_MAX_WIDTH = 340;
/** Distance kept between the bubble and the window's edges, and between the bubble and its target. */
export const BUBBLE_GAP = 12;
/** Room the bubble wants below its target; with less, it goes above. */
export const BUBBLE_ROOM = 190;
/** Without a spotlight the bubble sits this far above the bottom of the window. */
export const BUBBLE_BOTTOM = 24;

/** Whether a new rectangle differs enough from the current spotlight to replace it. */
export function spotlightMoved(current: Box | null, next: Box | null): boolean {
  if (current === null || next === null) return current !== next;
  return (
    Math.abs(current.left - next.left) >= SPOTLIGHT_TOLERANCE ||
    Math.abs(current.top - next.top) >= SPOTLIGHT_TOLERANCE ||
    Math.abs(current.width - next.width) >= SPOTLIGHT_TOLERANCE ||
    Math.abs(current.height - next.height) >= SPOTLIGHT_TOLERANCE
  );
}

/** The spotlight's frame around a target. */
export function spotlightFrame(target: Box): Box {
  return {
    left: target.left - SPOTLIGHT_MARGIN,
    top: target.top - SPOTLIGHT_MARGIN,
    width: target.width + 2 * SPOTLIGHT_MARGIN,
    height: target.height + 2 * SPOTLIGHT_MARGIN,
  };
}

export interface BubblePlacement {
  readonly width: number;
  readonly left: number;
  /** Set when the bubble is placed from its top edge (with a spotlight). */
  readonly top?: number;
  /** Set when the bubble is placed from the bottom of the window (no spotlight). */
  readonly bottom?: number;
  /** Below or above the target, or at the bottom of the window. */
  readonly side: 'below' | 'above' | 'bottom';
}

/**
 * Places the bubble: centred under the target when more than 190 px remain below it, otherwise above it (never
 * closer than 12 px to the top); kept 12 px inside the window; at the bottom centre without a target.
 * `bubbleHeight`, once measured, keeps a tall bubble (long text, large fonts) from covering the target: the room
 * wanted is then the bubble's own height plus the gap, when that exceeds 190 px.
 */
export function bubblePlacement(target: Box | null, viewport: { width: number; height: number }, bubbleHeight = 0): BubblePlacement {
  const width = Math.max(0, Math.min(BUBBLE_MAX_WIDTH, viewport.width - 2 * BUBBLE_GAP));
  if (target === null) {
    return { width, left: Math.max(0, (viewport.width - width) / 2), bottom: BUBBLE_BOTTOM, side: 'bottom' };
  }
  const room = Math.max(BUBBLE_ROOM, bubbleHeight + BUBBLE_GAP);
  const centred = target.left + target.width / 2 - width / 2;
  const left = Math.max(BUBBLE_GAP, Math.min(centred, viewport.width - BUBBLE_GAP - width));
  const targetBottom = target.top + target.height;
  if (viewport.height - targetBottom > room) {
    return { width, left, top: targetBottom + BUBBLE_GAP, side: 'below' };
  }
  return { width, left, top: Math.max(BUBBLE_GAP, target.top - room), side: 'above' };
}
