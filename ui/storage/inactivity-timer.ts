export const ACTIVITY_EVENTS = ['pointerdown', 'keydown', 'wheel', 'touchstart', 'mousemove'] as const;
export const INACTIVITY_CHECK_MS = 15_000;
export const DEFAULT_AUTO_LOCK_MINUTES = 15;

/** Where activity is heard (the window) and how time passes; both replaced in tests. */
export interface InactivityEnvironment {
  now(): number;
  addActivityListener(type: string, listener: () => void): void;
  removeActivityListener(type: string, listener: () => void): void;
  setInterval(run: () => void, ms: number): unknown;
  clearInterval(handle: unknown): void;
}

export function windowEnvironment(): InactivityEnvironment {
  return {
    now: () => Date.now(),
    addActivityListener: (type, listener) => window.addEventListener(type, listener, { passive: true }),
    removeActivityListener: (type, listener) => window.removeEventListener(type, listener),
    setInterval: (run, ms) => globalThis.setInterval(run, ms),
    clearInterval: (handle) => globalThis.clearInterval(handle as ReturnType<typeof setInterval>),
  };
}

/**
 * The delay in ms for the setting's value in minutes: an absent setting means the default 15 minutes (a vault must
 * not stay open for ever just because the setting was never written); otherwise null (no auto-lock) unless it is a
 * finite number above 0.
 */
export function autoLockDelayMs(minutes: unknown): number | null {
  const value = minutes === undefined || minutes === null ? DEFAULT_AUTO_LOCK_MINUTES : minutes;
  return typeof value === 'number' && Number.isFinite(value) && value > 0 ? value * 60_000 : null;
}

/**
 * Calls `lock` once the delay has passed without activity, checked every 15 s (so at most 15 s late). Returns the
 * function that stops it; with no delay nothing is started.
 */
export function startInactivityTimer(
  minutes: unknown,
  lock: () => void,
  environment: InactivityEnvironment = windowEnvironment(),
): () => void {
  const delay = autoLockDelayMs(minutes);
  if (delay === null) return () => undefined;
  let lastActivity = environment.now();
  let stopped = false;
  const onActivity = () => {
    lastActivity = environment.now();
  };
  for (const type of ACTIVITY_EVENTS) environment.addActivityListener(type, onActivity);
  const stop = () => {
    if (stopped) return;
    stopped = true;
    environment.clearInterval(interval);
    for (const type of ACTIVITY_EVENTS) environment.removeActivityListener(type, onActivity);
  };
  const interval = environment.setInterval(() => {
    if (environment.now() - lastActivity >= delay) {
      stop();
      lock();
    }
  }, INACTIVITY_CHECK_MS);
  return stop;
}
