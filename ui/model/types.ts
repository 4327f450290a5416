// Records of the genogram document and the enumerations their fields take.
//
// Everything here is plain data, serialised as JSON as it stands. Records are readonly: an edit builds new
// records for what changed and keeps the others by reference (the history relies on it).

// ---------------------------------------------------------------------------------------------------------------
// Ids, coordinates, generations

/** Id of a person or union node (`patient`, `node-7`, `union-3`). Nodes and links share one id space. */
export type NodeId = string;
/** Id of a link (`edge-4`). */
export type LinkId = string;
/** Canvas unit, y downward. */
export type CanvasUnit = number;
/** Generation number: index patient 0, parents −1, children +1. */
export type Generation = number;

/** Top-left corner of a node's box. Exactly (0, 0) means the node is not placed yet. */
export interface Position {
  readonly x: CanvasUnit;
  readonly y: CanvasUnit;
}

/** Generation of every node, as computed by the layout's generation step. */
export type GenerationMap = ReadonlyMap<NodeId, Generation>;

/** Mutable id counter handed to the builder: the next number to allocate. Copied back into `nextId` on success. */
export interface IdCounter {
  value: number;
}

// ---------------------------------------------------------------------------------------------------------------
// Enumerations (values in their canonical or menu order; the empty text is a value where listed)

export const GENDERS = ['homme', 'femme', 'non-binaire', ''] as const;
export type Gender = (typeof GENDERS)[number];

export const GENDER_HISTORIES = ['', 'assignee-femme', 'assigne-homme'] as const;
export type GenderHistory = (typeof GENDER_HISTORIES)[number];

export const LIFE_SYMBOLS = ['', 'grossesse', 'fausse-couche', 'ivg', 'mort-ne'] as const;
export type LifeSymbol = (typeof LIFE_SYMBOLS)[number];

export const CLINICAL_KEYS = ['addiction', 'illnessPhysical', 'illnessMental', 'recovery'] as const;
export type ClinicalKey = (typeof CLINICAL_KEYS)[number];

export const EVENT_CATEGORIES = [
  'deuil',
  'sante',
  'psy',
  'migration',
  'travail',
  'scolarite',
  'justice',
  'violence',
  'autre',
] as const;
export type EventCategory = (typeof EVENT_CATEGORIES)[number];

export const STRUCTURAL_TYPES = [
  'mariage',
  'union-libre',
  'fiancailles',
  'separation',
  'divorce',
  'filiation',
  'germain',
  'jumeaux',
  'jumeaux-mono',
  'normal',
] as const;
export type StructuralType = (typeof STRUCTURAL_TYPES)[number];

export const UNION_KINDS = ['mariage', 'union-libre', 'fiancailles', 'separation', 'divorce'] as const;
export type UnionKind = (typeof UNION_KINDS)[number];
export const RUPTURE_KINDS = ['separation', 'divorce'] as const;
export type RuptureKind = (typeof RUPTURE_KINDS)[number];
export const SIBLING_KINDS = ['germain', 'jumeaux', 'jumeaux-mono'] as const;
export type SiblingKind = (typeof SIBLING_KINDS)[number];
export const TWIN_KINDS = ['jumeaux', 'jumeaux-mono'] as const;
export type TwinKind = (typeof TWIN_KINDS)[number];
/** The kinds a direct link is created with. */
export const DIRECT_KINDS = ['normal', 'germain', 'jumeaux', 'jumeaux-mono'] as const;
export type DirectKind = (typeof DIRECT_KINDS)[number];

export const FILIATION_KINDS = ['biologique', 'adoption', 'placement'] as const;
export type FiliationKind = (typeof FILIATION_KINDS)[number];

/** Relationship qualities; `normale` is the absence of a quality. */
export const RELATIONSHIP_QUALITIES = [
  'proche',
  'proche-conflictuelle',
  'fusionnelle',
  'fusionnelle-conflictuelle',
  'distante',
  'distante-conflictuelle',
  'conflictuelle',
  'rompue',
  'rompue-reparee',
  'normale',
] as const;
export type RelationshipQuality = (typeof RELATIONSHIP_QUALITIES)[number];

