// The automatic backup folder: choose it (the native folder dialog in the desktop shell, the browser's directory
// picker elsewhere), give the browser's permission again, or turn the backup off. Each button shows the state the
// backup operation returns.
import { useId, useState } from 'react';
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

  let body;
  switch (backup.state) {
    case 'unsupported':
      body = <p>{translate('reglages.sauvegarde.indisponible')}</p>;
      break;
    case 'off':
      body = (
        <>
          <p>{translate('reglages.sauvegarde.explication')}</p>
          <div className="settings-buttons">
            <button type="button" className="kit-button" disabled={busy} onClick={() => void choose()}>
              {translate('reglages.sauvegarde.choisir')}
            </button>
          </div>
        </>
      );
      break;
    case 'ready':
      body = (
        <>
          <p className="settings-ok">{translate('reglages.sauvegarde.active', { dossier: backup.folderName })}</p>
          <p className="settings-note">{translate('reglages.sauvegarde.aide')}</p>
          <div className="settings-buttons">
            <button type="button" className="kit-button" disabled={busy} onClick={() => void choose()}>
              {translate('reglages.sauvegarde.changer')}
            </button>
            <button type="button" className="kit-button settings-danger" disabled={busy} onClick={() => void disable()}>
              {translate('reglages.sauvegarde.desactiver')}
            </button>
          </div>
        </>
      );
      break;
    case 'needs-permission':
      body = (
        <>
          <p className="settings-warn">{translate('reglages.sauvegarde.enPause', { dossier: backup.folderName })}</p>
          <div className="settings-buttons">
            <button type="button" className="kit-button" disabled={busy} onClick={() => void reauthorize()}>
              {translate('reglages.sauvegarde.reactiver')}
            </button>
            <button type="button" className="kit-button settings-danger" disabled={busy} onClick={() => void disable()}>
              {translate('reglages.sauvegarde.desactiver')}
            </button>
          </div>
        </>
      );
      break;
  }

  return (
    <section className="settings-card" aria-labelledby={titleId} aria-busy={busy}>
      <h3 id={titleId} className="settings-card-title">
        {translate('reglages.sauvegarde.titre')}
      </h3>
      {body}
    </section>
  );
}
