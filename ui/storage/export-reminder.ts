export const EXPORT_REMINDER_DAYS = 14;
const DAY_MS = 86_400_000;

/**
 * Due for a genogram of more than one node that was never exported, or last exported at least 14 days ago.
 * An unreadable export date counts as never exported.
 */
export function exportReminderDue(nodeCount: number, lastExportAt: string | undefined, now: Date = new Date()): boolean {
  if (nodeCount <= 1) return false;
  if (!lastExportAt) return true;
  const last = Date.parse(lastExportAt);
  if (Number.isNaN(last)) return true;
  return (now.getTime() - last) / DAY_MS >= EXPORT_REMINDER_DAYS;
}
