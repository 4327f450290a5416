// What the workspace hands to everything mounted inside it: the canvas, the halo, the sheets, the panels, the
// documents and the help. Each of them receives one object, `{ workspace: WorkspaceApi }`: the working document as
// stored, the displayed document derived from it, the screen's view state, and one set of operations. The keyboard,
// the menus and the tests call the same operations, so a command means the same thing wherever it comes from.
//
// Types only. Changes here are additive: other screens code against these names.
import type { ReactNode } from 'react';
import type { AnalysisBadge, AnalysisResult, AnonymisationMode, Layer } from '../../analysis/index.ts';
import type {
  ClinicalKey,
  ConsanguinityMode,
  Direction,
  DisplayLink,
  EmotionalType,
  FiliationKind,
  Gender,
  GenderHistory,
  GenogramDocument,
  HouseholdFrame,
  LifeSymbol,
  LinkEvent,
  LinkId,
  NodeId,
  PersonEvent,
  PersonNode,
  Position,
  RelativeKind,
  RelativeOptions,
  StructuralType,
  UnionNode,
} from '../../model/index.ts';
import type { BackupStateName } from '../../storage/index.ts';

// ---------------------------------------------------------------------------------------------------------------
// The record

/** The open record without its document (the document is `WorkspaceApi.document`). */
export interface WorkspaceRecord {
  readonly id: string;
  readonly firstName: string;
  readonly lastName: string;
  readonly birthDate: string;
  readonly createdAt: string;
  readonly updatedAt: string;
  readonly exemple?: boolean;
  readonly lastExportAt?: string;
}

// ---------------------------------------------------------------------------------------------------------------
// View state

/** Link mode in progress: a couple to make, or a direct link of one quality or abuse kind. */
export type PendingLink =
  | { readonly kind: 'union'; readonly label: string }
  | {
      readonly kind: 'direct';
      readonly value: EmotionalType;
      readonly label: string;
      /** The start person's role for an abuse kind (`aToB`: the start person acts); stored relative to the new link's ends. */
      readonly direction?: Direction;
    };

/** Dialogs the workspace opens over itself. At most one is shown at a time. */
export type WorkspaceDialog = 'help' | 'guide' | 'print' | 'events' | 'duplicate';

/** Display state of the screen; none of it is saved with the record. */
export interface WorkspaceView {
  /** False until the record has been read (the screen then shows only the loading text). */
  readonly loaded: boolean;
  readonly selectedPersonId: NodeId | null;
  readonly selectedLinkId: LinkId | null;
  /** The stored (real) household label, even when the drawing shows replaced labels. */
  readonly selectedHousehold: string | null;
  /** The person whose first name is being typed on the canvas. */
  readonly renamingPersonId: NodeId | null;
  /** The person sheet is shown for the selected person. */
  readonly sheetOpen: boolean;
  readonly pendingLink: PendingLink | null;
  /** Guard text shown in the link-mode bar after a refusal. */
  readonly pendingLinkMessage: string | null;
  readonly analysisOpen: boolean;
  /** The isolated analysis key: a counter's, a missing field's or an inconsistency's `cle`. */
  readonly activeCategory: string | null;
  readonly layersOpen: boolean;
  /** Attach persons whose branches are folded. */
  readonly folded: ReadonlySet<NodeId>;
  readonly anonymisation: AnonymisationMode;
  readonly eventsShown: boolean;
  /** The dialog shown over the workspace, if any. */
  readonly dialog: WorkspaceDialog | null;
  /** True while any modal (the workspace's dialogs, confirmations, message boxes, password prompts) is open: the workspace then runs no command. */
  readonly modalOpen: boolean;
  readonly canUndo: boolean;
  readonly canRedo: boolean;
  /** Saving the record has failed since the screen opened, and no save has succeeded since. */
  readonly saveFailed: boolean;
  readonly backupState: BackupStateName;
  /** The last backup write failed and none has succeeded since. */
  readonly backupFailed: boolean;
  readonly exportReminder: boolean;
  /** Raised by one each time a person is selected from the keyboard: the halo then gives its first button the focus. */
  readonly haloFocusRequest: number;
}

// ---------------------------------------------------------------------------------------------------------------
// The displayed document
//
// Derived from the working document with memoised selectors, in this order: anonymisation → household frames →
// settled couple fields → kinship marks → drawing offsets → accessible descriptions → analysis dimming → folded
// branches removed. Kinship marks and drawing offsets are computed on the whole document before folding, so folding
// a branch moves nothing that stays visible. Nothing here is ever stored.

