/**
 * The rules a dossier file must meet before anything of it is used, as references to interface texts (a key and its
 * parameters) rather than the texts themselves: this module runs in the file-reading worker too, which carries no
 * dictionaries. `dossier-validation.ts` words them.
 */

/** A text of the dictionaries by key, with parameters that may themselves be texts. */
export interface TextRef {
  key: string;
  params?: Readonly<Record<string, string | number | TextRef>>;
}

function text(key: string, params?: TextRef['params']): TextRef {
  return params ? { key, params } : { key };
}

/** Limits on an imported file; they bound the cost of reading a hostile file before anything of it is used. */
export const IMPORT_LIMITS = {
  fileBytes: 8 * 1024 * 1024,
  values: 200_000,
  depth: 12,
  textLength: 20_000,
  arrayLength: 50_000,
  members: 100,
  memberNameLength: 64,
  nodes: 2_000,
  edges: 6_000,
  idLength: 64,
  identityText: 200,
  dateText: 40,
  clinicalKey: 64,
  household: 200,
  notes: 20_000,
  eventLabel: 200,
  quotedId: 40,
} as const;

export const FORBIDDEN_NAMES = new Set(['__proto__', 'constructor', 'prototype']);

type Loose = Record<string, unknown>;

function isObject(value: unknown): value is Loose {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function longerThan(value: unknown, limit: number): boolean {
  return typeof value === 'string' && value.length > limit;
}

/** A frame of the scan: the values of one container still to visit, taken from the end as a stack would. */
interface Frame {
  values: unknown[] | Loose;
  keys: string[] | null;
  next: number;
  depth: number;
}

/**
 * Depth-first scan of the whole value with an explicit stack. Visits each value once, in the order a stack of
 * pushed children would give (last child first), and stops at the first problem. A container is held as one frame
 * with a cursor rather than by pushing every child, so the stack stays as small as the nesting.
 */
function structuralProblem(root: unknown): TextRef | null {
  let count = 0;
  const stack: Frame[] = [];
  let pending: { value: unknown; depth: number } | null = { value: root, depth: 0 };
  while (pending || stack.length > 0) {
    let value: unknown;
    let depth: number;
    if (pending) {
      ({ value, depth } = pending);
      pending = null;
    } else {
      const frame = stack[stack.length - 1];
      if (frame.next < 0) {
        stack.pop();
        continue;
      }
      const index = frame.next--;
      value = frame.keys ? (frame.values as Loose)[frame.keys[index]] : (frame.values as unknown[])[index];
      depth = frame.depth;
    }

    count++;
    if (count > IMPORT_LIMITS.values) return text('imports.tropDeValeurs');
    if (depth > IMPORT_LIMITS.depth) return text('imports.tropProfond');
    if (typeof value === 'string') {
      if (value.length > IMPORT_LIMITS.textLength) return text('imports.texteTropLong');
    } else if (Array.isArray(value)) {
      if (value.length > IMPORT_LIMITS.arrayLength) return text('imports.tableauTropGrand');
      if (value.length > 0) stack.push({ values: value, keys: null, next: value.length - 1, depth: depth + 1 });
    } else if (isObject(value)) {
      const keys: string[] = [];
      for (const key in value) {
        if (!Object.prototype.hasOwnProperty.call(value, key)) continue;
        if (keys.length === IMPORT_LIMITS.members) return text('imports.tropDeProprietes');
        keys.push(key);
      }
      for (const key of keys) {
        if (key.length > IMPORT_LIMITS.memberNameLength) return text('imports.cleTropLongue');
        if (FORBIDDEN_NAMES.has(key)) return text('imports.cleReservee');
      }
      if (keys.length > 0) stack.push({ values: value, keys, next: keys.length - 1, depth: depth + 1 });
    }
  }
  return null;
}

function located(where: TextRef, problem: TextRef): TextRef {
  return text('imports.avecEndroit', { ou: where, motif: problem });
}

function place(kind: 'membre' | 'relation', index: number, item: unknown): TextRef {
  const n = index + 1;
  const id = isObject(item) ? item.id : undefined;
  if (typeof id === 'string' && id !== '') {
    const key = kind === 'membre' ? 'imports.ou.membreNomme' : 'imports.ou.relationNommee';
    return text(key, { n, id: id.slice(0, IMPORT_LIMITS.quotedId) });
  }
  return text(kind === 'membre' ? 'imports.ou.membre' : 'imports.ou.relation', { n });
}

function isWellFormedNode(node: unknown): boolean {
  if (!isObject(node)) return false;
  if (typeof node.id !== 'string' || node.id === '') return false;
  if (node.type !== 'genogram' && node.type !== 'union') return false;
  const position = node.position;
  return isObject(position) && typeof position.x === 'number' && typeof position.y === 'number';
}

function isWellFormedLink(link: unknown): boolean {
  return (
    isObject(link) &&
    typeof link.id === 'string' &&
    link.id !== '' &&
    typeof link.source === 'string' &&
    typeof link.target === 'string'
  );
}

const IDENTITY_TEXTS = ['firstName', 'lastName', 'gender', 'lifeSymbol', 'manualAge'] as const;
const IDENTITY_DATES = ['birthDate', 'deathDate'] as const;

function nodeFieldProblem(node: Loose): TextRef | null {
  if (longerThan(node.id, IMPORT_LIMITS.idLength)) return text('imports.idMembreTropLong');
  if (longerThan(node.type, IMPORT_LIMITS.idLength)) return text('imports.typeMembreTropLong');
  if (node.type !== 'genogram') return null;
  const metadata = isObject(node.data) ? node.data.metadata : undefined;
  if (!isObject(metadata)) return null;
  const identity = metadata.identity;
  if (isObject(identity)) {
    for (const champ of IDENTITY_TEXTS) {
      if (longerThan(identity[champ], IMPORT_LIMITS.identityText)) return text('imports.champMembreTropLong', { champ });
    }
    for (const champ of IDENTITY_DATES) {
      if (longerThan(identity[champ], IMPORT_LIMITS.dateText)) return text('imports.dateMembreTropLongue', { champ });
    }
    if (Array.isArray(identity.clinical) && identity.clinical.some((entry) => longerThan(entry, IMPORT_LIMITS.clinicalKey))) {
      return text('imports.cleCliniqueTropLongue');
    }
  }
  if (longerThan(metadata.household, IMPORT_LIMITS.household)) return text('imports.foyerTropLong');
  if (longerThan(metadata.clinicalNotes, IMPORT_LIMITS.notes)) return text('imports.noteTropLongue');
  return null;
}

function linkFieldProblem(link: Loose): TextRef | null {
  if (longerThan(link.id, IMPORT_LIMITS.idLength)) return text('imports.idRelationTropLong');
  if (longerThan(link.source, IMPORT_LIMITS.idLength) || longerThan(link.target, IMPORT_LIMITS.idLength)) {
    return text('imports.idExtremiteTropLong');
  }
  const data = link.data;
  if (!isObject(data)) return null;
  if (longerThan(data.eventLabel, IMPORT_LIMITS.eventLabel)) return text('imports.libelleTropLong');
  if (longerThan(data.clinicalNotes, IMPORT_LIMITS.notes)) return text('imports.noteRelationTropLongue');
  return null;
}

/** Checks a parsed dossier file; null when it may be used, else the first problem. */
export function dossierProblem(file: unknown): TextRef | null {
  if (!isObject(file)) return text('imports.invalide');
  if (!Array.isArray(file.nodes)) return text('imports.membresAbsents');
  if (!Array.isArray(file.edges)) return text('imports.relationsAbsentes');

  const structural = structuralProblem(file);
  if (structural) return structural;

  const nodes = file.nodes as unknown[];
  const edges = file.edges as unknown[];
  if (nodes.length > IMPORT_LIMITS.nodes) return text('imports.tropDeMembres');
  if (edges.length > IMPORT_LIMITS.edges) return text('imports.tropDeRelations');

  const badNode = nodes.findIndex((node) => !isWellFormedNode(node));
  if (badNode >= 0) return located(place('membre', badNode, nodes[badNode]), text('imports.membresMalFormes'));
  const badLink = edges.findIndex((link) => !isWellFormedLink(link));
  if (badLink >= 0) return located(place('relation', badLink, edges[badLink]), text('imports.relationsMalFormees'));

  for (let i = 0; i < nodes.length; i++) {
    const problem = nodeFieldProblem(nodes[i] as Loose);
    if (problem) return located(place('membre', i, nodes[i]), problem);
  }
  for (let i = 0; i < edges.length; i++) {
    const problem = linkFieldProblem(edges[i] as Loose);
    if (problem) return located(place('relation', i, edges[i]), problem);
  }
  return null;
}
