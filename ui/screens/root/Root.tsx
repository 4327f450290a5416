// The application root: the gates (terms, vault check, set-up, lock) in order, then the home screen or the
// workspace of one record, with the tour overlay while a tour runs. Locking, asked or after inactivity, waits for
// what is being saved before the vault forgets its key.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { translate } from '../../i18n/index.ts';
import { journalFailure } from '../kit/journal-failure.ts';
import { SETTING } from '../../storage/settings.ts';
import { startTour as beginTour } from '../help/start-tour.ts';
import { TourOverlay, type TourPosition } from '../help/TourOverlay.tsx';
import { HomeScreen } from '../home/HomeScreen.tsx';
import type { ShowMessage } from '../kit/MessageBox.tsx';
import { useLocaleRender } from '../kit/use-locale-render.ts';
import { LockScreen, UNLOCK_CLICK_MARK } from '../vault/LockScreen.tsx';
import { SetupPortal } from '../vault/SetupPortal.tsx';
import { Workspace } from '../workspace/Workspace.tsx';
import { TermsScreen } from './TermsScreen.tsx';
import { AppFrame } from './AppFrame.tsx';
import { AutoLockContext, useInactivityLock, type AutoLockControl } from './auto-lock.ts';
import { ErrorBoundary } from './ErrorBoundary.tsx';
import { LockHooks } from './lock-hooks.ts';
import type { AppServices } from './services.ts';
import { recordTermsAcceptance, termsPending, type TermsStorage } from './terms.ts';
import './root.css';

export type VaultState = { kind: 'checking' } | { kind: 'setup' } | { kind: 'locked' } | { kind: 'open' } | { kind: 'failed'; reason: string };

/**
 * The longest a lock waits for the workspace's flush and the queued saves. Past it the key is forgotten all the
 * same: a vault that never locks because a write hangs would be worse than that one write failing.
 */
export const LOCK_WAIT_LIMIT_MS = 20_000;

/** Measure of the time from the unlock request to the first drawing of the open application. */
export const UNLOCK_MEASURE = 'vididezida:deverrouillage';

export interface RootProps {
  services: AppServices;
  lockHooks?: LockHooks;
  /** Where the terms acceptance is read and written; the browser's local storage by default. */
  termsStorage?: TermsStorage;
  /** Receives the message box's function (the storage file host's `alert` uses it). */
  connectMessageBox?: (show: ShowMessage | null) => void;
}


function waitAtMost(work: Promise<unknown>, ms: number): Promise<boolean> {
  return new Promise<boolean>((resolve) => {
    const timer = setTimeout(() => resolve(false), ms);
    work.then(
      () => {
        clearTimeout(timer);
        resolve(true);
      },
      () => {
        clearTimeout(timer);
        resolve(true);
      },
    );
  });
}

export function Root({ services, lockHooks, termsStorage, connectMessageBox }: RootProps) {
  const hooks = useMemo(() => lockHooks ?? new LockHooks(), [lockHooks]);
  return (
    <AppFrame services={services} lockHooks={hooks} connectMessageBox={connectMessageBox}>
      <RootScreens services={services} lockHooks={hooks} termsStorage={termsStorage} />
    </AppFrame>
  );
}

