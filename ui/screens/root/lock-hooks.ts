// Work that must finish before the vault forgets its key: the workspace stops accepting edits, waits for its queued
// saves and flushes its pending backup. Locking runs every registered hook, then waits for the record queue.
import { createContext, createElement, useContext, useEffect, useRef, type ReactNode } from 'react';

export type BeforeLock = () => Promise<void>;

export class LockHooks {
  private readonly hooks = new Set<{ run: BeforeLock }>();

  /** Registers a hook; the returned function removes it. */
  add(run: BeforeLock): () => void {
    const entry = { run };
    this.hooks.add(entry);
    return () => {
      this.hooks.delete(entry);
    };
  }

  /** Runs every hook together and waits for all; a failing hook is reported and does not stop the lock. */
  async runAll(report: (error: unknown) => void = (error) => console.error('Préparation du verrouillage :', error)): Promise<void> {
    const running = [...this.hooks].map(async (entry) => {
      try {
        await entry.run();
      } catch (error) {
        report(error);
      }
    });
    await Promise.all(running);
  }

  get size(): number {
    return this.hooks.size;
  }
}

const LockHooksContext = createContext<LockHooks | null>(null);

export function LockHooksProvider({ hooks, children }: { hooks: LockHooks; children?: ReactNode }) {
  return createElement(LockHooksContext.Provider, { value: hooks }, children);
}

/**
 * Registers `fn` to run before every lock while the calling component is mounted. The latest `fn` given is the one
 * run, so callers may pass a new closure on every render.
 */
export function useBeforeLock(fn: BeforeLock): void {
  const hooks = useContext(LockHooksContext);
  const latest = useRef(fn);
  latest.current = fn;
  useEffect(() => {
    if (!hooks) return undefined;
    return hooks.add(() => latest.current());
  }, [hooks]);
}
