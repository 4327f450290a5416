// @vitest-environment happy-dom
// Starting a tour through the application root, with the real tour starter and example dossier over fake services;
// the home screen and the workspace are doubles that expose the root's callbacks as buttons.
import { render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { buildExampleFamily } from '../../analysis/example-family.ts';
import { Root } from '../root/Root.tsx';
import { useBeforeLock } from '../root/lock-hooks.ts';
import { TERMS_STORAGE_KEY, type TermsStorage } from '../root/terms.ts';
import { fakeRecord, fakeServices, type FakeServices } from '../test-support/fake-services.ts';

const log: string[] = [];

vi.mock('../home/HomeScreen.tsx', () => ({
  HomeScreen({ onStartTour, onOpenRecord }: { onStartTour(section: string): void; onOpenRecord(id: string): void }) {
    return (
      <main>
        <h1>Accueil</h1>
        <button type="button" data-visite="accueil-reglages" onClick={() => undefined}>
          Réglages
        </button>
        <button type="button" onClick={() => onStartTour('base.fiche')}>
          Visite fiche
        </button>
        <button type="button" onClick={() => onOpenRecord('r1')}>
          Ouvrir r1
        </button>
      </main>
    );
  },
}));

vi.mock('../workspace/Workspace.tsx', async () => {
  const { useEffect } = await import('react');
  return {
    Workspace({ recordId, onStartTour }: { recordId: string; onStartTour(section: string): void }) {
      useEffect(() => {
        log.push(`ouvert ${recordId}`);
      }, [recordId]);
      useBeforeLock(async () => {
        log.push(`arrêt ${recordId}`);
      });
      return (
        <main>
          <h1>Dossier {recordId}</h1>
          <section data-visite="canevas" aria-label="schéma">
            <button type="button" data-visite="canevas-patient">
              Patient
            </button>
          </section>
          <button type="button" onClick={() => onStartTour('avance.proteger')}>
            Visite protéger
          </button>
          <button type="button" onClick={() => onStartTour('avance.calques')}>
            Visite calques
          </button>
        </main>
      );
    },
  };
});

function acceptedTerms(): TermsStorage {
  const items = new Map([[TERMS_STORAGE_KEY, JSON.stringify({ version: 2, le: '2026-09-01T00:00:00.000Z' })]]);
  return { getItem: (key) => items.get(key) ?? null, setItem: (key, value) => void items.set(key, value) };
}

function drawRoot(services: FakeServices) {
  const user = userEvent.setup();
  render(<Root services={services} termsStorage={acceptedTerms()} />);
  return user;
}

const examples = (services: FakeServices) => [...services.state.records.values()].filter((r) => r.exemple === true);
const bubbleText = () => screen.getByRole('dialog', { name: 'Un exemple, pas à pas' }).textContent;

beforeEach(() => {
  log.length = 0;
});
afterEach(() => vi.restoreAllMocks());

describe('starting a tour', () => {
  it('from the home screen, a dossier tour opens the example dossier at the first step', async () => {
    const services = fakeServices();
    const user = drawRoot(services);
    await user.click(await screen.findByRole('button', { name: 'Visite fiche' }));
    const [example] = examples(services);
    await screen.findByRole('heading', { name: `Dossier ${example.id}` });
    expect(bubbleText()).toContain('Étape 1 sur 3');
    expect(bubbleText()).toContain('Cliquez le symbole du patient pour le sélectionner.');
    expect(document.querySelector('[data-ecran]')!.getAttribute('data-ecran')).toBe('dossier');
  });

  it('puts the example back to its built state, never making a second one', async () => {
    const built = buildExampleFamily();
    const edited = {
      ...fakeRecord('ex-1', 'Camille', 'Exemple', '1985-06-15'),
      exemple: true,
      nodes: built.nodes.slice(0, 3),
      edges: [],
      nextId: 999,
    };
    const services = fakeServices({ records: [edited, fakeRecord('r1', 'Léon', 'Martin')] });
    const user = drawRoot(services);
    await user.click(await screen.findByRole('button', { name: 'Visite fiche' }));
    await screen.findByRole('heading', { name: 'Dossier ex-1' });
    expect(examples(services).map((r) => r.id)).toEqual(['ex-1']);
    const restored = services.state.records.get('ex-1')!;
    expect(restored.nodes.map((n) => n.id)).toEqual(built.nodes.map((n) => n.id));
    expect(restored.edges).toEqual(built.edges);
    expect(restored.nextId).toBe(built.nextId);
    expect(services.state.records.get('r1')!.firstName).toBe('Léon');
  });

  it('from a workspace, a home tour returns to the home screen with its first step on the settings button', async () => {
    const services = fakeServices({ records: [fakeRecord('r1', 'Léon', 'Martin')] });
    const user = drawRoot(services);
    await user.click(await screen.findByRole('button', { name: 'Ouvrir r1' }));
    await user.click(await screen.findByRole('button', { name: 'Visite protéger' }));
    await screen.findByRole('heading', { name: 'Accueil' });
    expect(bubbleText()).toContain('Étape 1 sur 2');
    expect(bubbleText()).toContain('Cliquez « Réglages ».');
    expect(examples(services)).toEqual([]);
  });

  it('from the example’s own workspace, stops it before rebuilding the example and opens it afresh', async () => {
    const services = fakeServices();
    const user = drawRoot(services);
    await user.click(await screen.findByRole('button', { name: 'Visite fiche' }));
    const [example] = examples(services);
    await screen.findByRole('heading', { name: `Dossier ${example.id}` });
    const writesBefore = services.state.writes.length;
    const save = services.records.savePatient;
    services.records.savePatient = (record) => {
      log.push(`écrit ${record.id}`);
      return save(record);
    };
    log.length = 0;

    await user.click(screen.getByRole('button', { name: 'Visite calques' }));
    await waitFor(() => expect(bubbleText()).toContain('Cliquez « Calques » dans l’en-tête.'));
    expect(log).toEqual([`arrêt ${example.id}`, `écrit ${example.id}`, `ouvert ${example.id}`]);
    expect(services.state.writes.length).toBe(writesBefore + 1);
    expect(examples(services)).toHaveLength(1);
  });

  it('leaves the screen as it was when the example cannot be made', async () => {
    const services = fakeServices();
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    services.records.listPatients = async () => {
      throw new Error('base illisible');
    };
    const user = drawRoot(services);
    await user.click(await screen.findByRole('button', { name: 'Visite fiche' }));
    await waitFor(() => expect(console.error).toHaveBeenCalled());
    expect(screen.getByRole('heading', { name: 'Accueil' })).toBeTruthy();
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});
