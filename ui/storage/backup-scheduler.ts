export const BACKUP_DELAY_MS = 2_000;

export interface BackupScheduler {
  /** (Re)starts the wait; when it ends, the latest task given runs. */
  schedule(task: () => Promise<boolean>): void;
  /** Runs a pending backup at once (the workspace closing), so the last edits reach the backup too. */
  flush(): Promise<void>;
  /** Forgets a pending backup. */
  cancel(): void;
}

interface Timers {
  setTimeout(run: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

const realTimers: Timers = {
  setTimeout: (run, ms) => globalThis.setTimeout(run, ms),
  clearTimeout: (handle) => globalThis.clearTimeout(handle as ReturnType<typeof setTimeout>),
};

/**
 * Debounces backups: many saves within the delay make one write. A task answering false or failing calls
 * `onFailure`, so the workspace can read the backup state again and show it.
 */
export function createBackupScheduler(
  onFailure: () => void,
  timers: Timers = realTimers,
  delayMs: number = BACKUP_DELAY_MS,
): BackupScheduler {
  let timer: unknown = null;
  let pending: (() => Promise<boolean>) | null = null;

  function stopTimer(): void {
    if (timer !== null) timers.clearTimeout(timer);
    timer = null;
  }

  async function fire(): Promise<void> {
    stopTimer();
    const task = pending;
    pending = null;
    if (!task) return;
    let written = false;
    try {
      written = await task();
    } catch (error) {
      console.error('Sauvegarde automatique impossible :', error);
    }
    if (!written) onFailure();
  }

  return {
    schedule(task) {
      pending = task;
      stopTimer();
      timer = timers.setTimeout(() => void fire(), delayMs);
    },
    flush: fire,
    cancel() {
      stopTimer();
      pending = null;
    },
  };
}
