// A workspace for component tests of what mounts inside it (canvas, halo, sheets, panels, documents): the real
// displayed document and title derived from a fixture document, with operations that only record their calls.
//
//   const ws = testWorkspace({ document: fixtures.coupleWithChildren, view: { selectedPersonId: 'patient' } });
//   render(<PersonSheet workspace={ws.api} personId="patient" />);
//   await user.type(screen.getByRole('textbox', { name: 'Prénom' }), 'A');
//   expect(ws.callsOf('editIdentity')).toEqual([['patient', 'firstName', 'AliceA']]);
//
// `update` gives a new api with a changed document or view (as the workspace would after an operation), for tests
// that rerender.
import { fixtures } from '../../model/fixtures.ts';
import { applyLayoutResult, layoutGenogram } from '../../layout/index.ts';
import type { GenogramDocument } from '../../model/index.ts';
import type { WorkspaceApi, WorkspaceOperations, WorkspaceRecord, WorkspaceView } from './contracts.ts';
import { createDisplayDeriver } from './displayed-document.ts';
import { workspaceTitle } from './title.ts';
import { INITIAL_VIEW } from './workspace-controller.ts';

export interface RecordedCall {
  readonly name: keyof WorkspaceOperations;
  readonly args: readonly unknown[];
}

export interface TestWorkspace {
  /** The api as it stands (after the last `update`). */
  readonly api: WorkspaceApi;
  readonly calls: RecordedCall[];
  /** The argument lists of every call of one operation, in order. */
  callsOf<K extends keyof WorkspaceOperations>(name: K): Parameters<WorkspaceOperations[K]>[];
  /** A new api over a changed document or view; the same recorded calls. */
  update(changes: { document?: GenogramDocument; view?: Partial<WorkspaceView> }): WorkspaceApi;
}

export interface TestWorkspaceOptions {
  readonly document?: GenogramDocument;
  readonly view?: Partial<WorkspaceView>;
  readonly record?: Partial<WorkspaceRecord>;
  /** Replacements of single operations (their calls are still recorded). */
  readonly ops?: Partial<WorkspaceOperations>;
  /** Measured node sizes, as the canvas reports them. */
  readonly sizes?: ReadonlyMap<string, { width: number; height: number }>;
  /** Lay the fixture out first, as opening it would (default true; fixtures are stored unplaced). */
  readonly layout?: boolean;
  /** Today, for ages in the title (default 15 March 2026). */
  readonly now?: Date;
}

export const TEST_RECORD: WorkspaceRecord = {
  id: 'dossier-test',
  firstName: '',
  lastName: '',
  birthDate: '',
  createdAt: '2026-03-01T09:00:00.000Z',
  updatedAt: '2026-03-01T09:00:00.000Z',
};

export const DEFAULT_VIEW: WorkspaceView = {
  ...INITIAL_VIEW,
  loaded: true,
  modalOpen: false,
  canUndo: false,
  canRedo: false,
  exportReminder: false,
};

// What each fake operation answers: nothing done, nothing created.
const FAKE_ANSWERS: { readonly [K in keyof WorkspaceOperations]: ReturnType<WorkspaceOperations[K]> } = {
  selectPerson: undefined,
  selectLink: undefined,
  selectUnion: undefined,
  selectHousehold: undefined,
  clearSelection: undefined,
  findPerson: undefined,
  startRename: undefined,
  commitRename: undefined,
  cancelRename: undefined,
  addRelative: null,
  linkPersons: null,
  makeCouple: null,
  attachAsChild: false,
  startLinkMode: undefined,
  completeLinkMode: undefined,
  cancelLinkMode: undefined,
  editIdentity: undefined,
  editPersonField: undefined,
  addPersonEvent: 0,
  changePersonEvent: undefined,
  deletePersonEvent: undefined,
  setIndexPatient: undefined,
  editLinkField: undefined,
  addLinkEvent: 0,
  changeLinkEvent: undefined,
  deleteLinkEvent: undefined,
  renameHousehold: undefined,
  removeFromHousehold: undefined,
  dissolveHousehold: undefined,
  deletePerson: Promise.resolve(false),
  deleteLink: Promise.resolve(false),
  dragStart: undefined,
  moveNodes: undefined,
  dragEnd: undefined,
  reportSizes: undefined,
  registerCanvas: () => undefined,
  openSheet: undefined,
  closeSheet: undefined,
  setAnalysisOpen: undefined,
  setActiveCategory: undefined,
  setLayersOpen: undefined,
  setFolded: undefined,
  unfoldAll: undefined,
  setAnonymisation: undefined,
  setEventsShown: undefined,
  undo: undefined,
  redo: undefined,
  relayout: undefined,
  linkHalfSiblings: Promise.resolve(),
  openDialog: undefined,
  closeDialog: undefined,
  exportImage: Promise.resolve(),
  exportDossier: Promise.resolve(false),
  importDossier: Promise.resolve(),
  reauthorizeBackup: Promise.resolve(),
  startTour: undefined,
  leave: undefined,
};

export function testWorkspace(options: TestWorkspaceOptions = {}): TestWorkspace {
  const calls: RecordedCall[] = [];
  const derive = createDisplayDeriver();
  const record: WorkspaceRecord = { ...TEST_RECORD, ...options.record };
  const sizes = options.sizes ?? new Map();
  const now = options.now ?? new Date(Date.UTC(2026, 2, 15, 10));

  const ops = {} as Record<keyof WorkspaceOperations, (...args: unknown[]) => unknown>;
  for (const name of Object.keys(FAKE_ANSWERS) as (keyof WorkspaceOperations)[]) {
    const replacement = options.ops?.[name] as ((...args: unknown[]) => unknown) | undefined;
    ops[name] = (...args: unknown[]) => {
      calls.push({ name, args });
      return replacement ? replacement(...args) : FAKE_ANSWERS[name];
    };
  }

  function build(document: GenogramDocument, view: WorkspaceView): WorkspaceApi {
    const { displayed, printable } = derive({ document, sizes, ...view });
    return {
      record,
      document,
      displayed,
      printable,
      title: workspaceTitle(document.nodes, record, view.anonymisation, now),
      view,
      ops: ops as unknown as WorkspaceOperations,
    };
  }

  let document = options.document ?? fixtures.coupleWithChildren;
  if (options.layout !== false && document.nodes.length > 0) {
    document = applyLayoutResult(document, layoutGenogram(document.nodes, document.edges, document.ordreDisposition));
  }
  let view: WorkspaceView = { ...DEFAULT_VIEW, ...options.view };
  const result: TestWorkspace = {
    api: build(document, view),
    calls,
    callsOf: (name) => calls.filter((call) => call.name === name).map((call) => call.args) as never,
    update(changes) {
      document = changes.document ?? document;
      view = { ...view, ...changes.view };
      (result as { api: WorkspaceApi }).api = build(document, view);
      return result.api;
    },
  };
  return result;
}
