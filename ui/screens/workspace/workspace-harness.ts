// A workspace over fake services, driven by the verbs of the domain: open a record, add a father, type a name,
// drag, undo, fold, anonymise. The layout answers only when told to, and time moves only when told to, so tests can
// put a reply or a timer exactly where a fault would show.
import { layoutGenogram } from '../../layout/index.ts';
import type { LayoutPort } from '../../layout/index.ts';
import type { LayoutReply, LayoutRequest } from '../../layout/layout-client.ts';
import { isPersonNode, type GenogramDocument, type NodeId, type PersonNode } from '../../model/index.ts';
import type { PatientRecord } from '../../storage/index.ts';
import { fakeServices, FAKE_START_TIME, type FakeServices } from '../test-support/fake-services.ts';
import type { WorkspaceApi } from './contracts.ts';
import { WorkspaceController, type WorkspaceEnvironment, type WorkspaceTimers } from './workspace-controller.ts';

/** A layout worker that holds its requests until `replyAll` or `replyTo`. */
export class HeldLayoutPort implements LayoutPort {
  readonly requests: LayoutRequest[] = [];
  private readonly listeners: ((event: { data: LayoutReply }) => void)[] = [];

  postMessage(request: LayoutRequest): void {
    this.requests.push(request);
  }

  addEventListener(_type: 'message', listener: (event: { data: LayoutReply }) => void): void {
    this.listeners.push(listener);
  }

  /** Answers one held request with the real layout of what it was sent. */
  replyTo(request: LayoutRequest): void {
    const index = this.requests.indexOf(request);
    if (index >= 0) this.requests.splice(index, 1);
    const reply: LayoutReply = { id: request.id, result: layoutGenogram(request.nodes, request.links, request.remembered) };
    for (const listener of this.listeners) listener({ data: reply });
  }

  replyAll(): void {
    for (const request of [...this.requests]) this.replyTo(request);
  }
}

/** Timeouts that run only when the harness moves time. */
export class ManualTimers implements WorkspaceTimers {
  private next = 1;
  private readonly due = new Map<number, { at: number; run: () => void }>();
  constructor(private readonly services: FakeServices) {}

  setTimeout(run: () => void, ms: number): unknown {
    const handle = this.next++;
    this.due.set(handle, { at: this.services.clock.now() + ms, run });
    return handle;
  }

  clearTimeout(handle: unknown): void {
    this.due.delete(handle as number);
  }

  /** Runs what falls due, in time order. */
  fire(until: number): void {
    for (;;) {
      const ready = [...this.due].filter(([, t]) => t.at <= until).sort((a, b) => a[1].at - b[1].at)[0];
      if (!ready) return;
      this.due.delete(ready[0]);
      ready[1].run();
    }
  }

  get pending(): number {
    return this.due.size;
  }
}

export interface HarnessOptions {
  readonly services?: FakeServices;
  readonly record?: PatientRecord;
  /** Questions answered yes (default) or no. */
  readonly answer?: (question: string) => boolean;
  readonly password?: string | null;
  readonly environment?: Partial<WorkspaceEnvironment>;
}

export const HARNESS_RECORD_ID = 'dossier-1';

export function recordOf(document: GenogramDocument, id = HARNESS_RECORD_ID): PatientRecord {
  const stamp = new Date(FAKE_START_TIME).toISOString();
  const { nodes, edges, nextId, ordreDisposition } = document;
  const record: PatientRecord = { id, firstName: '', lastName: '', birthDate: '', createdAt: stamp, updatedAt: stamp, nodes, edges, nextId };
  if (ordreDisposition !== undefined) record.ordreDisposition = ordreDisposition;
  return record;
}

const settle = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

export class WorkspaceHarness {
  readonly services: FakeServices;
  readonly layout = new HeldLayoutPort();
  readonly timers: ManualTimers;
  readonly controller: WorkspaceController;
  readonly questions: string[] = [];
  readonly messages: string[] = [];
  readonly journal: string[] = [];
  readonly navigation: { back: number; opened: string[]; tours: string[] } = { back: 0, opened: [], tours: [] };

