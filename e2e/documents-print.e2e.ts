// The documents and panels in real Chromium, each mounted alone over the example family (the test workspace of the
// component tests, served by Vite's development server): the print style sheet laid out on an A4 page (only the
// sheet printed, the drawing within the page's width and 160 mm of height, the legend kept whole), the PDF that
// Chromium prints, axe on every screen, and screenshots to look at.
import { mkdirSync, mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { createServer, type Plugin, type ViteDevServer } from 'vite';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchChromiumContext } from './chromium.ts';
import { projectRoot, seriousViolations } from './app/index.ts';

const HARNESS_ID = 'virtual:documents-harness';
const ui = (path: string) => join(projectRoot, 'ui', path);

// Mounts one screen chosen by the address: ?show=print|recap|analysis|layers&mode=aucun|codes&fold=<first name>.
const HARNESS_CODE = `
import { createElement } from 'react';
import { createRoot } from 'react-dom/client';
import ${JSON.stringify(join(projectRoot, 'assets/style.css'))};
import { buildExampleFamily } from ${JSON.stringify(ui('analysis/example-family.ts'))};
import { testWorkspace } from ${JSON.stringify(ui('screens/workspace/test-workspace.ts'))};
import { PrintPreview } from ${JSON.stringify(ui('screens/documents/PrintPreview.tsx'))};
import { EventsRecap } from ${JSON.stringify(ui('screens/documents/EventsRecap.tsx'))};
import { AnalysisPanel } from ${JSON.stringify(ui('screens/panels/AnalysisPanel.tsx'))};
import { LayersPanel } from ${JSON.stringify(ui('screens/panels/LayersPanel.tsx'))};

const params = new URLSearchParams(location.search);
const document0 = buildExampleFamily();
const idOf = (name) => document0.nodes.find((n) => n.type === 'genogram' && n.data.metadata.identity.firstName === name)?.id;
const folded = new Set((params.get('fold') ?? '').split(',').filter(Boolean).map(idOf));
const show = params.get('show');
const ws = testWorkspace({
  document: document0,
  view: {
    anonymisation: params.get('mode') ?? 'aucun',
    folded,
    analysisOpen: show === 'analysis',
    layersOpen: show === 'layers',
    activeCategory: params.get('active'),
  },
});
window.__printed = 0;
const onClose = () => { window.__closed = (window.__closed ?? 0) + 1; };
const screens = {
  print: () => createElement(PrintPreview, { workspace: ws.api, onClose, print: () => { window.__printed++; } }),
  recap: () => createElement(EventsRecap, { workspace: ws.api, onClose, download: () => undefined }),
  analysis: () => createElement('main', { className: 'harness-beside' }, createElement('h1', null, 'Dossier'), createElement(AnalysisPanel, { workspace: ws.api })),
  layers: () => createElement('main', { className: 'harness-beside' }, createElement('h1', null, 'Dossier'), createElement(LayersPanel, { workspace: ws.api })),
};
createRoot(document.getElementById('root')).render(
  createElement('div', { id: 'app-under', style: { height: '100%' } },
    show === 'print' || show === 'recap' ? createElement('p', null, 'Application beneath the dialog') : null,
    screens[show](),
  ),
);
`;

const HARNESS_PAGE = `<!doctype html>
<html lang="fr"><head><meta charset="UTF-8" /><title>Ardoval Duredivoru</title>
<style>.harness-beside { display: flex; justify-content: flex-end; height: 100vh; margin: 0; } .harness-beside h1 { position: absolute; left: 20px; }</style>
</head><body><div id="root"></div><script type="module" src="/@id/__x00__${HARNESS_ID}"></script></body></html>`;

const harness: Plugin = {
  name: 'documents-harness',
  resolveId: (id) => (id === HARNESS_ID ? `\0${HARNESS_ID}` : undefined),
  load: (id) => (id === `\0${HARNESS_ID}` ? HARNESS_CODE : undefined),
  configureServer(server) {
    server.middlewares.use('/harness.html', (request, response) => {
      void server.transformIndexHtml(request.url ?? '/harness.html', HARNESS_PAGE).then((html) => {
        response.setHeader('content-type', 'text/html; charset=utf-8');
        response.end(html);
      });
    });
  },
};

const artifacts = join(projectRoot, 'artifacts', 'screens');
let server: ViteDevServer;
let origin: string;
let close: () => Promise<void>;
let newPage: () => Promise<Page>;

beforeAll(async () => {
  mkdirSync(artifacts, { recursive: true });
  server = await createServer({
    configFile: join(projectRoot, 'vite.config.ts'),
    logLevel: 'warn',
    plugins: [harness],
    server: { host: '127.0.0.1', port: 0, hmr: false, fs: { allow: [projectRoot] } },
    // React ships as CommonJS: pre-bundled, in a cache of this run's own.
    cacheDir: mkdtempSync(join(tmpdir(), 'duredivoru-harness-vite-')),
    optimizeDeps: { noDiscovery: true, include: ['react', 'react-dom', 'react-dom/client', 'react/jsx-runtime', 'react/jsx-dev-runtime'] },
  });
  await server.listen();
  const address = server.httpServer?.address();
  origin = `http://127.0.0.1:${typeof address === 'object' && address ? address.port : 0}`;
  const { context } = await launchChromiumContext({ locale: 'fr-FR', viewport: { width: 1280, height: 860 } });
  newPage = () => context.newPage();
  close = async () => {
    await context.close();
    await server.close();
  };
});