/** Abuse kinds: directional, offered only between two persons. */
export const ABUSE_KINDS = ['violence-physique', 'violence-psychologique', 'violence-sexuelle', 'negligence'] as const;
export type AbuseKind = (typeof ABUSE_KINDS)[number];

export const EMOTIONAL_TYPES = [...RELATIONSHIP_QUALITIES, ...ABUSE_KINDS] as const;
export type EmotionalType = RelationshipQuality | AbuseKind;

/** `aToB`: the source acts on the target; the empty text: not specified. */
export const DIRECTIONS = ['aToB', 'bToA', 'mutuelle', ''] as const;
export type Direction = (typeof DIRECTIONS)[number];

export const CONSANGUINITY_MODES = ['auto', 'force', 'off'] as const;
export type ConsanguinityMode = (typeof CONSANGUINITY_MODES)[number];

export const RELATIVE_KINDS = [
  'pere',
  'mere',
  'frere',
  'soeur',
  'demi-frere',
  'demi-soeur',
  'conjoint',
  'enfant',
] as const;
export type RelativeKind = (typeof RELATIVE_KINDS)[number];

/** Gender a relative kind gives the new person; none means chosen by the user. */
export const RELATIVE_KIND_GENDER: Readonly<Record<RelativeKind, Gender | undefined>> = {
  pere: 'homme',
  mere: 'femme',
  frere: 'homme',
  soeur: 'femme',
  'demi-frere': 'homme',
  'demi-soeur': 'femme',
  conjoint: undefined,
  enfant: undefined,
};

export const PERSON_HANDLES = ['top', 'bottom', 'right', 'left'] as const;
export type PersonHandle = (typeof PERSON_HANDLES)[number];
export const UNION_HANDLES = ['union-left', 'union-right', 'union-children'] as const;
export type UnionHandle = (typeof UNION_HANDLES)[number];
export type Handle = PersonHandle | UnionHandle;
/** The two sides of a union a partner link can end on. */
export type UnionSide = 'union-left' | 'union-right';

/** Special `unionId` option: a child with a partner outside the genogram. */
export const NEW_UNION = 'nouvelle-union';

// ---------------------------------------------------------------------------------------------------------------
// Nodes

export interface PersonEvent {
  /** Fuzzy date text, kept as typed. */
  readonly date: string;
  readonly description: string;
  readonly type: EventCategory;
}

export interface Identity {
  readonly firstName: string;
  readonly lastName: string;
  /** Fuzzy date text. For a perinatal entry: conception, loss or delivery. */
  readonly birthDate: string;
  readonly deathDate: string;
  /** Shown instead of the computed age (for a pregnancy, its term). */
  readonly manualAge: string;
  /** Lived gender identity. */
  readonly gender: Gender;
  /** Gender assigned at birth, when clinically relevant. */
  readonly genderHistory: GenderHistory;
  /** Read only through the deceased rule (`isDeceased` of the queries), never alone. */
  readonly isDeceased: boolean;
  /** Non-empty for a perinatal entry (drawn instead of the gender shape). */
  readonly lifeSymbol: LifeSymbol;
  /** Canonical order, no duplicates. */
  readonly clinical: readonly ClinicalKey[];
}

export interface PersonMetadata {
  readonly identity: Identity;
  readonly isPatient: boolean;
  /** The automatic layout keeps this person's horizontal position. */
  readonly pinned: boolean;
  /** Household label; persons with the same trimmed label live under one roof. */
  readonly household: string;
  readonly clinicalNotes: string;
  readonly timeline: readonly PersonEvent[];
}

/** Display properties the canvas adds while the user works; they carry no meaning in the model. */
export interface TransientViewProperties {
  readonly selected?: boolean;
  /** Measured box size; used for household frames and centring when present (80 × 95 otherwise). */
  readonly width?: number;
  readonly height?: number;
}

export interface PersonNode extends TransientViewProperties {
  readonly id: NodeId;
  readonly type: 'genogram';
  readonly position: Position;
  readonly data: { readonly metadata: PersonMetadata };
}

