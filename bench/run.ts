/**
 * `make bench`: the layout against Graphviz, then the storage benchmarks. Each prints one line per case and a
 * closing summary line.
 */
import { runLayoutBench } from './layout.bench.ts';
import { runStorageBench } from './storage.bench.ts';

runLayoutBench();
await runStorageBench();
