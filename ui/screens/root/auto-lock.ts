// The auto-lock delay as the root holds it, and the inactivity watch that locks after it. The settings panel
// changes the delay through `useAutoLock().setMinutes`, which stores it and applies it at once.
import { createContext, useContext, useEffect, useRef } from 'react';
import { startInactivityTimer, type InactivityEnvironment } from '../../storage/inactivity-timer.ts';

export interface AutoLockControl {
  /**
   * The stored delay in minutes as read (0: never; undefined: never stored, 15 minutes apply). Anything but a finite
   * number above 0 turns the watch off.
   */
  minutes: unknown;
  /** Stores the delay and restarts the watch with it. Rejects when storing failed (the delay still applies). */
  setMinutes(minutes: number): Promise<void>;
}

export const AutoLockContext = createContext<AutoLockControl | null>(null);

export function useAutoLock(): AutoLockControl {
  const control = useContext(AutoLockContext);
  if (!control) throw new Error('useAutoLock outside the application root');
  return control;
}

/**
 * Runs the inactivity watch while `active`; a change of delay restarts it at once. `lock` may change on every
 * render: the latest one is called.
 */
export function useInactivityLock(active: boolean, minutes: unknown, lock: () => void, environment: () => InactivityEnvironment): void {
  const latest = useRef(lock);
  latest.current = lock;
  useEffect(() => {
    if (!active) return undefined;
    return startInactivityTimer(minutes, () => latest.current(), environment());
  }, [active, minutes, environment]);
}
