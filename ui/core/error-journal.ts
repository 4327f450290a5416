// The error journal: technical errors (never dossier data) kept in local storage, bounded, with repeated errors
// collapsed into one entry, and written out as a plain text file the user can attach to a support request.
import { translate } from '../i18n/index.ts';

export const JOURNAL_STORAGE_KEY = 'vididezida-journal-erreurs';
export const JOURNAL_MAX_ENTRIES = 50;
export const JOURNAL_MAX_MESSAGE = 300;
export const JOURNAL_MAX_STACK = 2000;
export const MESSAGE_WHEN_EMPTY = 'Erreur sans message';

export type JournalEntryType = 'erreur' | 'promesse' | 'rendu' | 'mise-a-jour';
const ENTRY_TYPES: readonly string[] = ['erreur', 'promesse', 'rendu', 'mise-a-jour'];

export interface JournalEntry {
  /** Time of the last occurrence, ISO 8601 UTC with milliseconds. */
  readonly quand: string;
  readonly type: JournalEntryType;
  readonly message: string;
  readonly pile: string;
  /** Consecutive occurrences, from 1. */
  readonly fois: number;
}

export interface ErrorReport {
  readonly type?: unknown;
  readonly message?: unknown;
  readonly pile?: unknown;
}

/** The part of the Web Storage interface the journal uses, so tests can hand in their own. */
export interface KeyValueStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
  removeItem(key: string): void;
}

function entryType(value: unknown): JournalEntryType {
  return typeof value === 'string' && ENTRY_TYPES.includes(value) ? (value as JournalEntryType) : 'erreur';
}

function text(value: unknown, limit: number): string {
  return typeof value === 'string' ? value.slice(0, limit) : '';
}

export function normaliseEntry(report: ErrorReport, now: Date): JournalEntry {
  const message = text(report.message, JOURNAL_MAX_MESSAGE);
  return {
    quand: now.toISOString(),
    type: entryType(report.type),
    message: message === '' ? MESSAGE_WHEN_EMPTY : message,
    pile: text(report.pile, JOURNAL_MAX_STACK),
    fois: 1,
  };
}

/** The journal after one more error: a repeat of the last entry only counts up, anything else is appended. */
export function withEntry(journal: readonly JournalEntry[], entry: JournalEntry): JournalEntry[] {
  const last = journal[journal.length - 1];
  if (last && last.message === entry.message && last.type === entry.type) {
    return [...journal.slice(0, -1), { ...last, fois: last.fois + 1, quand: entry.quand }];
  }
  return [...journal, entry].slice(-JOURNAL_MAX_ENTRIES);
}

// Stored values may come from an older version or be damaged: each entry is read field by field, and anything that
// is not a record is dropped, so that reading or writing the file out can never fail on a bad entry.
function storedEntry(value: unknown): JournalEntry | null {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return null;
  const record = value as Record<string, unknown>;
  const fois = record.fois;
  const message = text(record.message, JOURNAL_MAX_MESSAGE);
  return {
    quand: typeof record.quand === 'string' ? record.quand : '',
    type: entryType(record.type),
    message: message === '' ? MESSAGE_WHEN_EMPTY : message,
    pile: text(record.pile, JOURNAL_MAX_STACK),
    fois: typeof fois === 'number' && Number.isInteger(fois) && fois >= 1 ? fois : 1,
  };
}

/** Reads a stored value; anything that is not a JSON array reads as an empty journal. */
export function parseJournal(raw: string | null): JournalEntry[] {
  if (raw === null) return [];
  let value: unknown;
  try {
    value = JSON.parse(raw);
  } catch {
    return [];
  }
  if (!Array.isArray(value)) return [];
  return value.map(storedEntry).filter((entry): entry is JournalEntry => entry !== null);
}

/** The page's local storage, or null when the host refuses it (private modes, sandboxed frames). */
export function defaultStorage(): KeyValueStorage | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

export function readJournal(storage: KeyValueStorage | null = defaultStorage()): JournalEntry[] {
  try {
    return storage ? parseJournal(storage.getItem(JOURNAL_STORAGE_KEY)) : [];
  } catch {
    return [];
  }
}

/** Never throws: the journal must not cause an error of its own while an error is being reported. */
export function recordError(
  report: ErrorReport,
  storage: KeyValueStorage | null = defaultStorage(),
  now: Date = new Date(),
): void {
  try {
    if (!storage) return;
    const journal = withEntry(readJournal(storage), normaliseEntry(report ?? {}, now));
    storage.setItem(JOURNAL_STORAGE_KEY, JSON.stringify(journal));
  } catch {
    // Storage full or refused: the error is lost, the operation that failed goes on.
  }
}

export function clearJournal(storage: KeyValueStorage | null = defaultStorage()): void {
  try {
    storage?.removeItem(JOURNAL_STORAGE_KEY);
  } catch {
    // Nothing to do: a storage that refuses removal also refuses to be read.
  }
}

/** How many errors the journal holds, repeats included (the settings show it). */
export function journalCount(entries: readonly JournalEntry[]): number {
  return entries.reduce((sum, entry) => sum + entry.fois, 0);
}

export interface JournalContext {
  readonly version: string;
  readonly agent: string;
}

/** The text of the downloadable file, in the current language, lines joined by a line feed, no final one. */
export function journalText(entries: readonly JournalEntry[], { version, agent }: JournalContext): string {
  const lines = [translate('journal.titre', { version })];
  if (agent !== '') lines.push(translate('journal.navigateur', { agent }));
  lines.push(translate('journal.perimetre1'), translate('journal.perimetre2'), '');
  if (entries.length === 0) {
    lines.push(translate('journal.vide'));
  } else {
    for (const entry of entries) {
      lines.push(`[${entry.quand}] ${entry.type}${entry.fois > 1 ? ` ×${entry.fois}` : ''}`);
      lines.push(entry.message);
      if (entry.pile !== '') lines.push(entry.pile);
      lines.push('---');
    }
  }
  return lines.join('\n');
}

/** The file name of a journal downloaded on the given day (UTC). */
export function journalFileName(now: Date): string {
  return `vididezida-journal-erreurs-${now.toISOString().slice(0, 10)}.txt`;
}
