// The automatic layout's public surface: generations and order, placement, the scored search, and what the
// workspace needs to decide when to run it and how to apply its result (on this thread or in the worker).
export { assignGenerations } from './generations.ts';
export { findPatientId, type LayoutLink, type LayoutNode } from './graph.ts';
export { type AscentGroup, type LayoutOrder, type LayoutStructure, alignAttachedGroups, orderByGenerations } from './layout-order.ts';
export { mirrorSetOf } from './mirror-set.ts';
export { unionSortYear } from './union-sort-year.ts';
export { applyStoredOrder, orderToRecord } from './stored-order.ts';
export { placeNodes } from './placement.ts';
export { type CrossingCount, structuralCrossings } from './crossings.ts';
export { type LayoutScore, scoreValue } from './score.ts';
export { type LayoutFaults, countLayoutFaults, totalFaults } from './faults.ts';
export { type LayoutResult, keepsRememberedOrder, layoutGenogram } from './layout-genogram.ts';
export {
  POSITION_TOLERANCE,
  applyLayoutResult,
  applyReorganisation,
  layoutKey,
  positionsMoved,
  structuralSignature,
} from './layout-triggers.ts';
export { type LayoutOutcome, type LayoutPort, LayoutClient, applyIfCurrent, inThreadPort } from './layout-client.ts';
