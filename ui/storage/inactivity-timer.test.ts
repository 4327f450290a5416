import { describe, expect, it, vi } from 'vitest';
import { ACTIVITY_EVENTS, autoLockDelayMs, startInactivityTimer, type InactivityEnvironment } from './inactivity-timer.ts';

/** A clock moved by hand, with the activity listeners and the periodic check it was given. */
function fakeEnvironment() {
  let now = 0;
  const listeners = new Map<string, () => void>();
  let check: (() => void) | null = null;
  const environment: InactivityEnvironment = {
    now: () => now,
    addActivityListener: (type, listener) => listeners.set(type, listener),
    removeActivityListener: (type) => listeners.delete(type),
    setInterval: (run, ms) => {
      expect(ms).toBe(15_000);
      check = run;
      return 1;
    },
    clearInterval: () => {
      check = null;
    },
  };
  /** Moves time forward 15 s at a time, running each check. */
  const advance = (ms: number) => {
    for (let t = 0; t < ms; t += 15_000) {
      now += 15_000;
      check?.();
    }
  };
  return { environment, listeners, advance, activity: (type = 'mousemove') => listeners.get(type)?.(), running: () => check !== null };
}

describe('inactivity timer', () => {
  it.each([
    [15, 900_000],
    [5, 300_000],
    [0, null],
    [-3, null],
    [Infinity, null],
    ['15', null],
    [undefined, 900_000],
    [null, 900_000],
  ])('delay for %j minutes is %j ms', (minutes, delay) => {
    expect(autoLockDelayMs(minutes)).toBe(delay);
  });

  it('locks at the first check once the delay has passed, and stops', () => {
    const fake = fakeEnvironment();
    const lock = vi.fn();
    startInactivityTimer(15, lock, fake.environment);
    expect([...fake.listeners.keys()]).toEqual([...ACTIVITY_EVENTS]);
    fake.advance(885_000);
    expect(lock).not.toHaveBeenCalled();
    fake.advance(15_000);
    expect(lock).toHaveBeenCalledOnce();
    expect(fake.running()).toBe(false);
    expect(fake.listeners.size).toBe(0);
  });

  it('postpones the lock on activity 14 minutes in', () => {
    const fake = fakeEnvironment();
    const lock = vi.fn();
    startInactivityTimer(15, lock, fake.environment);
    fake.advance(14 * 60_000);
    fake.activity('mousemove');
    fake.advance(14 * 60_000);
    expect(lock).not.toHaveBeenCalled();
    fake.advance(60_000);
    expect(lock).toHaveBeenCalledOnce();
  });

  it('never locks with the delay set to 0', () => {
    const fake = fakeEnvironment();
    const lock = vi.fn();
    startInactivityTimer(0, lock, fake.environment);
    fake.advance(24 * 3_600_000);
    expect(lock).not.toHaveBeenCalled();
    expect(fake.listeners.size).toBe(0);
  });

  it('removes its listeners and check when stopped', () => {
    const fake = fakeEnvironment();
    const lock = vi.fn();
    const stop = startInactivityTimer(5, lock, fake.environment);
    stop();
    expect(fake.listeners.size).toBe(0);
    fake.advance(3_600_000);
    expect(lock).not.toHaveBeenCalled();
  });
});
