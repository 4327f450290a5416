// A highlight left pointing at nothing. The active key names one item among the counters, the missing fields and
// the inconsistencies; when no current item carries it (its only finding fixed, deleted or undone away) it isolates
// nobody, and the key must be cleared rather than leave the panel with no pressed button to undo it.
import type { AnalysisResult } from '../../analysis/index.ts';
import { isolatedIds } from '../workspace/displayed-document.ts';

export { isolatedIds };

/** True when a key is set but no current item carries it. */
export function highlightDangles(result: AnalysisResult | null, activeKey: string | null): boolean {
  return activeKey !== null && result !== null && isolatedIds(result, activeKey) === null;
}
