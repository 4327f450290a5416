// What the screens need from storage and from the host, handed down as one object so that component tests can run
// every screen against in-memory fakes (see ../test-support/fake-services.ts). Screens read it with `useServices()`.
import { createContext, createElement, useContext, type ReactNode } from 'react';
import * as storage from '../../storage/index.ts';
import { getSetting, SETTING } from '../../storage/index.ts';
import type { FileHost } from '../../storage/index.ts';
import { windowEnvironment, type InactivityEnvironment } from '../../storage/inactivity-timer.ts';
import { isDesktopShell } from '../../platform/host.ts';
import { shellClient } from '../../platform/shell-bridge.ts';
import { downloadJournal } from '../../platform/journal-download.ts';
import { openExternalLink } from '../../platform/external-link.ts';
import { browserTabChannel, type TabChannel } from './tab-channel.ts';

/** Where the vault stands when the root asks at mount. */
export type VaultCheck = 'setup' | 'locked' | 'open';

export interface RecordServices {
  listPatients: typeof storage.listPatients;
  getPatient: typeof storage.getPatient;
  getAllPatients: typeof storage.getAllPatients;
  createPatient: typeof storage.createPatient;
  savePatient: typeof storage.savePatient;
  duplicatePatient: typeof storage.duplicatePatient;
  deletePatient: typeof storage.deletePatient;
  /** Resolves once every record write queued so far has settled (the lock waits on it). */
  allRecordWritesSettled: typeof storage.allRecordWritesSettled;
}

export interface VaultServices {
  /**
   * Whether a vault configuration exists and whether its key is held. Unlike `vaultExists`, a database that cannot
   * be read rejects here: the root shows an error rather than offering a second set-up.
   */
  checkVault(): Promise<VaultCheck>;
  vaultExists: typeof storage.vaultExists;
  hasRecoveryCode: typeof storage.hasRecoveryCode;
  isUnlocked: typeof storage.isUnlocked;
  setUpVault: typeof storage.setUpVault;
  unlockVault: typeof storage.unlockVault;
  lockVault: typeof storage.lockVault;
  changePassphrase: typeof storage.changePassphrase;
  newRecoveryCode: typeof storage.newRecoveryCode;
  testRecoveryCode: typeof storage.testRecoveryCode;
  removeRecoveryCode: typeof storage.removeRecoveryCode;
  recoverWithCode: typeof storage.recoverWithCode;
  /** Seals an export under the master key (plain text back when the vault is off). */
  sealExport: typeof storage.sealExport;
  openEnvelope: typeof storage.openEnvelope;
}

export interface SettingsServices {
  get<T = unknown>(name: string): Promise<T | undefined>;
  set(name: string, value: unknown): Promise<void>;
  delete(name: string): Promise<void>;
}

export interface BackupServices {
  readBackupState(): ReturnType<typeof storage.readBackupState>;
  chooseBackupFolder(): ReturnType<typeof storage.chooseBackupFolder>;
  reauthorizeBackupFolder(): ReturnType<typeof storage.reauthorizeBackupFolder>;
  disableBackup: typeof storage.disableBackup;
  runBackup(record: storage.PatientRecord, genogram: storage.GenogramContent): Promise<boolean>;
}

export interface HostServices {
  isDesktopShell(): boolean;
  /** Opens an https: or mailto: address outside the interface (a new tab, or the desktop's own program). */
  openExternalLink(url: string): Promise<void>;
  /** Offers the error journal as a text file. */
  downloadJournal(): void;
  /** Prints the page (what the print style sheet shows): the shell's print dialog, or the browser's. */
  print(): Promise<void>;
  /** Asks the browser to keep the site's storage; never rejects. */
  requestPersistentStorage(): Promise<void>;
  /** The product version shown in about boxes and journal files. */
  appVersion: string;
}

