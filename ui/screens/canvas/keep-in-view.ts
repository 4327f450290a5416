// Keeping one symbol inside the canvas's view: the pan (zoom unchanged) that brings a box of canvas points fully
// inside the visible pane, with a margin so that the name field typed under a symbol is not cut by the pane's edge
// or hidden under the zoom controls.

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

/**
 * The viewport that shows `box` whole inside a pane of `width` × `height`, moved as little as possible; null when it
 * is already in view. A box larger than the pane is aligned on its top-left corner.
 */
export function viewportShowing(box: CanvasBox, viewport: Viewport, width: number, height: number, margin = VIEW_MARGIN): Viewport | null {
  const shift = (start: number, size: number, pane: number): number => {
    const room = Math.min(margin, Math.max(0, (pane - size) / 2));
    if (start < room) return room - start;
    if (start + size > pane - room) return Math.max(room - start, pane - room - (start + size));
    return 0;
  };
  const { zoom } = viewport;
  const dx = shift(box.x * zoom + viewport.x, box.width * zoom, width);
  const dy = shift(box.y * zoom + viewport.y, box.height * zoom, height);
  if (Math.abs(dx) < 0.5 && Math.abs(dy) < 0.5) return null;
  return { x: viewport.x + dx, y: viewport.y + dy, zoom };
}
