/**
 * The structural lines of each placement the search evaluates, kept as a table so that the next candidates can be
 * counted from it, and the crossing count of a placement: from a base drawing when few lines changed, otherwise
 * in full.
 */
import { type CrossingCount, countDrawing, structuralCrossings, structuralDrawingAt } from './crossings.ts';
import type { LayoutLink, LayoutNode } from './graph.ts';
import { DrawingIndex, type SegmentTable, crossingsFrom } from './incremental-crossings.ts';
import { type NodePositions, scoredNodes } from './placement.ts';

export interface CountedDrawing {
  readonly crossings: CrossingCount;
  readonly drawing: SegmentTable;
}

export class SearchDrawings {
  private readonly indexes = new WeakMap<SegmentTable, DrawingIndex>();
  /** Placements whose crossings were counted from a base drawing. */
  countedFromBase = 0;

  constructor(
    private readonly nodes: readonly LayoutNode[],
    private readonly links: readonly LayoutLink[],
  ) {}

  /** The crossings of a placement; `base`, the lines of a placement it differs little from, saves work. */
  count(positions: NodePositions, base?: CountedDrawing): CountedDrawing {
    const drawing = structuralDrawingAt(this.nodes, positions, this.links);
    if (drawing.odd || !allFinite(positions.x) || !allFinite(positions.y)) {
      // A position that is not a finite number (a pinned person at an infinite height) is drawn from the number
      // columns otherwise than from records, so such placements are counted from records; their drawing is
      // marked odd so that it never serves as a base.
      const crossings = structuralCrossings(scoredNodes(this.nodes, positions), this.links);
      return { crossings, drawing: drawing.odd ? drawing : { ...drawing, odd: true } };
    }
    if (base && base.drawing.links === drawing.links) {
      let index = this.indexes.get(base.drawing);
      if (!index) this.indexes.set(base.drawing, (index = new DrawingIndex(base.drawing)));
      const counted = crossingsFrom(index, base.crossings, drawing);
      if (counted) {
        this.countedFromBase++;
        return { crossings: counted, drawing };
      }
    }
    return { crossings: countDrawing(drawing), drawing };
  }
}

function allFinite(values: Float64Array): boolean {
  for (let i = 0; i < values.length; i++) if (!Number.isFinite(values[i])) return false;
  return true;
}
