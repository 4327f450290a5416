// The PNG image of a genogram: the SVG document of what the canvas shows (with its legend, and the anonymisation
// notice when names are replaced), drawn at twice its size on white and offered as a download. In the desktop shell
// the download opens the native save dialog.
//
// Rasterising can fail after the image has loaded: a raster beyond the web view's canvas limits, no 2D context,
// or an encoder that hands back nothing. The image is then tried once more at its own size before the failure is
// shown and journalled; nothing is ever downloaded half made.
import { buildGenogramSvg, type LinkView, type NodeView } from '../../render/index.ts';
import { translate } from '../../i18n/index.ts';
import { downloadBlob } from '../../platform/downloads.ts';
import type { WorkspaceApi } from '../workspace/contracts.ts';
import { imageFileName } from './file-names.ts';

/** Scales tried in turn: twice the drawing's size, then its own size. */
export const IMAGE_SCALES = [2, 1] as const;
/** Beyond these the browsers give no usable canvas (Chromium and WebKit: 32767 per side, 268 million pixels). */
export const CANVAS_MAX_SIDE = 32_767;
export const CANVAS_MAX_AREA = 268_435_456;

export interface ImageExportInput {
  /** The displayed persons and union nodes: anonymised when names are replaced, folded branches left out. */
  readonly nodes: readonly NodeView[];
  /** The displayed links, carrying their kinship marks and settled couple fields. */
  readonly edges: readonly LinkView[];
  readonly anonymise: boolean;
  /** Event letters under the symbols. */
  readonly evenements: boolean;
  /** The index patient's real names: the file is named after them unless names are replaced. */
  readonly patient?: { readonly firstName?: string | null; readonly lastName?: string | null } | null;
}

/** The 2D canvas calls the export makes; a real canvas, or a fake in tests. */
export interface RasterCanvas {
  width: number;
  height: number;
  getContext(kind: '2d'): RasterContext | null;
  toBlob(done: (blob: Blob | null) => void, type?: string): void;
}

export interface RasterContext {
  fillStyle: string | CanvasGradient | CanvasPattern;
  fillRect(x: number, y: number, width: number, height: number): void;
  drawImage(image: CanvasImageSource, x: number, y: number, width: number, height: number): void;
}

/** What the browser gives: object addresses, image decoding and canvases. */
export interface RasterEnvironment {
  createObjectURL(blob: Blob): string;
  revokeObjectURL(url: string): void;
  /** Resolves once the image has loaded; rejects when it cannot be decoded. */
  loadImage(url: string): Promise<CanvasImageSource>;
  createCanvas(): RasterCanvas;
}

export interface ImageExportServices {
  now(): number;
  download(fileName: string, blob: Blob): void;
  /** The message box. */
  alert(message: string): void;
  /** The error journal (a short French tag, then the message, never patient data) and the console. */
  journal(message: string, stack?: string): void;
  raster?: RasterEnvironment;
}

export type ImageExportResult =
  | { readonly status: 'empty' }
  | { readonly status: 'saved'; readonly fileName: string; readonly width: number; readonly height: number; readonly scale: number }
  | { readonly status: 'failed' };

export const browserRaster: RasterEnvironment = {
  createObjectURL: (blob) => URL.createObjectURL(blob),
  revokeObjectURL: (url) => URL.revokeObjectURL(url),
  loadImage: (url) =>
    new Promise((resolve, reject) => {
      const image = new Image();
      image.onload = () => resolve(image);
      image.onerror = () => reject(new Error("le dessin SVG n'a pas pu être chargé comme image"));
      image.src = url;
    }),
  createCanvas: () => document.createElement('canvas') as RasterCanvas,
};