export interface AppServices {
  records: RecordServices;
  vault: VaultServices;
  settings: SettingsServices;
  backup: BackupServices;
  /** Dossier files and backups: native dialogs in the shell, downloads and directory handles in a browser. */
  files: FileHost;
  host: HostServices;
  /** The current time in milliseconds; fixed or advanced by tests. */
  now(): number;
  /** What the inactivity watch listens to and how its checks are timed. */
  inactivity(): InactivityEnvironment;
  /** The channel to the other tabs of the web host (locks, a vault made, the auto-lock delay); null when none. */
  tabs(): TabChannel | null;
}

/** The vault check against the real settings store: a read failure rejects. */
async function checkRealVault(): Promise<VaultCheck> {
  const stored = await getSetting(SETTING.vaultConfig);
  if (stored === undefined || stored === null) return 'setup';
  // Reading through the vault too keeps its own locked flag in step with what the root shows.
  await storage.readVaultConfig();
  return storage.isUnlocked() ? 'open' : 'locked';
}

function onceOnly<T>(make: () => T): () => T {
  let made = false;
  let value: T;
  return () => {
    if (!made) {
      value = make();
      made = true;
    }
    return value;
  };
}

async function printPage(): Promise<void> {
  if (isDesktopShell()) await shellClient().call('webview.print');
  else globalThis.print?.();
}

/**
 * The services of the running application. `alert` is the message box's: the root passes the function that opens
 * it, so no screen ever falls back to the browser's blocking `window.alert`.
 */
export function realServices(alert: (message: string) => void = () => undefined): AppServices {
  const files: FileHost = { ...storage.platformFileHost, alert: (message) => alert(message) };
  return {
    records: {
      listPatients: storage.listPatients,
      getPatient: storage.getPatient,
      getAllPatients: storage.getAllPatients,
      createPatient: storage.createPatient,
      savePatient: storage.savePatient,
      duplicatePatient: storage.duplicatePatient,
      deletePatient: storage.deletePatient,
      allRecordWritesSettled: storage.allRecordWritesSettled,
    },
    vault: {
      checkVault: checkRealVault,
      vaultExists: storage.vaultExists,
      hasRecoveryCode: storage.hasRecoveryCode,
      isUnlocked: storage.isUnlocked,
      setUpVault: storage.setUpVault,
      unlockVault: storage.unlockVault,
      lockVault: storage.lockVault,
      changePassphrase: storage.changePassphrase,
      newRecoveryCode: storage.newRecoveryCode,
      testRecoveryCode: storage.testRecoveryCode,
      removeRecoveryCode: storage.removeRecoveryCode,
      recoverWithCode: storage.recoverWithCode,
      sealExport: storage.sealExport,
      openEnvelope: storage.openEnvelope,
    },
    settings: {
      get: storage.getSetting,
      set: (name, value) => storage.setSetting(name, value),
      delete: storage.deleteSetting,
    },
    backup: {
      readBackupState: () => storage.readBackupState(files),
      chooseBackupFolder: () => storage.chooseBackupFolder(files),
      reauthorizeBackupFolder: () => storage.reauthorizeBackupFolder(files),
      disableBackup: storage.disableBackup,
      runBackup: (record, genogram) => storage.runBackup(record, genogram, files),
    },
    files,
    host: {
      isDesktopShell,
      openExternalLink,
      downloadJournal: () => downloadJournal(),
      print: printPage,
      requestPersistentStorage: () => storage.requestPersistentStorage(),
      appVersion: typeof __APP_VERSION__ === 'string' ? __APP_VERSION__ : '',
    },
    now: () => Date.now(),
    inactivity: windowEnvironment,
    tabs: onceOnly(browserTabChannel),
  };
}

const ServicesContext = createContext<AppServices | null>(null);

export function ServicesProvider({ services, children }: { services: AppServices; children?: ReactNode }) {
  return createElement(ServicesContext.Provider, { value: services }, children);
}

export function useServices(): AppServices {
  const services = useContext(ServicesContext);
  if (!services) throw new Error('useServices outside ServicesProvider');
  return services;
}
