// @vitest-environment happy-dom
// Restoring from the home screen, with the real reading of dossier files (plain and encrypted, through a real vault
// in an in-memory database) and the record store as a fake.
import { screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { translate } from '../../i18n/index.ts';
import { createPartnerLink, createPatientNode, createPersonNode } from '../../model/factories.ts';
import { buildDossierFile, lockVault, sealExport, setUpVault } from '../../storage/index.ts';
import { freshStorage } from '../../storage/test-support.ts';
import { fakeServices, type FakeServices } from '../test-support/fake-services.ts';
import { renderWithServices } from '../test-support/render.tsx';
import { HomeScreen, WELCOME_SEEN_KEY } from './HomeScreen.tsx';

const PASS = 'Phrase de passe du cabinet 7';
const genogram = {
  nodes: [createPatientNode('Rose', 'Lenoir', '1970'), createPersonNode('node-2', { firstName: 'Marc' })],
  edges: [createPartnerLink('edge-4', 'patient', 'union-3', 'union-left')],
  nextId: 5,
};
const plainText = buildDossierFile({ id: 'patient-1-abcdef', firstName: 'Rose', lastName: 'Lenoir', birthDate: '1970' }, genogram);
const MIB = 1024 * 1024;

function fileOf(text: string, name = 'sauvegarde.json'): File {
  return new File([text], name, { type: 'application/json' });
}

async function drawHome(services: FakeServices = fakeServices({ records: [] })) {
  // A returning user: the welcome guide of a first visit was already closed.
  localStorage.setItem(WELCOME_SEEN_KEY, '1');
  const opened: string[] = [];
  const result = renderWithServices(<HomeScreen onOpenRecord={(id) => opened.push(id)} onStartTour={() => undefined} onLockNow={() => undefined} />, {
    services,
  });
  await screen.findByRole('heading', { name: /^Dossiers/ });
  const input = document.querySelector<HTMLInputElement>('input[type="file"]')!;
  const restore = (file: File) => result.user.upload(input, file);
  return { ...result, opened, restore, input };
}

const restoredCards = () => screen.queryAllByRole('button', { name: /^Ouvrir le dossier de / });

beforeEach(() => {
  freshStorage();
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});
afterEach(() => {
  lockVault();
  vi.restoreAllMocks();
});

describe('restoring a backup', () => {
  it('offers a chooser of JSON files from a visible button', async () => {
    const { input } = await drawHome();
    expect(input.accept).toBe('application/json,.json');
    expect(screen.getByRole('button', { name: 'Restaurer une sauvegarde…' })).toBeTruthy();
  });

  it('adds a plain backup as a new dossier in one write, announces it and does not open it', async () => {
    const services = fakeServices({ records: [] });
    const { restore, opened } = await drawHome(services);
    await restore(fileOf(plainText));
    await waitFor(() => expect(restoredCards().map((b) => b.getAttribute('aria-label'))).toEqual(['Ouvrir le dossier de Rose Lenoir']));
    expect(services.state.writes).toHaveLength(1);
    const [record] = [...services.state.records.values()];
    expect(record.nodes.map((node) => node.id)).toEqual(['patient', 'node-2']);
    expect(record.edges.map((edge) => edge.id)).toEqual(['edge-4']);
    expect(record.nextId).toBe(5);
    expect(opened).toEqual([]);
    await waitFor(() => expect(document.querySelector('[data-kit-status]')!.textContent).toBe(translate('accueil.restaurer.fait', { nom: 'Rose Lenoir' })));
  });

  it('adds the same file twice as two dossiers with different ids', async () => {
    const services = fakeServices({ records: [] });
    const { restore } = await drawHome(services);
    await restore(fileOf(plainText));
    await waitFor(() => expect(restoredCards()).toHaveLength(1));
    await restore(fileOf(plainText));
    await waitFor(() => expect(restoredCards()).toHaveLength(2));
    const ids = [...services.state.records.keys()];
    expect(new Set(ids).size).toBe(2);
  });

  it.each([
    ['refused: the list stays as it was', false, 0],
    ['accepted: the dossier is restored', true, 1],
  ])('asks about a checksum that does not match; %s', async (_what, accept, count) => {
    const services = fakeServices({ records: [] });
    const { restore, user } = await drawHome(services);
    await restore(fileOf(plainText.replace('"Marc"', '"Mark"')));
    const question = await screen.findByRole('alertdialog');
    expect(question.textContent).toContain(translate('accueil.restaurer.sommeFausse'));
    await user.click(within(question).getByRole('button', { name: accept ? 'Confirmer' : 'Annuler' }));
    await waitFor(() => expect(screen.queryByRole('alertdialog')).toBeNull());
    await waitFor(() => expect(services.state.records.size).toBe(count));
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('opens a file sealed by this vault without asking for the password', async () => {
    await setUpVault(PASS, false);
    const sealed = await sealExport(plainText);
    expect(sealed).not.toContain('Rose');
    const services = fakeServices({ records: [] });
    const { restore } = await drawHome(services);
    await restore(fileOf(sealed));
    await waitFor(() => expect(services.state.records.size).toBe(1));
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  describe('a file from another vault', () => {
    async function sealedElsewhere(): Promise<string> {
      await setUpVault(PASS, false);
      const sealed = await sealExport(plainText);
      lockVault();
      // Another installation: a new database with no vault of its own.
      freshStorage();
      return sealed;
    }

    it('asks for its password and restores it with the right one', async () => {
      const sealed = await sealedElsewhere();
      const services = fakeServices({ records: [] });
      const { restore, user } = await drawHome(services);
      await restore(fileOf(sealed));
      const prompt = await screen.findByRole('dialog', { name: translate('coffre.demande.titre') });
      expect(prompt.textContent).toContain(translate('accueil.restaurer.motDePasse'));
      await user.type(within(prompt).getByLabelText(translate('coffre.demande.champ')), PASS);
      await user.click(within(prompt).getByRole('button', { name: translate('coffre.demande.dechiffrer') }));
      await waitFor(() => expect(services.state.records.size).toBe(1), { timeout: 5000 });
      expect([...services.state.records.values()][0].firstName).toBe('Rose');
    });

    it('refuses it after a wrong password, saying so, and adds nothing', async () => {
      const sealed = await sealedElsewhere();
      const services = fakeServices({ records: [] });
      const { restore, user } = await drawHome(services);
      await restore(fileOf(sealed));
      const prompt = await screen.findByRole('dialog', { name: translate('coffre.demande.titre') });
      await user.type(within(prompt).getByLabelText(translate('coffre.demande.champ')), 'pas le bon mot de passe');
      await user.click(within(prompt).getByRole('button', { name: translate('coffre.demande.dechiffrer') }));
      const alert = await screen.findByRole('alert', {}, { timeout: 5000 });
      expect(alert.textContent).toBe(translate('accueil.restaurer.echec', { detail: translate('imports.err.motDePasse') }));
      expect(services.state.writes).toHaveLength(0);
    });

    it('drops it silently when the prompt is cancelled', async () => {
      const sealed = await sealedElsewhere();
      const services = fakeServices({ records: [] });
      const { restore, user } = await drawHome(services);
      await restore(fileOf(sealed));
      const prompt = await screen.findByRole('dialog', { name: translate('coffre.demande.titre') });
      await user.click(within(prompt).getByRole('button', { name: 'Annuler' }));
      await waitFor(() => expect(screen.getByRole('button', { name: 'Restaurer une sauvegarde…' }).getAttribute('aria-busy')).toBe('false'));
      expect(screen.queryByRole('alert')).toBeNull();
      expect(services.state.writes).toHaveLength(0);
    });
  });

  it('refuses a file over 8 MiB by its size, without reading it', async () => {
    const services = fakeServices({ records: [] });
    const { restore } = await drawHome(services);
    const file = fileOf('{}');
    Object.defineProperty(file, 'size', { value: 9 * MIB });
    const read = vi.spyOn(file, 'text');
    await restore(file);
    expect((await screen.findByRole('alert')).textContent).toBe(translate('imports.tropVolumineux', { taille: 9, max: 8 }));
    expect(read).not.toHaveBeenCalled();
    expect(services.state.writes).toHaveLength(0);
  });

  it.each([
    ['a JSON value that is not a dossier', '{"bonjour": 1}', translate('accueil.restaurer.echec', { detail: translate('imports.membresAbsents') })],
    ['a file that is not JSON', 'ceci n’est pas une sauvegarde', translate('accueil.restaurer.illisible')],
  ])('refuses %s with its message', async (_what, text, message) => {
    const services = fakeServices({ records: [] });
    const { restore } = await drawHome(services);
    await restore(fileOf(text));
    expect((await screen.findByRole('alert')).textContent).toBe(message);
    expect(services.state.writes).toHaveLength(0);
  });

  it('says the dossier could not be stored when the write fails, leaving no stray dossier, and journals it', async () => {
    const services = fakeServices({ records: [] });
    services.records.duplicatePatient = async () => {
      throw new Error('Coffre verrouillé : écriture refusée, déverrouillage requis.');
    };
    const { restore } = await drawHome(services);
    await restore(fileOf(plainText));
    expect((await screen.findByRole('alert')).textContent).toBe(translate('accueil.restaurer.enregistrement'));
    expect(services.state.records.size).toBe(0);
    expect(localStorage.getItem('vididezida-journal-erreurs')).toContain('restauration-enregistrement: Coffre verrouillé');
  });

  it('clears the last message when another file is chosen', async () => {
    const services = fakeServices({ records: [] });
    const { restore } = await drawHome(services);
    await restore(fileOf('pas du json'));
    await screen.findByRole('alert');
    await restore(fileOf(plainText));
    await waitFor(() => expect(services.state.records.size).toBe(1));
    expect(screen.queryByRole('alert')).toBeNull();
  });
});
