/**
 * The structural lines of each placement the search evaluates, kept as a table so that the next candidates can be
 * counted from it, and the crossing count of a placement: from a base drawing when few lines changed, otherwise
 * in full.
 */
import { type CrossingCount, countDrawing, structuralCrossings, structuralDrawingAt } from './crossings.ts';
import type { LayoutLink, LayoutNode } from '../graph.ts';
import { DrawingIndex, type SegmentTable, changeLimit, changedLinks, crossingsFrom } from './incremental-crossings.ts';
import { type NodePositions, scoredNodes } from '../positions.ts';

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
    // The base's index is built only when few enough lines changed for it to serve: balanced placements often
    // move most lines a little.
    if (base && base.drawing.links === drawing.links && !base.drawing.odd && fewChanged(base.drawing, drawing)) {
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

function fewChanged(before: SegmentTable, now: SegmentTable): boolean {
  const limit = changeLimit(before);
  let segments = 0;
  for (const k of changedLinks(before, now)) {
    segments += before.start[k + 1] - before.start[k] + now.start[k + 1] - now.start[k];
    if (segments > limit) return false;
  }
  return true;
}

function allFinite(values: Float64Array): boolean {
  for (let i = 0; i < values.length; i++) if (!Number.isFinite(values[i])) return false;
  return true;
}
