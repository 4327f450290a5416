// The parts of the document records that drawing reads. Model records satisfy these shapes; keeping them narrow
// lets the renderer take anonymised copies, fixtures and displayed links alike.

export interface Point {
  readonly x: number;
  readonly y: number;
}

/** A straight piece of a drawn line, from (x1, y1) to (x2, y2). */
export interface Segment {
  readonly x1: number;
  readonly y1: number;
  readonly x2: number;
  readonly y2: number;
}

export interface PersonEventView {
  readonly type?: string;
  readonly date?: string;
}

export interface IdentityView {
  readonly firstName?: string;
  readonly lastName?: string;
  readonly birthDate?: string;
  readonly deathDate?: string;
  readonly manualAge?: string;
  readonly gender?: string;
  readonly genderHistory?: string;
  readonly isDeceased?: boolean;
  readonly lifeSymbol?: string;
  readonly clinical?: readonly string[] | unknown;
}

export interface PersonMetadataView {
  readonly identity?: IdentityView;
  readonly isPatient?: boolean;
  readonly pinned?: boolean;
  readonly household?: string;
  readonly timeline?: readonly PersonEventView[] | unknown;
}

export interface NodeView {
  readonly id: string;
  readonly type?: string;
  readonly position: Point;
  readonly data?: { readonly metadata?: PersonMetadataView } | Record<string, unknown>;
  readonly width?: number;
  readonly height?: number;
}

/** Derived couple mark position of a union (canvas units). */
export interface CoupleMark {
  readonly x: number;
  readonly y: number;
}

export interface LinkDataView {
  readonly structuralType?: string;
  readonly emotionalType?: string;
  readonly direction?: string;
  readonly filiationKind?: string;
  readonly dateUnion?: string;
  readonly dateSeparation?: string;
  readonly dateDivorce?: string;
  readonly dateDebut?: string;
  readonly dateFin?: string;
  readonly eventLabel?: string;
  readonly consanguineous?: boolean;
  readonly incest?: boolean;
  readonly analyseEstompe?: boolean;
  readonly siblingStagger?: number;
  readonly filiationStagger?: number;
  readonly marqueCouple?: CoupleMark;
  readonly deportParallele?: number;
  /** The points between the two ends of a direct link drawn around the symbols of persons it does not join. */
  readonly detour?: readonly Point[];
}

export interface LinkView {
  readonly id: string;
  readonly source: string;
  readonly target: string;
  readonly sourceHandle?: string | null;
  readonly targetHandle?: string | null;
  readonly type?: string;
  readonly data?: LinkDataView;
}
