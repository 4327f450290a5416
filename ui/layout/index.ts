// The automatic layout's public surface: generations and order, placement, the scored search, and what the
// workspace needs to decide when to run it and how to apply its result (on this thread or in the worker).
// layout-genogram.ts tells how the stages (order/, placement/, search/, crossings/) fit together.
export { assignGenerations } from '../model/generations.ts';
export { findPatientId, type LayoutLink, type LayoutNode } from './graph.ts';
export { type AscentGroup, type LayoutOrder, type LayoutStructure, alignAttachedGroups, orderByGenerations } from './order/layout-order.ts';
export { mirrorSetOf } from './order/mirror-set.ts';
export { unionSortYear } from './order/union-sort-year.ts';
export { applyStoredOrder, orderToRecord } from './order/stored-order.ts';
export { placeNodes } from './placement/placement.ts';
export { type CrossingCount, structuralCrossings } from './crossings/crossings.ts';
export { type LayoutScore, scoreValue } from './search/score.ts';
export { type LayoutFaults, countLayoutFaults, totalFaults } from './search/faults.ts';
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
