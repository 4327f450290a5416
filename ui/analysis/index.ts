// Public surface of the clinical readings: kinship marks, the analysis panel's reading, foldable branches,
// anonymised copies and the event timeline. Everything here is computed on demand and never stored.
export * from './kinship.ts';
export * from './analysis.ts';
export * from './layers.ts';
export * from './anonymise.ts';
export * from './event-timeline.ts';
export { readableDate, type ReadableDate } from './readable-date.ts';
