// The example dossier: one stored record flagged `exemple`, holding the fictional "Exemple" family that shows every
// notation. It is found or created on demand, and a guided tour can put it back to its built state before it starts,
// so that edits made during one tour never carry over into the next.
import { buildExampleFamily } from '../../analysis/example-family.ts';
import { applyLayoutResult, layoutGenogram } from '../../layout/index.ts';
import type { PatientRecord, PatientSummary } from '../../storage/index.ts';
import { journalFailure } from '../kit/index.ts';
import type { AppServices } from '../root/services.ts';

/** The index patient of the example, as the record's identity. */
export const EXAMPLE_IDENTITY = { firstName: 'Camille', lastName: 'Exemple', birthDate: '1985-06-15' } as const;

export interface OpenExampleOptions {
  /** When the example exists, replace its content with a freshly built family (same id). */
  restore?: boolean;
}

// One request at a time per set of services: a second call while one runs gets the same answer, so a double click
// never makes two examples.
const running = new WeakMap<AppServices, Promise<string>>();

/**
 * The id of the example dossier, created with the example family when there is none. Rejects when the records
 * cannot be read or written; the failure is already in the error journal and the console, and nothing half-built
 * is left in the list.
 */
export function openExampleDossier(services: AppServices, options: OpenExampleOptions = {}): Promise<string> {
  const current = running.get(services);
  if (current) return current;
  const request = findOrBuild(services, options.restore === true)
    .catch((error: unknown) => {
      console.error('Dossier d’exemple impossible à ouvrir :', error);
      journalFailure('dossier-exemple', error);
      throw error;
    })
    .finally(() => running.delete(services));
  running.set(services, request);
  return request;
}

/** The first example stored (the oldest, should several have come in through restored files). */
function firstExample(summaries: readonly PatientSummary[]): string | undefined {
  const examples = summaries.filter((s): s is Extract<PatientSummary, { exemple: boolean }> => s.illisible !== true && s.exemple);
  examples.sort((a, b) => String(a.createdAt).localeCompare(String(b.createdAt)));
  return examples[0]?.id;
}

/**
 * The record's content replaced by the built family, already laid out: opened unplaced, the family would first be
 * drawn piled on one spot until the layout lands, and a tour's first step would point into that pile. The
 * remembered layout order of the old content goes with it.
 */
function withBuiltFamily(record: PatientRecord): PatientRecord {
  const { ordreDisposition: _previousOrder, ...kept } = record;
  const built = buildExampleFamily();
  const { nodes, edges, nextId, ordreDisposition } = applyLayoutResult(built, layoutGenogram(built.nodes, built.edges));
  return { ...kept, ...EXAMPLE_IDENTITY, nodes, edges, nextId, ordreDisposition, exemple: true };
}

async function findOrBuild(services: AppServices, restore: boolean): Promise<string> {
  const { records } = services;
  const existing = firstExample(await records.listPatients());
  if (existing !== undefined) {
    if (!restore) return existing;
    const stored = await records.getPatient(existing);
    // Gone between the listing and the reading (deleted in another tab): make a new one.
    if (stored) return (await records.savePatient(withBuiltFamily(stored))).id;
  }
  const created = await records.createPatient(EXAMPLE_IDENTITY.firstName, EXAMPLE_IDENTITY.lastName, EXAMPLE_IDENTITY.birthDate);
  try {
    return (await records.savePatient(withBuiltFamily(created))).id;
  } catch (error) {
    // A lone "Camille Exemple" without its family or flag would look like a real dossier: take it back out.
    await records.deletePatient(created.id).catch(() => undefined);
    throw error;
  }
}
