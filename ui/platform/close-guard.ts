// Writes that must land before the desktop window goes away. Saves wait for a pause in the typing, so a window
// closed right after a keystroke would otherwise lose it: the shell, asked to close, calls the page's
// `__vididezidaAvantFermeture` and waits for it (within a few seconds) before it destroys the window.

type Flush = () => Promise<unknown>;

const flushes = new Set<Flush>();

export const CLOSE_HOOK = '__vididezidaAvantFermeture';

/** Adds a write to run before the window closes; the returned function removes it. */
export function flushBeforeClose(flush: Flush): () => void {
  flushes.add(flush);
  return () => {
    flushes.delete(flush);
  };
}

/** Runs every registered write; one failing does not stop the others. */
export async function flushAllBeforeClose(): Promise<void> {
  await Promise.allSettled([...flushes].map((flush) => flush()));
}

/** Hands the shell its way in: a read-only property of the page's global object. */
export function installCloseHook(target: object = globalThis): void {
  if (Object.prototype.hasOwnProperty.call(target, CLOSE_HOOK)) return;
  Object.defineProperty(target, CLOSE_HOOK, { value: flushAllBeforeClose, writable: false, configurable: false });
}
