// The home screen: the dossiers of this device (find, open, create, duplicate, delete, restore), the recovery-code
// test when it falls due, the paused-backup banner, and the settings panel in place of the list.
import { useCallback, useEffect, useId, useRef, useState, type ChangeEvent } from 'react';
import { todayLocal } from '../../core/age.ts';
import { recordError } from '../../core/error-journal.ts';
import { translate } from '../../i18n/index.ts';
import { SETTING, identityForSave, type BackupState, type PatientRecord, type PatientSummary } from '../../storage/index.ts';
import { DuplicateDialog, useAnnounce, useConfirm, useLocaleRender, useMessageBox, usePasswordPrompt, type DuplicateIdentity } from '../kit/index.ts';
import { useServices } from '../root/services.ts';
import { SettingsPanel, type VaultInfo } from '../settings/SettingsPanel.tsx';
import { openExampleDossier } from '../help/example-dossier.ts';
import { Guide } from '../help/Guide.tsx';
import { CreateForm } from './CreateForm.tsx';
import { DossierCard } from './DossierCard.tsx';
import { isReadable, nameInQuestion, orderDossiers, recoverySectionText, searchDossiers, shownName, type RecoveryAnswer } from './home-rules.ts';
import { NotationReferences } from './NotationReferences.tsx';
import { RecoveryTest } from './RecoveryTest.tsx';
import { restoreFromFile } from './restore.ts';
import './home.css';

export interface HomeScreenProps {
  onOpenRecord(id: string): void;
  onStartTour(section: string): void;
  onLockNow(): void;
}

/** Local-storage flag set once the welcome guide was closed from this screen. */
export const WELCOME_SEEN_KEY = 'vididezida-bienvenue-vue';

/** Whether the welcome guide was already closed once; a storage that cannot be read counts as seen, so the guide never opens at every start. */
export function welcomeSeen(): boolean {
  try {
    const storage = globalThis.localStorage;
    if (!storage) return true;
    return storage.getItem(WELCOME_SEEN_KEY) === '1';
  } catch {
    return true;
  }
}

function rememberWelcomeSeen(): void {
  try {
    globalThis.localStorage?.setItem(WELCOME_SEEN_KEY, '1');
  } catch {
    // Only means the guide opens again at the next start.
  }
}

function journal(tag: string, error: unknown): void {
  const message = error instanceof Error ? error.message : String(error);
  recordError({ type: 'erreur', message: `${tag}: ${message}`, pile: error instanceof Error ? (error.stack ?? '') : '' });
}

const NO_BACKUP: BackupState = { state: 'unsupported', handle: null, folderName: '' };

interface Duplicating {
  record: PatientRecord;
  error: string;
}