/** What the canvas needs to draw one person besides its (displayed) record. */
export interface PersonDisplay {
  /** Accessible description of the symbol. */
  readonly description: string;
  readonly eventsShown: boolean;
  /** The canvas shows the name field in place of the first name; `realFirstName` is what the field starts with. */
  readonly renaming: boolean;
  readonly realFirstName: string;
  readonly selected: boolean;
  /** Analysis badges while the analysis panel is open; empty otherwise. */
  readonly badges: readonly AnalysisBadge[];
  /** Outside the highlighted analysis category. */
  readonly dimmed: boolean;
  /** Number of persons hidden under this person's folded branch; 0 when not folded. */
  readonly foldedCount: number;
}

/** A person as drawn: anonymised metadata (the real metadata while it is being renamed). */
export interface DisplayedPerson extends PersonNode {
  readonly display: PersonDisplay;
}

export interface UnionDisplay {
  /** "Point d’union du couple". */
  readonly description: string;
  /** Outside the highlighted analysis category: drawn at opacity 0.15, without pointer events. */
  readonly dimmed: boolean;
  /** The union's couple (its partner link on `union-right`, else `union-left`) is the selected link. */
  readonly selected: boolean;
}

export interface DisplayedUnion extends UnionNode {
  readonly display: UnionDisplay;
}

export interface HouseholdDisplay {
  /** The stored label the frame stands for (its `data.label` may be a replacement under anonymisation). */
  readonly realLabel: string;
  readonly selected: boolean;
  /** Outside the highlighted analysis category: drawn at opacity 0.15, without pointer events. */
  readonly dimmed: boolean;
}

export interface DisplayedHousehold extends HouseholdFrame {
  readonly display: HouseholdDisplay;
}

export type DisplayedNode = DisplayedPerson | DisplayedUnion | DisplayedHousehold;

export interface LinkDisplay {
  readonly description: string;
  /** False for the `union-left` partner link of a union that also has one on `union-right`. */
  readonly focusable: boolean;
  readonly selected: boolean;
  /** Its two ends are not both inside the highlighted analysis category. */
  readonly dimmed: boolean;
}

/** A link as drawn: settled couple fields, kinship marks and drawing offsets on a copy. */
export interface DisplayedLink extends DisplayLink {
  readonly display: LinkDisplay;
}

export interface DisplayedDocument {
  /** Household frames first (drawn below), then persons and unions in document order; folded branches left out. */
  readonly nodes: readonly DisplayedNode[];
  readonly edges: readonly DisplayedLink[];
  /** Persons only, in document order (search, arrow keys, halo names). */
  readonly persons: readonly DisplayedPerson[];
  /** Node ids hidden by folded branches. */
  readonly hiddenIds: ReadonlySet<NodeId>;
  /** Foldable branches of the real document around the index patient. */
  readonly layers: readonly Layer[];
  readonly anonymised: boolean;
  /** Analysis of the real document while the panel is open, else null. */
  readonly analysis: AnalysisResult | null;
}

/** Names of the record as shown in the header, the canvas region's label and the documents. */
export interface WorkspaceTitle {
  /** The index patient's (or the record's) name, the anonymised name, "Dossier anonymisé" or "Sans nom". */
  readonly name: string;
  /** Whether `name` names someone (false for "Sans nom"): the canvas region is then labelled without it. */
  readonly named: boolean;
  /** "{age} ans", or empty. */
  readonly ageText: string;
  /** The index patient's real names (file names of exports), whatever the anonymisation. */
  readonly realFirstName: string;
  readonly realLastName: string;
}

// ---------------------------------------------------------------------------------------------------------------
// Operations

export type IdentityMember = keyof PersonNode['data']['metadata']['identity'];
/** Value type of each identity member. */
export interface IdentityValues {
  firstName: string;
  lastName: string;
  birthDate: string;
  deathDate: string;
  manualAge: string;
  gender: Gender;
  genderHistory: GenderHistory;
  isDeceased: boolean;
  lifeSymbol: LifeSymbol;
  clinical: readonly ClinicalKey[];
}

/** Metadata members other than the identity and `isPatient` (which has its own operation). */
export interface PersonFieldValues {
  pinned: boolean;
  household: string;
  clinicalNotes: string;
  timeline: readonly PersonEvent[];
}

/**
 * Link fields. `filiationKind` and `direction` are written on the link only; the others are mirrored on the other
 * partner link of a union.
 */
export interface LinkFieldValues {
  structuralType: StructuralType;
  emotionalType: EmotionalType;
  consanguinity: ConsanguinityMode;
  eventLabel: string;
  clinicalNotes: string;
  timeline: readonly LinkEvent[];
  dateUnion: string;
  dateSeparation: string;
  dateDivorce: string;
  dateDebut: string;
  dateFin: string;
  filiationKind: FiliationKind;
  direction: Direction;
}

