// Only what is in view is drawn, with room to spare. The canvas draws an area a little larger than the view and
// draws a new one only when the view comes near its edge (or has become much smaller than it). Between two areas a
// pan or a zoom step changes nothing but the view's transform: no symbol comes or goes, so the browser does not lay
// out, paint and composite the drawing anew on every frame, as it does when the drawn set follows the view exactly.
//
// Elements outside the area stay known to the canvas library (it fits the view to them and finds them by id), but
// as hidden copies of their records, kept by identity so that an unchanged element hands back the same object.
import type { LinkDrawing } from '../../render/index.ts';
import type { FlowElements } from './canvas-elements.ts';
import type { CanvasFlowNode, RelationFlowEdge } from './node-data.ts';

export interface Box {
  readonly x: number;
  readonly y: number;
  readonly width: number;
  readonly height: number;
}

/** Screen pixels drawn beyond each edge of the view. */
export const DRAW_AHEAD_PX = 480;
/**
 * The first area of a canvas is the view alone: opening a large family then draws what is seen and no more. The
 * room ahead is added once the opened drawing has been shown (`WIDEN_AFTER_MS`), before the clinician pans.
 */
export const FIRST_AHEAD_PX = 0;
export const WIDEN_AFTER_MS = 300;
/** When the view comes this close (screen pixels) to an edge of the drawn area, a new area is drawn. */
export const REDRAW_WITHIN_PX = 120;
/** An area wider or taller than the view by more than this many times the room ahead is drawn anew (zoomed in). */
const SHRINK_AFTER = 3;

/** The canvas rectangle the view shows, from the canvas library's transform and the pane's size. */
export function viewBox(transform: readonly [number, number, number], width: number, height: number): Box | null {
  const [x, y, zoom] = transform;
  if (!(width > 0) || !(height > 0) || !(zoom > 0)) return null;
  return { x: -x / zoom, y: -y / zoom, width: width / zoom, height: height / zoom };
}

function grown(box: Box, by: number): Box {
  return { x: box.x - by, y: box.y - by, width: box.width + 2 * by, height: box.height + 2 * by };
}

function contains(outer: Box, inner: Box): boolean {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width && inner.y + inner.height <= outer.y + outer.height;
}

export function overlaps(a: Box, b: Box): boolean {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

/** The area to draw for `view`, or null when `current` still serves; `aheadPx` is the room drawn beyond the view. */
export function nextDrawnArea(current: Box | null, view: Box, zoom: number, aheadPx = DRAW_AHEAD_PX): Box | null {
  if (current) {
    const ahead = DRAW_AHEAD_PX / zoom;
    const tooLarge =
      current.width > view.width + 2 * SHRINK_AFTER * ahead || current.height > view.height + 2 * SHRINK_AFTER * ahead;
    if (!tooLarge && contains(current, grown(view, REDRAW_WITHIN_PX / zoom))) return null;
  }
  return grown(view, aheadPx / zoom);
}

// --- What an element covers, in canvas units -----------------------------------------------------------------

/** Around a person's 60 × 60 symbol box: the dates and padlock above, the name, badges and dots below, wide names. */
const PERSON_REACH = { left: 40, top: 30, right: 40, belowSymbol: 90 } as const;
/** Around a line's path: its width, arrowheads, slashes and labels. */
const LINK_REACH = 48;

function nodeBox(node: CanvasFlowNode): Box {
  const { x, y } = node.position;
  if (node.type === 'genogram') {
    const below = Math.max(PERSON_REACH.belowSymbol, (node.measured?.height ?? 0) - 60 + 20);
    return { x: x - PERSON_REACH.left, y: y - PERSON_REACH.top, width: 60 + PERSON_REACH.left + PERSON_REACH.right, height: PERSON_REACH.top + 60 + below };
  }
  if (node.type === 'household') return { x: x - 4, y: y - 16, width: node.data.width + 8, height: node.data.height + 20 };
  return { x, y, width: 24, height: 24 };
}

function linkBox(drawing: LinkDrawing): Box {
  let minX = Infinity;
  let minY = Infinity;
  let maxX = -Infinity;
  let maxY = -Infinity;
  const take = (p: { x: number; y: number }) => {
    minX = Math.min(minX, p.x);
    minY = Math.min(minY, p.y);
    maxX = Math.max(maxX, p.x);
    maxY = Math.max(maxY, p.y);
  };
  drawing.path.forEach(take);
  drawing.zigzag?.forEach(take);
  if (drawing.label) take(drawing.label);
  if (drawing.incest) take(drawing.incest);
  if (minX === Infinity) return { x: 0, y: 0, width: 0, height: 0 };
  return { x: minX - LINK_REACH, y: minY - LINK_REACH, width: maxX - minX + 2 * LINK_REACH, height: maxY - minY + 2 * LINK_REACH };
}

/** Elements the canvas draws wherever the view is: the selected person (its halo) and the one being named. */
function alwaysDrawn(node: CanvasFlowNode): boolean {
  return node.selected === true || (node.type === 'genogram' && node.data.editing === true);
}

export type AreaCuller = (elements: FlowElements, area: Box | null) => FlowElements;

/**
 * Keeps what lies in `area` as it is and hides the rest: nodes as hidden copies, links left out (the canvas library
 * draws a link from its ends' records, drawn or not). A null area draws nothing but the elements always drawn.
 */
export function createAreaCuller(): AreaCuller {
  const hiddenCopies = new WeakMap<CanvasFlowNode, CanvasFlowNode>();
  const linkBoxes = new WeakMap<LinkDrawing, Box>();
  let last: { elements: FlowElements; area: Box | null; result: FlowElements } | null = null;

  const hidden = (node: CanvasFlowNode): CanvasFlowNode => {
    let copy = hiddenCopies.get(node);
    if (!copy) {
      copy = { ...node, hidden: true };
      hiddenCopies.set(node, copy);
    }
    return copy;
  };
  const boxOf = (drawing: LinkDrawing): Box => {
    let box = linkBoxes.get(drawing);
    if (!box) {
      box = linkBox(drawing);
      linkBoxes.set(drawing, box);
    }
    return box;
  };

  return (elements, area) => {
    if (last && last.elements === elements && last.area === area) return last.result;
    const nodes = elements.nodes.map((node) => (alwaysDrawn(node) || (area !== null && overlaps(area, nodeBox(node))) ? node : hidden(node)));
    const edges = area === null ? [] : elements.edges.filter((edge) => edge.data !== undefined && overlaps(area, boxOf(edge.data.drawing)));
    const result = { nodes, edges };
    last = { elements, area, result };
    return result;
  };
}