export function HomeScreen({ onOpenRecord, onStartTour, onLockNow }: HomeScreenProps) {
  useLocaleRender();
  const services = useServices();
  const confirm = useConfirm();
  const askPassword = usePasswordPrompt();
  const showMessage = useMessageBox();
  const announce = useAnnounce();

  const [list, setList] = useState<PatientSummary[]>([]);
  const [loaded, setLoaded] = useState(false);
  const [listError, setListError] = useState(false);
  const [formOpen, setFormOpen] = useState(false);
  const [restoreMessage, setRestoreMessage] = useState('');
  const [restoring, setRestoring] = useState(false);
  const [initials, setInitials] = useState(false);
  const [vault, setVault] = useState<VaultInfo>({ exists: false, hasRecoveryCode: false });
  const [testedAt, setTestedAt] = useState<unknown>(undefined);
  const [recoveryAnswer, setRecoveryAnswer] = useState<RecoveryAnswer>(null);
  const [recoveryPostponed, setRecoveryPostponed] = useState(false);
  const [backup, setBackup] = useState<BackupState>(NO_BACKUP);
  const [settingsOpen, setSettingsOpen] = useState(false);
  const [welcomeOpen, setWelcomeOpen] = useState(() => !welcomeSeen());
  const [query, setQuery] = useState('');
  const [duplicating, setDuplicating] = useState<Duplicating | null>(null);
  const [reveal, setReveal] = useState<string | null>(null);

  const alive = useRef(true);
  const fileInput = useRef<HTMLInputElement>(null);
  const listHeading = useRef<HTMLHeadingElement>(null);
  const settingsButton = useRef<HTMLButtonElement>(null);
  const newButton = useRef<HTMLButtonElement>(null);
  const discoverButton = useRef<HTMLButtonElement>(null);
  const listTitleId = useId();
  const searchId = useId();

  const reload = useCallback(async (): Promise<void> => {
    try {
      const summaries = await services.records.listPatients();
      if (!alive.current) return;
      setList(orderDossiers(summaries));
      setListError(false);
    } catch (error) {
      console.error('Lecture de la liste des dossiers impossible :', error);
      if (alive.current) setListError(true);
    } finally {
      if (alive.current) setLoaded(true);
    }
  }, [services]);

  useEffect(() => {
    alive.current = true;
    void reload();
    void services.host.requestPersistentStorage();
    const read = async <T,>(what: Promise<T>, use: (value: T) => void) => {
      try {
        const value = await what;
        if (alive.current) use(value);
      } catch (error) {
        console.error('Lecture des réglages de l’accueil impossible :', error);
      }
    };
    void read(services.backup.readBackupState(), setBackup);
    void read(
      Promise.all([services.vault.vaultExists(), services.vault.hasRecoveryCode()]),
      ([exists, hasRecoveryCode]) => setVault({ exists, hasRecoveryCode }),
    );
    void read(services.settings.get(SETTING.recoveryTestedAt), setTestedAt);
    void read(services.settings.get(SETTING.homeInitials), (value) => setInitials(value === true));
    return () => {
      alive.current = false;
    };
  }, [services, reload]);

  // A restored or copied dossier is brought into view once the list shows it.
  useEffect(() => {
    if (reveal === null) return;
    const card = document.querySelector<HTMLElement>(`[data-dossier="${CSS.escape(reveal)}"]`);
    if (!card) return;
    card.scrollIntoView?.({ block: 'nearest', behavior: 'smooth' });
    setReveal(null);
  }, [reveal, list]);

  const toggleSettings = () => {
    setSettingsOpen((open) => !open);
  };

  const closeSettings = () => {
    setSettingsOpen(false);
    settingsButton.current?.focus();
  };

  const toggleForm = () => {
    if (settingsOpen) {
      setSettingsOpen(false);
      setFormOpen(true);
      return;
    }
    setFormOpen((open) => !open);
  };

  const closeWelcome = () => {
    rememberWelcomeSeen();
    setWelcomeOpen(false);
  };

  // The example opens in the workspace; a failure leaves the home screen, guide included, as it was.
  const openExample = async () => {
    try {
      const id = await openExampleDossier(services);
      if (!alive.current) return;
      closeWelcome();
      onOpenRecord(id);
    } catch {
      if (alive.current) void showMessage(translate('accueil.exemple.echec'));
    }
  };

  const closeForm = () => {
    setFormOpen(false);
    newButton.current?.focus();
  };

  const toggleInitials = async () => {
    const next = !initials;
    setInitials(next);
    try {
      await services.settings.set(SETTING.homeInitials, next);
    } catch (error) {
      journal('reglage-initiales', error);
    }
  };

  const reauthorize = async () => {
    try {
      setBackup(await services.backup.reauthorizeBackupFolder());
    } catch (error) {
      console.error('Réautorisation de la sauvegarde automatique impossible :', error);
    }
  };

  const onRecoveryAnswer = (answer: RecoveryAnswer) => {
    setRecoveryAnswer(answer);
    if (answer !== 'bon') return;
    const stamp = new Date(services.now()).toISOString();
    setTestedAt(stamp);
    services.settings.set(SETTING.recoveryTestedAt, stamp).catch((error: unknown) => journal('epreuve-recuperation', error));
  };

  const remove = async (summary: PatientSummary) => {
    const question = isReadable(summary)
      ? translate('accueil.dossiers.confirmeSuppression', { nom: nameInQuestion(summary, initials) })
      : translate('accueil.dossiers.illisible.confirme');
    if (!(await confirm(question, { danger: true, fallbackFocus: () => listHeading.current }))) return;
    try {
      await services.records.deletePatient(summary.id);
      announce(translate('accueil.dossiers.supprime'));
    } catch (error) {
      journal('suppression-dossier', error);
      void showMessage(translate('accueil.dossiers.suppressionEchec'));
    }
    await reload();
    // The card and its buttons are gone (or going): focus goes to the list rather than falling to the page.
    const focused = document.activeElement;
    const lost = !focused || focused === document.body || !focused.isConnected || !!focused.closest(`[data-dossier="${CSS.escape(summary.id)}"]`);
    if (alive.current && lost) listHeading.current?.focus();
  };

  const startDuplicate = async (summary: PatientSummary) => {
    try {
      const record = await services.records.getPatient(summary.id);
      if (!record) throw new Error(`dossier introuvable : ${summary.id}`);
      if (alive.current) setDuplicating({ record, error: '' });
    } catch (error) {
      journal('lecture-dossier', error);
      void showMessage(translate('accueil.dossiers.lectureEchec'));
    }
  };

  const confirmDuplicate = async (identity: DuplicateIdentity) => {
    if (!duplicating) return;
    const { record } = duplicating;
    try {
      const copy = await services.records.duplicatePatient(record, identity.firstName, identity.lastName, identity.birthDate);
      if (!alive.current) return;
      setDuplicating(null);
      setQuery('');
      await reload();
      announce(translate('accueil.dossiers.duplique', { nom: shownName({ ...copy, exemple: false }, initials) }));
      setReveal(copy.id);
    } catch (error) {
      journal('duplication-dossier', error);
      // The dialog stays open with what was typed, says why, and lets the user try again.
      if (alive.current) setDuplicating({ record, error: translate('dossier.dupliquer.echec') });
    }
  };

  const onRestoreFile = async (event: ChangeEvent<HTMLInputElement>) => {
    const input = event.currentTarget;
    const file = input.files?.[0];
    // Emptied at once, so that choosing the same file again fires again.
    input.value = '';
    setRestoreMessage('');
    if (!file || restoring) return;
    setRestoring(true);
    try {
      const outcome = await restoreFromFile(file, {
        questions: { askPassword, confirm: (text) => confirm(text) },
        records: services.records,
      });
      if (!alive.current) return;
      if (outcome.kind === 'refused') setRestoreMessage(outcome.message);
      if (outcome.kind === 'restored') {
        setQuery('');
        await reload();
        announce(translate('accueil.restaurer.fait', { nom: shownName({ ...outcome.record, exemple: false }, initials) }));
        setReveal(outcome.record.id);
      }
    } catch (error) {
      console.error('Restauration impossible :', error);
      if (alive.current) setRestoreMessage(translate('accueil.restaurer.illisible'));
    } finally {
      if (alive.current) setRestoring(false);
    }
  };

  const recoveryText = recoverySectionText({
    vaultExists: vault.exists,
    hasRecoveryCode: vault.hasRecoveryCode,
    postponed: recoveryPostponed,
    testedAt,
    answer: recoveryAnswer,
    now: services.now(),
  });
  const today = todayLocal(new Date(services.now()));
  const shown = searchDossiers(list, query);
  const searching = query.trim() !== '';

  return (
    <div className="home">
      <header className="home-header">
        <div className="home-brand">
          <p className="home-brand-line">{translate('marque.nom')}</p>
          <h1 className="home-title">{translate('marque.produit')}</h1>
          <p className="home-local">
            <svg width="14" height="14" viewBox="0 0 24 24" aria-hidden="true" focusable="false">
              <rect x="5" y="11" width="14" height="10" rx="2" fill="currentColor" />
              <path d="M8 11V8a4 4 0 0 1 8 0v3" fill="none" stroke="currentColor" strokeWidth="2" />
            </svg>
            {translate('accueil.local')}
          </p>
        </div>
        <nav className="home-header-actions" aria-label={translate('marque.produit')}>
          {vault.exists && (
            <button type="button" className="kit-button" onClick={onLockNow}>
              {translate('accueil.verrouiller')}
            </button>
          )}
          <button type="button" ref={discoverButton} className="kit-button" title={translate('accueil.decouvrir.aide')} onClick={() => setWelcomeOpen(true)}>
            {translate('accueil.decouvrir')}
          </button>
          <button
            type="button"
            ref={settingsButton}
            className="kit-button"
            aria-pressed={settingsOpen}
            data-visite="accueil-reglages"
            onClick={toggleSettings}
          >
            {translate('accueil.reglages')}
          </button>
          <button
            type="button"
            ref={newButton}
            className="kit-button kit-button-primary"
            aria-expanded={formOpen && !settingsOpen}
            data-visite="accueil-nouveau-dossier"
            onClick={toggleForm}
          >
            {translate('accueil.nouveauDossier')}
          </button>
        </nav>
      </header>

      {welcomeOpen && (
        <Guide
          // Opened by itself at the first visit, it had no opener to give the focus back to.
          fallbackFocus={() => discoverButton.current}
          onClose={closeWelcome}
          onOpenExample={openExample}
          onStartTour={(section) => {
            // A tour starts from the list: the settings and the guide make way for it, and the guide counts as seen.
            setSettingsOpen(false);
            closeWelcome();
            onStartTour(section);
          }}
        />
      )}

      <main className="home-body">
        {settingsOpen ? (
          <SettingsPanel
            backup={backup}
            onBackupChange={setBackup}
            vault={vault}
            onVaultChange={setVault}
            onRecoveryCodeRenewed={() => {
              // A new code has never been tested: the next visit to the list offers the test again.
              setTestedAt(undefined);
              setRecoveryAnswer(null);
              services.settings.delete(SETTING.recoveryTestedAt).catch((error: unknown) => journal('epreuve-recuperation', error));
            }}
            onClose={closeSettings}
          />
        ) : (
          <>
            {backup.state === 'needs-permission' && (
              <div className="home-banner" role="region" aria-label={translate('reglages.sauvegarde.titre')}>
                <p>{translate('accueil.sauvegardeEnPause', { dossier: backup.folderName })}</p>
                <button type="button" className="kit-button" onClick={() => void reauthorize()}>
                  {translate('accueil.reactiver')}
                </button>
              </div>
            )}

            {recoveryText !== null && (
              <RecoveryTest text={recoveryText} answer={recoveryAnswer} onAnswer={onRecoveryAnswer} onPostpone={() => setRecoveryPostponed(true)} />
            )}

            {formOpen && <CreateForm onCreated={(id) => { setFormOpen(false); onOpenRecord(id); }} onClose={closeForm} />}

            {!loaded ? (
              <p className="home-loading">{translate('accueil.chargement')}</p>
            ) : (
              <section className="home-list" aria-labelledby={listTitleId}>
                <div className="home-list-head">
                  <h2 id={listTitleId} ref={listHeading} tabIndex={-1} className="home-section-title">
                    {translate('accueil.dossiers.titre')}
                    {list.length > 0 ? ` · ${list.length}` : ''}
                  </h2>
                  <div className="home-list-tools">
                    <button
                      type="button"
                      className="kit-button"
                      title={translate('accueil.restaurer.aide')}
                      data-visite="accueil-restaurer"
                      aria-busy={restoring}
                      disabled={restoring}
                      onClick={() => fileInput.current?.click()}
                    >
                      {restoring ? translate('accueil.restaurer.enCours') : translate('accueil.restaurer')}
                    </button>
                    <input
                      ref={fileInput}
                      type="file"
                      accept="application/json,.json"
                      className="home-file-input"
                      tabIndex={-1}
                      aria-hidden="true"
                      onChange={(event) => void onRestoreFile(event)}
                    />
                    <button
                      type="button"
                      className="kit-button"
                      aria-pressed={initials}
                      aria-label={translate('accueil.initiales.bouton')}
                      title={translate('accueil.initiales.aide')}
                      onClick={() => void toggleInitials()}
                    >
                      {translate('accueil.initiales.court')}
                    </button>
                  </div>
                </div>

                {restoreMessage !== '' && (
                  <p className="home-error" role="alert">
                    {restoreMessage}
                  </p>
                )}
                {listError && (
                  <p className="home-error" role="alert">
                    {translate('accueil.erreurListe')}
                  </p>
                )}

                {list.length > 0 && (
                  <div className="home-search">
                    <label htmlFor={searchId} className="kit-visually-hidden">
                      {translate('accueil.recherche.label')}
                    </label>
                    <input
                      id={searchId}
                      type="search"
                      className="home-input home-search-input"
                      autoComplete="off"
                      spellCheck={false}
                      placeholder={translate('accueil.recherche.placeholder')}
                      value={query}
                      onChange={(event) => setQuery(event.target.value)}
                    />
                    <p className="kit-visually-hidden" aria-live="polite">
                      {searching ? (shown.length === 0 ? '' : translate('accueil.recherche.resultats', { n: shown.length })) : ''}
                    </p>
                  </div>
                )}

                {list.length === 0 && !formOpen && !listError && <p className="home-empty">{translate('accueil.dossiers.vide')}</p>}
                {searching && shown.length === 0 && <p className="home-empty">{translate('accueil.recherche.aucun')}</p>}

                {shown.length > 0 && (
                  <ul className="home-cards" aria-labelledby={listTitleId}>
                    {shown.map((summary) => (
                      <DossierCard
                        key={summary.id}
                        summary={summary}
                        initials={initials}
                        today={today}
                        onOpen={onOpenRecord}
                        onDuplicate={(s) => void startDuplicate(s)}
                        onDelete={(s) => void remove(s)}
                      />
                    ))}
                  </ul>
                )}
              </section>
            )}

            <NotationReferences />
          </>
        )}
      </main>

      {duplicating && (
        <DuplicateDialog
          initial={identityForSave(duplicating.record)}
          error={duplicating.error}
          onConfirm={confirmDuplicate}
          onCancel={() => setDuplicating(null)}
          fallbackFocus={() => listHeading.current}
        />
      )}
    </div>
  );
}