/** Where a builder request comes from: a relative added from the halo is selected and put into renaming. */
export type BuildOrigin = 'halo' | 'sheet' | 'link-mode' | 'link-sheet';

/** A node moved by the canvas. */
export interface NodeMove {
  readonly id: NodeId;
  readonly position: Position;
}

/** Measured box of a node on the canvas (used by household frames and centring; never stored). */
export interface NodeSize {
  readonly id: NodeId;
  readonly width: number;
  readonly height: number;
}

/**
 * What the canvas gives the workspace so it can move the view (search, keyboard focus). Registered by the canvas
 * with `registerCanvas`; the workspace calls nothing while none is registered.
 */
export interface CanvasController {
  /** Centres the view on a canvas point at a zoom, animated over `durationMs`. */
  centreOn(point: Position, zoom: number, durationMs: number): void;
  /** Gives the keyboard focus to a node's symbol (the element carrying `data-id`). */
  focusNode(id: NodeId): void;
  fitView(): void;
}

/**
 * Every operation of the workspace. Edits record one history step (coalesced where typing makes many changes) and
 * are saved at once; refusals are shown in a message box and change nothing. Operations do nothing while a modal is
 * open unless they belong to that modal (the dialogs' own close operations).
 */
export interface WorkspaceOperations {
  // Selection -------------------------------------------------------------------------------------------------
  /** Selects a person (clears link, household and renaming); `openSheet` also opens its sheet and closes the panels (double-click). */
  selectPerson(id: NodeId, options?: { readonly openSheet?: boolean; readonly fromKeyboard?: boolean }): void;
  /** Selects a link (clears person, household, renaming and the sheet). */
  selectLink(id: LinkId): void;
  /** A click on a union node: selects its couple (the partner link on `union-right`, else on `union-left`). */
  selectUnion(unionId: NodeId): void;
  /** Selects a household by its stored label (a click on a frame's label). */
  selectHousehold(label: string): void;
  /** A click on the empty canvas: clears every selection, the pending link and its message, the renaming and the sheet. */
  clearSelection(): void;
  /** A person picked in the search: selected, and the view centred on it. */
  findPerson(id: NodeId): void;

  // Renaming on the canvas ------------------------------------------------------------------------------------
  startRename(id: NodeId): void;
  /** Stores the trimmed text as the first name (one history step per renaming) and ends the renaming. */
  commitRename(text: string): void;
  cancelRename(): void;

  // Building ---------------------------------------------------------------------------------------------------
  /** Adds a relative through the relationship builder; the new person's id, or null when refused. */
  addRelative(personId: NodeId, kind: RelativeKind, options: RelativeOptions, origin: BuildOrigin): NodeId | null;
  /** A direct link between two persons (`direction` relative to a→b); the new link's id, or null when refused. */
  linkPersons(
    a: NodeId,
    b: NodeId,
    quality: EmotionalType | undefined,
    options: {
      readonly direction?: Direction;
      readonly origin: BuildOrigin;
      /** A twin kind makes a twin link (its quality is then `normale`); `normal` by default. */
      readonly structuralType?: 'normal' | 'jumeaux' | 'jumeaux-mono';
    },
  ): LinkId | null;
  /** A new union (a marriage) with a on its left and b on its right; the new union's id, or null when refused. */
  makeCouple(a: NodeId, b: NodeId, origin: BuildOrigin): NodeId | null;
  /** Moves the child's filiation under one of the parent's unions; true when done. */
  attachAsChild(parent: NodeId, child: NodeId, options: { readonly unionId?: NodeId }): boolean;

  // Link mode --------------------------------------------------------------------------------------------------
  /** Starts link mode from the selected person. */
  startLinkMode(pending: PendingLink): void;
  /** A click (or Enter/Space) on a person during link mode. */
  completeLinkMode(personId: NodeId): void;
  cancelLinkMode(): void;

