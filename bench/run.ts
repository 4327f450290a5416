/**
 * `make bench`: the layout against Graphviz, then the storage benchmarks when they are present. Each prints one
 * line per case and a closing summary line.
 */
import { existsSync } from 'node:fs';
import { runLayoutBench } from './layout.bench.ts';

runLayoutBench();

if (existsSync(new URL('./storage.bench.ts', import.meta.url))) {
  const storage = (await import('./storage.bench.ts')) as { runStorageBench?: () => Promise<unknown> };
  if (typeof storage.runStorageBench === 'function') await storage.runStorageBench();
}