function RootScreens({ services, lockHooks, termsStorage }: { services: AppServices; lockHooks: LockHooks; termsStorage?: TermsStorage }) {
  useLocaleRender();
  const [terms, setTerms] = useState(() => termsPending(termsStorage));
  const [vault, setVault] = useState<VaultState>({ kind: 'checking' });
  const [minutes, setMinutes] = useState<unknown>(undefined);
  const [openRecord, setOpenRecord] = useState<string | null>(null);
  const [tour, setTour] = useState<TourPosition | null>(null);
  const [locking, setLocking] = useState(false);
  const vaultRef = useRef(vault);
  vaultRef.current = vault;
  const lockRun = useRef<Promise<void> | null>(null);
  const tabs = services.tabs();

  const checkVault = useCallback(async () => {
    setVault({ kind: 'checking' });
    try {
      setVault({ kind: await services.vault.checkVault() });
    } catch (error) {
      console.error('Vérification du coffre impossible :', error);
      journalFailure('verification-coffre', error);
      setVault({ kind: 'failed', reason: error instanceof Error ? error.message : String(error) });
    }
  }, [services]);

  // The vault check and the auto-lock delay are read at mount, whatever gate shows first.
  useEffect(() => {
    void checkVault();
    services.settings.get(SETTING.autoLockMinutes).then(
      (stored) => setMinutes(stored),
      (error: unknown) => console.error('Lecture du délai de verrouillage impossible :', error),
    );
  }, [services, checkVault]);

  const lock = useCallback(
    (tell: boolean = true): Promise<void> => {
      if (lockRun.current) return lockRun.current;
      if (vaultRef.current.kind !== 'open') return Promise.resolve();
      const run = (async () => {
        setLocking(true);
        if (tell) tabs?.post({ type: 'verrou' });
        // Edits stop and the workspace flushes first; then every queued record write settles, since a write sealed
        // after the key is gone would fail and lose the last edit.
        const settled = await waitAtMost(
          (async () => {
            await lockHooks.runAll((error) => journalFailure('verrouillage', error));
            await services.records.allRecordWritesSettled();
          })(),
          LOCK_WAIT_LIMIT_MS,
        );
        if (!settled) journalFailure('verrouillage', new Error('enregistrements en attente au-delà du délai'));
        services.vault.lockVault();
        setOpenRecord(null);
        setVault({ kind: 'locked' });
        setLocking(false);
      })();
      lockRun.current = run;
      void run.finally(() => {
        lockRun.current = null;
      });
      return run;
    },
    [services, lockHooks, tabs],
  );

  useEffect(() => {
    if (!tabs) return undefined;
    return tabs.subscribe((message) => {
      if (message.type === 'verrou') void lock(false);
      else if (message.type === 'coffre-cree' && vaultRef.current.kind === 'setup') setVault({ kind: 'locked' });
      else if (message.type === 'delai') setMinutes(message.minutes);
    });
  }, [tabs, lock]);

  const open = vault.kind === 'open';
  useInactivityLock(open && !locking && services.vault.isUnlocked(), minutes, () => void lock(), services.inactivity);

  useEffect(() => {
    if (!open) return;
    try {
      if (performance.getEntriesByName(UNLOCK_CLICK_MARK).length > 0) {
        performance.clearMeasures(UNLOCK_MEASURE);
        performance.measure(UNLOCK_MEASURE, UNLOCK_CLICK_MARK);
        performance.clearMarks(UNLOCK_CLICK_MARK);
      }
    } catch {
      // Measuring is an aid only.
    }
  }, [open]);

  const autoLock = useMemo<AutoLockControl>(
    () => ({
      minutes,
      async setMinutes(next) {
        setMinutes(next);
        tabs?.post({ type: 'delai', minutes: next });
        await services.settings.set(SETTING.autoLockMinutes, next);
      },
    }),
    [minutes, services, tabs],
  );

  // A tour in a dossier opens the example in a fresh workspace, even when the example is already the one shown.
  const [workspaceOpening, setWorkspaceOpening] = useState(0);
  const openRecordRef = useRef(openRecord);
  openRecordRef.current = openRecord;
  const tourStarts = useRef(0);
  const startTour = useCallback(
    (section: string) => {
      const start = ++tourStarts.current;
      void beginTour(section, {
        services,
        openRecord: openRecordRef.current,
        settleWorkspace: async () => {
          await lockHooks.runAll((error) => journalFailure('visite', error));
          await services.records.allRecordWritesSettled();
        },
        setTour,
        showRecord: (id) => {
          setWorkspaceOpening((n) => n + 1);
          setOpenRecord(id);
        },
        stillWanted: () => start === tourStarts.current && vaultRef.current.kind === 'open' && !lockRun.current,
      });
    },
    [services, lockHooks],
  );
  const tourOverlay = tour && (
    <TourOverlay section={tour.section} index={tour.index} onStep={(next) => setTour(next)} onQuit={() => setTour(null)} />
  );

  // `data-ecran` names the screen shown, a stable hook for journeys and tours.
  let screen;
  let name: string;
  if (terms) {
    name = 'cgv';
    screen = (
      <TermsScreen
        onAccept={() => {
          recordTermsAcceptance(new Date(services.now()), termsStorage);
          setTerms(false);
        }}
      />
    );
  } else if (vault.kind === 'checking') {
    name = 'chargement';
    screen = <div className="root-loading">{translate('commun.chargement')}</div>;
  } else if (vault.kind === 'failed') {
    name = 'coffre-erreur';
    screen = <VaultCheckFailed reason={vault.reason} onRetry={() => void checkVault()} onJournal={services.host.downloadJournal} />;
  } else if (vault.kind === 'setup') {
    name = 'portail';
    screen = (
      <SetupPortal
        onReady={() => {
          tabs?.post({ type: 'coffre-cree' });
          setVault({ kind: 'open' });
        }}
        onVaultExists={() => setVault({ kind: 'locked' })}
      />
    );
  } else if (vault.kind === 'locked') {
    name = 'verrou';
    screen = <LockScreen onUnlocked={() => setVault({ kind: 'open' })} />;
  } else if (openRecord !== null) {
    name = 'dossier';
    screen = (
      <>
        <ErrorBoundary key={`${openRecord}#${workspaceOpening}`} onReset={() => setOpenRecord(null)} downloadJournal={services.host.downloadJournal}>
          <Workspace recordId={openRecord} onBack={() => setOpenRecord(null)} onOpenRecord={setOpenRecord} onStartTour={startTour} />
        </ErrorBoundary>
        {tourOverlay}
      </>
    );
  } else {
    name = 'accueil';
    screen = (
      <>
        <HomeScreen onOpenRecord={setOpenRecord} onStartTour={startTour} onLockNow={() => void lock()} />
        {tourOverlay}
      </>
    );
  }

  return (
    <AutoLockContext.Provider value={autoLock}>
      {/* While locking, nothing beneath takes input: the edits in flight are being saved. */}
      <div className="root-app" data-ecran={name} inert={locking || undefined}>
        {screen}
      </div>
    </AutoLockContext.Provider>
  );
}

function VaultCheckFailed({ reason, onRetry, onJournal }: { reason: string; onRetry(): void; onJournal(): void }) {
  const heading = useRef<HTMLHeadingElement>(null);
  useEffect(() => heading.current?.focus(), []);
  return (
    <main className="root-check-failed">
      <h1 ref={heading} tabIndex={-1}>
        {translate('coffre.verif.echec.titre')}
      </h1>
      <p>{translate('coffre.verif.echec.corps')}</p>
      <pre className="root-error-message">{translate('coffre.verif.echec.raison', { raison: reason })}</pre>
      <div className="root-error-buttons">
        <button type="button" className="kit-button kit-button-primary" onClick={onRetry}>
          {translate('coffre.verif.reessayer')}
        </button>
        <button type="button" className="kit-button" onClick={onJournal}>
          {translate('erreur.journal')}
        </button>
      </div>
    </main>
  );
}
