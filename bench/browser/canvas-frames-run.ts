// The canvas frame benchmark alone (it is also part of `make bench`), bundled as `make bench` bundles it:
//   npx esbuild bench/browser/canvas-frames-run.ts --bundle --platform=node --format=esm --packages=external \
//     --outfile=build/bench/canvas-frames.mjs && node build/bench/canvas-frames.mjs
import { runCanvasFramesBench } from './canvas-frames.bench.ts';

await runCanvasFramesBench();
