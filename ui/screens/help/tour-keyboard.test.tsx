// @vitest-environment happy-dom
// The keyboard reaches the end of an action step: a person symbol chosen with Enter or Space produces no click, and
// the workspace's key handling reports the choice to the tour. The canvas's hooks are drawn by hand (a focusable
// node holding the patient's card), the keys go through the workspace's real handler over a harness.
import { act, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { describe, expect, it } from 'vitest';
import { coupleWithChildren } from '../../model/fixtures.ts';
import { handleWorkspaceKey } from '../workspace/workspace-keys.ts';
import { WorkspaceHarness } from '../workspace/workspace-harness.ts';
import { TourOverlay, type TourPosition } from './TourOverlay.tsx';

function TourOverCanvas({ section }: { section: string }) {
  const [tour, setTour] = useState<TourPosition | null>({ section, index: 0 });
  return (
    <div data-ecran="dossier">
      <section data-visite="canevas" aria-label="schéma">
        <div className="react-flow__node" data-id="patient" tabIndex={0}>
          <div data-visite="canevas-patient">Alice</div>
        </div>
        <div className="react-flow__node" data-id="node-8" tabIndex={0}>
          <div>Paul</div>
        </div>
      </section>
      <p>{tour ? `étape ${tour.index}` : 'visite finie'}</p>
      {tour && <TourOverlay section={tour.section} index={tour.index} onStep={setTour} onQuit={() => setTour(null)} />}
    </div>
  );
}

async function drawn() {
  const h = await WorkspaceHarness.open(coupleWithChildren);
  render(<TourOverCanvas section="base.fiche" />);
  const region = document.querySelector('[data-visite="canevas"]')!;
  const keys = (event: KeyboardEvent) =>
    handleWorkspaceKey(event, { controller: h.controller, modalOpen: () => false, region: () => region, activeElement: () => document.activeElement });
  window.addEventListener('keydown', keys);
  const press = async (id: string, key: string) => {
    const node = document.querySelector<HTMLElement>(`[data-id="${id}"]`)!;
    act(() => node.focus());
    await act(async () => {
      node.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true }));
      await new Promise((resolve) => setTimeout(resolve, 20));
    });
  };
  return { h, press, done: () => window.removeEventListener('keydown', keys) };
}

describe('a tour step chosen from the keyboard', () => {
  it.each([['Enter'], [' ']])('moves on when the patient’s symbol is chosen with %j, and not for another symbol', async (key) => {
    const { h, press, done } = await drawn();
    try {
      await press('node-8', key);
      expect(h.api.view.selectedPersonId).toBe('node-8');
      expect(screen.getByText('étape 0')).toBeTruthy();

      await press('patient', key);
      expect(h.api.view.selectedPersonId).toBe('patient');
      expect(screen.getByText('étape 1')).toBeTruthy();
      expect(screen.getByRole('dialog', { name: 'Un exemple, pas à pas' }).textContent).toContain('Étape 2 sur 3');
    } finally {
      done();
    }
  });

  it('does not move on for other keys on the target', async () => {
    const { press, done } = await drawn();
    try {
      await press('patient', 'ArrowLeft');
      expect(screen.getByText('étape 0')).toBeTruthy();
    } finally {
      done();
    }
  });
});
