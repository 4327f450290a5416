// @vitest-environment happy-dom
// The guide as the home screen opens it: by itself at the first visit, from "Découvrir", with "Voir un exemple".
import { screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { translate } from '../../i18n/index.ts';
import { HomeScreen, WELCOME_SEEN_KEY } from '../home/HomeScreen.tsx';
import { fakeRecord, fakeServices, type FakeServices } from '../test-support/fake-services.ts';
import { renderWithServices } from '../test-support/render.tsx';

function drawHome(services: FakeServices = fakeServices({ records: [fakeRecord('r-1', 'Rose', 'Lenoir')] })) {
  const opened: string[] = [];
  const tours: string[] = [];
  const result = renderWithServices(
    <HomeScreen onOpenRecord={(id) => opened.push(id)} onStartTour={(section) => tours.push(section)} onLockNow={() => undefined} />,
    { services },
  );
  return { ...result, opened, tours };
}

const guide = () => screen.queryByRole('dialog', { name: 'Guide d’utilisation' });

beforeEach(() => {
  localStorage.clear();
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});
afterEach(() => {
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

describe('the welcome guide on the home screen', () => {
  it('opens by itself at the first visit; closing it remembers, and the next visit shows the list alone', async () => {
    const first = drawHome();
    expect(guide()).toBeTruthy();
    expect(await screen.findByRole('button', { name: 'Voir un exemple' })).toBeTruthy();
    await first.user.click(screen.getByRole('button', { name: 'Fermer le guide' }));
    expect(guide()).toBeNull();
    expect(localStorage.getItem(WELCOME_SEEN_KEY)).toBe('1');
    // Opened by itself, it had no opener: the focus goes to "Découvrir", where it can be opened again.
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Découvrir' }));
    first.unmount();

    drawHome();
    await screen.findByRole('heading', { name: /^Dossiers/ });
    expect(guide()).toBeNull();
  });

  it.each(['Commencer', 'Escape'])('remembers the visit when closed by %s', async (how) => {
    const { user } = drawHome();
    if (how === 'Escape') await user.keyboard('{Escape}');
    else await user.click(within(guide()!).getByRole('button', { name: how }));
    expect(guide()).toBeNull();
    expect(localStorage.getItem(WELCOME_SEEN_KEY)).toBe('1');
  });

  it('counts as seen when local storage cannot be read', async () => {
    vi.stubGlobal('localStorage', {
      getItem() {
        throw new Error('accès refusé');
      },
      setItem() {
        throw new Error('accès refusé');
      },
    });
    drawHome();
    await screen.findByRole('heading', { name: /^Dossiers/ });
    expect(guide()).toBeNull();
  });

  it('opens from "Découvrir" on a later visit, with its tooltip, and gives the focus back to it', async () => {
    localStorage.setItem(WELCOME_SEEN_KEY, '1');
    const { user } = drawHome();
    const discover = screen.getByRole('button', { name: 'Découvrir' });
    expect(discover.getAttribute('title')).toBe(translate('accueil.decouvrir.aide'));
    await user.click(discover);
    expect(guide()).toBeTruthy();
    await user.keyboard('{Escape}');
    expect(document.activeElement).toBe(discover);
  });

  it('starts a section\'s tour through the home screen, the guide closed and counted as seen', async () => {
    const { user, tours } = drawHome();
    await user.click(within(guide()!).getByRole('button', { name: 'Restaurer une sauvegarde' }));
    await user.click(within(guide()!).getByRole('button', { name: 'Un exemple, pas à pas' }));
    expect(tours).toEqual(['base.restaurer']);
    expect(guide()).toBeNull();
    expect(localStorage.getItem(WELCOME_SEEN_KEY)).toBe('1');
  });

  it('"Voir un exemple" opens the example dossier, made once however often it is pressed', async () => {
    const services = fakeServices({ records: [fakeRecord('r-1', 'Rose', 'Lenoir')] });
    const release = services.holdWrites();
    const { user, opened } = drawHome(services);
    const example = await screen.findByRole('button', { name: 'Voir un exemple' });
    await user.click(example);
    await user.click(example);
    release();
    await waitFor(() => expect(opened).toHaveLength(1));
    const examples = [...services.state.records.values()].filter((r) => r.exemple);
    expect(examples).toHaveLength(1);
    expect(opened).toEqual([examples[0].id]);
    expect(guide()).toBeNull();
    expect(localStorage.getItem(WELCOME_SEEN_KEY)).toBe('1');
  });

  it('"Voir un exemple" reuses the example already stored', async () => {
    const stored = { ...fakeRecord('ex-1', 'Camille', 'Exemple', '1985-06-15'), exemple: true };
    const { user, opened, services } = drawHome(fakeServices({ records: [stored] }));
    await user.click(await screen.findByRole('button', { name: 'Voir un exemple' }));
    await waitFor(() => expect(opened).toEqual(['ex-1']));
    expect(services.state.writes).toHaveLength(0);
  });

  it('says so when the example cannot be made, and leaves the home screen and its guide as they were', async () => {
    const services = fakeServices({ records: [fakeRecord('r-1', 'Rose', 'Lenoir')] });
    vi.spyOn(services.records, 'createPatient').mockRejectedValue(new Error('base refusée'));
    const { user, opened } = drawHome(services);
    const example = await screen.findByRole('button', { name: 'Voir un exemple' });
    await user.click(example);
    const message = await screen.findByRole('alertdialog');
    expect(message.textContent).toContain(translate('accueil.exemple.echec'));
    expect(opened).toEqual([]);
    expect(localStorage.getItem(WELCOME_SEEN_KEY)).toBeNull();
    expect(services.state.records.size).toBe(1);
    await user.click(within(message).getByRole('button', { name: 'OK' }));
    expect(guide()).toBeTruthy();
    expect(document.activeElement).toBe(example);
  });
});
