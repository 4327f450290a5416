// The automatic backup folder: choose it (the native folder dialog in the desktop shell, the browser's directory
// picker elsewhere), give the browser's permission again, or turn the backup off. Each button shows the state the
// backup operation returns.
import { useId, useState, type ReactNode } from 'react';
import { translate } from '../../i18n/index.ts';
import type { BackupState } from '../../storage/index.ts';
import { useServices } from '../root/services.ts';

export interface BackupSectionProps {
  backup: BackupState;
  onBackupChange(state: BackupState): void;
}

export function BackupSection({ backup, onBackupChange }: BackupSectionProps) {
  const services = useServices();
  const [busy, setBusy] = useState(false);
  const titleId = useId();

  const run = (operation: () => Promise<BackupState>) => async () => {
    if (busy) return;
    setBusy(true);
    try {
      onBackupChange(await operation());
    } catch (error) {
      console.error('Réglage de la sauvegarde automatique impossible :', error);
    } finally {
      setBusy(false);
    }
  };
  const choose = run(() => services.backup.chooseBackupFolder());
  const reauthorize = run(() => services.backup.reauthorizeBackupFolder());
  const disable = run(() => services.backup.disableBackup());

  const disableButton = (
    <button key="off" type="button" className="kit-button settings-danger" disabled={busy} onClick={() => void disable()}>
      {translate('reglages.sauvegarde.desactiver')}
    </button>
  );
  const button = (key: string, label: string, action: () => Promise<void>) => (
    <button key={key} type="button" className="kit-button" disabled={busy} onClick={() => void action()}>
      {translate(label)}
    </button>
  );

  // Per state: the line that says it, its colour, a note, and the buttons it offers.
  const views: Record<BackupState['state'], { text: string; className?: string; note?: string; buttons: ReactNode[] }> = {
    unsupported: { text: translate('reglages.sauvegarde.indisponible'), buttons: [] },
    off: { text: translate('reglages.sauvegarde.explication'), buttons: [button('choose', 'reglages.sauvegarde.choisir', choose)] },
    ready: {
      text: translate('reglages.sauvegarde.active', { dossier: backup.folderName }),
      className: 'settings-ok',
      note: translate('reglages.sauvegarde.aide'),
      buttons: [button('choose', 'reglages.sauvegarde.changer', choose), disableButton],
    },
    'needs-permission': {
      text: translate('reglages.sauvegarde.enPause', { dossier: backup.folderName }),
      className: 'settings-warn',
      buttons: [button('again', 'reglages.sauvegarde.reactiver', reauthorize), disableButton],
    },
  };
  const view = views[backup.state];

  return (
    <section className="settings-card" aria-labelledby={titleId} aria-busy={busy}>
      <h3 id={titleId} className="settings-card-title">
        {translate('reglages.sauvegarde.titre')}
      </h3>
      <p className={view.className}>{view.text}</p>
      {view.note && <p className="settings-note">{view.note}</p>}
      {view.buttons.length > 0 && <div className="settings-buttons">{view.buttons}</div>}
    </section>
  );
}
