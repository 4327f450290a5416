// One layout worker for the whole session, shared by every workspace opened in turn. Starting a worker costs a
// module download, a parse and a cold first run; a clinician who opens dossier after dossier pays it once.
//
// Each workspace talks to the worker through a port of its own: requests get ids unique to the session, and
// replies go back only to the port that asked, under its own ids, so a reply still in flight for a closed
// workspace can never be taken for the answer to the next one.
import { inThreadPort, type LayoutPort } from '../../layout/index.ts';
import type { LayoutReply, LayoutRequest } from '../../layout/layout-client.ts';

type Listener = (event: { data: LayoutReply }) => void;

interface SharedWorker {
  postMessage(request: LayoutRequest): void;
  addEventListener(type: 'message', listener: Listener): void;
}

let shared: SharedWorker | null = null;
let nextSessionId = 1;
const routes = new Map<number, { port: Listener[]; localId: number }>();

function sharedWorker(create: () => SharedWorker): SharedWorker {
  if (shared) return shared;
  const worker = create();
  worker.addEventListener('message', (event) => {
    const route = routes.get(event.data.id);
    if (!route) return;
    routes.delete(event.data.id);
    const reply = { ...event.data, id: route.localId } as LayoutReply;
    for (const listener of route.port) listener({ data: reply });
  });
  shared = worker;
  return worker;
}

/** A port of its own over the session's worker (`create` makes the worker the first time). */
export function portOverSharedWorker(create: () => SharedWorker): LayoutPort {
  const worker = sharedWorker(create);
  const listeners: Listener[] = [];
  const mine = new Set<number>();
  return {
    postMessage(request) {
      const id = nextSessionId++;
      mine.add(id);
      routes.set(id, { port: listeners, localId: request.id });
      worker.postMessage({ ...request, id });
    },
    addEventListener(_type, listener) {
      listeners.push(listener);
    },
    terminate() {
      // The worker stays for the next workspace; this port only stops listening.
      for (const id of mine) routes.delete(id);
      mine.clear();
      listeners.length = 0;
    },
  };
}

/** The layout port of a workspace: over the session's worker, or on the calling thread where no worker can start. */
export function workspaceLayoutPort(): LayoutPort {
  if (typeof Worker !== 'function') return inThreadPort();
  try {
    return portOverSharedWorker(
      () => new Worker(new URL('../../layout/layout.worker.ts', import.meta.url), { type: 'module' }) as unknown as SharedWorker,
    );
  } catch (error) {
    console.error('Mise en page hors du fil principal impossible :', error);
    return inThreadPort();
  }
}

/** Forgets the session's worker (tests). */
export function resetSharedLayoutWorker(): void {
  shared = null;
  routes.clear();
}
