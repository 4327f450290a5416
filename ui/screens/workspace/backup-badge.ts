// What the header's badge says about the protection of the open record. The storage engine decides the states it
// knows; a backup write that failed while the folder still reads as usable (a folder that exists but refuses
// writes) is the workspace's own knowledge, and must never show as "Sauvegarde active".
import { translate } from '../../i18n/index.ts';
import { BADGE_COLOURS, decideBackupBadge, type BackupBadge } from '../../storage/index.ts';
import type { WorkspaceRecord, WorkspaceView } from './contracts.ts';

export function workspaceBadge(
  view: Pick<WorkspaceView, 'saveFailed' | 'backupState' | 'backupFailed' | 'exportReminder'>,
  record: Pick<WorkspaceRecord, 'lastExportAt'>,
): BackupBadge {
  // A failed save comes first (the record itself is at risk); a folder waiting for permission says how to mend it.
  if (!view.saveFailed && view.backupFailed && view.backupState !== 'needs-permission') {
    return {
      tone: 'warn',
      label: translate('pastille.echec'),
      detail: translate('pastille.echec.detail'),
      action: 'export',
      actionLabel: translate('pastille.echec.action'),
      colours: BADGE_COLOURS.warn,
    };
  }
  return decideBackupBadge({
    saveFailed: view.saveFailed,
    backupState: view.backupState,
    reminderDue: view.exportReminder,
    exportedBefore: Boolean(record.lastExportAt),
  });
}
