// Test-only page for the canvas's end-to-end suite: the real genogram canvas, halo and link-mode bar over the real
// workspace controller (history, builder, layout, the window's key commands) with in-memory services. With
// `?comparer=1` the printed document of the same displayed genogram stands beside the canvas, for screenshots that
// put the two side by side. Never part of the shipped build.
import { useReactFlow } from '@xyflow/react';
import { StrictMode, useEffect, useRef, useSyncExternalStore } from 'react';
import { createRoot } from 'react-dom/client';
import '../assets/style.css';
import { buildExampleFamily } from '../ui/analysis/example-family.ts';
import type { LayoutRequest } from '../ui/layout/layout-client.ts';
import { fixtures } from '../ui/model/fixtures.ts';
import type { GenogramDocument } from '../ui/model/index.ts';
import { buildGenogramSvg } from '../ui/render/index.ts';
import { GenogramCanvas } from '../ui/screens/canvas/GenogramCanvas.tsx';
import { Halo } from '../ui/screens/halo/Halo.tsx';
import { LinkModeBar } from '../ui/screens/halo/LinkModeBar.tsx';
import { CANVAS_HOOKS } from '../ui/screens/workspace/contracts.ts';
import { HeldLayoutPort, WorkspaceHarness } from '../ui/screens/workspace/workspace-harness.ts';
import { handleWorkspaceKey } from '../ui/screens/workspace/workspace-keys.ts';

/** Answers every layout request on the next turn, as the worker would. */
class PromptLayoutPort extends HeldLayoutPort {
  override postMessage(request: LayoutRequest): void {
    super.postMessage(request);
    setTimeout(() => this.replyTo(request), 0);
  }
}

const params = new URLSearchParams(location.search);
const family = params.get('famille') ?? 'patient';
const compare = params.get('comparer') === '1';

function startingDocument(): GenogramDocument {
  if (family === 'exemple') return buildExampleFamily();
  if (family === 'couple') return fixtures.coupleWithChildren;
  if (family === 'foyer') {
    // Marie and her daughter Alice live together; Paul, pinned under his mother beside Alice, does not.
    const { nodes, ...rest } = fixtures.coupleWithChildren;
    const change = (id: string) => (id === 'node-8' ? { pinned: true } : id === 'node-6' || id === 'patient' ? { household: 'Chez Marie' } : null);
    return {
      ...rest,
      nodes: nodes.map((n) => {
        const changed = change(n.id);
        return n.type === 'genogram' && changed ? { ...n, data: { ...n.data, metadata: { ...n.data.metadata, ...changed } } } : n;
      }),
    };
  }
  return fixtures.singlePerson;
}

const harness = await WorkspaceHarness.open(startingDocument(), {
  environment: {
    layoutPort: new PromptLayoutPort(),
    confirm: async () => true,
    timers: { setTimeout: (run, ms) => setTimeout(run, ms), clearTimeout: (handle) => clearTimeout(handle as number) },
  },
});
const controller = harness.controller;

function PrintedDocument() {
  const api = useSyncExternalStore(controller.subscribe, controller.getApi);
  const { nodes, edges } = api.printable;
  const svg = buildGenogramSvg(
    nodes.filter((n) => n.type !== 'household'),
    edges,
    { evenements: api.view.eventsShown },
  );
  return (
    // Focusable, so that a printed page taller than its half can be scrolled from the keyboard.
    <figure className="harness-printed" aria-label="Document imprimé du même génogramme" tabIndex={0}>
      {/* The document's own markup, texts escaped by the renderer. */}
      {svg && <div className="harness-printed-svg" dangerouslySetInnerHTML={{ __html: svg.markup }} />}
    </figure>
  );
}

/** Lets a journey centre the view on a person at a chosen zoom (drawn inside the canvas, where its view lives). */
function ViewHook() {
  const flow = useReactFlow();
  useEffect(() => {
    hooks.centreOn = (id: string, zoom: number) => {
      const node = flow.getNode(id);
      if (!node) return false;
      void flow.setCenter(node.position.x + 30, node.position.y + 30, { zoom, duration: 0 });
      return true;
    };
  }, [flow]);
  return null;
}

function Canvas() {
  const api = useSyncExternalStore(controller.subscribe, controller.getApi);
  const region = useRef<HTMLElement>(null);
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      handleWorkspaceKey(event, {
        controller,
        modalOpen: () => false,
        region: () => region.current,
        activeElement: () => document.activeElement,
      });
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);
  return (
    <section ref={region} className="harness-canvas" role="region" aria-label="Duredivoru — schéma interactif" data-visite={CANVAS_HOOKS.region}>
      <GenogramCanvas workspace={api}>
        <Halo workspace={api} />
        <ViewHook />
      </GenogramCanvas>
      <LinkModeBar workspace={api} />
    </section>
  );
}

function HarnessPage() {
  return (
    <main className="harness-page" data-ecran="dossier">
      <h1 className="harness-title">Schéma — banc d’essai</h1>
      <div className={`harness-work${compare ? ' harness-work--compare' : ''}`}>
        <Canvas />
        {compare && <PrintedDocument />}
      </div>
    </main>
  );
}

const style = document.createElement('style');
style.textContent = `
  body { margin: 0; }
  .harness-page { height: 100vh; display: flex; flex-direction: column; }
  .harness-title { font-size: 16px; margin: 6px 16px; }
  .harness-work { position: relative; flex: 1; display: flex; min-height: 0; }
  .harness-canvas { position: relative; flex: 1; min-width: 0; border-top: 1px solid #d6dee6; }
  .harness-work--compare .harness-canvas { flex: 1 1 50%; }
  .harness-printed { flex: 1 1 50%; margin: 0; overflow: auto; border-left: 1px solid #d6dee6; background: #fff; }
  .harness-printed-svg svg { display: block; width: 100%; height: auto; }
`;
document.head.append(style);

const hooks: { centreOn: (id: string, zoom: number) => boolean } = { centreOn: () => false };
(window as unknown as { canvasHarness: unknown }).canvasHarness = {
  centreOn: (id: string, zoom: number) => hooks.centreOn(id, zoom),
  document: () => controller.current,
  view: () => controller.getApi().view,
  messages: () => harness.messages,
  displayedEdges: () => controller.getApi().displayed.edges.map((e) => ({ id: e.id, source: e.source, target: e.target, data: e.data })),
};
createRoot(document.getElementById('racine')!).render(
  <StrictMode>
    <HarnessPage />
  </StrictMode>,
);
document.body.dataset.ready = 'oui';