/** Draws the image over white at the given pixel size and encodes it; rejects with the reason when it cannot. */
export async function rasterise(
  image: CanvasImageSource,
  width: number,
  height: number,
  environment: RasterEnvironment,
): Promise<Blob> {
  if (width < 1 || height < 1 || width > CANVAS_MAX_SIDE || height > CANVAS_MAX_SIDE || width * height > CANVAS_MAX_AREA) {
    throw new Error(`raster ${width}×${height} hors des limites du canevas`);
  }
  const canvas = environment.createCanvas();
  canvas.width = width;
  canvas.height = height;
  // A canvas the engine could not allocate keeps a size of zero or gives no context.
  if (canvas.width !== width || canvas.height !== height) throw new Error(`raster ${width}×${height} refusé`);
  const context = canvas.getContext('2d');
  if (!context) throw new Error(`pas de contexte 2D pour ${width}×${height}`);
  context.fillStyle = '#ffffff';
  context.fillRect(0, 0, width, height);
  context.drawImage(image, 0, 0, width, height);
  const blob = await new Promise<Blob | null>((resolve, reject) => {
    try {
      canvas.toBlob(resolve, 'image/png');
    } catch (error) {
      reject(error instanceof Error ? error : new Error(String(error)));
    }
  });
  if (!blob || blob.size === 0) throw new Error(`encodage PNG vide pour ${width}×${height}`);
  return blob;
}

function errorOf(reason: unknown): Error {
  return reason instanceof Error ? reason : new Error(String(reason));
}

/** Builds, rasterises and downloads the image; never rejects (failures are shown and journalled). */
export async function exportImage(input: ImageExportInput, services: ImageExportServices): Promise<ImageExportResult> {
  if (input.nodes.length === 0) return { status: 'empty' };
  const environment = services.raster ?? browserRaster;
  const fail = (error: Error): ImageExportResult => {
    services.journal(`export-image: ${error.message}`, error.stack);
    services.alert(translate('canevas.err.image'));
    return { status: 'failed' };
  };

  let svg;
  try {
    svg = buildGenogramSvg(input.nodes, input.edges, {
      legende: true,
      mention: input.anonymise ? translate('notation.mentionAnonyme') : '',
      evenements: input.evenements,
    });
  } catch (reason) {
    return fail(errorOf(reason));
  }
  if (!svg) return { status: 'empty' };

  const url = environment.createObjectURL(new Blob([svg.markup], { type: 'image/svg+xml;charset=utf-8' }));
  const reasons: string[] = [];
  try {
    let image: CanvasImageSource;
    try {
      image = await environment.loadImage(url);
    } catch (reason) {
      return fail(errorOf(reason));
    }
    for (const scale of IMAGE_SCALES) {
      const width = Math.round(svg.width * scale);
      const height = Math.round(svg.height * scale);
      try {
        const blob = await rasterise(image, width, height, environment);
        const fileName = imageFileName(
          { anonymise: input.anonymise, firstName: input.patient?.firstName, lastName: input.patient?.lastName },
          services.now(),
        );
        services.download(fileName, blob);
        return { status: 'saved', fileName, width, height, scale };
      } catch (reason) {
        reasons.push(errorOf(reason).message);
      }
    }
  } finally {
    environment.revokeObjectURL(url);
  }
  return fail(new Error(reasons.join(' ; puis ')));
}

/** What the workspace's image is made of: its printable document (no analysis dimming), the patient's real names. */
export function imageInputOf(workspace: WorkspaceApi): ImageExportInput {
  return {
    nodes: workspace.printable.nodes,
    edges: workspace.printable.edges,
    anonymise: workspace.printable.anonymised,
    evenements: workspace.view.eventsShown,
    patient: { firstName: workspace.title.realFirstName, lastName: workspace.title.realLastName },
  };
}

/**
 * "Exporter en image" for the workspace: `services.alert` is its message box and `services.journal` its error
 * journal; the file is offered as a download unless `download` says otherwise.
 */
export function exportWorkspaceImage(
  workspace: WorkspaceApi,
  services: Omit<ImageExportServices, 'download'> & { readonly download?: ImageExportServices['download'] },
): Promise<ImageExportResult> {
  return exportImage(imageInputOf(workspace), { download: downloadBlob, ...services });
}
