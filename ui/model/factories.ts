// Constructors of new records. Every new node starts unplaced, at (0, 0).
import { translate } from '../i18n/index.ts';
import type {
  Gender,
  GenogramDocument,
  Identity,
  LifeSymbol,
  Link,
  LinkData,
  LinkEvent,
  LinkId,
  NodeId,
  PersonEvent,
  PersonMetadata,
  PersonNode,
  Position,
  StructuralType,
  UnionNode,
  UnionSide,
} from './types.ts';

export const UNPLACED: Position = Object.freeze({ x: 0, y: 0 });

/** Id of the first person of a new record. */
export const PATIENT_ID = 'patient';
/** Counter value of a new record (the patient took no number). */
export const FIRST_NEXT_ID = 2;

export function defaultIdentity(): Identity {
  return {
    firstName: '',
    lastName: '',
    birthDate: '',
    deathDate: '',
    manualAge: '',
    gender: '',
    genderHistory: '',
    isDeceased: false,
    lifeSymbol: '',
    clinical: [],
  };
}

export function defaultMetadata(identity: Identity = defaultIdentity()): PersonMetadata {
  return { identity, isPatient: false, pinned: false, household: '', clinicalNotes: '', timeline: [] };
}

export interface PersonFields {
  readonly firstName?: string;
  readonly lastName?: string;
  readonly gender?: Gender;
  readonly birthDate?: string;
  readonly lifeSymbol?: LifeSymbol;
}

export function createPersonNode(id: NodeId, fields: PersonFields = {}): PersonNode {
  const identity: Identity = {
    ...defaultIdentity(),
    firstName: fields.firstName ?? '',
    lastName: fields.lastName ?? '',
    gender: fields.gender ?? '',
    birthDate: fields.birthDate ?? '',
    lifeSymbol: fields.lifeSymbol ?? '',
  };
  return { id, type: 'genogram', position: UNPLACED, data: { metadata: defaultMetadata(identity) } };
}

export function createPatientNode(firstName = '', lastName = '', birthDate = ''): PersonNode {
  const node = createPersonNode(PATIENT_ID, { firstName, lastName, birthDate });
  return { ...node, data: { metadata: { ...node.data.metadata, isPatient: true } } };
}

export function createUnionNode(id: NodeId): UnionNode {
  return { id, type: 'union', position: UNPLACED, data: {}, draggable: true };
}

export function defaultLinkData<T extends StructuralType>(structuralType: T): LinkData & { structuralType: T } {
  return { structuralType, emotionalType: 'normale', direction: '', eventLabel: '', clinicalNotes: '', timeline: [] };
}

/** A partner link from a person to one side of a union; the person's handle faces the union. */
export function createPartnerLink(id: LinkId, personId: NodeId, unionId: NodeId, side: UnionSide): Link {
  return {
    id,
    source: personId,
    target: unionId,
    sourceHandle: side === 'union-left' ? 'right' : 'left',
    targetHandle: side,
    type: 'relation',
    data: defaultLinkData('mariage'),
  };
}

/** A filiation link to a child, from a union (`union-children`) or from a single person (`bottom`). */
export function createFiliationLink(id: LinkId, source: NodeId, sourceKind: 'union' | 'person', childId: NodeId): Link {
  return {
    id,
    source,
    target: childId,
    sourceHandle: sourceKind === 'union' ? 'union-children' : 'bottom',
    targetHandle: 'top',
    type: 'relation',
    data: defaultLinkData('filiation'),
  };
}

/** The document of a new record: the index patient alone. */
export function createDocument(firstName = '', lastName = '', birthDate = ''): GenogramDocument {
  return { nodes: [createPatientNode(firstName, lastName, birthDate)], edges: [], nextId: FIRST_NEXT_ID };
}

/** Today's date in universal time, written year-month-day. */
export function utcCalendarDate(now: Date): string {
  return now.toISOString().slice(0, 10);
}

/** A new dated event of a person, as the user creates it: today, "Nouvel événement", category `autre`. */
export function createPersonEvent(now: Date, description = translate('evenement.nouveau')): PersonEvent {
  return { date: utcCalendarDate(now), description, type: 'autre' };
}

/** A new event of a relationship: like a person event, without a category. */
export function createLinkEvent(now: Date, description = translate('evenement.nouveau')): LinkEvent {
  return { date: utcCalendarDate(now), description };
}
