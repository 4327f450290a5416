// The settings panel, drawn in place of the dossier list: language, automatic backup, password lock, updates
// (desktop shell only), the error journal (only when it holds entries), about.
import { useEffect, useId, useRef, useState } from 'react';
import { clearJournal, journalCount, readJournal } from '../../core/error-journal.ts';
import { translate } from '../../i18n/index.ts';
import type { BackupState } from '../../storage/index.ts';
import { useAnnounce, useLocaleRender } from '../kit/index.ts';
import { useServices } from '../root/services.ts';
import { AboutSection } from './AboutSection.tsx';
import { BackupSection } from './BackupSection.tsx';
import { JournalSection } from './JournalSection.tsx';
import { LanguageSection } from './LanguageSection.tsx';
import { UpdatesSection } from './UpdatesSection.tsx';
import { VaultSection, type VaultInfo } from './VaultSection.tsx';
import './settings.css';

export type { VaultInfo } from './VaultSection.tsx';

export interface SettingsPanelProps {
  backup: BackupState;
  onBackupChange(state: BackupState): void;
  vault: VaultInfo;
  onVaultChange(vault: VaultInfo): void;
  onRecoveryCodeRenewed(): void;
  onClose(): void;
}

export function SettingsPanel({ backup, onBackupChange, vault, onVaultChange, onRecoveryCodeRenewed, onClose }: SettingsPanelProps) {
  useLocaleRender();
  const services = useServices();
  const announce = useAnnounce();
  const [journal, setJournal] = useState(() => journalCount(readJournal()));
  const titleId = useId();
  const title = useRef<HTMLHeadingElement>(null);

  // The browser may have withdrawn the folder's permission since the home screen read it.
  useEffect(() => {
    let live = true;
    services.backup.readBackupState().then(
      (state) => live && onBackupChange(state),
      (error: unknown) => console.error('Lecture de l’état de la sauvegarde impossible :', error),
    );
    return () => {
      live = false;
    };
    // Read once when the panel opens.
  }, [services]);

  const clear = () => {
    clearJournal();
    setJournal(journalCount(readJournal()));
    announce(translate('reglages.journal.efface'));
    // The section and its buttons are gone: focus goes to the panel's title rather than to the page.
    title.current?.focus();
  };

  return (
    <section className="settings" aria-labelledby={titleId}>
      <div className="settings-head">
        <h2 id={titleId} ref={title} tabIndex={-1} className="settings-title">
          {translate('reglages.titre')}
        </h2>
        <button type="button" className="kit-button" onClick={onClose}>
          {translate('reglages.fermer')}
        </button>
      </div>
      <LanguageSection />
      <BackupSection backup={backup} onBackupChange={onBackupChange} />
      <VaultSection vault={vault} onVaultChange={onVaultChange} onRecoveryCodeRenewed={onRecoveryCodeRenewed} />
      {services.host.isDesktopShell() && <UpdatesSection version={services.host.appVersion} />}
      <JournalSection count={journal} onDownload={() => services.host.downloadJournal()} onClear={clear} />
      <AboutSection version={services.host.appVersion} />
    </section>
  );
}
