// Measured sizes on their way to the workspace. Every size the workspace learns gives a new displayed document (the
// household frames and the lines' offsets read sizes), and symbols are measured as they first come into view: while
// the view pans over a large family that is a new document nearly every frame. Sizes measured while the view moves
// are therefore held, and handed over in one report once the view has rested for a moment; sizes measured while the
// view rests (a name typed, a person added) go at once.

import type { NodeSize } from '../workspace/contracts.ts';

/** How long the view must rest before held sizes are reported (ms). */
export const VIEW_REST_MS = 180;

export interface SizeReporterClock {
  now(): number;
  /** Runs `run` after `ms`; returns a function that cancels it. */
  later(run: () => void, ms: number): () => void;
}

export interface SizeReporter {
  /** The view moved (a pan or a zoom step). */
  viewMoved(): void;
  /** New measurements from the canvas. */
  measured(sizes: readonly NodeSize[]): void;
  /** Drops whatever is held, and the wait (the canvas is going away). */
  dispose(): void;
}

const systemClock: SizeReporterClock = {
  now: () => performance.now(),
  later: (run, ms) => {
    const timer = setTimeout(run, ms);
    return () => clearTimeout(timer);
  },
};

export function createSizeReporter(report: (sizes: readonly NodeSize[]) => void, clock: SizeReporterClock = systemClock): SizeReporter {
  let movedAt = Number.NEGATIVE_INFINITY;
  const held = new Map<string, NodeSize>();
  let cancel: (() => void) | null = null;

  const flush = () => {
    cancel?.();
    cancel = null;
    if (held.size === 0) return;
    const sizes = [...held.values()];
    held.clear();
    report(sizes);
  };
  const restingFor = () => clock.now() - movedAt;
  const waitForRest = () => {
    if (cancel) return;
    cancel = clock.later(function check() {
      const left = VIEW_REST_MS - restingFor();
      if (left <= 0) {
        cancel = null;
        flush();
      } else {
        cancel = clock.later(check, left);
      }
    }, Math.max(1, VIEW_REST_MS - restingFor()));
  };

  return {
    viewMoved() {
      movedAt = clock.now();
    },
    measured(sizes) {
      if (sizes.length === 0) return;
      for (const size of sizes) held.set(size.id, size);
      if (restingFor() >= VIEW_REST_MS) flush();
      else waitForRest();
    },
    dispose() {
      cancel?.();
      cancel = null;
      held.clear();
    },
  };
}
