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
  /** Set when the bubble is placed from its top edge (beside a target). */
  readonly top?: number;
  /** Set when the bubble is placed from the bottom of the window. */
  readonly bottom?: number;
  /**
   * Below, above or beside the target; `bottom`: at the bottom of the window, for no target or a target that
   * leaves no room around it (the drawing, the print preview).
   */
  readonly side: 'below' | 'above' | 'beside' | 'bottom';
}

/**
 * Places the bubble: centred under the target when more than 190 px remain below it, otherwise above it; kept 12 px
 * inside the window; at the bottom centre without a target. `bubbleHeight`, once measured, keeps a tall bubble (long
 * text, large fonts) from covering the target: the room wanted is then the bubble's own height plus the gap, when
 * that exceeds 190 px.
 * A target too tall for the bubble above or below it (a side panel, the sheet) gets the bubble beside it, on the side
 * with room, rather than over its title and close button; one that leaves no room anywhere (the drawing, the print
 * preview) gets it at the bottom of the window, over the least useful part of it.
 */
export function bubblePlacement(target: Box | null, viewport: { width: number; height: number }, bubbleHeight = 0): BubblePlacement {
  const width = Math.max(0, Math.min(BUBBLE_MAX_WIDTH, viewport.width - 2 * BUBBLE_GAP));
  const keptInside = (left: number) => Math.max(BUBBLE_GAP, Math.min(left, viewport.width - BUBBLE_GAP - width));
  if (target === null) {
    return { width, left: Math.max(0, (viewport.width - width) / 2), bottom: BUBBLE_BOTTOM, side: 'bottom' };
  }
  const room = Math.max(BUBBLE_ROOM, bubbleHeight + BUBBLE_GAP);
  const left = keptInside(target.left + target.width / 2 - width / 2);
  const targetBottom = target.top + target.height;
  // The lowest top that keeps the whole bubble in the window, once its height is known.
  const lowest = Math.max(BUBBLE_GAP, viewport.height - BUBBLE_GAP - bubbleHeight);
  if (viewport.height - targetBottom > room) {
    return { width, left, top: Math.min(targetBottom + BUBBLE_GAP, lowest), side: 'below' };
  }
  if (target.top - room >= BUBBLE_GAP) {
    return { width, left, top: Math.min(target.top - room, lowest), side: 'above' };
  }
  const top = Math.min(Math.max(target.top, BUBBLE_GAP), lowest);
  if (target.left - BUBBLE_GAP - width >= BUBBLE_GAP) {
    return { width, left: target.left - BUBBLE_GAP - width, top, side: 'beside' };
  }
  const right = target.left + target.width + BUBBLE_GAP;
  if (right + width <= viewport.width - BUBBLE_GAP) {
    return { width, left: right, top, side: 'beside' };
  }
  return { width, left, bottom: BUBBLE_BOTTOM, side: 'bottom' };
}
