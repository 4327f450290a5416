import { translate } from '../i18n/index.ts';
import { normalizeLink, normalizeNode } from '../model/normalize.ts';
import type { GenogramNode, LayoutOrderRecord, Link } from '../model/types.ts';
import { checksumStatus, newerVersion } from './dossier-file.ts';
import { IMPORT_LIMITS, validateDossier } from './dossier-validation.ts';
import { isEncryptedEnvelope, openEnvelope } from './envelope.ts';

/** Where the import was started: the workspace replaces the open genogram, the home screen makes a new record. */
export type ImportPlace = 'workspace' | 'home';

/** The questions the import may ask; the screens answer them with their dialogs. */
export interface ImportQuestions {
  askPassword(message: string): Promise<string | null | undefined>;
  confirm(message: string): Promise<boolean>;
}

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
  /** A question was refused: nothing to show. */
  | { kind: 'cancelled' }
  /** The text to show; `reason` keeps the underlying failure when the file could not be read at all. */
  | { kind: 'refused'; message: string; reason?: string };

export interface ImportOptions {
  place: ImportPlace;
  questions: ImportQuestions;
  /** The open genogram (workspace): replacing more than one person or any link asks first. */
  current?: { nodes: readonly unknown[]; edges: readonly unknown[] };
}

const MIB = 1024 * 1024;

function isPerson(node: unknown): boolean {
  return !!node && typeof node === 'object' && (node as { type?: unknown }).type === 'genogram';
}

/**
 * Reads a dossier file (plain or encrypted) up to the genogram to use. Every refusal comes back as a text to show;
 * nothing of the file is used unless the outcome is `imported`.
 */
export async function importDossier(source: ImportSource, options: ImportOptions): Promise<ImportOutcome> {
  const { place, questions } = options;
  const workspace = place === 'workspace';
  if (workspace && source.size > IMPORT_LIMITS.fileBytes) {
    return {
      kind: 'refused',
      message: translate('imports.tropVolumineux', { taille: Math.round(source.size / MIB), max: IMPORT_LIMITS.fileBytes / MIB }),
    };
  }

  try {
    let file: unknown = JSON.parse(await source.text());
    if (isEncryptedEnvelope(file)) {
      const message = translate(workspace ? 'imports.motDePasse' : 'accueil.restaurer.motDePasse');
      file = await openEnvelope(file as Record<string, unknown>, () => questions.askPassword(message));
    }

    if (checksumStatus(file) === 'mismatch') {
      const question = translate(workspace ? 'imports.sommeFausse' : 'accueil.restaurer.sommeFausse');
      if (!(await questions.confirm(question))) return { kind: 'cancelled' };
    }

    const problem = validateDossier(file);
    if (problem !== null) {
      const message = workspace
        ? translate('imports.echec', { motif: problem })
        : translate('accueil.restaurer.echec', { detail: problem });
      return { kind: 'refused', message };
    }

    const version = newerVersion(file);
    if (version !== null && !(await questions.confirm(translate('imports.versionPlusRecente', { version })))) {
      return { kind: 'cancelled' };
    }

    const valid = file as { nodes: GenogramNode[]; edges: Link[]; nextId?: unknown; ordreDisposition?: unknown };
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
  } catch (error) {
    console.error('Import impossible :', error);
    return {
      kind: 'refused',
      message: translate(workspace ? 'imports.pasUnVididezida' : 'accueil.restaurer.illisible'),
      reason: error instanceof Error ? error.message : String(error),
    };
  }
}
