// Bench page: the genogram canvas alone, drawing a laid-out family read from /family.json, with the canvas
// library's view handed to the bench so it can pan and zoom frame by frame. Never part of the shipped build.
// Sizes measured as symbols come into view are applied as the workspace applies them (a new displayed document
// whenever a size is new), so the first pass over a part of the family costs here what it costs in the program.
import { useReactFlow, type Viewport } from '@xyflow/react';
import { useEffect, useMemo, useState } from 'react';
import { createRoot } from 'react-dom/client';
import '../../assets/style.css';
import type { GenogramDocument } from '../../ui/model/index.ts';
import { GenogramCanvas } from '../../ui/screens/canvas/GenogramCanvas.tsx';
import type { NodeSize } from '../../ui/screens/workspace/contracts.ts';
import { createDisplayDeriver } from '../../ui/screens/workspace/displayed-document.ts';
import { testWorkspace } from '../../ui/screens/workspace/test-workspace.ts';

interface FrameBench {
  setViewport(viewport: Viewport): void;
  getViewport(): Viewport;
  /**
   * Main-thread time of each frame while `step` moves the view: from the frame's start to a task queued behind it;
   * with the number of nodes drawn after each frame (counted outside the measured time).
   */
  frames(count: number, step: (i: number) => Viewport): Promise<{ times: number[]; drawn: number[] }>;
  drawnNodes(): number;
}

function ViewHandle() {
  const flow = useReactFlow();
  useEffect(() => {
    const bench: FrameBench = {
      setViewport: (viewport) => void flow.setViewport(viewport),
      getViewport: () => flow.getViewport(),
      drawnNodes: () => document.querySelectorAll('.react-flow__node').length,
      async frames(count, step) {
        const times: number[] = [];
        const drawn: number[] = [];
        const channel = new MessageChannel();
        for (let i = 0; i < count; i++) {
          await new Promise<void>((done) =>
            requestAnimationFrame(() => {
              const start = performance.now();
              channel.port1.onmessage = () => {
                times.push(performance.now() - start);
                drawn.push(document.querySelectorAll('.react-flow__node-genogram').length);
                done();
              };
              void flow.setViewport(step(i));
              channel.port2.postMessage(0);
            }),
          );
        }
        return { times, drawn };
      },
    };
    (window as unknown as { frameBench: FrameBench }).frameBench = bench;
    document.body.dataset.ready = 'oui';
  }, [flow]);
  return null;
}

type Sizes = ReadonlyMap<string, { width: number; height: number }>;

/** The measured sizes as the workspace keeps them: a new map only when a size is new or changed. */
function withReported(known: Sizes, reported: readonly NodeSize[]): Sizes {
  let next: Map<string, { width: number; height: number }> | null = null;
  for (const { id, width, height } of reported) {
    const size = (next ?? known).get(id);
    if (size && size.width === width && size.height === height) continue;
    next ??= new Map(known);
    next.set(id, { width, height });
  }
  return next ?? known;
}

const family = (await (await fetch('/family.json')).json()) as GenogramDocument;
let report: (reported: readonly NodeSize[]) => void = () => undefined;
const workspace = testWorkspace({ document: family, layout: false, ops: { reportSizes: (reported) => report(reported) } });
const derive = createDisplayDeriver();

function BenchCanvas() {
  const [sizes, setSizes] = useState<Sizes>(() => new Map());
  report = (reported) => setSizes((known) => withReported(known, reported));
  const api = useMemo(() => {
    const { displayed, printable } = derive({ document: family, sizes, ...workspace.api.view });
    return { ...workspace.api, displayed, printable };
  }, [sizes]);
  return (
    <GenogramCanvas workspace={api}>
      <ViewHandle />
    </GenogramCanvas>
  );
}

const style = document.createElement('style');
style.textContent = `body { margin: 0; } #racine { width: 100vw; height: 100vh; }`;
document.head.append(style);

// The time from handing the family to React to the first frame with symbols drawn (what opening the dossier costs
// the canvas).
const renderedFrom = performance.now();
createRoot(document.getElementById('racine')!).render(<BenchCanvas />);
const firstDrawing = () =>
  requestAnimationFrame(() => {
    if (document.querySelector('.react-flow__node-genogram')) {
      (window as unknown as { firstDrawingMs: number }).firstDrawingMs = performance.now() - renderedFrom;
    } else firstDrawing();
  });
firstDrawing();
