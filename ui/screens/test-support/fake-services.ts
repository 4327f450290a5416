// In-memory stand-ins for every service a screen uses, for component tests. Records, settings and the vault live in
// plain maps; time is a manual clock that also drives the inactivity watch; record writes can be held back to test
// what waits for them.
import type { BackupState, GenogramContent, PatientRecord, PatientSummary } from '../../storage/index.ts';
import type { FileHost } from '../../storage/index.ts';
import type { InactivityEnvironment } from '../../storage/inactivity-timer.ts';
import { createPatientNode } from '../../model/factories.ts';
import type { AppServices, VaultCheck } from '../root/services.ts';
import type { TabChannel } from '../root/tab-channel.ts';

export const FAKE_PASSPHRASE = 'Cheval-Agrafe-Pile-42';
export const FAKE_RECOVERY_CODE = 'ABCDE-FGHIJ-KLMNP-QRSTU';
/** 15 March 2026, 10:00 UTC. */
export const FAKE_START_TIME = Date.UTC(2026, 2, 15, 10, 0, 0);

export interface FakeServicesOptions {
  /** `none`: no vault yet (set-up portal); `locked`: a vault without its key; `open`: unlocked. */
  vault?: 'none' | 'locked' | 'open';
  passphrase?: string;
  /** The vault's recovery code, or null for none. */
  recoveryCode?: string | null;
  records?: PatientRecord[];
  settings?: Record<string, unknown>;
  now?: number;
  /** The code `setUpVault` hands back when asked for one. */
  newRecoveryCode?: string;
  /** The channel to other tabs; give channels of one `memoryTabBus()` to fakes standing for several tabs. */
  tabs?: TabChannel | null;
}

/** A manual clock with the intervals of the inactivity watch: `advance` runs what falls due, in time order. */
export class ManualClock implements InactivityEnvironment {
  private time: number;
  private nextHandle = 1;
  private readonly intervals = new Map<number, { run: () => void; every: number; next: number }>();
  readonly listeners = new Map<string, Set<() => void>>();

  constructor(start: number) {
    this.time = start;
  }

  now(): number {
    return this.time;
  }

  addActivityListener(type: string, listener: () => void): void {
    let set = this.listeners.get(type);
    if (!set) this.listeners.set(type, (set = new Set()));
    set.add(listener);
  }

  removeActivityListener(type: string, listener: () => void): void {
    this.listeners.get(type)?.delete(listener);
  }

  setInterval(run: () => void, ms: number): unknown {
    const handle = this.nextHandle++;
    this.intervals.set(handle, { run, every: ms, next: this.time + ms });
    return handle;
  }

  clearInterval(handle: unknown): void {
    this.intervals.delete(handle as number);
  }

  /** Moves time forward, running every interval tick that falls due on the way. */
  advance(ms: number): void {
    const end = this.time + ms;
    for (;;) {
      let due: { handle: number; next: number } | null = null;
      for (const [handle, interval] of this.intervals) {
        if (interval.next <= end && (due === null || interval.next < due.next)) due = { handle, next: interval.next };
      }
      if (!due) break;
      const interval = this.intervals.get(due.handle)!;
      this.time = interval.next;
      interval.next += interval.every;
      interval.run();
    }
    this.time = end;
  }

  /** A user action heard by the watch (a key, the mouse). */
  activity(type = 'keydown'): void {
    for (const listener of this.listeners.get(type) ?? []) listener();
  }

  get activeIntervals(): number {
    return this.intervals.size;
  }
}

export interface FakeServices extends AppServices {
  readonly clock: ManualClock;
  readonly state: {
    records: Map<string, PatientRecord>;
    settings: Map<string, unknown>;
    vaultExists: boolean;
    unlocked: boolean;
    passphrase: string;
    recoveryCode: string | null;
    /** Messages the storage file host asked to show. */
    alerts: string[];
    /** External addresses opened. */
    openedLinks: string[];
    journalDownloads: number;
    prints: number;
    /** Records written, in order, as they settled. */
    writes: PatientRecord[];
  };
  /** Holds every record write until the returned function is called. */
  holdWrites(): () => void;
  /** Makes the next vault check reject with this error (a refused or damaged database). */
  failVaultCheck(error: Error | null): void;
}