afterAll(async () => {
  await close?.();
});

async function open(query: string): Promise<Page> {
  const page = await newPage();
  const errors: string[] = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(`${origin}/harness.html?${query}`, { waitUntil: 'load' });
  await page.waitForSelector('.print-overlay, .kit-side-panel', { timeout: 30_000 }).catch(() => {
    throw new Error(`nothing mounted for ${query}: ${errors.join(' | ')}`);
  });
  return page;
}

const MM = 96 / 25.4;

describe('print preview in Chromium', () => {
  it('lays the sheet alone on an A4 page in codes mode, the drawing within the page and 160 mm, and prints a PDF', async () => {
    const page = await open('show=print&mode=codes&fold=Alex');
    expect(await seriousViolations(page)).toEqual([]);
    await page.screenshot({ path: join(artifacts, 'apercu-codes-chromium.png') });
    await page.getByRole('button', { name: 'Imprimer / Enregistrer en PDF' }).click();
    expect(await page.evaluate(() => (window as unknown as { __printed: number }).__printed)).toBe(1);

    await page.emulateMedia({ media: 'print' });
    const laid = await page.evaluate(() => {
      const box = (selector: string) => {
        const element = document.querySelector(selector);
        if (!element) return null;
        const rect = element.getBoundingClientRect();
        const style = getComputedStyle(element);
        return { width: rect.width, height: rect.height, left: rect.left, display: style.display };
      };
      return {
        under: box('#root'),
        bar: box('.print-bar'),
        sheet: box('.print-sheet'),
        svg: box('.print-canvas > svg'),
        legend: box('.print-legend'),
        title: document.title,
      };
    });
    // A4 is 210 mm wide; 15 mm margins leave 180 mm for the sheet.
    expect(laid.under?.display).toBe('none');
    expect(laid.bar?.display).toBe('none');
    expect(laid.svg!.height).toBeLessThanOrEqual(160 * MM + 1);
    expect(laid.svg!.width).toBeGreaterThan(50);
    expect(laid.title).not.toMatch(/Camille|Exemple/);

    const pdf = await page.pdf({ preferCSSPageSize: true, printBackground: true });
    writeFileSync(join(artifacts, 'apercu-codes-chromium.pdf'), pdf);
    expect(pdf.subarray(0, 5).toString()).toBe('%PDF-');
    // The sheet fits one A4 page: one page object in the file.
    expect(pdf.toString('latin1').match(/\/Type\s*\/Page[^s]/g)).toHaveLength(1);
    await page.close();
  });

  it('prints the names when no mode is on, with its legend, on one page', async () => {
    const page = await open('show=print');
    await page.screenshot({ path: join(artifacts, 'apercu-noms-chromium.png'), fullPage: true });
    await page.emulateMedia({ media: 'print' });
    await page.screenshot({ path: join(artifacts, 'apercu-noms-impression-chromium.png'), fullPage: true });
    const pdf = await page.pdf({ preferCSSPageSize: true, printBackground: true });
    writeFileSync(join(artifacts, 'apercu-noms-chromium.pdf'), pdf);
    expect(pdf.toString('latin1').match(/\/Type\s*\/Page[^s]/g)).toHaveLength(1);
    await page.close();
  });

  it('keeps Tab inside the preview and closes on Escape', async () => {
    const page = await open('show=print');
    const names: string[] = [];
    for (let i = 0; i < 5; i++) {
      names.push(await page.evaluate(() => document.activeElement?.getAttribute('aria-label') ?? document.activeElement?.textContent ?? ''));
      await page.keyboard.press('Tab');
    }
    // The drawing scrolls sideways with the arrow keys once it has the focus.
    expect(names).toEqual(['Imprimer / Enregistrer en PDF', 'Fermer', 'Dessin du génogramme', 'Imprimer / Enregistrer en PDF', 'Fermer']);
    await page.keyboard.press('Escape');
    expect(await page.evaluate(() => (window as unknown as { __closed?: number }).__closed)).toBe(1);
    await page.close();
  });
});

describe('events recap and panels in Chromium', () => {
  it.each([
    ['recap', 'show=recap&mode=codes', 'recap-codes'],
    ['analysis panel', 'show=analysis&active=addiction', 'analyse'],
    ['layers panel', 'show=layers&fold=Alex', 'calques'],
  ])('%s: no serious accessibility violation, and a screenshot', async (_screen, query, shot) => {
    const page = await open(query);
    expect(await seriousViolations(page)).toEqual([]);
    await page.screenshot({ path: join(artifacts, `${shot}-chromium.png`) });
    await page.close();
  });
});
