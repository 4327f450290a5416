/**
 * The structural lines of each placement the search evaluates, kept as a table so that the next candidates can be
 * counted from it, and the crossing count of a placement: from a base drawing when few lines changed, otherwise
 * in full.
 */
import { type CrossingCount, linksForSkeleton, structuralCrossingsAt } from './crossings.ts';
import { ColumnCounter } from './crossings-columns.ts';
import type { LayoutLink, LayoutNode } from './graph.ts';
import { DrawingIndex, type LinkTable, type SegmentTable, copiedSegmentTable, crossingsFrom } from './incremental-crossings.ts';
import type { NodePositions } from './placement.ts';
import { DenseSkeleton } from './skeleton-dense.ts';

export interface CountedDrawing {
  readonly crossings: CrossingCount;
  /** The lines counted, when they could be drawn as a table. */
  readonly drawing?: SegmentTable;
}

export class SearchDrawings {
  private readonly skeleton: DenseSkeleton | null;
  private readonly counter: ColumnCounter | null;
  private readonly table: LinkTable | null;
  private readonly indexes = new WeakMap<SegmentTable, DrawingIndex>();
  /** Placements whose crossings were counted from a base drawing. */
  countedFromBase = 0;

  constructor(
    private readonly nodes: readonly LayoutNode[],
    private readonly links: readonly LayoutLink[],
  ) {
    this.skeleton = DenseSkeleton.build(nodes, linksForSkeleton(links));
    this.counter = this.skeleton && new ColumnCounter(this.skeleton.partner, this.skeleton.exempt, this.skeleton.fromUnion);
    this.table = this.skeleton && {
      partner: this.skeleton.partner,
      exemptUnion: this.skeleton.exempt,
      filiationFromUnion: this.skeleton.fromUnion,
    };
  }

  /** The crossings of a placement; `base`, the lines of a placement it differs little from, saves work. */
  count(positions: NodePositions, base?: CountedDrawing): CountedDrawing {
    const { skeleton, counter, table } = this;
    if (!skeleton || !counter || !table || !this.placeInto(skeleton, positions)) {
      return { crossings: structuralCrossingsAt(this.nodes, positions, this.links) };
    }
    skeleton.draw();
    const { segments, linkStart } = skeleton;
    const drawing = copiedSegmentTable(table, linkStart, segments.count, segments);
    const before = base?.drawing;
    if (before && !before.odd && !drawing.odd) {
      let index = this.indexes.get(before);
      if (!index) this.indexes.set(before, (index = new DrawingIndex(before)));
      const counted = crossingsFrom(index, base.crossings, drawing);
      if (counted) {
        this.countedFromBase++;
        return { crossings: counted, drawing };
      }
    }
    const counted = counter.count(segments, linkStart);
    if (!counted) return { crossings: structuralCrossingsAt(this.nodes, positions, this.links) };
    return { crossings: counted, drawing };
  }

  /** The positions as the records hold them; false when a pinned person's stored position is not a number. */
  private placeInto(skeleton: DenseSkeleton, positions: NodePositions): boolean {
    const { nodes } = this;
    skeleton.x.set(positions.x.subarray(0, nodes.length));
    skeleton.y.set(positions.y.subarray(0, nodes.length));
    for (let i = 0; i < nodes.length; i++) {
      if (!positions.pinned[i]) continue;
      const { x, y } = nodes[i].position;
      if (typeof x !== 'number' || typeof y !== 'number') return false;
    }
    return true;
  }
}
