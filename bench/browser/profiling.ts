/**
 * Where a benchmark phase's main-thread time goes in Chromium, printed line by line:
 *
 * - mode `trace`: the main thread's time by kind of work (script, style, layout, paint…) from Chromium's trace, the
 *   part that no script profile shows;
 * - any other non-empty mode: Chromium's sampling profiler, the functions with the most time of their own and with
 *   the most time under them (build the page unminified for readable names).
 *
 * An empty mode profiles nothing. `folder`, when given, keeps each script profile or trace whole, to open in
 * Chromium's developer tools. `PROFILE_TOP` sets how many lines each table prints (30).
 */
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';

export interface Profiling {
  stop(label: string, print: (line: string) => void): Promise<void>;
}

const topLines = () => Number(process.env.PROFILE_TOP ?? 30);

export async function startProfile(page: Page, mode: string | undefined, folder?: string): Promise<Profiling> {
  if (!mode) return { stop: async () => undefined };
  if (mode === 'trace') return startTrace(page, folder);
  const session = await page.context().newCDPSession(page);
  await session.send('Profiler.enable');
  await session.send('Profiler.setSamplingInterval', { interval: 100 });
  await session.send('Profiler.start');
  return {
    async stop(label, print) {
      const { profile } = await session.send('Profiler.stop');
      await session.detach();
      if (folder) writeFileSync(join(folder, `${label}.cpuprofile`), JSON.stringify(profile));
      const byId = new Map(profile.nodes.map((node) => [node.id, node]));
      const parent = new Map<number, number>();
      for (const node of profile.nodes) for (const child of node.children ?? []) parent.set(child, node.id);
      const nameOf = (id: number) => {
        const frame = byId.get(id)!.callFrame;
        return `${frame.functionName || '(anonyme)'} ${frame.url.split('/').pop()}:${frame.lineNumber + 1}`;
      };
      const self = new Map<string, number>();
      const total = new Map<string, number>();
      profile.samples?.forEach((id, i) => {
        const micro = profile.timeDeltas?.[i + 1] ?? 0;
        const name = nameOf(id);
        self.set(name, (self.get(name) ?? 0) + micro);
        const seen = new Set<string>();
        for (let at: number | undefined = id; at !== undefined; at = parent.get(at)) {
          const outer = nameOf(at);
          if (seen.has(outer)) continue;
          seen.add(outer);
          total.set(outer, (total.get(outer) ?? 0) + micro);
        }
      });
      const top = (table: Map<string, number>, kind: string) => {
        for (const [name, micro] of [...table].sort((a, b) => b[1] - a[1]).slice(0, topLines())) {
          print(`  profile ${label} ${kind} ${(micro / 1000).toFixed(1)} ms ${name}`);
        }
      };
      top(self, 'self');
      top(total, 'total');
    },
  };
}

async function startTrace(page: Page, folder?: string): Promise<Profiling> {
  const session = await page.context().newCDPSession(page);
  const events: { name: string; ph: string; dur?: number; tid: number; pid: number; args?: { name?: string } }[] = [];
  session.on('Tracing.dataCollected', ({ value }) => events.push(...(value as unknown as typeof events)));
  await session.send('Tracing.start', {
    categories: 'devtools.timeline,disabled-by-default-devtools.timeline,v8.execute,blink,__metadata',
    transferMode: 'ReportEvents',
  });
  return {
    async stop(label, print) {
      const done = new Promise<void>((resolve) => session.once('Tracing.tracingComplete', () => resolve()));
      await session.send('Tracing.end');
      await done;
      await session.detach();
      if (folder) writeFileSync(join(folder, `${label}.trace.json`), JSON.stringify({ traceEvents: events }));
      const main = events.find((event) => event.name === 'thread_name' && event.args?.name === 'CrRendererMain');
      const totals = new Map<string, { micro: number; count: number }>();
      for (const event of events) {
        if (event.ph !== 'X' || event.dur === undefined || !main || event.tid !== main.tid || event.pid !== main.pid) continue;
        const total = totals.get(event.name) ?? { micro: 0, count: 0 };
        total.micro += event.dur;
        total.count += 1;
        totals.set(event.name, total);
      }
      for (const [name, { micro, count }] of [...totals].sort((a, b) => b[1].micro - a[1].micro).slice(0, topLines())) {
        print(`  trace ${label} ${(micro / 1000).toFixed(1)} ms ×${count} ${name}`);
      }
    },
  };
}
