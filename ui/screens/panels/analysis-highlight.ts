// Which persons an analysis highlight keeps visible. The active key names one item among the counters, the missing
// fields and the inconsistencies (patterns and notable bonds do not isolate). A key that no current item carries —
// its only finding fixed, deleted or undone away — isolates nothing: the canvas must then show the whole family and
// the key be cleared, never leave every symbol dimmed with no pressed button to undo it.
import type { AnalysisResult } from '../../analysis/index.ts';
import type { NodeId } from '../../model/index.ts';

export interface IsolatingItem {
  readonly cle: string;
  readonly noeuds: readonly NodeId[];
}

/** The items that isolate persons, in panel order: counters, then inconsistencies, then missing fields. */
export function isolatingItems(result: AnalysisResult): IsolatingItem[] {
  return [...result.compteurs, ...result.incoherences, ...result.manques];
}

/** The ids the active key keeps visible, or null when nothing is isolated (no key, or a key no item carries). */
export function isolatedIds(result: AnalysisResult | null, activeKey: string | null): ReadonlySet<NodeId> | null {
  if (activeKey === null || result === null) return null;
  const item = isolatingItems(result).find((candidate) => candidate.cle === activeKey);
  return item ? new Set(item.noeuds) : null;
}

/** True when a key is set but no current item carries it: the highlight points at nothing and must be cleared. */
export function highlightDangles(result: AnalysisResult | null, activeKey: string | null): boolean {
  return activeKey !== null && result !== null && isolatedIds(result, activeKey) === null;
}
