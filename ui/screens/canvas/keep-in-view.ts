// Keeping one symbol inside the canvas's view: the pan (zoom unchanged) that brings a box of canvas points fully
// inside the visible pane, with a margin so that the name field typed under a symbol is not cut by the pane's edge
// or hidden under the zoom controls, and, for a selected person, room for its halo.

export interface Viewport {
  readonly x: number;
  readonly y: number;
  readonly zoom: number;
}

export interface CanvasBox {
  readonly x: number;
  readonly y: number;
  readonly width: number;
  readonly height: number;
}

/** Room kept between a symbol and the pane's edges (screen pixels); the zoom controls sit in the bottom-right one. */
export const VIEW_MARGIN = 48;

/**
 * What a person shows around its 60 × 60 symbol box (the node's position is the box's top-left corner): the date
 * labels above it, and below it the name field, wider than the box.
 */
export function personFootprint(position: { x: number; y: number }): CanvasBox {
  return { x: position.x - 12, y: position.y - 24, width: 84, height: 24 + 60 + 34 };
}

/** Screen pixels beyond each side of a box's drawn rectangle that must be in view too. */
export interface ScreenReach {
  readonly top: number;
  readonly right: number;
  readonly bottom: number;
  readonly left: number;
}

const NO_REACH: ScreenReach = { top: 0, right: 0, bottom: 0, left: 0 };

/**
 * How far the halo of a selected person reaches beyond its footprint, in screen pixels (its groups keep their size
 * whatever the zoom, while the footprint scales): the actions toolbar and the parents button stand up to about
 * 96 pixels above the symbol, the partner button to about 130 pixels left of it, the link button about 95 pixels
 * right of it, and the child button 44 pixels below the card.
 */
export function haloReach(zoom: number): ScreenReach {
  return {
    top: Math.max(0, 96 - 24 * zoom),
    right: Math.max(0, 95 - 12 * zoom),
    bottom: Math.max(0, 48 - 16 * zoom),
    left: Math.max(0, 130 - 12 * zoom),
  };
}

/**
 * The viewport that shows `box` whole inside a pane of `width` × `height` (with `reach` screen pixels around it),
 * moved as little as possible; null when it is already in view. A box larger than the pane is aligned on its
 * top-left corner.
 */
export function viewportShowing(
  box: CanvasBox,
  viewport: Viewport,
  width: number,
  height: number,
  margin = VIEW_MARGIN,
  reach: ScreenReach = NO_REACH,
): Viewport | null {
  const shift = (start: number, size: number, pane: number): number => {
    const room = Math.min(margin, Math.max(0, (pane - size) / 2));
    if (start < room) return room - start;
    if (start + size > pane - room) return Math.max(room - start, pane - room - (start + size));
    return 0;
  };
  const { zoom } = viewport;
  const dx = shift(box.x * zoom + viewport.x - reach.left, box.width * zoom + reach.left + reach.right, width);
  const dy = shift(box.y * zoom + viewport.y - reach.top, box.height * zoom + reach.top + reach.bottom, height);
  if (Math.abs(dx) < 0.5 && Math.abs(dy) < 0.5) return null;
  return { x: viewport.x + dx, y: viewport.y + dy, zoom };
}
