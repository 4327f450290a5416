// Household frames as drawn around their members: one dashed frame per trimmed household label, in the order the
// labels first occur among the persons, 30 outside the members' boxes (measured size, or 80 × 95).

import { metadataOf } from './link-geometry.ts';
import { isPersonNodeView } from './link-roles.ts';
import type { NodeView } from './types.ts';

const UNMEASURED = { width: 80, height: 95 } as const;
const FRAME_PADDING = 30;

export interface FrameBox {
  readonly label: string;
  readonly x: number;
  readonly y: number;
  readonly width: number;
  readonly height: number;
}

export function householdFrameBoxes(nodes: readonly NodeView[]): FrameBox[] {
  const boxes = new Map<string, { minX: number; minY: number; maxX: number; maxY: number }>();
  for (const node of nodes) {
    if (!isPersonNodeView(node)) continue;
    const household = metadataOf(node).household;
    const label = typeof household === 'string' ? household.trim() : '';
    if (label === '') continue;
    const width = typeof node.width === 'number' ? node.width : UNMEASURED.width;
    const height = typeof node.height === 'number' ? node.height : UNMEASURED.height;
    const { x, y } = node.position;
    const box = boxes.get(label);
    if (!box) boxes.set(label, { minX: x, minY: y, maxX: x + width, maxY: y + height });
    else {
      box.minX = Math.min(box.minX, x);
      box.minY = Math.min(box.minY, y);
      box.maxX = Math.max(box.maxX, x + width);
      box.maxY = Math.max(box.maxY, y + height);
    }
  }
  return [...boxes].map(([label, b]) => ({
    label,
    x: b.minX - FRAME_PADDING,
    y: b.minY - FRAME_PADDING,
    width: b.maxX - b.minX + 2 * FRAME_PADDING,
    height: b.maxY - b.minY + 2 * FRAME_PADDING,
  }));
}
