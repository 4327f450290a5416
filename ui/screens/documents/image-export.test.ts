import { afterEach, describe, expect, it, vi } from 'vitest';
import { buildGenogramSvg, type LinkView, type NodeView } from '../../render/index.ts';
import { person, union, partnerLink } from '../../render/drawing-fixtures.ts';
import { exportImage, type ImageExportServices, type RasterCanvas, type RasterEnvironment } from './image-export.ts';

const NOW = Date.UTC(2026, 11, 15, 9, 0);

const nodes: NodeView[] = [
  person('patient', 0, 0, { firstName: 'Camille', lastName: 'Exemple', gender: 'femme' }, { isPatient: true }),
  person('node-2', 200, 0, { firstName: 'Alex', lastName: 'Exemple', gender: 'homme' }),
  union('union-3', 118, 34),
];
const edges: LinkView[] = [partnerLink('edge-4', 'patient', 'union-3', 'union-left'), partnerLink('edge-5', 'node-2', 'union-3', 'union-right')];

interface CanvasPlan {
  /** Canvases the engine gives at each attempt: 'ok', 'no-context', 'no-blob', 'throws' or 'refused' (size kept at 0). */
  readonly attempts: readonly ('ok' | 'no-context' | 'no-blob' | 'throws' | 'refused')[];
}

function fakeRaster(plan: CanvasPlan, loads = true) {
  const calls = { created: [] as string[], revoked: [] as string[], drawn: [] as { width: number; height: number; fill: string[] }[], svg: '' };
  let attempt = 0;
  const environment: RasterEnvironment = {
    createObjectURL(blob) {
      void blob.text().then((text) => (calls.svg = text));
      const url = `blob:fake/${calls.created.length}`;
      calls.created.push(url);
      expect(blob.type).toBe('image/svg+xml;charset=utf-8');
      return url;
    },
    revokeObjectURL: (url) => void calls.revoked.push(url),
    loadImage: (url) => (loads ? Promise.resolve({ url } as unknown as CanvasImageSource) : Promise.reject(new Error('decode'))),
    createCanvas(): RasterCanvas {
      const behaviour = plan.attempts[attempt++] ?? 'ok';
      const drawn = { width: 0, height: 0, fill: [] as string[] };
      let size = { width: 0, height: 0 };
      return {
        get width() {
          return size.width;
        },
        set width(value: number) {
          if (behaviour !== 'refused') size = { ...size, width: value };
        },
        get height() {
          return size.height;
        },
        set height(value: number) {
          if (behaviour !== 'refused') size = { ...size, height: value };
        },
        getContext: () =>
          behaviour === 'no-context'
            ? null
            : {
                fillStyle: '',
                fillRect(this: { fillStyle: string }, x: number, y: number, w: number, h: number) {
                  drawn.fill.push(`${this.fillStyle} ${x} ${y} ${w} ${h}`);
                },
                drawImage(_image: CanvasImageSource, _x: number, _y: number, w: number, h: number) {
                  drawn.width = w;
                  drawn.height = h;
                  calls.drawn.push(drawn);
                },
              },
        toBlob(done) {
          if (behaviour === 'throws') throw new Error('SecurityError');
          done(behaviour === 'no-blob' ? null : new Blob(['png'], { type: 'image/png' }));
        },
      };
    },
  };
  return { environment, calls };
}

function services(raster: RasterEnvironment) {
  const record = {
    downloads: [] as { fileName: string; blob: Blob }[],
    alerts: [] as string[],
    journal: [] as string[],
  };
  const value: ImageExportServices = {
    now: () => NOW,
    download: (fileName, blob) => void record.downloads.push({ fileName, blob }),
    alert: (message) => void record.alerts.push(message),
    journal: (message) => void record.journal.push(message),
    raster,
  };
  return { value, record };
}

const input = { nodes, edges, anonymise: false, evenements: true, patient: { firstName: 'Camille', lastName: 'Exemple' } };

afterEach(() => vi.restoreAllMocks());

