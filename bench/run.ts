/**
 * `make bench`: the layout against Graphviz, then the storage benchmarks. Each prints one line per case and a
 * closing summary line.
 */
import { runLayoutBench } from './layout.bench.ts';
import { runStorageBench } from './storage.bench.ts';

runLayoutBench();
await runStorageBench();
// The workspace in Chromium on the built interface (dist/, built by `make bench` first).
const { runWorkspaceBrowserBench } = await import('./browser/workspace.bench.ts');
await runWorkspaceBrowserBench();
// Panning and zooming a 500-person genogram on the canvas, frame by frame, in Chromium.
const { runCanvasFramesBench } = await import('./browser/canvas-frames.bench.ts');
await runCanvasFramesBench();
