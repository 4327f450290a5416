/**
 * Panning and zooming a 500-person genogram on the canvas, in Chromium: the main-thread time of each frame while the
 * view moves (from the frame's start, where the view is set, to a task queued behind it: the canvas library's work,
 * React's render of what comes into view, style, layout and paint). Target: every frame under 16 ms.
 *
 * The canvas is drawn alone on a page of its own (bench/browser/canvas-frames-page.tsx) from a family laid out here,
 * so the figure is the canvas's, not the rest of the workspace's.
 *
 * CANVAS_BENCH_PROFILE=1 prints where each path's measured frames spend their time by function (the page is then
 * built unminified), =trace by kind of work (bench/browser/profiling.ts); CANVAS_BENCH_PROFILE_DIR keeps each
 * script profile whole.
 */
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { build } from 'vite';
import { launchChromiumContext } from '../../e2e/chromium.ts';
import { startStaticHost } from '../../e2e/webhost-harness.ts';
import { applyLayoutResult, layoutGenogram } from '../../ui/layout/index.ts';
import type { GenogramDocument } from '../../ui/model/index.ts';
import { syntheticFamily } from '../synthetic-family.ts';
import { startProfile } from './profiling.ts';

const PERSONS = 500;
const FRAMES = 150;
const TARGET_MS = 16;

function quantile(values: readonly number[], q: number): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
}

async function buildPage(): Promise<{ out: string; extent: ReturnType<typeof familyExtent> }> {
  const out = mkdtempSync(join(tmpdir(), 'duredivoru-canvas-bench-'));
  await build({
    configFile: false,
    logLevel: 'error',
    publicDir: false,
    root: process.cwd(),
    define: { __APP_VERSION__: JSON.stringify('0.0.0-banc'), 'process.env.NODE_ENV': JSON.stringify('production') },
    build: {
      minify: !process.env.CANVAS_BENCH_PROFILE || process.env.CANVAS_BENCH_PROFILE === 'trace',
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
  // CANVAS_BENCH_FAMILY names a laid-out family file to draw instead (the same drawing from one run to the next
  // while the layout changes); CANVAS_BENCH_KEEP_FAMILY writes the one drawn.
  const given = process.env.CANVAS_BENCH_FAMILY;
  let laidOut: GenogramDocument;
  if (given) laidOut = JSON.parse(readFileSync(given, 'utf8')) as GenogramDocument;
  else {
    const family = syntheticFamily(PERSONS, 3) as unknown as GenogramDocument;
    laidOut = applyLayoutResult(family, layoutGenogram(family.nodes, family.edges, family.ordreDisposition));
  }
  if (process.env.CANVAS_BENCH_KEEP_FAMILY) writeFileSync(process.env.CANVAS_BENCH_KEEP_FAMILY, JSON.stringify(laidOut));
  writeFileSync(join(out, 'family.json'), JSON.stringify(laidOut));
  return { out, extent: familyExtent(laidOut) };
}

/** A path of the view: the canvas point at the middle of the window, and the zoom, for each frame. */
interface ViewPath {
  readonly start: { cx: number; cy: number; zoom: number };
  readonly step: { dcx: number; dcy: number; zoomFactor: number };
}

/** The laid-out family's extent, and the middle of its widest generation, for paths that stay over it. */
function familyExtent(family: GenogramDocument) {
  const persons = family.nodes.filter((n) => n.type === 'genogram');
  const xs = persons.map((n) => n.position.x);
  const ys = persons.map((n) => n.position.y);
  return { minX: Math.min(...xs), maxX: Math.max(...xs), minY: Math.min(...ys), maxY: Math.max(...ys) };
}

export async function runCanvasFramesBench(): Promise<void> {
  const { out, extent } = await buildPage();
  const host = await startStaticHost(out);
  const { context, profile } = await launchChromiumContext({ viewport: { width: 1400, height: 900 } });
  try {
    const page = context.pages()[0] ?? (await context.newPage());
    await page.goto(`${host.origin}/`);
    await page.waitForSelector('body[data-ready="oui"]', { state: 'attached', timeout: 60_000 });
    const firstDrawing = await page.waitForFunction(() => (window as unknown as { firstDrawingMs?: number }).firstDrawingMs);
    console.log(`canvas first drawing, ${PERSONS} persons: ${(await firstDrawing.jsonValue())!.toFixed(0)} ms (${await page.evaluate(() => document.querySelectorAll('.react-flow__node-genogram').length)} persons drawn)`);
    await page.waitForTimeout(500);

    const run = async (label: string, path: ViewPath) => {
      // Warm up on the same path once, then measure.
      const measure = (count: number) =>
        page.evaluate(
          ({ count, path }) => {
            const bench = (window as unknown as {
              frameBench: {
                setViewport(v: { x: number; y: number; zoom: number }): void;
                frames(n: number, s: (i: number) => { x: number; y: number; zoom: number }): Promise<{ times: number[]; drawn: number[] }>;
              };
            }).frameBench;
            const at = (i: number) => {
              const zoom = Math.min(2, Math.max(0.5, path.start.zoom * path.step.zoomFactor ** i));
              const cx = path.start.cx + path.step.dcx * i;
              const cy = path.start.cy + path.step.dcy * i;
              return { x: innerWidth / 2 - cx * zoom, y: innerHeight / 2 - cy * zoom, zoom };
            };
            bench.setViewport(at(0));
            return bench.frames(count, at);
          },
          { count, path },
        );
      await measure(30);
      const profiling = await startProfile(page, process.env.CANVAS_BENCH_PROFILE, process.env.CANVAS_BENCH_PROFILE_DIR);
      const { times: frames, drawn } = await measure(FRAMES);
      await profiling.stop(label.replace(/[^a-z0-9.]+/gi, '-'), console.log);
      if (process.env.CANVAS_BENCH_FRAMES) console.log(frames.map((t, i) => `${t.toFixed(1)}/${drawn[i]}`).join(' '));
      const median = quantile(frames, 0.5);
      const p95 = quantile(frames, 0.95);
      const worst = Math.max(...frames);
      const over = frames.filter((f) => f >= TARGET_MS).length;
      console.log(
        `canvas ${label}, ${PERSONS} persons: median ${median.toFixed(1)} ms, p95 ${p95.toFixed(1)} ms, worst ${worst.toFixed(1)} ms, ` +
          `${over}/${frames.length} frames at ${TARGET_MS} ms or more (${Math.min(...drawn)} to ${Math.max(...drawn)} persons drawn) — target: frames under ${TARGET_MS} ms`,
      );
      if (Math.min(...drawn) === 0) console.log(`canvas ${label}: WARNING, the path left the family (a frame drew no person)`);
      return { median, p95, over };
    };

    // Every path stays over the family: it starts near the right end of the family's middle generations and moves
    // left along them (the family is far wider than high), so each frame draws persons and brings new ones into view.
    const middle = (extent.minY + extent.maxY) / 2;
    const right = extent.maxX - 600;
    const results = [
      await run('pan at zoom 1', { start: { cx: right, cy: middle, zoom: 1 }, step: { dcx: -14, dcy: 1, zoomFactor: 1 } }),
      await run('pan at zoom 0.5 (most symbols in view)', { start: { cx: right, cy: middle, zoom: 0.5 }, step: { dcx: -20, dcy: 1, zoomFactor: 1 } }),
      await run('zoom 0.5 → 2', { start: { cx: right - 400, cy: middle, zoom: 0.5 }, step: { dcx: -2, dcy: 0, zoomFactor: 1.0093 } }),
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
