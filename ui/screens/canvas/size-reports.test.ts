import { describe, expect, it } from 'vitest';
import type { NodeSize } from '../workspace/contracts.ts';
import { createSizeReporter, VIEW_REST_MS, type SizeReporterClock } from './size-reports.ts';

/** A clock whose time only moves when the test says so, running what falls due. */
function fakeClock() {
  let time = 1000;
  let timers: { at: number; run: () => void }[] = [];
  const clock: SizeReporterClock = {
    now: () => time,
    later(run, ms) {
      const timer = { at: time + ms, run };
      timers.push(timer);
      return () => {
        timers = timers.filter((t) => t !== timer);
      };
    },
  };
  const advance = (ms: number) => {
    const end = time + ms;
    for (;;) {
      const due = timers.filter((t) => t.at <= end).sort((a, b) => a.at - b.at)[0];
      if (!due) break;
      timers = timers.filter((t) => t !== due);
      time = due.at;
      due.run();
    }
    time = end;
  };
  return { clock, advance, pending: () => timers.length };
}

const size = (id: string, width = 60, height = 78): NodeSize => ({ id, width, height });

function setUp() {
  const reports: NodeSize[][] = [];
  const time = fakeClock();
  const reporter = createSizeReporter((sizes) => reports.push([...sizes]), time.clock);
  return { reports, reporter, ...time };
}

describe('size reports to the workspace', () => {
  it('reports at once while the view rests', () => {
    const { reports, reporter } = setUp();
    reporter.measured([size('a'), size('b')]);
    expect(reports).toEqual([[size('a'), size('b')]]);
  });

  it('holds sizes measured while the view moves, and reports them once, the latest per node, when it has rested', () => {
    const { reports, reporter, advance } = setUp();
    // A pan: the view moves every frame and new symbols are measured as they come into view.
    for (let frame = 0; frame < 20; frame++) {
      reporter.viewMoved();
      reporter.measured([size(`p${frame % 5}`, 60, 78 + frame)]);
      advance(16);
    }
    expect(reports).toEqual([]);
    advance(VIEW_REST_MS - 17);
    expect(reports).toEqual([]);
    advance(2);
    expect(reports).toEqual([[15, 16, 17, 18, 19].map((frame) => size(`p${frame % 5}`, 60, 78 + frame))]);
  });

  it('waits again when the view moves during the wait', () => {
    const { reports, reporter, advance } = setUp();
    reporter.viewMoved();
    reporter.measured([size('a')]);
    advance(VIEW_REST_MS - 10);
    reporter.viewMoved();
    advance(VIEW_REST_MS - 1);
    expect(reports).toEqual([]);
    advance(1);
    expect(reports).toEqual([[size('a')]]);
  });

  it('hands over held sizes at once with a size measured after the view came to rest', () => {
    const { reports, reporter, advance, pending } = setUp();
    reporter.viewMoved();
    reporter.measured([size('a')]);
    advance(VIEW_REST_MS + 5);
    expect(reports).toEqual([[size('a')]]);
    reporter.measured([size('b')]);
    expect(reports).toEqual([[size('a')], [size('b')]]);
    expect(pending()).toBe(0);
  });

  it('drops what it holds when disposed, and reports nothing afterwards', () => {
    const { reports, reporter, advance, pending } = setUp();
    reporter.viewMoved();
    reporter.measured([size('a')]);
    reporter.dispose();
    expect(pending()).toBe(0);
    advance(VIEW_REST_MS * 2);
    expect(reports).toEqual([]);
  });
});