  // Editing fields --------------------------------------------------------------------------------------------
  /** A member of the person's identity (coalesced per person and member). */
  editIdentity<K extends IdentityMember>(personId: NodeId, member: K, value: IdentityValues[K]): void;
  /** `pinned`, `household`, `clinicalNotes` or `timeline` of the person's metadata. */
  editPersonField<K extends keyof PersonFieldValues>(personId: NodeId, field: K, value: PersonFieldValues[K]): void;
  /** Appends a new event (today's date, the default description); its index. */
  addPersonEvent(personId: NodeId): number;
  changePersonEvent<K extends keyof PersonEvent>(personId: NodeId, index: number, member: K, value: PersonEvent[K]): void;
  deletePersonEvent(personId: NodeId, index: number): void;
  /** Setting the flag clears it on every other person; clearing touches this person only. */
  setIndexPatient(personId: NodeId, isPatient: boolean): void;
  /** A field of a link; couple fields are mirrored on the union's other partner link; unknown dates are ignored. */
  editLinkField<K extends keyof LinkFieldValues>(linkId: LinkId, field: K, value: LinkFieldValues[K]): void;
  addLinkEvent(linkId: LinkId): number;
  changeLinkEvent<K extends keyof LinkEvent>(linkId: LinkId, index: number, member: K, value: LinkEvent[K]): void;
  deleteLinkEvent(linkId: LinkId, index: number): void;

  // Households -------------------------------------------------------------------------------------------------
  renameHousehold(oldLabel: string, newText: string): void;
  removeFromHousehold(personId: NodeId): void;
  dissolveHousehold(label: string): void;

  // Deleting ---------------------------------------------------------------------------------------------------
  /** Asks for confirmation, then deletes the person and its links; resolves true when deleted. */
  deletePerson(personId: NodeId): Promise<boolean>;
  /** Asks for confirmation (naming the cascade), then deletes the link; resolves true when deleted. */
  deleteLink(linkId: LinkId): Promise<boolean>;

  // Canvas reports ---------------------------------------------------------------------------------------------
  /** A drag begins: records the drag's single history step. */
  dragStart(ids: readonly NodeId[]): void;
  /** Positions during and at the end of a drag (no further history step). */
  moveNodes(moves: readonly NodeMove[]): void;
  dragEnd(): void;
  /** Measured sizes reported by the canvas. */
  reportSizes(sizes: readonly NodeSize[]): void;
  /** The canvas registers its view controller; the returned function unregisters it. */
  registerCanvas(controller: CanvasController): () => void;

  // Panels and layers ------------------------------------------------------------------------------------------
  openSheet(personId?: NodeId): void;
  closeSheet(): void;
  /** Opening closes the layers panel and the sheet. */
  setAnalysisOpen(open: boolean): void;
  setActiveCategory(key: string | null): void;
  /** Opening closes the analysis panel and the sheet. */
  setLayersOpen(open: boolean): void;
  /** Folds or unfolds a person's branch; a selection inside a folded branch is cleared. */
  setFolded(personId: NodeId, folded: boolean): void;
  unfoldAll(): void;
  setAnonymisation(mode: AnonymisationMode): void;
  setEventsShown(shown: boolean): void;

  // History and layout ----------------------------------------------------------------------------------------
  undo(): void;
  redo(): void;
  /** "Réorganiser le schéma": one undoable step, positions and order always applied. */
  relayout(): void;
  /** "Relier les demi-fratries". */
  linkHalfSiblings(): Promise<void>;

  // Documents and files -----------------------------------------------------------------------------------------
  openDialog(dialog: WorkspaceDialog): void;
  closeDialog(): void;
  exportImage(): Promise<void>;
  /** Writes the dossier file; true when a file was written (then `lastExportAt` is set). */
  exportDossier(): Promise<boolean>;
  /** Imports a dossier file into the open record, with its questions. */
  importDossier(file: File): Promise<void>;
  /** Asks the backup folder's permission again (the badge's action). */
  reauthorizeBackup(): Promise<void>;
  /** From the guide: starts a tour section (may go back to the list or open the example record). */
  startTour(section: string): void;
  /** Back to the list (flushes the pending backup first). */
  leave(): void;
}

/** The one object every mounted component receives. A new object on every change of any of its parts. */
export interface WorkspaceApi {
  readonly record: WorkspaceRecord;
  /** The working document as stored: the sheets, the analysis and the guards read this. */
  readonly document: GenogramDocument;
  /** What the canvas draws (anonymised, marked, dimmed, folded branches left out). */
  readonly displayed: DisplayedDocument;
  /** What the image and the print preview draw: as `displayed` without the analysis dimming and badges. */
  readonly printable: DisplayedDocument;
  readonly title: WorkspaceTitle;
  readonly view: WorkspaceView;
  readonly ops: WorkspaceOperations;
}

// ---------------------------------------------------------------------------------------------------------------
// Props of the mounted components (paths and export names are fixed)

/** `ui/screens/canvas/GenogramCanvas.tsx` → `GenogramCanvas`. `children` (the halo) is rendered inside the canvas library's provider, so node toolbars can attach to person boxes. */
export interface GenogramCanvasProps {
  readonly workspace: WorkspaceApi;
  readonly children?: ReactNode;
}

