// What each node and link of the canvas carries in its `data`. The records are built by `canvas-elements.ts` from
// the displayed document and kept by reference while nothing of theirs changes, so memoised nodes and links draw
// again only when their own records do.
import type { Edge, Node } from '@xyflow/react';
import type { LinkDrawing, PersonMetadataView } from '../../render/index.ts';

export interface AnalysisDot {
  readonly couleur: string;
  readonly libelle: string;
}

/** What the analysis panel adds to a person: its dots, and whether it lies outside the highlighted category. */
export interface PersonAnalysis {
  readonly pastilles: readonly AnalysisDot[];
  readonly estompe: boolean;
}

export interface PersonCardData extends Record<string, unknown> {
  /** The displayed metadata (anonymised), or the real one while the person's first name is being typed. */
  readonly metadata: PersonMetadataView;
  /** Event badges shown under the symbol. */
  readonly evenements: boolean;
  readonly analyse?: PersonAnalysis;
  /** The first name is being typed on the symbol. */
  readonly editing?: boolean;
}

export interface UnionPointData extends Record<string, unknown> {
  /** Outside the highlighted analysis category: drawn faint and left to the pointer. */
  readonly estompe?: boolean;
}

export interface HouseholdFrameData extends Record<string, unknown> {
  /** The label as drawn (anonymised when anonymisation is on). */
  readonly label: string;
  /** The stored label the frame stands for; a click on the frame's label selects it. */
  readonly storedLabel: string;
  readonly width: number;
  readonly height: number;
  readonly selected: boolean;
  /** A frame that follows its members to leave others out: its outline as SVG path data, relative to the frame. */
  readonly outline?: string;
  /** Where the titles stand on such a frame, relative to the frame: one on each separate piece, the highest first. */
  readonly titles?: readonly { readonly x: number; readonly y: number }[];
}

export interface RelationData extends Record<string, unknown> {
  readonly drawing: LinkDrawing;
}

export type PersonFlowNode = Node<PersonCardData, 'genogram'>;
export type UnionFlowNode = Node<UnionPointData, 'union'>;
export type HouseholdFlowNode = Node<HouseholdFrameData, 'household'>;
export type CanvasFlowNode = PersonFlowNode | UnionFlowNode | HouseholdFlowNode;
export type RelationFlowEdge = Edge<RelationData, 'relation'>;
