// Undo/redo over whole-document snapshots. Documents are immutable, so a snapshot is only the references of the
// moment: taking one costs nothing. Keystrokes of one burst share a coalescing key and make a single step.
import type { GenogramDocument, Snapshot } from './types.ts';

export const HISTORY_LIMIT = 100;
/** A pause of this long or more between two changes of the same key starts a new step. */
export const COALESCING_WINDOW_MS = 800;

export interface HistoryFlags {
  readonly canUndo: boolean;
  readonly canRedo: boolean;
}

export interface HistoryOptions {
  /** Current time in milliseconds; injectable for tests. */
  readonly now?: () => number;
  readonly limit?: number;
  readonly window?: number;
}

export interface History {
  /** Called by every editing operation just before it applies its change, with the document as it stands. */
  recordStep(current: GenogramDocument, key?: string): void;
  /** The snapshot to restore (nodes, links, counter and layout order), or none when there is nothing to undo. */
  undo(current: GenogramDocument): Snapshot | undefined;
  redo(current: GenogramDocument): Snapshot | undefined;
  /** The same object until a flag changes, so it can serve as an external store's snapshot. */
  flags(): HistoryFlags;
  subscribe(listener: () => void): () => void;
}

function snapshotOf(document: GenogramDocument): Snapshot {
  const { nodes, edges, nextId, ordreDisposition } = document;
  return ordreDisposition === undefined ? { nodes, edges, nextId } : { nodes, edges, nextId, ordreDisposition };
}

export function createHistory(options: HistoryOptions = {}): History {
  const now = options.now ?? (() => Date.now());
  const limit = options.limit ?? HISTORY_LIMIT;
  const window = options.window ?? COALESCING_WINDOW_MS;
  let past: Snapshot[] = [];
  let future: Snapshot[] = [];
  let lastKey: string | undefined;
  let lastTime = Number.NEGATIVE_INFINITY;
  let flags: HistoryFlags = { canUndo: false, canRedo: false };
  const listeners = new Set<() => void>();

  function updateFlags(): void {
    const canUndo = past.length > 0;
    const canRedo = future.length > 0;
    if (canUndo === flags.canUndo && canRedo === flags.canRedo) return;
    flags = { canUndo, canRedo };
    for (const listener of [...listeners]) listener();
  }

  return {
    recordStep(current, key) {
      const time = now();
      if (key !== undefined && key === lastKey && time - lastTime < window) {
        lastTime = time;
        return;
      }
      lastKey = key;
      lastTime = time;
      past = [...past, snapshotOf(current)];
      if (past.length > limit) past = past.slice(past.length - limit);
      future = [];
      updateFlags();
    },
    undo(current) {
      if (past.length === 0) return undefined;
      const snapshot = past[past.length - 1];
      future = [...future, snapshotOf(current)];
      past = past.slice(0, -1);
      lastKey = undefined;
      updateFlags();
      return snapshot;
    },
    redo(current) {
      if (future.length === 0) return undefined;
      const snapshot = future[future.length - 1];
      past = [...past, snapshotOf(current)];
      future = future.slice(0, -1);
      lastKey = undefined;
      updateFlags();
      return snapshot;
    },
    flags: () => flags,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

/** Coalescing keys of the workspace's typed changes. */
export const historyKeys = {
  personField: (personId: string, section: 'identity' | 'pinned' | 'household' | 'clinicalNotes', member = '') =>
    `n:${personId}:${section}:${member}`,
  personEvent: (personId: string, index: number, member: string) => `n:${personId}:tl:${index}:${member}`,
  linkLabel: (linkId: string) => `e:${linkId}:label`,
  linkDate: (linkId: string, field: 'dateUnion' | 'dateSeparation' | 'dateDivorce' | 'dateDebut' | 'dateFin') => `e:${linkId}:${field}`,
  linkNotes: (linkId: string) => `e:${linkId}:notes`,
  linkEvent: (linkId: string, index: number, member: string) => `e:${linkId}:tl:${index}:${member}`,
  inlineName: (personId: string) => `inline-name:${personId}`,
  householdRename: (oldLabel: string) => `household:rename:${oldLabel}`,
  /** A household's name as typed, by its first member: the label itself changes at every keystroke. */
  householdName: (firstMemberId: string) => `household:${firstMemberId}:name`,
  canvasRemoval: 'rf-remove',
} as const;

/**
 * The coalescing key of a change to one field of a link: typed text, and the options passed going down a closed list
 * with the arrow keys (each one changes the field), make one step; a change of the whole timeline is a step of its own.
 */
export function linkFieldKey(linkId: string, field: string): string | undefined {
  if (field === 'timeline') return undefined;
  if (field === 'eventLabel') return historyKeys.linkLabel(linkId);
  if (field === 'clinicalNotes') return historyKeys.linkNotes(linkId);
  return `e:${linkId}:${field}`;
}
