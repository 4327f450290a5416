// An unexpected failure written to the error journal under a short tag ("copie-code: …"), stack included.
import { recordError } from '../../core/error-journal.ts';

export function journalFailure(tag: string, error: unknown): void {
  const message = error instanceof Error ? error.message : String(error);
  recordError({ type: 'erreur', message: `${tag}: ${message}`, pile: error instanceof Error ? (error.stack ?? '') : '' });
}
