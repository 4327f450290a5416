import { translate } from '../i18n/index.ts';
import type { BackupStateName } from './backup.ts';
import { EXPORT_REMINDER_DAYS } from './export-reminder.ts';

export type BadgeTone = 'ok' | 'warn' | 'neutral' | 'danger';
export type BadgeAction = 'export' | 'reauthorize';

export interface BadgeColours {
  dot: string;
  text: string;
  border: string;
}

export interface BackupBadge {
  tone: BadgeTone;
  label: string;
  detail: string;
  action: BadgeAction;
  actionLabel: string;
  colours: BadgeColours;
}

const SOFT_INK = '#64748b';

export const BADGE_COLOURS: Readonly<Record<BadgeTone, BadgeColours>> = {
  ok: { dot: '#4C9A82', text: SOFT_INK, border: '#E2E8F0' },
  warn: { dot: '#E0A758', text: '#8A5A16', border: '#EFD9B4' },
  neutral: { dot: '#94A3B8', text: SOFT_INK, border: '#E2E8F0' },
  danger: { dot: '#c46b6b', text: '#9b2c2c', border: '#EFC9C9' },
};

export interface BadgeInput {
  /** The last save of the record to the local store failed. */
  saveFailed: boolean;
  backupState: BackupStateName;
  reminderDue: boolean;
  /** The dossier has been exported at least once (`lastExportAt` set). */
  exportedBefore: boolean;
}

function badge(tone: BadgeTone, label: string, detail: string, action: BadgeAction, actionLabel: string): BackupBadge {
  return { tone, label, detail, action, actionLabel, colours: BADGE_COLOURS[tone] };
}

/** What the workspace's badge says about the protection of the open dossier, first matching case wins. */
export function decideBackupBadge(input: BadgeInput): BackupBadge {
  if (input.saveFailed) {
    return badge('danger', translate('pastille.panne'), translate('pastille.panne.detail'), 'export', translate('pastille.panne.action'));
  }
  if (input.backupState === 'needs-permission') {
    return badge('warn', translate('pastille.pause'), translate('pastille.pause.detail'), 'reauthorize', translate('pastille.reactiver'));
  }
  if (input.reminderDue && input.backupState !== 'ready') {
    const since = input.exportedBefore
      ? translate('pastille.aFaire.dernier', { n: EXPORT_REMINDER_DAYS })
      : translate('pastille.aFaire.jamais');
    return badge('warn', translate('pastille.aFaire'), `${since} ${translate('pastille.aFaire.suite')}`, 'export', translate('pastille.aFaire.action'));
  }
  if (input.backupState === 'ready') {
    return badge('ok', translate('pastille.active'), translate('pastille.active.detail'), 'export', translate('pastille.active.action'));
  }
  return badge('neutral', translate('pastille.locales'), translate('pastille.locales.detail'), 'export', translate('pastille.locales.action'));
}
