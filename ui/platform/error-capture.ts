// Sends uncaught errors and unhandled promise rejections of the whole interface to the error journal.
import { recordError } from '../core/error-journal.ts';

const installedOn = new WeakSet<EventTarget>();

function messageOf(value: unknown): string {
  if (value instanceof Error) return value.message;
  if (typeof value === 'object' && value !== null && 'message' in value) {
    const message = (value as { message: unknown }).message;
    if (typeof message === 'string') return message;
  }
  return value === undefined ? '' : String(value);
}

function stackOf(value: unknown): string {
  return value instanceof Error && typeof value.stack === 'string' ? value.stack : '';
}

/** Registers the global handlers once; later calls do nothing. */
export function installErrorCapture(target: EventTarget = globalThis): void {
  if (installedOn.has(target)) return;
  installedOn.add(target);
  target.addEventListener('error', (event) => {
    const { error, message } = event as ErrorEvent;
    recordError({
      type: 'erreur',
      message: error !== undefined && error !== null ? messageOf(error) : (message ?? ''),
      pile: stackOf(error),
    });
  });
  target.addEventListener('unhandledrejection', (event) => {
    const { reason } = event as PromiseRejectionEvent;
    recordError({ type: 'promesse', message: messageOf(reason), pile: stackOf(reason) });
  });
}
