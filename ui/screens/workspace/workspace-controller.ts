// The working copy of one open record and every operation on it, outside React so tests can drive it with domain
// verbs. The screen subscribes to it and draws `api`.
//
// One edit: the operation computes the new document with a pure function, the history records the document as it
// was (one step, or joined to the previous one for a burst of typing), the new document replaces the old, the
// selection is pruned of ids that are gone, the layout runs when the structure changed, and the record is saved
// through a queue where the last state wins, once the changes pause (a burst of typing is sealed once, not on every
// key); two seconds after the last change the backup file is written. Closing, locking or hiding the page writes
// what is waiting at once.
import { isAnonymising, type AnonymisationMode } from '../../analysis/index.ts';
import { subscribeLocale, translate } from '../../i18n/index.ts';
import {
  LayoutClient,
  applyLayoutResult,
  applyReorganisation,
  layoutKey,
  positionsMoved,
  type LayoutOutcome,
  type LayoutPort,
} from '../../layout/index.ts';
import {
  addRelative as buildRelative,
  applyBuilderResult,
  attachAsChild as buildAttachment,
  createHistory,
  createLinkEvent,
  createPersonEvent,
  dissolveHousehold as dissolveHouseholdIn,
  findNode,
  historyKeys,
  householdAfterRename,
  householdMembers,
  householdRenameKey,
  importedDocument,
  isPartnerLink,
  linkFieldKey,
  isPersonNode,
  linkAsCouple,
  linkHalfSiblings as buildHalfSiblingConnectors,
  linkPersons as buildLink,
  openStoredDocument,
  removeFromHousehold as removeFromHouseholdIn,
  removeLinks,
  removeNodes,
  renameHousehold as renameHouseholdIn,
  type Direction,
  type EmotionalType,
  type GenogramDocument,
  type History,
  type IdCounter,
  type LayoutOrderRecord,
  type Link,
  type LinkId,
  type NodeId,
  type PersonNode,
  type RelativeKind,
  type RelativeOptions,
} from '../../model/index.ts';
import {
  buildDossierFile,
  dossierFileName,
  exportReminderDue,
  importDossier as readDossierFile,
  type BackupStateName,
  type GenogramContent,
  type ImportSource,
  type PatientRecord,
} from '../../storage/index.ts';
import { createBackupScheduler, type BackupScheduler } from '../../storage/backup-scheduler.ts';
import { linkModeOutcome, storedDirection } from '../halo/link-mode.ts';
import type { AppServices } from '../root/services.ts';
import type {
  BuildOrigin,
  CanvasController,
  IdentityMember,
  IdentityValues,
  LinkFieldValues,
  NodeMove,
  NodeSize,
  PendingLink,
  PersonFieldValues,
  WorkspaceApi,
  WorkspaceDialog,
  WorkspaceOperations,
  WorkspaceRecord,
  WorkspaceView,
} from './contracts.ts';
import * as edits from './document-edits.ts';
import { createDisplayDeriver } from './displayed-document.ts';
import { recordIdentity, workspaceTitle } from './title.ts';

/** Settings key of the note the half-sibling migration leaves. */
export const MIGRATION_NOTE_SETTING = 'journal-migration-fratrie';
/** Zoom and duration of the view's move to a person picked in the search. */
export const FIND_ZOOM = 1.1;
export const FIND_DURATION_MS = 400;
const UNMEASURED = { width: 80, height: 95 };
/**
 * A change is saved once no other has come for this long, and never later than `SAVE_MAX_WAIT_MS` after the first
 * change not yet saved: sealing a large record takes longer than a frame, and doing it on every key would make typing
 * stutter.
 */
export const SAVE_QUIET_MS = 300;
export const SAVE_MAX_WAIT_MS = 2000;