/** Junction of a couple and origin of its children; all couple information lives on its partner links. */
export interface UnionNode extends TransientViewProperties {
  readonly id: NodeId;
  readonly type: 'union';
  readonly position: Position;
  readonly data: Readonly<Record<string, never>>;
  readonly draggable: true;
}

export type GenogramNode = PersonNode | UnionNode;

// ---------------------------------------------------------------------------------------------------------------
// Links

export interface LinkEvent {
  readonly date: string;
  readonly description: string;
}

/**
 * Content of a link. Only `structuralType` is always present on a normalised link; readers take the defaults of
 * missing members through the readers in `document-queries.ts` (`emotionalTypeOf`, ...).
 */
export interface LinkData {
  readonly structuralType: StructuralType;
  readonly emotionalType?: EmotionalType;
  /** Who acts on whom; meaningful only together with an abuse kind. */
  readonly direction?: Direction;
  /** Free label written on the line, replaced on the drawing by the dates when any is set. */
  readonly eventLabel?: string;
  readonly clinicalNotes?: string;
  readonly timeline?: readonly LinkEvent[];
  /** Filiation links; missing reads as `biologique`. */
  readonly filiationKind?: FiliationKind;
  /** Partner links. */
  readonly consanguinity?: ConsanguinityMode;
  readonly dateUnion?: string;
  readonly dateSeparation?: string;
  readonly dateDivorce?: string;
  /** Period of a relationship between two persons (not partner, sibling or twin links). */
  readonly dateDebut?: string;
  readonly dateFin?: string;
  /** Class connectors only: the parent whose half-siblings this `germain` link joins. */
  readonly siblingClass?: NodeId;
}

/** Values computed for drawing, written only on copies handed to drawing; never stored. */
export interface DerivedLinkFields {
  readonly consanguineous?: boolean;
  /** Kinship label, or null when forced without a detected kinship. */
  readonly consanguinityDegree?: string | null;
  readonly incest?: boolean;
  readonly incestDegree?: string;
  readonly siblingStagger?: number;
  readonly filiationStagger?: number;
  readonly marqueCouple?: Position;
  readonly deportParallele?: number;
  /** Points between the two ends of a direct link drawn around the symbols of persons it does not join. */
  readonly detour?: readonly Position[];
}

export const DERIVED_LINK_FIELDS = [
  'consanguineous',
  'consanguinityDegree',
  'incest',
  'incestDegree',
  'siblingStagger',
  'filiationStagger',
  'marqueCouple',
  'deportParallele',
  'detour',
] as const satisfies readonly (keyof DerivedLinkFields)[];

export interface Link<D extends LinkData = LinkData> {
  readonly id: LinkId;
  readonly source: NodeId;
  readonly target: NodeId;
  readonly sourceHandle: Handle;
  readonly targetHandle: Handle;
  readonly type: 'relation';
  readonly data: D;
  readonly selected?: boolean;
}

/** A link copy prepared for drawing. */
export type DisplayLink = Link<LinkData & DerivedLinkFields>;

/** Role of a link, from its record: partner, then filiation, else direct. */
export type LinkRole = 'partner' | 'filiation' | 'direct';

// ---------------------------------------------------------------------------------------------------------------
// The document

/** Left-to-right node ids per generation (keys: generation as decimal text), as the last automatic layout left it. */
export type LayoutOrderRecord = Readonly<Record<string, readonly NodeId[]>>;

export interface GenogramDocument {
  /** Person and union nodes, in creation order. */
  readonly nodes: readonly GenogramNode[];
  /** All links, in creation order ("first" in queries means first here). */
  readonly edges: readonly Link[];
  /** Next number of the single id counter. */
  readonly nextId: number;
  readonly ordreDisposition?: LayoutOrderRecord;
}

/** An undo snapshot is the document as it was before a step. */
export type Snapshot = GenogramDocument;

// ---------------------------------------------------------------------------------------------------------------
// Couple fields