  constructor(options: HarnessOptions = {}) {
    this.services = options.services ?? fakeServices({ records: options.record ? [options.record] : [] });
    this.timers = new ManualTimers(this.services);
    const answer = options.answer ?? (() => true);
    this.controller = new WorkspaceController({
      services: this.services,
      confirm: async (question) => {
        this.questions.push(question);
        return answer(question);
      },
      alert: async (message) => {
        this.messages.push(message);
      },
      askPassword: async () => options.password ?? null,
      journal: (message) => this.journal.push(message),
      layoutPort: this.layout,
      timers: this.timers,
      modalOpen: () => false,
      navigation: {
        back: () => this.navigation.back++,
        openRecord: (id) => this.navigation.opened.push(id),
        startTour: (section) => this.navigation.tours.push(section),
      },
      ...options.environment,
    });
  }

  static async open(document: GenogramDocument, options: HarnessOptions = {}): Promise<WorkspaceHarness> {
    const harness = new WorkspaceHarness({ record: recordOf(document), ...options });
    await harness.controller.open(HARNESS_RECORD_ID);
    harness.layout.replyAll();
    await harness.settled();
    return harness;
  }

  get api(): WorkspaceApi {
    return this.controller.getApi();
  }

  get ops() {
    return this.controller.ops;
  }

  get document(): GenogramDocument {
    return this.controller.current;
  }

  person(id: NodeId): PersonNode {
    const node = this.document.nodes.find((n) => n.id === id);
    if (!isPersonNode(node)) throw new Error(`no person ${id}`);
    return node;
  }

  /** The record as last written to the store. */
  get stored(): PatientRecord | undefined {
    return this.services.state.records.get(HARNESS_RECORD_ID);
  }

  /** Lets pending promises (saves, layout replies) run. */
  async settled(): Promise<void> {
    for (let i = 0; i < 5; i++) await settle();
    await this.controller.savesSettled();
    await settle();
  }

  /** Moves time forward, firing the timers that fall due, and lets what they started run (without forcing saves). */
  async tick(ms: number): Promise<void> {
    this.services.clock.advance(ms);
    this.timers.fire(this.services.clock.now());
    for (let i = 0; i < 5; i++) await settle();
  }

  /** Moves time forward, firing the timers that fall due, then waits for every save asked for. */
  async advance(ms: number): Promise<void> {
    this.services.clock.advance(ms);
    this.timers.fire(this.services.clock.now());
    await this.settled();
  }

  addFather(of: NodeId = 'patient'): NodeId {
    const id = this.ops.addRelative(of, 'pere', { firstName: '', lastName: '' }, 'halo');
    if (id === null) throw new Error(`no father added: ${this.messages.at(-1)}`);
    return id;
  }

  /** Types a first name one key at a time, `gapMs` apart, as the sheet's field sends it. */
  async typeFirstName(id: NodeId, text: string, gapMs = 100): Promise<void> {
    let value = this.person(id).data.metadata.identity.firstName;
    for (const letter of text) {
      value += letter;
      this.ops.editIdentity(id, 'firstName', value);
      this.services.clock.advance(gapMs);
    }
  }

  drag(id: NodeId, to: readonly { x: number; y: number }[]): void {
    this.ops.dragStart([id]);
    for (const position of to) this.ops.moveNodes([{ id, position }]);
    this.ops.dragEnd();
  }

  undo(): void {
    this.ops.undo();
  }

  redo(): void {
    this.ops.redo();
  }

  fold(id: NodeId): void {
    this.ops.setFolded(id, true);
  }

  anonymise(mode: 'aucun' | 'initiales' | 'codes'): void {
    this.ops.setAnonymisation(mode);
  }
}