export interface WorkspaceTimers {
  setTimeout(run: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

/** What the controller needs from the application and the screen around it. */
export interface WorkspaceEnvironment {
  readonly services: Pick<AppServices, 'records' | 'vault' | 'settings' | 'backup' | 'files' | 'now'>;
  readonly confirm: (text: string) => Promise<boolean>;
  readonly alert: (text: string) => Promise<void>;
  readonly askPassword: (message: string) => Promise<string | null>;
  /** The error journal (a short French tag, then the message). */
  readonly journal: (message: string, stack?: string) => void;
  readonly layoutPort: LayoutPort;
  /** Save and backup debounce timers; real ones by default. */
  readonly timers?: WorkspaceTimers;
  /** Whether a modal of the kit is open (commands are then ignored). */
  readonly modalOpen: () => boolean;
  readonly navigation: {
    back(): void;
    openRecord(id: string): void;
    startTour(section: string): void;
  };
  /** Makes and downloads the PNG image of `printable` (the documents' export). */
  readonly exportImage?: (api: WorkspaceApi) => Promise<void>;
}

/** The view state the controller keeps; the rest of `WorkspaceView` is read from the history, the kit and the record. */
export type ViewState = Omit<WorkspaceView, 'canUndo' | 'canRedo' | 'modalOpen' | 'exportReminder'>;
type Mutable<T> = { -readonly [K in keyof T]: T[K] };

/** Nothing selected, renamed, inspected or about to be linked. */
const NO_SELECTION = {
  selectedPersonId: null,
  selectedLinkId: null,
  selectedHousehold: null,
  renamingPersonId: null,
  sheetOpen: false,
  pendingLink: null,
  pendingLinkMessage: null,
} as const satisfies Partial<ViewState>;

export const INITIAL_VIEW: ViewState = {
  loaded: false,
  ...NO_SELECTION,
  analysisOpen: false,
  activeCategory: null,
  layersOpen: false,
  folded: new Set(),
  anonymisation: 'aucun',
  eventsShown: true,
  dialog: null,
  saveFailed: false,
  backupState: 'off',
  backupFailed: false,
  haloFocusRequest: 0,
};

const EMPTY_DOCUMENT: GenogramDocument = { nodes: [], edges: [], nextId: 2 };

function errorMessage(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

/** Whether two remembered layout orders hold the same rows. */
function sameOrder(a: LayoutOrderRecord | undefined, b: LayoutOrderRecord | undefined): boolean {
  if (a === b) return true;
  if (!a || !b) return false;
  const keys = Object.keys(b);
  if (Object.keys(a).length !== keys.length) return false;
  return keys.every((key) => {
    const left = a[key];
    const right = b[key];
    return Array.isArray(left) && left.length === right.length && left.every((id, i) => id === right[i]);
  });
}

export class WorkspaceController {
  private document: GenogramDocument = EMPTY_DOCUMENT;
  private record: WorkspaceRecord | null = null;
  private view: ViewState = INITIAL_VIEW;
  private sizes: ReadonlyMap<NodeId, { width: number; height: number }> = new Map();
  private readonly history: History;
  private readonly derive = createDisplayDeriver();
  private readonly listeners = new Set<() => void>();
  private readonly layout: LayoutClient;
  private readonly backup: BackupScheduler;
  private canvas: CanvasController | null = null;
  private linkStart: NodeId | null = null;

  /** A user change has been made: from then on every change is saved (opening only to look saves nothing). */
  private edited = false;
  /** Closed or locking: no more edits are taken. */
  private stopped = false;
  private dragging = false;
  private dragMoved = false;

  // Layout: the key of the document the last applied result was computed for, and of the run in flight.
  private appliedLayoutKey: string | null = null;
  private requestedLayoutKey: string | null = null;
  private reorganiseNext = false;
  /** An import replaced the document: the view fits it again once its layout is in place. */
  private fitAfterLayout = false;
  private layoutRuns = 0;

  // Saving: one write at a time, started once the changes pause; changes during a write wait for the next pause,
  // the last state winning.
  private saving: Promise<void> | null = null;
  private saveWanted = false;
  private saveTimer: unknown = null;
  private unsavedSince: number | null = null;
  private readonly timers: WorkspaceTimers;

  private apiCache: WorkspaceApi | null = null;
  private changesSinceApi: 'none' | 'field' | 'other' = 'none';
  private readonly fieldChangeApis = new WeakSet<WorkspaceApi>();
  readonly ops: WorkspaceOperations;

  constructor(private readonly env: WorkspaceEnvironment) {
    this.timers = env.timers ?? {
      setTimeout: (run, ms) => globalThis.setTimeout(run, ms),
      clearTimeout: (handle) => globalThis.clearTimeout(handle as ReturnType<typeof setTimeout>),
    };
    this.history = createHistory({ now: () => env.services.now() });
    this.history.subscribe(() => this.changed('history'));
    this.layout = new LayoutClient(env.layoutPort);
    this.backup = createBackupScheduler(() => void this.backupFailed(), env.timers);
    this.ops = this.makeOperations();
    // Titles and descriptions are texts of the current language.
    this.unsubscribeLocale = subscribeLocale(() => this.changed());
  }

  private readonly unsubscribeLocale: () => void;

  // ------------------------------------------------------------------------------------------------------------
  // Store interface

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  /** The api as it stands; the same object until something changes. */
  getApi = (): WorkspaceApi => {
    if (this.apiCache) return this.apiCache;
    const record = this.record ?? { id: '', firstName: '', lastName: '', birthDate: '', createdAt: '', updatedAt: '' };
    const flags = this.history.flags();
    const view: WorkspaceView = {
      ...this.view,
      canUndo: flags.canUndo,
      canRedo: flags.canRedo,
      modalOpen: this.view.dialog !== null || this.env.modalOpen(),
      exportReminder: exportReminderDue(this.document.nodes.length, record.lastExportAt, new Date(this.env.services.now())),
    };
    const forms = this.derive({ document: this.document, sizes: this.sizes, ...this.view });
    this.apiCache = {
      record,
      document: this.document,
      displayed: forms.displayed,
      get printable() {
        return forms.printable;
      },
      title: workspaceTitle(this.document.nodes, record, this.view.anonymisation, new Date(this.env.services.now())),
      view,
      ops: this.ops,
    };
    if (this.changesSinceApi === 'field') this.fieldChangeApis.add(this.apiCache);
    this.changesSinceApi = 'none';
    return this.apiCache;
  };

  get current(): GenogramDocument {
    return this.document;
  }

  /**
   * Something the api shows changed. `field`: only the values of fields (a name typed, a date…), which the canvas may
   * draw a moment later than the field itself; `history`: only the undo and redo flags.
   */
  private changed(kind: 'field' | 'history' | 'other' = 'other'): void {
    this.apiCache = null;
    if (kind === 'other') this.changesSinceApi = 'other';
    else if (kind === 'field' && this.changesSinceApi === 'none') this.changesSinceApi = 'field';
    for (const listener of [...this.listeners]) listener();
  }

  /**
   * Whether everything that changed between this api and the one before it was the values of fields: the canvas may
   * then catch up after the keystroke is drawn instead of within it.
   */
  isFieldChange(api: WorkspaceApi): boolean {
    return this.fieldChangeApis.has(api);
  }

  private setView(patch: Partial<ViewState>): void {
    this.view = { ...this.view, ...patch };
    this.changed();
  }

  // ------------------------------------------------------------------------------------------------------------
  // Opening and closing

  /** Reads the record; resolves false (after saying why) when it cannot be opened. */
  async open(recordId: string): Promise<boolean> {
    let stored: PatientRecord | undefined;
    try {
      stored = await this.env.services.records.getPatient(recordId);
    } catch (error) {
      console.error('Ouverture du dossier impossible :', error);
      await this.env.alert(translate('canevas.err.ouverture', { motif: errorMessage(error) }));
      return false;
    }
    if (!stored) {
      await this.env.alert(translate('canevas.err.introuvable'));
      return false;
    }
    if (this.stopped) return false;
    const { nodes, edges, nextId, ordreDisposition, ...rest } = stored;
    this.record = rest;
    this.document = openStoredDocument({ nodes, edges, nextId, ordreDisposition });
    this.view = { ...this.view, loaded: true };
    this.changed();
    this.runLayoutIfNeeded();
    void this.refreshBackupState();
    return true;
  }

  /** Stops taking edits, writes what waits to be saved and the pending backup at once (closing or locking). */
  async flush(): Promise<void> {
    this.stopped = true;
    this.dragging = false;
    await this.savesSettled();
    await this.backup.flush();
  }

  /** The screen goes away: flush, then forget the layout worker. */
  async close(): Promise<void> {
    await this.flush();
    this.unsubscribeLocale();
    this.layout.dispose();
  }

  // ------------------------------------------------------------------------------------------------------------
  // Changing the document

  /** A user edit: one history step (joined to the previous one when the key repeats within the window). */
  private commit(next: GenogramDocument, key?: string): boolean {
    if (this.stopped || next === this.document) return false;
    this.history.recordStep(this.document, key);
    // Edits joined by a key are the values of fields (names, dates, notes, labels).
    this.replace(next, true, true, key !== undefined);
    return true;
  }

  /** Puts a document in place (an edit, undo, redo, import or a layout result). */
  private replace(next: GenogramDocument, byUser: boolean, save = true, fieldEdit = false): void {
    this.document = next;
    if (byUser) this.edited = true;
    const view = this.view;
    this.pruneView();
    this.changed(fieldEdit && this.view === view ? 'field' : 'other');
    this.runLayoutIfNeeded();
    if (save) this.documentChanged();
  }

  /** Drops the selection, renaming and pending link whose ids are gone or hidden. */
  private pruneView(): void {
    const ids = new Set(this.document.nodes.map((n) => n.id));
    const links = new Set(this.document.edges.map((l) => l.id));
    const { hiddenIds } = this.derive({ document: this.document, sizes: this.sizes, ...this.view }).displayed;
    const present = (id: NodeId | null) => id !== null && ids.has(id) && !hiddenIds.has(id);
    const patch: Partial<Mutable<ViewState>> = {};
    const v = this.view;
    if (v.selectedPersonId !== null && !present(v.selectedPersonId)) {
      patch.selectedPersonId = null;
      patch.sheetOpen = false;
    }
    if (v.renamingPersonId !== null && !present(v.renamingPersonId)) patch.renamingPersonId = null;
    if (v.selectedLinkId !== null) {
      const link = this.document.edges.find((l) => l.id === v.selectedLinkId);
      if (!link || !links.has(link.id) || hiddenIds.has(link.source) || hiddenIds.has(link.target)) patch.selectedLinkId = null;
    }
    if (v.selectedHousehold !== null && householdMembers(this.document.nodes, v.selectedHousehold).every((m) => hiddenIds.has(m.id))) {
      patch.selectedHousehold = null;
    }
    if (v.pendingLink !== null && (this.linkStart === null || !present(this.linkStart))) {
      patch.pendingLink = null;
      patch.pendingLinkMessage = null;
      this.linkStart = null;
    }
    if (Object.keys(patch).length > 0) this.view = { ...v, ...patch };
  }

  private documentChanged(): void {
    if (!this.edited || this.record === null) return;
    if (!this.dragging) this.save();
    if (this.view.backupState === 'ready') this.scheduleBackup();
  }

  // ------------------------------------------------------------------------------------------------------------
  // Layout

  private runLayoutIfNeeded(): void {
    if (!this.view.loaded) return;
    const key = layoutKey(this.document.nodes, this.document.edges);
    if (key === this.appliedLayoutKey && !this.reorganiseNext) return;
    if (key === this.requestedLayoutKey) return;
    void this.requestLayout();
  }

  private async requestLayout(): Promise<void> {
    const document = this.document;
    const key = layoutKey(document.nodes, document.edges);
    this.requestedLayoutKey = key;
    this.layoutRuns += 1;
    let outcome: LayoutOutcome<GenogramDocument> | null;
    try {
      outcome = await this.layout.layout(document);
    } catch (error) {
      if (this.requestedLayoutKey === key) this.requestedLayoutKey = null;
      console.error('Mise en page impossible :', error);
      this.env.journal(`mise-en-page: ${errorMessage(error)}`, error instanceof Error ? error.stack : undefined);
      return;
    }
    // A newer run was asked for: its own reply will be applied.
    if (outcome === null || this.stopped) return;
    this.requestedLayoutKey = null;
    if (outcome.document !== this.document) {
      // An edit came in while the layout ran. When it changed the structure again its own run is already on its way
      // (or follows now); when it did not (a name typed right after adding a relative), this result is dropped all
      // the same and the layout runs again on the document as it is, so a new person never stays unplaced.
      this.runLayoutIfNeeded();
      return;
    }
    const reorganise = this.reorganiseNext;
    this.reorganiseNext = false;
    const first = this.appliedLayoutKey === null;
    const fit = first || this.fitAfterLayout;
    this.fitAfterLayout = false;
    this.appliedLayoutKey = key;
    // A record opened as it was left is laid out the same: nothing to put in place, draw again or fit.
    if (!reorganise && !positionsMoved(document.nodes, outcome.result.places) && sameOrder(document.ordreDisposition, outcome.result.ordre)) return;
    const next = reorganise ? applyReorganisation(document, outcome.result) : applyLayoutResult(document, outcome.result);
    // The layout follows the change that caused it: it is not a step of its own, and it saves only when the user
    // has changed something (opening a record to look at it writes nothing).
    if (next !== document) {
      this.replace(next, false);
      // The view fits the whole genogram when the record opens: the canvas fitted what it was first given, which
      // for a record never laid out was every person on one spot.
      // So does an imported family, which the view left framed on what was there before.
      if (fit) this.fitViewSoon();
    }
  }

  private fitViewSoon(): void {
    const frame = (globalThis as { requestAnimationFrame?: (run: () => void) => unknown }).requestAnimationFrame;
    if (typeof frame !== 'function') return;
    // Two frames: the canvas draws the new places, then measures them.
    frame(() => frame(() => this.canvas?.fitView()));
  }

  /** Number of layout runs asked for so far (tests and benchmarks). */
  get layoutRunCount(): number {
    return this.layoutRuns;
  }

  /** The key the last applied layout was computed for. */
  get appliedKey(): string | null {
    return this.appliedLayoutKey;
  }

  // ------------------------------------------------------------------------------------------------------------
  // Saving and backup

  private recordForSave(): PatientRecord {
    const record = this.record!;
    const identity = recordIdentity(this.document.nodes, record);
    const { nodes, edges, nextId, ordreDisposition } = this.document;
    const saved: PatientRecord = { ...record, ...identity, nodes, edges, nextId };
    if (ordreDisposition !== undefined) saved.ordreDisposition = ordreDisposition;
    return saved;
  }

  /** Asks for the record to be saved once the changes pause (`now`: at once). */
  private save(now = false): void {
    this.saveWanted = true;
    this.unsavedSince ??= this.env.services.now();
    // A write under way asks again for what came meanwhile when it ends.
    if (this.saving) return;
    if (this.saveTimer !== null) this.timers.clearTimeout(this.saveTimer);
    const wait = now || this.stopped ? 0 : Math.max(0, Math.min(SAVE_QUIET_MS, this.unsavedSince + SAVE_MAX_WAIT_MS - this.env.services.now()));
    this.saveTimer = this.timers.setTimeout(() => {
      this.saveTimer = null;
      void this.startSave();
    }, wait);
  }

  private startSave(): Promise<void> {
    if (this.saving) return this.saving;
    if (this.saveTimer !== null) {
      this.timers.clearTimeout(this.saveTimer);
      this.saveTimer = null;
    }
    this.saving = this.writeRecord().finally(() => {
      this.saving = null;
      // Changes made while the record was being written: saved at the next pause (at once when closing).
      if (this.saveWanted) this.save(this.stopped);
    });
    return this.saving;
  }

  private async writeRecord(): Promise<void> {
    this.saveWanted = false;
    this.unsavedSince = null;
    const record = this.recordForSave();
    try {
      const saved = await this.env.services.records.savePatient(record);
      if (this.record) this.record = { ...this.record, updatedAt: saved?.updatedAt ?? this.record.updatedAt };
      if (this.view.saveFailed) {
        this.env.journal('enregistrement-dossier: rétabli, le dossier est de nouveau enregistré');
        this.setView({ saveFailed: false });
      }
    } catch (error) {
      console.error('Enregistrement du dossier impossible :', error);
      this.env.journal(`enregistrement-dossier: ${errorMessage(error)}`, error instanceof Error ? error.stack : undefined);
      if (!this.view.saveFailed) this.setView({ saveFailed: true });
    }
  }

  /** Writes what waits to be saved without waiting for the pause (the page is being hidden or left). */
  saveNow(): Promise<void> {
    return this.saveWanted || this.saving ? this.savesSettled() : Promise.resolve();
  }

  /** Resolves once every change made so far has been written (or its write has failed); starts a waiting save now. */
  async savesSettled(): Promise<void> {
    while (this.saving || this.saveWanted) {
      if (this.saving) await this.saving;
      else await this.startSave();
    }
  }

  private scheduleBackup(): void {
    const record = this.recordForSave();
    const genogram: GenogramContent = { nodes: record.nodes, edges: record.edges, nextId: record.nextId, ordreDisposition: record.ordreDisposition };
    this.backup.schedule(async () => {
      const written = await this.env.services.backup.runBackup(record, genogram);
      if (written && this.view.backupFailed) this.setView({ backupFailed: false });
      return written;
    });
  }

  private async backupFailed(): Promise<void> {
    if (!this.view.backupFailed) this.setView({ backupFailed: true });
    await this.refreshBackupState();
  }

  private async refreshBackupState(): Promise<void> {
    let state: BackupStateName;
    try {
      state = (await this.env.services.backup.readBackupState()).state;
    } catch {
      state = 'off';
    }
    if (state !== this.view.backupState) this.setView({ backupState: state });
  }

  // ------------------------------------------------------------------------------------------------------------
  // Operations

  private guardedBuild<T>(messageKey: string, build: (counter: IdCounter) => T): { result: T; counter: IdCounter } | null {
    if (this.stopped) return null;
    const counter: IdCounter = { value: this.document.nextId };
    try {
      return { result: build(counter), counter };
    } catch (error) {
      void this.env.alert(translate(messageKey, { motif: errorMessage(error) }));
      return null;
    }
  }

  private personLabel(personId: NodeId): string {
    const person = findNode(this.document.nodes, personId);
    if (!isPersonNode(person) || isAnonymising(this.view.anonymisation)) return translate('canevas.supprimer.cettePersonne');
    const identity = person.data.metadata.identity;
    const name = `${identity.firstName ?? ''} ${identity.lastName ?? ''}`.trim();
    return name || translate('canevas.supprimer.cettePersonne');
  }

  private selectPersonNow(id: NodeId, openSheet: boolean, fromKeyboard: boolean): void {
    if (!isPersonNode(findNode(this.document.nodes, id))) return;
    const patch: Partial<Mutable<ViewState>> = {
      selectedPersonId: id,
      selectedLinkId: null,
      selectedHousehold: null,
      renamingPersonId: this.view.renamingPersonId === id ? id : null,
    };
    if (openSheet) Object.assign(patch, { sheetOpen: true, analysisOpen: false, layersOpen: false, activeCategory: null });
    else if (this.view.selectedPersonId !== id) patch.sheetOpen = false;
    if (fromKeyboard) patch.haloFocusRequest = this.view.haloFocusRequest + 1;
    this.setView(patch);
  }

  private completeLink(personId: NodeId): void {
    const pending = this.view.pendingLink;
    if (!pending) return;
    // The halo's link-mode rules decide; the workspace carries the answer out.
    const outcome = linkModeOutcome(pending, this.linkStart, personId, this.document.edges);
    if (outcome.kind === 'refused') {
      this.setView({ pendingLinkMessage: outcome.message });
      return;
    }
    this.endLinkMode();
    if (outcome.kind === 'couple') this.makeCouple(outcome.start, outcome.other, 'link-mode');
    else this.linkPersons(outcome.start, outcome.other, outcome.quality, { direction: outcome.direction, origin: 'link-mode' });
  }

  private endLinkMode(): void {
    this.linkStart = null;
    this.setView({ pendingLink: null, pendingLinkMessage: null });
  }

  private linkPersons(
    a: NodeId,
    b: NodeId,
    quality: EmotionalType | undefined,
    options: { direction?: Direction; origin: BuildOrigin; structuralType?: 'normal' | 'jumeaux' | 'jumeaux-mono' },
  ): LinkId | null {
    const built = this.guardedBuild('canevas.err.creerLien', (counter) =>
      buildLink(a, b, quality, this.document.nodes, this.document.edges, counter, options.structuralType),
    );
    if (!built) return null;
    let newEdges: readonly Link[] = built.result.newEdges;
    const link = newEdges[0];
    if (!link) return null;
    if (options.direction !== undefined) {
      // The builder may put the older generation at the source: the start person keeps the role chosen.
      const direction = storedDirection(options.direction, a, link);
      newEdges = [{ ...link, data: { ...link.data, direction } }, ...newEdges.slice(1)];
    }
    this.commit(applyBuilderResult(this.document, { newEdges }, built.counter));
    if (options.origin === 'link-sheet' || options.origin === 'link-mode') {
      this.setView({ selectedLinkId: link.id, selectedPersonId: null, selectedHousehold: null, renamingPersonId: null, sheetOpen: false });
    }
    return link.id;
  }

  private makeCouple(a: NodeId, b: NodeId, origin: BuildOrigin): NodeId | null {
    const built = this.guardedBuild('canevas.err.creerCouple', (counter) => linkAsCouple(a, b, this.document.nodes, this.document.edges, counter));
    if (!built) return null;
    this.commit(applyBuilderResult(this.document, built.result, built.counter));
    const union = built.result.newNodes.find((n) => n.type === 'union');
    if (origin === 'link-mode' && union) {
      const couple = this.coupleLinkOf(union.id);
      if (couple) this.setView({ selectedLinkId: couple, selectedPersonId: null, renamingPersonId: null, sheetOpen: false });
    }
    return union?.id ?? null;
  }

  private coupleLinkOf(unionId: NodeId): LinkId | undefined {
    const partners = this.document.edges.filter((l) => l.target === unionId && isPartnerLink(l));
    return (partners.find((l) => l.targetHandle === 'union-right') ?? partners.find((l) => l.targetHandle === 'union-left'))?.id;
  }

  private async exportDossier(suffix?: string): Promise<boolean> {
    if (!this.record) return false;
    const now = new Date(this.env.services.now());
    const record = this.recordForSave();
    let written = false;
    try {
      const text = buildDossierFile(record, record, now);
      const sealed = await this.env.services.vault.sealExport(text);
      written = await this.env.services.files.saveDossierFile(dossierFileName(suffix, now), sealed);
    } catch (error) {
      console.error('Export du dossier impossible :', error);
      this.env.journal(`export-dossier: ${errorMessage(error)}`, error instanceof Error ? error.stack : undefined);
      await this.env.alert(translate('canevas.err.enregistrement'));
      return false;
    }
    if (!written) return false;
    this.record = { ...this.record, lastExportAt: now.toISOString() };
    this.changed();
    // The export date belongs to the record: it is saved even when the genogram was only looked at.
    this.edited = true;
    this.save();
    return true;
  }

  private async importFile(source: ImportSource): Promise<void> {
    if (this.stopped) return;
    const outcome = await readDossierFile(source, {
      place: 'workspace',
      questions: { askPassword: this.env.askPassword, confirm: this.env.confirm },
      current: this.document,
    });
    if (outcome.kind === 'cancelled') return;
    if (outcome.kind === 'refused') {
      await this.env.alert(outcome.message);
      return;
    }
    const next = importedDocument(outcome.genogram);
    this.history.recordStep(this.document);
    this.replace(next, true);
    this.fitAfterLayout = true;
    this.fitViewSoon();
  }

  private async halfSiblings(): Promise<void> {
    if (this.stopped) return;
    const counter: IdCounter = { value: this.document.nextId };
    const result = buildHalfSiblingConnectors(this.document.nodes, this.document.edges, counter);
    if (result.newEdges.length === 0 && result.retirees.length === 0) {
      await this.env.alert(translate('canevas.info.aucuneDemiFratrie'));
      return;
    }
    let copied = false;
    if (result.retirees.length > 0) {
      // The links are removed only once a safety copy has been written, or when the user says to go on without it.
      copied = await this.exportDossier('avant-migration-fratrie');
      if (!copied && !(await this.env.confirm(translate('app.migration.sansCopie')))) return;
      try {
        await this.env.services.settings.set(MIGRATION_NOTE_SETTING, {
          date: new Date(this.env.services.now()).toISOString(),
          patientId: this.record?.id,
          retires: result.retirees.length,
          conserves: result.conservees.length,
          conservees: result.conservees,
        });
      } catch (error) {
        console.error('Note de migration impossible :', error);
      }
    }
    const before = this.document;
    this.commit(applyBuilderResult(before, { newEdges: result.newEdges, removedEdgeIds: result.retirees }, counter));
    if (result.retirees.length > 0) {
      const parts = [translate('app.migration.remplaces', { retires: result.retirees.length, nouveaux: result.newEdges.length })];
      parts.push(translate(copied ? 'app.migration.sauvegarde' : 'app.migration.sansSauvegarde'));
      if (result.conservees.length > 0) parts.push(translate('app.migration.conserves', { n: result.conservees.length }));
      await this.env.alert(parts.join('\n\n'));
    }
  }

  private requestRelayout(): void {
    if (this.stopped || !this.view.loaded) return;
    this.history.recordStep(this.document);
    this.edited = true;
    this.reorganiseNext = true;
    void this.requestLayout();
  }

  private makeOperations(): WorkspaceOperations {
    const c = this;
    const edit = (next: GenogramDocument, key?: string) => c.commit(next, key);
    return {
      selectPerson(id, options) {
        if (c.view.pendingLink) {
          c.completeLink(id);
          return;
        }
        c.selectPersonNow(id, options?.openSheet === true, options?.fromKeyboard === true);
      },
      selectLink(id) {
        if (!c.document.edges.some((l) => l.id === id)) return;
        c.setView({ selectedLinkId: id, selectedPersonId: null, selectedHousehold: null, renamingPersonId: null, sheetOpen: false });
      },
      selectUnion(unionId) {
        const link = c.coupleLinkOf(unionId);
        if (link) c.ops.selectLink(link);
      },
      selectHousehold(label) {
        c.setView({ selectedHousehold: label, selectedPersonId: null, selectedLinkId: null, renamingPersonId: null, sheetOpen: false });
      },
      clearSelection() {
        c.linkStart = null;
        c.setView(NO_SELECTION);
      },
      findPerson(id) {
        const person = c.getApi().displayed.persons.find((p) => p.id === id);
        if (!person) return;
        c.setView({ selectedPersonId: id, selectedLinkId: null, selectedHousehold: null, renamingPersonId: null });
        const size = c.sizes.get(id) ?? UNMEASURED;
        c.canvas?.centreOn({ x: person.position.x + size.width / 2, y: person.position.y + size.height / 2 }, FIND_ZOOM, FIND_DURATION_MS);
      },

      startRename(id) {
        if (!isPersonNode(findNode(c.document.nodes, id)) || c.stopped) return;
        c.setView({ selectedPersonId: id, selectedLinkId: null, selectedHousehold: null, renamingPersonId: id });
      },
      commitRename(text) {
        const id = c.view.renamingPersonId;
        if (id === null) return;
        c.setView({ renamingPersonId: null });
        edit(edits.setIdentityMember(c.document, id, 'firstName', text.trim()), historyKeys.inlineName(id));
      },
      cancelRename() {
        if (c.view.renamingPersonId !== null) c.setView({ renamingPersonId: null });
      },

      addRelative(personId: NodeId, kind: RelativeKind, options: RelativeOptions, origin: BuildOrigin) {
        const built = c.guardedBuild('canevas.err.ajoutRelation', (counter) =>
          buildRelative(kind, personId, options, c.document.nodes, c.document.edges, counter),
        );
        if (!built) return null;
        c.commit(applyBuilderResult(c.document, built.result, built.counter));
        const id = built.result.newPersonId ?? null;
        if (id !== null && origin === 'halo') {
          c.setView({ selectedPersonId: id, selectedLinkId: null, selectedHousehold: null, renamingPersonId: id, sheetOpen: c.view.sheetOpen });
        }
        return id;
      },
      linkPersons: (a, b, quality, options) => c.linkPersons(a, b, quality, options),
      makeCouple: (a, b, origin) => c.makeCouple(a, b, origin),
      attachAsChild(parent, child, options) {
        const built = c.guardedBuild('canevas.err.rattacher', (counter) =>
          buildAttachment(parent, child, options, c.document.nodes, c.document.edges, counter),
        );
        return built ? c.commit(applyBuilderResult(c.document, built.result, built.counter)) || true : false;
      },

      startLinkMode(pending: PendingLink) {
        const start = c.view.selectedPersonId;
        if (start === null || c.stopped) return;
        c.linkStart = start;
        c.setView({ pendingLink: pending, pendingLinkMessage: null });
      },
      completeLinkMode: (personId) => c.completeLink(personId),
      cancelLinkMode() {
        if (c.view.pendingLink) c.endLinkMode();
      },

      editIdentity<K extends IdentityMember>(personId: NodeId, member: K, value: IdentityValues[K]) {
        edit(edits.setIdentityMember(c.document, personId, member, value), historyKeys.personField(personId, 'identity', member));
      },
      editPersonField<K extends keyof PersonFieldValues>(personId: NodeId, field: K, value: PersonFieldValues[K]) {
        const key = field === 'timeline' ? undefined : historyKeys.personField(personId, field as 'pinned' | 'household' | 'clinicalNotes');
        edit(edits.setPersonField(c.document, personId, field, value), key);
      },
      addPersonEvent(personId) {
        const person = findNode(c.document.nodes, personId);
        if (!isPersonNode(person)) return -1;
        edit(edits.appendPersonEvent(c.document, personId, createPersonEvent(new Date(c.env.services.now()))));
        return (person.data.metadata.timeline ?? []).length;
      },
      changePersonEvent(personId, index, member, value) {
        edit(edits.changePersonEvent(c.document, personId, index, member, value), historyKeys.personEvent(personId, index, member));
      },
      deletePersonEvent(personId, index) {
        edit(edits.deletePersonEvent(c.document, personId, index));
      },
      setIndexPatient(personId, isPatient) {
        edit(edits.setIndexPatient(c.document, personId, isPatient));
      },
      editLinkField<K extends keyof LinkFieldValues>(linkId: LinkId, field: K, value: LinkFieldValues[K]) {
        edit(edits.setLinkField(c.document, linkId, field, value), linkFieldKey(linkId, field));
      },
      addLinkEvent(linkId) {
        const link = c.document.edges.find((l) => l.id === linkId);
        if (!link) return -1;
        edit(edits.appendLinkEvent(c.document, linkId, createLinkEvent(new Date(c.env.services.now()))));
        return (link.data.timeline ?? []).length;
      },
      changeLinkEvent(linkId, index, member, value) {
        edit(edits.changeLinkEvent(c.document, linkId, index, member, value), historyKeys.linkEvent(linkId, index, member));
      },
      deleteLinkEvent(linkId, index) {
        edit(edits.deleteLinkEvent(c.document, linkId, index));
      },

      renameHousehold(oldLabel, newText) {
        // Read before the edit: the edit prunes the selection, and the old label has no member left after it.
        const renamingSelected = c.view.selectedHousehold !== null && c.view.selectedHousehold.trim() === oldLabel.trim();
        edit(renameHouseholdIn(c.document, oldLabel, newText), householdRenameKey(c.document.nodes, oldLabel));
        if (renamingSelected) c.setView({ selectedHousehold: householdAfterRename(newText) ?? null });
      },
      removeFromHousehold(personId) {
        edit(removeFromHouseholdIn(c.document, personId));
      },
      dissolveHousehold(label) {
        edit(dissolveHouseholdIn(c.document, label));
        c.setView({ selectedHousehold: null });
      },

      async deletePerson(personId) {
        if (!isPersonNode(findNode(c.document.nodes, personId)) || c.stopped) return false;
        const nom = c.personLabel(personId);
        const n = c.document.edges.filter((l) => l.source === personId || l.target === personId).length;
        const question = n === 0 ? translate('canevas.supprimer.confirme', { nom }) : translate('canevas.supprimer.confirmeAvecLiens', { nom, n });
        if (!(await c.env.confirm(question))) return false;
        const { document } = removeNodes(c.document, [personId]);
        if (!c.commit(document)) return false;
        c.setView({ selectedPersonId: null, renamingPersonId: null, sheetOpen: false });
        return true;
      },
      async deleteLink(linkId) {
        if (!c.document.edges.some((l) => l.id === linkId) || c.stopped) return false;
        const { cascadeLinkIds } = removeLinks(c.document, [linkId]);
        const n = cascadeLinkIds.length;
        const question = n === 0 ? translate('canevas.supprimerLien.confirme') : translate('canevas.supprimerLien.confirmeAvecCascade', { n });
        if (!(await c.env.confirm(question))) return false;
        // Computed again: the document may have changed while the question was open.
        if (!c.commit(removeLinks(c.document, [linkId]).document)) return false;
        c.setView({ selectedLinkId: null });
        return true;
      },

      dragStart() {
        if (c.stopped) return;
        c.history.recordStep(c.document);
        c.dragging = true;
        c.dragMoved = false;
      },
      moveNodes(moves: readonly NodeMove[]) {
        if (c.stopped) return;
        const next = edits.moveNodes(c.document, moves);
        if (next === c.document) return;
        if (!c.dragging) c.history.recordStep(c.document);
        else c.dragMoved = true;
        c.replace(next, true);
      },
      dragEnd() {
        if (!c.dragging) return;
        c.dragging = false;
        if (c.dragMoved) c.documentChanged();
      },
      reportSizes(sizes: readonly NodeSize[]) {
        let next: Map<NodeId, { width: number; height: number }> | null = null;
        for (const { id, width, height } of sizes) {
          const known = (next ?? c.sizes).get(id);
          if (known && known.width === width && known.height === height) continue;
          if (!Number.isFinite(width) || !Number.isFinite(height)) continue;
          next ??= new Map(c.sizes);
          next.set(id, { width, height });
        }
        if (next) {
          c.sizes = next;
          c.changed();
        }
      },
      registerCanvas(controller) {
        c.canvas = controller;
        return () => {
          if (c.canvas === controller) c.canvas = null;
        };
      },

      openSheet(personId) {
        const id = personId ?? c.view.selectedPersonId;
        if (id === null) return;
        c.selectPersonNow(id, true, false);
      },
      closeSheet() {
        if (c.view.sheetOpen) c.setView({ sheetOpen: false });
      },
      setAnalysisOpen(open) {
        c.setView(open ? { analysisOpen: true, layersOpen: false, sheetOpen: false } : { analysisOpen: false, activeCategory: null });
      },
      setActiveCategory(key) {
        c.setView({ activeCategory: key });
      },
      setLayersOpen(open) {
        c.setView(open ? { layersOpen: true, analysisOpen: false, activeCategory: null, sheetOpen: false } : { layersOpen: false });
      },
      setFolded(personId, folded) {
        if (c.view.folded.has(personId) === folded) return;
        const next = new Set(c.view.folded);
        if (folded) next.add(personId);
        else next.delete(personId);
        c.view = { ...c.view, folded: next };
        c.pruneView();
        c.changed();
      },
      unfoldAll() {
        if (c.view.folded.size > 0) c.setView({ folded: new Set() });
      },
      setAnonymisation(mode: AnonymisationMode) {
        c.setView({ anonymisation: mode });
      },
      setEventsShown(shown) {
        c.setView({ eventsShown: shown });
      },

      undo() {
        if (c.stopped) return;
        const snapshot = c.history.undo(c.document);
        if (snapshot) c.replace(snapshot, true);
      },
      redo() {
        if (c.stopped) return;
        const snapshot = c.history.redo(c.document);
        if (snapshot) c.replace(snapshot, true);
      },
      relayout: () => c.requestRelayout(),
      linkHalfSiblings: () => c.halfSiblings(),

      openDialog(dialog: WorkspaceDialog) {
        c.setView({ dialog });
      },
      closeDialog() {
        if (c.view.dialog !== null) c.setView({ dialog: null });
      },
      async exportImage() {
        await c.env.exportImage?.(c.getApi());
      },
      exportDossier: () => c.exportDossier(),
      // The file goes to the storage engine whole: it is read and checked in a worker.
      importDossier: (file: File) => c.importFile(file),
      async reauthorizeBackup() {
        let state: BackupStateName;
        try {
          state = (await c.env.services.backup.reauthorizeBackupFolder()).state;
        } catch {
          return;
        }
        c.setView({ backupState: state });
        if (state === 'ready' && c.edited) c.scheduleBackup();
      },
      startTour(section) {
        c.setView({ dialog: null });
        c.env.navigation.startTour(section);
      },
      leave() {
        c.env.navigation.back();
      },
    };
  }

  /** Whether the record holds the person as the index patient's identity (the duplicate dialog's start). */
  duplicateIdentity(): { firstName: string; lastName: string; birthDate: string } {
    return recordIdentity(this.document.nodes, this.record ?? { firstName: '', lastName: '', birthDate: '' });
  }

  /** Makes a new record from a copy of the document with the identity confirmed; resolves its id. */
  async duplicate(identity: { firstName: string; lastName: string; birthDate: string }): Promise<string> {
    const { nodes, edges, nextId, ordreDisposition } = this.document;
    const copy = await this.env.services.records.duplicatePatient(
      { nodes, edges, nextId, ordreDisposition },
      identity.firstName,
      identity.lastName,
      identity.birthDate,
    );
    return copy.id;
  }

  /** A press outside the side panels, the canvas, dialogs and menus: the sheet closes, link and household let go. */
  closeInspectors(): void {
    const v = this.view;
    if (!v.sheetOpen && v.selectedLinkId === null && v.selectedHousehold === null) return;
    this.setView({ sheetOpen: false, selectedLinkId: null, selectedHousehold: null });
  }

  /** Hands over to another record (after a duplication). */
  openRecord(id: string): void {
    this.env.navigation.openRecord(id);
  }

  /** Gives the keyboard focus to a node's symbol on the canvas. */
  focusNode(id: NodeId): void {
    this.canvas?.focusNode(id);
  }

  /** The real person record (sheets and halo read the real document). */
  person(id: NodeId): PersonNode | undefined {
    const node = findNode(this.document.nodes, id);
    return isPersonNode(node) ? node : undefined;
  }
}
