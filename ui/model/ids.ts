// The single id counter. Numbers are unique across persons, unions and links; the counter only grows.
import type { GenogramNode, IdCounter, Link } from './types.ts';

export type IdPrefix = 'node' | 'union' | 'edge';

/** Takes the counter's current number for a new id and advances it. */
export function takeId(counter: IdCounter, prefix: IdPrefix): string {
  const id = `${prefix}-${counter.value}`;
  counter.value += 1;
  return id;
}

/** Largest number found in ids written as prefix, hyphen, number; 0 when none. */
export function largestIdNumber(nodes: readonly GenogramNode[], links: readonly Link[]): number {
  let largest = 0;
  for (const record of [...nodes, ...links]) {
    const match = /^(?:node|union|edge)-(\d+)$/.exec(String(record.id));
    if (match) largest = Math.max(largest, Number(match[1]));
  }
  return largest;
}

/**
 * Counter of a record being opened: the stored value (2 when missing or zero), raised past every number already in
 * use, so that a document whose stored counter lags behind its ids can never hand out an id twice.
 */
export function counterForOpenedRecord(stored: unknown, nodes: readonly GenogramNode[], links: readonly Link[]): number {
  const base = typeof stored === 'number' && Number.isFinite(stored) && stored !== 0 ? Math.floor(stored) : 2;
  return Math.max(base, largestIdNumber(nodes, links) + 1);
}

/** Counter of an imported dossier: the file's value when it is a number, else 1, raised past the ids in use. */
export function counterForImportedFile(stored: unknown, nodes: readonly GenogramNode[], links: readonly Link[]): number {
  const base = typeof stored === 'number' && Number.isFinite(stored) ? Math.floor(stored) : 1;
  return Math.max(base, largestIdNumber(nodes, links) + 1);
}
