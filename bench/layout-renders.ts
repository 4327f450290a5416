/**
 * Draws families as the automatic layout places them, as the SVG document and its PNG (headless Chromium), into
 * artifacts/layout/, so that the drawings can be looked at as a clinician would. Run with
 * `npx tsx bench/layout-renders.ts [names…]`.
 */
import { mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { launchChromiumContext } from '../e2e/chromium.ts';
import { buildExampleFamily } from '../ui/analysis/example-family.ts';
import { layoutGenogram } from '../ui/layout/layout-genogram.ts';
import { countLayoutFaults } from '../ui/layout/search/faults.ts';
import { CLINICAL_FIXTURES } from '../ui/layout/clinical-fixtures.ts';
import { sampleFamily } from '../ui/render/sample-family.ts';
import { syntheticFamily, withHouseholds } from './synthetic-family.ts';
import { buildGenogramSvg } from '../ui/render/svg-document.ts';
import type { LinkView, NodeView } from '../ui/render/types.ts';

const outDir = join(process.cwd(), 'artifacts', 'layout');
mkdirSync(outDir, { recursive: true });

const families: [string, { nodes: readonly NodeView[]; links: readonly LinkView[] }][] = [
  ['example-family', (() => { const d = buildExampleFamily(); return { nodes: d.nodes as unknown as NodeView[], links: d.edges as unknown as LinkView[] }; })()],
  ['sample-family', sampleFamily()],
  ...CLINICAL_FIXTURES.map((f): [string, { nodes: readonly NodeView[]; links: readonly LinkView[] }] => {
    const d = f.build();
    return [f.name, { nodes: d.nodes as unknown as NodeView[], links: d.edges as unknown as LinkView[] }];
  }),
];

// `synthetic-PERSONS-SEED` among the arguments also draws that generated family (the one a failing property names);
// `households-PERSONS-SEED` draws it with households.
const only = process.argv.slice(2);
for (const name of only) {
  const generated = /^(synthetic|households)-(\d+)-(\d+)$/.exec(name);
  if (!generated) continue;
  const seed = Number(generated[3]);
  const family =
    generated[1] === 'households'
      ? withHouseholds(syntheticFamily(Number(generated[2]), seed), seed)
      : syntheticFamily(Number(generated[2]), seed);
  families.push([name, { nodes: family.nodes as unknown as NodeView[], links: family.edges as unknown as LinkView[] }]);
}
const { context, profile } = await launchChromiumContext({ viewport: { width: 800, height: 600 } });
try {
  const page = context.pages()[0] ?? (await context.newPage());
  for (const [name, family] of families) {
    if (only.length && !only.includes(name)) continue;
    const result = layoutGenogram(family.nodes as never, family.links as never);
    const placed = result.places as unknown as NodeView[];
    const faults = countLayoutFaults(placed as never, family.links as never);
    const svg = buildGenogramSvg(placed, family.links as LinkView[], { legende: false });
    if (!svg) continue;
    writeFileSync(join(outDir, `${name}.svg`), svg.markup);
    await page.setViewportSize({ width: Math.min(svg.width, 16000), height: Math.min(svg.height, 8000) });
    await page.setContent(`<!doctype html><html><body style="margin:0;background:#fff">${svg.markup}</body></html>`);
    await page.locator('svg').first().screenshot({ path: join(outDir, `${name}.png`) });
    console.log(`${name}: ${svg.width} × ${svg.height}, score ${JSON.stringify(result.score)}, faults ${JSON.stringify(faults)}`);
  }
} finally {
  await context.close();
  rmSync(profile, { recursive: true, force: true });
}