/** Couple fields reconciled between the two partner links of a union, in reconciliation order. */
export const RECONCILED_COUPLE_FIELDS = [
  'structuralType',
  'emotionalType',
  'consanguinity',
  'eventLabel',
  'clinicalNotes',
  'dateUnion',
  'dateSeparation',
  'dateDivorce',
] as const;
export type ReconciledCoupleField = (typeof RECONCILED_COUPLE_FIELDS)[number];
/** Every couple field, kept identical on both partner links of a union. */
export const COUPLE_FIELDS = [...RECONCILED_COUPLE_FIELDS, 'timeline'] as const;
export type CoupleField = (typeof COUPLE_FIELDS)[number];

export interface CoupleDisagreement {
  readonly unionId: NodeId;
  readonly champ: ReconciledCoupleField;
  readonly gauche: string;
  readonly droite: string;
  /** The right value, which is kept. */
  readonly retenu: string;
  readonly noeuds: readonly [unionId: NodeId, leftPartnerId: NodeId, rightPartnerId: NodeId];
}

export interface CoupleReconciliation {
  /** Per union id, the fields whose two values differed, with the value kept. */
  readonly settled: ReadonlyMap<NodeId, Readonly<Partial<Record<ReconciledCoupleField, string>>>>;
  /** In union order, then field order. */
  readonly disagreements: readonly CoupleDisagreement[];
}

// ---------------------------------------------------------------------------------------------------------------
// Relationship builder

/** Options of a relative request (the relation menu's form). */
export interface RelativeOptions {
  readonly firstName?: string;
  readonly lastName?: string;
  readonly gender?: Gender;
  readonly birthDate?: string;
  readonly lifeSymbol?: LifeSymbol;
  /** Half-siblings: the parent they share with the person. */
  readonly sharedParentId?: NodeId;
  /** Children: a union id, or `nouvelle-union` for a partner outside the genogram. */
  readonly unionId?: NodeId;
}

export interface GuardChoice {
  readonly key: 'sharedParentId' | 'unionId';
  readonly prompt: string;
  readonly options: readonly { readonly id: NodeId; readonly label: string }[];
}

export interface RelativeGuardResult {
  readonly blocked: boolean;
  readonly reason?: string;
  readonly choices?: GuardChoice;
}

export interface NodeCreatingResult {
  /** New unions and other new nodes first, the new person last. */
  readonly newNodes: readonly GenogramNode[];
  /** In creation order. */
  readonly newEdges: readonly Link[];
  readonly removedEdgeIds: readonly LinkId[];
  readonly newPersonId?: NodeId;
}

export interface LinkCreatingResult {
  readonly newEdges: readonly Link[];
}

export interface CoupleResult {
  readonly newNodes: readonly GenogramNode[];
  readonly newEdges: readonly Link[];
}

export interface HalfSiblingResult {
  readonly newEdges: readonly Link[];
  /** Links to remove, replaced by the connectors. */
  readonly retirees: readonly LinkId[];
  /** Links kept because they carry user input; `motif` lists those fields. */
  readonly conservees: readonly { readonly id: LinkId; readonly motif: string }[];
}

// ---------------------------------------------------------------------------------------------------------------
// Households

/** A piece of the area a household frame encloses. */
export interface FrameArea {
  readonly x: number;
  readonly y: number;
  readonly width: number;
  readonly height: number;
}

/** Derived on every drawing, never stored. */
export interface HouseholdFrame {
  /** "foyer:" followed by the label. */
  readonly id: string;
  readonly type: 'household';
  readonly position: Position;
  readonly data: {
    readonly label: string;
    readonly width: number;
    readonly height: number;
    /**
     * When the box around the members would hold someone who does not live there: the areas the frame follows
     * instead, relative to the frame's position (the frame's box is then the box around them).
     */
    readonly areas?: readonly FrameArea[];
  };
  readonly width: number;
  readonly height: number;
  readonly draggable: false;
  readonly selectable: false;
  readonly connectable: false;
  readonly focusable: false;
  readonly deletable: false;
  readonly zIndex: 0;
}
