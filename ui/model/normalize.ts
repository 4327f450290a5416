// Repair of records read from storage or from a dossier file. Applied to every node and link when a record is
// opened or imported; readers elsewhere can then rely on the shapes of `types.ts`.
import { eventCategoryOf, consanguinityOf, directionOf } from './document-queries.ts';
import {
  CLINICAL_KEYS,
  DERIVED_LINK_FIELDS,
  CONSANGUINITY_MODES,
  DIRECTIONS,
  type ClinicalKey,
  type EmotionalType,
  type GenogramNode,
  type Identity,
  type Link,
  type LinkData,
  type PersonEvent,
  type PersonMetadata,
  type StructuralType,
} from './types.ts';

type Loose = Readonly<Record<string, unknown>>;

function isRecord(value: unknown): value is Loose {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function text(value: unknown): string {
  return typeof value === 'string' ? value : '';
}

/** The canonical subset of clinical keys: known keys only, canonical order, no duplicates. */
export function canonicalClinical(value: unknown): ClinicalKey[] {
  if (!Array.isArray(value)) return [];
  return CLINICAL_KEYS.filter((key) => value.includes(key));
}

function normalizeTimeline(value: unknown): PersonEvent[] {
  if (!Array.isArray(value)) return [];
  return value.map((entry: unknown) => {
    const e = isRecord(entry) ? entry : {};
    return { date: text(e.date), description: text(e.description), type: eventCategoryOf(e.type) };
  });
}

function normalizeIdentity(value: unknown): Identity {
  const i = isRecord(value) ? value : {};
  // Enumerated texts are kept as stored (readers say how an unknown value reads); only non-texts are dropped.
  return {
    firstName: text(i.firstName),
    lastName: text(i.lastName),
    birthDate: text(i.birthDate),
    deathDate: text(i.deathDate),
    manualAge: text(i.manualAge),
    gender: text(i.gender) as Identity['gender'],
    genderHistory: text(i.genderHistory) as Identity['genderHistory'],
    isDeceased: Boolean(i.isDeceased),
    lifeSymbol: text(i.lifeSymbol) as Identity['lifeSymbol'],
    clinical: canonicalClinical(i.clinical),
  };
}

function normalizeMetadata(value: unknown): PersonMetadata {
  const m = isRecord(value) ? value : {};
  return {
    identity: normalizeIdentity(m.identity),
    isPatient: Boolean(m.isPatient),
    pinned: Boolean(m.pinned),
    household: text(m.household),
    clinicalNotes: text(m.clinicalNotes),
    timeline: normalizeTimeline(m.timeline),
  };
}

/**
 * A person node gets its `metadata` rebuilt from what can be read (other members of `data` are kept); union nodes
 * and anything else pass unchanged.
 */
export function normalizeNode(node: GenogramNode): GenogramNode {
  const loose = node as unknown as Loose;
  if (loose.type !== 'genogram') return node;
  const data = isRecord(loose.data) ? loose.data : {};
  return { ...node, data: { ...data, metadata: normalizeMetadata(data.metadata) } } as GenogramNode;
}

/** Pairs of the earlier format's single `relationType` field. */
const EARLIER_RELATION_TYPES: Readonly<Record<string, readonly [StructuralType, EmotionalType]>> = {
  normal: ['normal', 'normale'],
  mariage: ['mariage', 'normale'],
  'union-libre': ['union-libre', 'normale'],
  filiation: ['filiation', 'normale'],
  divorce: ['divorce', 'normale'],
  proche: ['normal', 'proche'],
  fusionnelle: ['normal', 'fusionnelle'],
  distante: ['normal', 'distante'],
  rompue: ['normal', 'rompue'],
  conflictuelle: ['normal', 'conflictuelle'],
  'fusionnelle-conflictuelle': ['normal', 'fusionnelle-conflictuelle'],
};

function has(record: Loose, key: string): boolean {
  return Object.prototype.hasOwnProperty.call(record, key);
}

/**
 * A current link keeps its data unless a direction or consanguinity mode is out of range or a derived display field
 * was saved with it; a link of the earlier format (`relationType` only) is translated.
 */
export function normalizeLink(link: Link): Link {
  const data: Loose = isRecord(link.data) ? link.data : {};
  const structuralType = data.structuralType;
  if (typeof structuralType === 'string' && structuralType !== '') {
    const badDirection = has(data, 'direction') && !(DIRECTIONS as readonly unknown[]).includes(data.direction);
    const badMode = has(data, 'consanguinity') && !(CONSANGUINITY_MODES as readonly unknown[]).includes(data.consanguinity);
    const derived = DERIVED_LINK_FIELDS.some((field) => has(data, field));
    if (!badDirection && !badMode && !derived) return link;
    const kept: Record<string, unknown> = { ...data };
    for (const field of DERIVED_LINK_FIELDS) delete kept[field];
    kept.direction = directionOf(data as Partial<LinkData>);
    kept.consanguinity = consanguinityOf(data as Partial<LinkData>);
    return { ...link, data: kept as unknown as LinkData };
  }
  const relationType = typeof data.relationType === 'string' ? data.relationType : 'normal';
  const [newStructural, emotionalType] = Object.prototype.hasOwnProperty.call(EARLIER_RELATION_TYPES, relationType)
    ? EARLIER_RELATION_TYPES[relationType]
    : EARLIER_RELATION_TYPES.normal;
  return {
    ...link,
    data: {
      structuralType: newStructural,
      emotionalType,
      direction: '',
      consanguinity: 'auto',
      eventLabel: text(data.eventLabel),
      clinicalNotes: text(data.clinicalNotes),
      timeline: Array.isArray(data.timeline) ? data.timeline : [],
    },
  };
}
