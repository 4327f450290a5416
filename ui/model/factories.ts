// Constructors of new records. Every new node starts unplaced, at (0, 0).
import type {
  Gender,
  GenogramDocument,
  Identity,
  LifeSymbol,
  Link,
  LinkData,
  LinkId,
  NodeId,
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
