// Writes the SVG document of the sample family (every symbol and every link style) and its PNG, rendered by
// headless Chromium, into out/render-sample/. Run with `npm run render:sample`.

import { mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { launchChromiumContext } from '../e2e/chromium.ts';
import { sampleFamily } from '../ui/render/sample-family.ts';
import { buildGenogramSvg } from '../ui/render/svg-document.ts';
import { translate } from '../ui/i18n/index.ts';

const outDir = join(process.cwd(), 'out', 'render-sample');
mkdirSync(outDir, { recursive: true });

const { nodes, links } = sampleFamily();
const svg = buildGenogramSvg(nodes, links, { legende: true, evenements: true, mention: translate('notation.mentionAnonyme') });
if (!svg) throw new Error('the sample family produced no document');
const svgPath = join(outDir, 'sample-family.svg');
writeFileSync(svgPath, svg.markup);

const { context, profile } = await launchChromiumContext({ viewport: { width: svg.width, height: svg.height } });
try {
  const page = context.pages()[0] ?? (await context.newPage());
  await page.setContent(`<!doctype html><html><body style="margin:0;background:#fff">${svg.markup}</body></html>`);
  const pngPath = join(outDir, 'sample-family.png');
  await page.locator('svg').first().screenshot({ path: pngPath });
  // Close-ups of the four quarters at twice the scale, for checking the notation by eye.
  const half = { width: Math.ceil(svg.width / 2), height: Math.ceil(svg.height / 2) };
  await page.evaluate(() => {
    document.body.style.zoom = '2';
  });
  for (const [name, x, y] of [
    ['top-left', 0, 0],
    ['top-right', 1, 0],
    ['bottom-left', 0, 1],
    ['bottom-right', 1, 1],
  ] as const) {
    await page.setViewportSize({ width: svg.width * 2, height: svg.height * 2 });
    await page.screenshot({
      path: join(outDir, `zoom-${name}.png`),
      clip: { x: x * half.width * 2, y: y * half.height * 2, width: half.width * 2, height: half.height * 2 },
    });
  }
  console.log(`wrote ${svgPath} and ${pngPath} (${svg.width} × ${svg.height}) with close-ups`);
} finally {
  await context.close();
  rmSync(profile, { recursive: true, force: true });
}
