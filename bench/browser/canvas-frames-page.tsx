// Bench page: the genogram canvas alone, drawing a laid-out family read from /family.json, with the canvas
// library's view handed to the bench so it can pan and zoom frame by frame. Never part of the shipped build.
import { useReactFlow, type Viewport } from '@xyflow/react';
import { useEffect } from 'react';
import { createRoot } from 'react-dom/client';
import '../../assets/style.css';
import type { GenogramDocument } from '../../ui/model/index.ts';
import { GenogramCanvas } from '../../ui/screens/canvas/GenogramCanvas.tsx';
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

const family = (await (await fetch('/family.json')).json()) as GenogramDocument;
const workspace = testWorkspace({ document: family, layout: false });

const style = document.createElement('style');
style.textContent = `body { margin: 0; } #racine { width: 100vw; height: 100vh; }`;
document.head.append(style);

createRoot(document.getElementById('racine')!).render(
  <GenogramCanvas workspace={workspace.api}>
    <ViewHandle />
  </GenogramCanvas>,
);
