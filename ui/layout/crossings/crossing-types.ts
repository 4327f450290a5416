/**
 * What the crossing count reads and returns, apart from the counters themselves, so that the count over all pairs
 * and the counts over columns and from a base drawing share them without importing one another.
 */
import type { Segment } from '../../render/types.ts';

export interface CrossingCount {
  /** Crossings between two lines of which neither is a couple line. */
  readonly fil: number;
  /** Crossings in which at least one line is a couple line. */
  readonly conj: number;
}

/** One structural link as the crossing count sees it. */
export interface CountedLink {
  readonly id: string;
  readonly partner: boolean;
  /** A filiation link that leaves a union, or a partner link that ends on one: that union. */
  readonly exemptUnion: string | null;
  readonly filiationFromUnion: boolean;
  readonly segments: readonly Segment[];
}