function normalizeCode(code: string): string {
  return code.replace(/[\s-]/g, '').toUpperCase();
}

export function fakeRecord(id: string, firstName = '', lastName = '', birthDate = '', updatedAt = new Date(FAKE_START_TIME).toISOString()): PatientRecord {
  return {
    id,
    firstName,
    lastName,
    birthDate,
    createdAt: updatedAt,
    updatedAt,
    nodes: [createPatientNode(firstName, lastName, birthDate)],
    edges: [],
    nextId: 2,
  };
}

export function fakeServices(options: FakeServicesOptions = {}): FakeServices {
  const clock = new ManualClock(options.now ?? FAKE_START_TIME);
  const state: FakeServices['state'] = {
    records: new Map((options.records ?? []).map((record) => [record.id, record])),
    settings: new Map(Object.entries(options.settings ?? {})),
    vaultExists: (options.vault ?? 'open') !== 'none',
    unlocked: (options.vault ?? 'open') === 'open',
    passphrase: options.passphrase ?? FAKE_PASSPHRASE,
    recoveryCode: options.recoveryCode === undefined ? FAKE_RECOVERY_CODE : options.recoveryCode,
    alerts: [],
    openedLinks: [],
    journalDownloads: 0,
    prints: 0,
    writes: [],
  };
  let gate: Promise<void> | null = null;
  const pending = new Set<Promise<unknown>>();
  let vaultCheckError: Error | null = null;
  let nextId = 1;
  const iso = () => new Date(clock.now()).toISOString();

  function requireOpen(): void {
    if (state.vaultExists && !state.unlocked) throw new Error('Coffre verrouillé : écriture refusée, déverrouillage requis.');
  }

  /** A write as the real store makes it: queued, and checked against the key when it runs, not when asked. */
  function write(record: PatientRecord): Promise<PatientRecord> {
    const run = (async () => {
      if (gate) await gate;
      requireOpen();
      state.records.set(record.id, record);
      state.writes.push(record);
      return record;
    })();
    pending.add(run);
    void run.catch(() => undefined).then(() => pending.delete(run));
    return run;
  }

  function summary(record: PatientRecord): PatientSummary {
    return {
      id: record.id,
      firstName: record.firstName,
      lastName: record.lastName,
      birthDate: record.birthDate,
      createdAt: record.createdAt,
      updatedAt: record.updatedAt,
      exemple: record.exemple === true,
    };
  }

  const files: FileHost = {
    isDesktopShell: () => false,
    saveDossierFile: async () => true,
    backupFolderAvailable: () => false,
    chooseFolder: async () => null,
    checkFolder: async () => 'off',
    requestFolderPermission: async () => 'denied',
    writeFileInFolder: async () => undefined,
    alert: (message) => {
      state.alerts.push(message);
    },
  };
  const noBackup: BackupState = { state: 'unsupported', handle: null, folderName: '' };

  const services: FakeServices = {
    clock,
    state,
    holdWrites() {
      let release!: () => void;
      gate = new Promise<void>((resolve) => {
        release = () => {
          gate = null;
          resolve();
        };
      });
      return release;
    },
    failVaultCheck(error) {
      vaultCheckError = error;
    },
    records: {
      async listPatients() {
        requireOpen();
        return [...state.records.values()].map(summary).sort((a, b) => String(b.updatedAt).localeCompare(String(a.updatedAt)));
      },
      async getPatient(id) {
        requireOpen();
        return state.records.get(id);
      },
      async getAllPatients() {
        requireOpen();
        return [...state.records.values()];
      },
      createPatient(firstName = '', lastName = '', birthDate = '') {
        const stamp = iso();
        return write({ ...fakeRecord(`fake-${nextId++}`, firstName, lastName, birthDate, stamp) });
      },
      savePatient(record) {
        return write({ ...record, updatedAt: iso() });
      },
      duplicatePatient(source: Partial<GenogramContent>, firstName = '', lastName = '', birthDate = '') {
        const base = fakeRecord(`fake-${nextId++}`, firstName, lastName, birthDate, iso());
        return write({ ...base, nodes: source.nodes ?? base.nodes, edges: source.edges ?? [], nextId: source.nextId ?? 2 });
      },
      async deletePatient(id) {
        await write(state.records.get(id) ?? fakeRecord(id));
        state.records.delete(id);
      },
      async allRecordWritesSettled() {
        while (pending.size > 0) await Promise.allSettled([...pending]);
      },
    },
    vault: {
      async checkVault(): Promise<VaultCheck> {
        if (vaultCheckError) throw vaultCheckError;
        if (!state.vaultExists) return 'setup';
        return state.unlocked ? 'open' : 'locked';
      },
      async vaultExists() {
        return state.vaultExists;
      },
      async hasRecoveryCode() {
        return state.vaultExists && state.recoveryCode !== null;
      },
      isUnlocked: () => state.unlocked,
      async setUpVault(passphrase, withRecovery) {
        if (state.vaultExists) throw new Error('Un coffre est déjà en place : une nouvelle mise en place est refusée pour ne pas rendre les dossiers illisibles.');
        state.vaultExists = true;
        state.unlocked = true;
        state.passphrase = passphrase;
        state.recoveryCode = withRecovery ? (options.newRecoveryCode ?? FAKE_RECOVERY_CODE) : null;
        return state.recoveryCode;
      },
      async unlockVault(passphrase) {
        if (!state.vaultExists || passphrase !== state.passphrase) return false;
        state.unlocked = true;
        return true;
      },
      lockVault() {
        state.unlocked = false;
      },
      async changePassphrase(current, next) {
        if (current !== state.passphrase) return false;
        state.passphrase = next;
        return true;
      },
      async newRecoveryCode(passphrase) {
        if (passphrase !== state.passphrase) return null;
        state.recoveryCode = options.newRecoveryCode ?? FAKE_RECOVERY_CODE;
        return state.recoveryCode;
      },
      async testRecoveryCode(typed) {
        return state.recoveryCode !== null && normalizeCode(typed) === normalizeCode(state.recoveryCode);
      },
      async removeRecoveryCode() {
        if (state.recoveryCode === null) return false;
        state.recoveryCode = null;
        return true;
      },
      async recoverWithCode(typed, next) {
        if (state.recoveryCode === null || normalizeCode(typed) !== normalizeCode(state.recoveryCode)) return false;
        state.passphrase = next;
        state.unlocked = true;
        return true;
      },
      async sealExport(text) {
        return text;
      },
      async openEnvelope(_envelope, askPassword) {
        const password = await askPassword();
        if (!password) throw new Error('import annulé : ce fichier est chiffré, le mot de passe est requis.');
        if (password !== state.passphrase) throw new Error('mot de passe incorrect ou fichier altéré.');
        return {};
      },
    },
    settings: {
      async get<T = unknown>(name: string) {
        return state.settings.get(name) as T | undefined;
      },
      async set(name, value) {
        state.settings.set(name, value);
      },
      async delete(name) {
        state.settings.delete(name);
      },
    },
    backup: {
      readBackupState: async () => noBackup,
      chooseBackupFolder: async () => noBackup,
      reauthorizeBackupFolder: async () => noBackup,
      disableBackup: async () => ({ state: 'off', handle: null, folderName: '' }),
      runBackup: async () => false,
    },
    files,
    host: {
      isDesktopShell: () => false,
      async openExternalLink(url) {
        state.openedLinks.push(url);
      },
      downloadJournal() {
        state.journalDownloads++;
      },
      async print() {
        state.prints++;
      },
      requestPersistentStorage: async () => undefined,
      appVersion: '0.0.0-test',
    },
    now: () => clock.now(),
    inactivity: () => clock,
    tabs: () => options.tabs ?? null,
  };
  return services;
}