/** `ui/screens/halo/Halo.tsx` → `Halo`: rendered by the canvas as a child; shown for the selected person when it is not folded away. */
export interface HaloProps {
  readonly workspace: WorkspaceApi;
}

/** `ui/screens/halo/LinkModeBar.tsx` → `LinkModeBar`: the status bar at the bottom centre of the canvas region while a link is pending. */
export interface LinkModeBarProps {
  readonly workspace: WorkspaceApi;
}

/** `ui/screens/sheets/PersonSheet.tsx` → `PersonSheet`: mounted while a (not folded) person is selected and the sheet is open. */
export interface PersonSheetProps {
  readonly workspace: WorkspaceApi;
  readonly personId: NodeId;
}

/** `ui/screens/sheets/LinkSheet.tsx` → `LinkSheet`: mounted while a link is selected. */
export interface LinkSheetProps {
  readonly workspace: WorkspaceApi;
  readonly linkId: LinkId;
}

/** `ui/screens/sheets/HouseholdPanel.tsx` → `HouseholdPanel`: mounted while a household with members is selected. */
export interface HouseholdPanelProps {
  readonly workspace: WorkspaceApi;
  /** The stored label. */
  readonly label: string;
}

/** `ui/screens/panels/AnalysisPanel.tsx` → `AnalysisPanel` and `ui/screens/panels/LayersPanel.tsx` → `LayersPanel`: mounted while open. */
export interface SidePanelProps {
  readonly workspace: WorkspaceApi;
}

/** `ui/screens/documents/PrintPreview.tsx` → `PrintPreview`: draws `workspace.printable` with `workspace.title`. */
export interface PrintPreviewProps {
  readonly workspace: WorkspaceApi;
  readonly onClose: () => void;
}

/** `ui/screens/documents/EventsRecap.tsx` → `EventsRecap`: the displayed (anonymised) persons and links of `workspace.printable`. */
export interface EventsRecapProps {
  readonly workspace: WorkspaceApi;
  readonly onClose: () => void;
}

/** `ui/screens/help/HelpDialog.tsx` → `HelpDialog`. */
export interface HelpDialogProps {
  readonly workspace: WorkspaceApi;
  readonly onClose: () => void;
  /** Hands over to the guide. */
  readonly onOpenGuide: () => void;
}

/** `ui/screens/help/Guide.tsx` → `Guide`. `workspace` is absent when the guide is opened from the home screen. */
export interface GuideProps {
  readonly workspace?: WorkspaceApi;
  readonly onClose: () => void;
  readonly onStartTour: (section: string) => void;
  /**
   * Given on the home screen only: opens the example dossier. The guide shows its "Voir un exemple" button when it is
   * given and ignores the button while the returned promise runs.
   */
  readonly onOpenExample?: () => Promise<void>;
}

/** `ui/screens/workspace/Workspace.tsx` → `Workspace`, mounted by the application root. */
export interface WorkspaceProps {
  readonly recordId: string;
  readonly onBack: () => void;
  readonly onOpenRecord: (id: string) => void;
  readonly onStartTour: (section: string) => void;
}

/**
 * Hooks of the canvas's DOM the workspace's keyboard handling relies on: the canvas region carries
 * `data-visite="canevas"`; every focusable person or union symbol carries `data-id` with its node id (read through
 * `closest('[data-id]')`, never put into a CSS selector); the name field carries `data-visite="saisie-prenom"`.
 */
export const CANVAS_HOOKS = { region: 'canevas', nodeIdAttribute: 'data-id', nameField: 'saisie-prenom' } as const;

/**
 * Overlays drawn over the workspace that are not part of any panel (the tour's bubble, popovers) carry this
 * attribute: a press on them does not count as a press outside the open sheet, which would close it.
 */
export const OVERLAY_ATTRIBUTE = 'data-overlay';

/**
 * Reported (a bubbling event) by the element whose activation from the keyboard produces no click, such as a person
 * symbol chosen with Enter or Space: the guided tour counts it as a use of that element, as it counts a click.
 */
export const TOUR_ACTIVATION_EVENT = 'visite:activation';

/**
 * Announced on the window by the guided tour (detail `{ target }`, the step's `data-visite` name) when the element a
 * step points at has not been found for a few frames (and now and then while it stays missing): a drawing draws
 * only what is in its view, so the canvas brings a target it holds (the patient's symbol) into view when told.
 */
export const TOUR_TARGET_ABSENT_EVENT = 'visite:cible-absente';
