/**
 * Where a placement puts each node, as every stage after the placement reads it: columns of numbers over the input
 * node list (the search places and scores dozens of candidates and keeps one), and the node records made from them.
 */
import type { LayoutNode } from './graph.ts';

/**
 * Where each node of the input list stands after placement, pinned persons at their stored position; `pinned`
 * marks the records `placedNodes` keeps as they are.
 */
export interface NodePositions {
  readonly x: Float64Array;
  readonly y: Float64Array;
  readonly pinned: Uint8Array;
}

/** The positioned nodes: each unpinned node a new record with its new position, pinned persons unchanged. */
export function placedNodes(nodes: readonly LayoutNode[], positions: NodePositions): LayoutNode[] {
  return nodes.map((node, i) =>
    positions.pinned[i] ? node : { ...node, position: { x: positions.x[i], y: positions.y[i] } },
  );
}

/**
 * The same positions as light records holding only what the score reads (id, type, position, data); the search
 * scores many placements and keeps one, so only the winner is copied in full.
 */
export function scoredNodes(nodes: readonly LayoutNode[], positions: NodePositions): LayoutNode[] {
  const views = new Array<LayoutNode>(nodes.length);
  for (let i = 0; i < nodes.length; i++) {
    const node = nodes[i];
    views[i] = positions.pinned[i]
      ? node
      : { id: node.id, type: node.type, position: { x: positions.x[i], y: positions.y[i] }, data: node.data };
  }
  return views;
}
