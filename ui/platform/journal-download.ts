// Offers the error journal as a plain text file.
import { journalFileName, journalText, readJournal } from '../core/error-journal.ts';
import { downloadText } from './downloads.ts';

export function downloadJournal(now: Date = new Date()): void {
  const agent = typeof navigator === 'undefined' ? '' : (navigator.userAgent ?? '');
  const text = journalText(readJournal(), { version: __APP_VERSION__, agent });
  downloadText(journalFileName(now), text, 'text/plain;charset=utf-8');
}