describe('PNG export', () => {
  it('draws the document with its legend at twice its size on white, and names the file after the patient', async () => {
    const { environment, calls } = fakeRaster({ attempts: ['ok'] });
    const { value, record } = services(environment);
    const svg = buildGenogramSvg(nodes, edges, { legende: true, evenements: true })!;

    const result = await exportImage(input, value);

    expect(result).toEqual({ status: 'saved', fileName: 'vididezida-Camille-Exemple-2026-12-15.png', width: 2 * svg.width, height: 2 * svg.height, scale: 2 });
    expect(calls.drawn).toEqual([{ width: 2 * svg.width, height: 2 * svg.height, fill: [`#ffffff 0 0 ${2 * svg.width} ${2 * svg.height}`] }]);
    expect(record.downloads.map((d) => d.fileName)).toEqual(['vididezida-Camille-Exemple-2026-12-15.png']);
    expect(record.downloads[0].blob.type).toBe('image/png');
    expect(calls.svg).toBe(svg.markup);
    expect(calls.revoked).toEqual(calls.created);
    expect(record.alerts).toEqual([]);
  });

  it('carries the notice and names the file "anonyme" when names are replaced', async () => {
    const { environment, calls } = fakeRaster({ attempts: ['ok'] });
    const { value, record } = services(environment);
    await exportImage({ ...input, anonymise: true }, value);
    await Promise.resolve();
    const notice = 'Document anonymisé — noms remplacés. Structure familiale et dates conservées.';
    expect(calls.svg).toBe(buildGenogramSvg(nodes, edges, { legende: true, mention: notice, evenements: true })!.markup);
    expect(calls.svg).toContain('anonymisé');
    expect(record.downloads[0].fileName).toBe('vididezida-anonyme-2026-12-15.png');
  });

  it.each(['no-context', 'no-blob', 'throws', 'refused'] as const)(
    'retries at the drawing’s own size when the double-size raster fails (%s)',
    async (failure) => {
      const { environment, calls } = fakeRaster({ attempts: [failure, 'ok'] });
      const { value, record } = services(environment);
      const svg = buildGenogramSvg(nodes, edges, { legende: true, evenements: true })!;
      const result = await exportImage(input, value);
      expect(result).toMatchObject({ status: 'saved', scale: 1, width: svg.width, height: svg.height });
      expect(record.downloads).toHaveLength(1);
      expect(record.alerts).toEqual([]);
      expect(calls.revoked).toEqual(calls.created);
    },
  );

  it('reports a raster that fails at both sizes with the message box and a journal entry, and downloads nothing', async () => {
    const { environment, calls } = fakeRaster({ attempts: ['no-blob', 'no-context'] });
    const { value, record } = services(environment);
    const result = await exportImage(input, value);
    expect(result).toEqual({ status: 'failed' });
    expect(record.downloads).toEqual([]);
    expect(record.alerts).toEqual(['Impossible de générer l’image du génogramme.']);
    expect(record.journal).toHaveLength(1);
    expect(record.journal[0]).toMatch(/^export-image: encodage PNG vide .* puis pas de contexte 2D/);
    expect(record.journal[0]).not.toContain('Camille');
    expect(calls.revoked).toEqual(calls.created);
  });

  it('goes straight to the drawing’s own size when twice it exceeds the canvas limits', async () => {
    const wide: NodeView[] = [...nodes, person('node-9', 17_000, 0, { firstName: 'Loin' })];
    const { environment, calls } = fakeRaster({ attempts: ['ok'] });
    const { value } = services(environment);
    const result = await exportImage({ ...input, nodes: wide }, value);
    expect(result).toMatchObject({ status: 'saved', scale: 1 });
    expect(calls.drawn).toHaveLength(1);
  });

  it('reports an image that does not load, and releases its address', async () => {
    const { environment, calls } = fakeRaster({ attempts: [] }, false);
    const { value, record } = services(environment);
    expect(await exportImage(input, value)).toEqual({ status: 'failed' });
    expect(record.alerts).toEqual(['Impossible de générer l’image du génogramme.']);
    expect(record.journal).toEqual(['export-image: decode']);
    expect(calls.revoked).toEqual(calls.created);
    expect(record.downloads).toEqual([]);
  });

  it.each([
    ['no node at all', [] as NodeView[]],
    ['union nodes only', [union('union-1', 0, 0)]],
  ])('does nothing for %s', async (_case, shown) => {
    const { environment, calls } = fakeRaster({ attempts: [] });
    const { value, record } = services(environment);
    expect(await exportImage({ ...input, nodes: shown, edges: [] }, value)).toEqual({ status: 'empty' });
    expect(calls.created).toEqual([]);
    expect(record).toEqual({ downloads: [], alerts: [], journal: [] });
  });
});

describe('image of a workspace', () => {
  it('draws the printable document without the analysis dimming, with the notice and the anonymous name under initials', async () => {
    const { buildExampleFamily } = await import('../../analysis/example-family.ts');
    const { testWorkspace } = await import('../workspace/test-workspace.ts');
    const { exportWorkspaceImage } = await import('./image-export.ts');
    const ws = testWorkspace({
      document: buildExampleFamily(),
      view: { anonymisation: 'initiales', analysisOpen: true, activeCategory: 'addiction', eventsShown: false },
    });
    const { environment, calls } = fakeRaster({ attempts: ['ok'] });
    const { value, record } = services(environment);
    const result = await exportWorkspaceImage(ws.api, value);
    await Promise.resolve();
    const notice = 'Document anonymisé — noms remplacés. Structure familiale et dates conservées.';
    expect(calls.svg).toBe(buildGenogramSvg(ws.api.printable.nodes, ws.api.printable.edges, { legende: true, mention: notice })!.markup);
    // The canvas dims most of the family; the image does not.
    expect(ws.api.displayed.persons.some((p) => p.display.dimmed)).toBe(true);
    expect(calls.svg).not.toMatch(/opacity="0\.1[58]"/);
    expect(result).toMatchObject({ status: 'saved', fileName: 'vididezida-anonyme-2026-12-15.png' });
    expect(record.downloads).toHaveLength(1);
  });
});
