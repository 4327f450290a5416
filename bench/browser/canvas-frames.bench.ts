/**
 * Panning and zooming a 500-person genogram on the canvas, in Chromium: the main-thread time of each frame while the
 * view moves (from the frame's start, where the view is set, to a task queued behind it: the canvas library's work,
 * React's render of what comes into view, style, layout and paint). Target: every frame under 16 ms.
 *
 * The canvas is drawn alone on a page of its own (bench/browser/canvas-frames-page.tsx) from a family laid out here,
 * so the figure is the canvas's, not the rest of the workspace's.
 */
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { build } from 'vite';
import { launchChromiumContext } from '../../e2e/chromium.ts';
import { startStaticHost } from '../../e2e/webhost-harness.ts';
import { applyLayoutResult, layoutGenogram } from '../../ui/layout/index.ts';
import type { GenogramDocument } from '../../ui/model/index.ts';
import { syntheticFamily } from '../synthetic-family.ts';

const PERSONS = 500;
const FRAMES = 150;
const TARGET_MS = 16;

function quantile(values: readonly number[], q: number): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
}

async function buildPage(): Promise<string> {
  const out = mkdtempSync(join(tmpdir(), 'duredivoru-canvas-bench-'));
  await build({
    configFile: false,
    logLevel: 'error',
    publicDir: false,
    root: process.cwd(),
    define: { __APP_VERSION__: JSON.stringify('0.0.0-banc'), 'process.env.NODE_ENV': JSON.stringify('production') },
    build: {
      outDir: out,
      emptyOutDir: true,
      target: 'es2022',
      cssCodeSplit: false,
      lib: {
        entry: join(process.cwd(), 'bench/browser/canvas-frames-page.tsx'),
        formats: ['es'],
        fileName: () => 'page.js',
        cssFileName: 'page',
      },
    },
  });
  writeFileSync(
    join(out, 'index.html'),
    '<!doctype html><html lang="fr"><head><meta charset="utf-8"><title>Banc</title><link rel="stylesheet" href="/page.css"></head>' +
      '<body><div id="racine"></div><script type="module" src="/page.js"></script></body></html>',
  );
  const family = syntheticFamily(PERSONS, 3) as unknown as GenogramDocument;
  const laidOut = applyLayoutResult(family, layoutGenogram(family.nodes, family.edges, family.ordreDisposition));
  writeFileSync(join(out, 'family.json'), JSON.stringify(laidOut));
  return out;
}

interface Viewport {
  x: number;
  y: number;
  zoom: number;
}

export async function runCanvasFramesBench(): Promise<void> {
  const out = await buildPage();
  const host = await startStaticHost(out);
  const { context, profile } = await launchChromiumContext({ viewport: { width: 1400, height: 900 } });
  try {
    const page = context.pages()[0] ?? (await context.newPage());
    await page.goto(`${host.origin}/`);
    await page.waitForSelector('body[data-ready="oui"]', { state: 'attached', timeout: 60_000 });
    await page.waitForTimeout(500);

    const run = async (label: string, start: Viewport, step: { dx: number; dy: number; zoomFactor: number }) => {
      // Warm up on the same path once, then measure.
      const measure = (count: number) =>
        page.evaluate(
          ({ count, start, step }) => {
            const bench = (window as unknown as { frameBench: { setViewport(v: Viewport): void; frames(n: number, s: (i: number) => Viewport): Promise<number[]> } }).frameBench;
            bench.setViewport(start);
            return bench.frames(count, (i) => ({
              x: start.x + step.dx * i,
              y: start.y + step.dy * i,
              zoom: Math.min(2, Math.max(0.5, start.zoom * step.zoomFactor ** i)),
            }));
          },
          { count, start, step },
        );
      await measure(30);
      const frames = await measure(FRAMES);
      const drawn = await page.evaluate(() => (window as unknown as { frameBench: { drawnNodes(): number } }).frameBench.drawnNodes());
      const median = quantile(frames, 0.5);
      const p95 = quantile(frames, 0.95);
      const worst = Math.max(...frames);
      const over = frames.filter((f) => f >= TARGET_MS).length;
      console.log(
        `canvas ${label}, ${PERSONS} persons: median ${median.toFixed(1)} ms, p95 ${p95.toFixed(1)} ms, worst ${worst.toFixed(1)} ms, ` +
          `${over}/${frames.length} frames at ${TARGET_MS} ms or more (${drawn} nodes drawn at the end) — target: frames under ${TARGET_MS} ms`,
      );
      return { median, p95, over };
    };

    const results = [
      await run('pan at zoom 1', { x: 600, y: 500, zoom: 1 }, { dx: -14, dy: -3, zoomFactor: 1 }),
      await run('pan at zoom 0.5 (most symbols in view)', { x: 700, y: 450, zoom: 0.5 }, { dx: -10, dy: -2, zoomFactor: 1 }),
      await run('zoom 0.5 → 2', { x: 700, y: 450, zoom: 0.5 }, { dx: -2, dy: -1, zoomFactor: 1.0093 }),
    ];
    const worstP95 = Math.max(...results.map((r) => r.p95));
    console.log(`canvas frames summary: worst p95 ${worstP95.toFixed(1)} ms ${worstP95 < TARGET_MS ? '(under' : '(OVER'} the ${TARGET_MS} ms target)`);
  } finally {
    await context.close().catch(() => undefined);
    await host.close();
    rmSync(out, { recursive: true, force: true });
    rmSync(profile, { recursive: true, force: true });
  }
}
