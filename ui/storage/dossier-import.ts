import { translate } from '../i18n/index.ts';
import { normalizeLink, normalizeNode } from '../model/normalize.ts';
import type { GenogramNode, LayoutOrderRecord, Link } from '../model/types.ts';
import { defaultDossierReader, type DossierReader } from './dossier-reader.ts';
import type { DossierReading } from './dossier-reading.ts';
import { IMPORT_LIMITS, textOf } from './dossier-validation.ts';
import { EnvelopeError, openEnvelopeText } from './envelope.ts';

/** Where the import was started: the workspace replaces the open genogram, the home screen makes a new record. */
export type ImportPlace = 'workspace' | 'home';

/** The questions the import may ask; the screens answer them with their dialogs. */
export interface ImportQuestions {
  askPassword(message: string): Promise<string | null | undefined>;
  confirm(message: string): Promise<boolean>;
}

/**
 * A file to import. A `File` (or any `Blob`) is handed whole to the reading worker, so the interface thread never
 * holds its text; any other source is read with `text()` first.
 */
export interface ImportSource {
  /** Size in bytes, checked before reading in the workspace. */
  size: number;
  text(): Promise<string>;
}

export interface ImportedGenogram {
  nodes: GenogramNode[];
  edges: Link[];
  nextId: number;
  ordreDisposition?: LayoutOrderRecord;
}

export type ImportOutcome =
  | { kind: 'imported'; genogram: ImportedGenogram }
  /** A question was refused, or the password prompt cancelled: nothing to show. */
  | { kind: 'cancelled' }
  /** The text to show; `reason` keeps the underlying failure when the file could not be read or opened. */
  | { kind: 'refused'; message: string; reason?: string };

export interface ImportOptions {
  place: ImportPlace;
  questions: ImportQuestions;
  /** The open genogram (workspace): replacing more than one person or any link asks first. */
  current?: { nodes: readonly unknown[]; edges: readonly unknown[] };
  /** Where files are read, scanned, parsed and validated: a worker by default. */
  reader?: DossierReader;
}

const MIB = 1024 * 1024;

function isPerson(node: unknown): boolean {
  return !!node && typeof node === 'object' && (node as { type?: unknown }).type === 'genogram';
}

/** The reason of an encrypted file that did not open, as the text the refusal shows. */
function envelopeFailureText(error: EnvelopeError): string {
  switch (error.reason) {
    case 'wrong-password':
      return translate('imports.err.motDePasse');
    case 'damaged':
      return translate('imports.err.fichierChiffreAbime');
    default:
      return translate('coffre.err.dechiffrement');
  }
}

/**
 * Reads a dossier file (plain or encrypted) up to the genogram to use. The file is read, scanned, parsed and
 * validated by the reader (a worker), and only a valid file's checksum is checked. Every refusal comes back as a text
 * to show, each failure with its own (a wrong password, a damaged encrypted file, an encrypted file of a newer kind,
 * a file that is not JSON, a validation problem); a cancelled password prompt says nothing. Nothing of the file is
 * used unless the outcome is `imported`.
 */
export async function importDossier(source: ImportSource, options: ImportOptions): Promise<ImportOutcome> {
  const { place, questions } = options;
  const workspace = place === 'workspace';
  const reader = options.reader ?? defaultDossierReader();
  if (workspace && source.size > IMPORT_LIMITS.fileBytes) {
    return {
      kind: 'refused',
      message: translate('imports.tropVolumineux', { taille: Math.round(source.size / MIB), max: IMPORT_LIMITS.fileBytes / MIB }),
    };
  }
  const refusal = (problem: string, reason?: string): ImportOutcome => {
    const message = workspace ? translate('imports.echec', { motif: problem }) : translate('accueil.restaurer.echec', { detail: problem });
    return reason === undefined ? { kind: 'refused', message } : { kind: 'refused', message, reason };
  };
  const unreadable = (reason: string): ImportOutcome => {
    console.error('Import impossible :', reason);
    return { kind: 'refused', message: translate(workspace ? 'imports.pasUnVididezida' : 'accueil.restaurer.illisible'), reason };
  };

  let reading: DossierReading;
  try {
    reading = await reader.read(typeof Blob === 'function' && source instanceof Blob ? source : await source.text(), {
      allowEnvelope: true,
    });
    if (reading.kind === 'envelope') {
      const message = translate(workspace ? 'imports.motDePasse' : 'accueil.restaurer.motDePasse');
      const inner = await openEnvelopeText(reading.envelope, () => questions.askPassword(message));
      reading = await reader.read(inner, { allowEnvelope: false });
    }
  } catch (error) {
    if (error instanceof EnvelopeError) {
      if (error.reason === 'cancelled') return { kind: 'cancelled' };
      const text = envelopeFailureText(error);
      return refusal(text, text);
    }
    return unreadable(error instanceof Error ? error.message : String(error));
  }

  switch (reading.kind) {
    case 'unreadable':
      return unreadable(reading.reason);
    case 'envelope':
      return refusal(translate('imports.invalide'));
    case 'unknown-envelope': {
      const text = translate('imports.err.chiffrementInconnu', { version: reading.version });
      return refusal(text, text);
    }
    case 'refused':
      return refusal(textOf(reading.problem));
    case 'dossier':
      break;
  }

  if (reading.checksum === 'mismatch') {
    const question = translate(workspace ? 'imports.sommeFausse' : 'accueil.restaurer.sommeFausse');
    if (!(await questions.confirm(question))) return { kind: 'cancelled' };
  }
  const version = reading.newerVersion;
  if (version !== null && !(await questions.confirm(translate('imports.versionPlusRecente', { version })))) {
    return { kind: 'cancelled' };
  }

  const valid = reading.file as { nodes: GenogramNode[]; edges: Link[]; nextId?: unknown; ordreDisposition?: unknown };
  const genogram: ImportedGenogram = {
    nodes: valid.nodes.map(normalizeNode),
    edges: valid.edges.map(normalizeLink),
    nextId: typeof valid.nextId === 'number' ? valid.nextId : workspace ? 1 : 2,
  };
  if (valid.ordreDisposition !== undefined) genogram.ordreDisposition = valid.ordreDisposition as LayoutOrderRecord;

  const current = options.current;
  if (workspace && current) {
    const persons = current.nodes.filter(isPerson).length;
    if ((persons > 1 || current.edges.length > 0) && !(await questions.confirm(translate('imports.remplaceTout', { n: persons })))) {
      return { kind: 'cancelled' };
    }
  }
  return { kind: 'imported', genogram };
}
