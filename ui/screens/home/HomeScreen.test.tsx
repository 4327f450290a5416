// @vitest-environment happy-dom
import { screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { translate } from '../../i18n/index.ts';
import { SETTING, type PatientSummary } from '../../storage/index.ts';
import { fakeRecord, fakeServices, FAKE_RECOVERY_CODE, FAKE_START_TIME, type FakeServices } from '../test-support/fake-services.ts';
import { renderWithServices, shownText } from '../test-support/render.tsx';
import { HomeScreen, WELCOME_SEEN_KEY, welcomeSeen } from './HomeScreen.tsx';

const DAY = 86_400_000;

/** Draws the home screen as a returning user sees it: the welcome guide of a first visit was already closed. */
function draw(services: FakeServices = fakeServices()) {
  localStorage.setItem(WELCOME_SEEN_KEY, '1');
  const opened: string[] = [];
  const locks: number[] = [];
  const result = renderWithServices(
    <HomeScreen onOpenRecord={(id) => opened.push(id)} onStartTour={() => undefined} onLockNow={() => locks.push(1)} />,
    { services },
  );
  return { ...result, opened, locks };
}

const cards = () => screen.queryAllByRole('button', { name: /^Ouvrir le dossier de / }).map((b) => b.getAttribute('aria-label'));

beforeEach(() => {
  localStorage.clear();
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});
afterEach(() => vi.restoreAllMocks());

describe('the list', () => {
  it('shows the empty-list text once listed, not the loading text', async () => {
    draw(fakeServices({ records: [] }));
    expect(await screen.findByText(translate('accueil.dossiers.vide'))).toBeTruthy();
    expect(screen.queryByText(translate('accueil.chargement'))).toBeNull();
    expect(screen.getByRole('heading', { name: 'Dossiers' })).toBeTruthy();
  });

  it('lists the newest first with the count, an unnamed dossier as "Sans nom", and an unreadable entry with its remove button only', async () => {
    const services = fakeServices();
    const list: PatientSummary[] = [
      { ...fakeRecord('a', 'Ana', 'Aubert', '', '2026-01-01T00:00:00.000Z'), exemple: false },
      { id: 'x', illisible: true, updatedAt: '2026-02-01T00:00:00.000Z' },
      { ...fakeRecord('c', '', '', '', '2026-03-01T00:00:00.000Z'), exemple: false },
    ];
    services.records.listPatients = async () => list;
    draw(services);
    expect(await screen.findByRole('heading', { name: 'Dossiers · 3' })).toBeTruthy();
    expect(cards()).toEqual(['Ouvrir le dossier de Sans nom', 'Ouvrir le dossier de Ana Aubert']);
    const items = within(screen.getByRole('list', { name: /Dossiers/ })).getAllByRole('listitem');
    expect(items.map((item) => item.getAttribute('data-dossier'))).toEqual(['c', 'x', 'a']);
    expect(within(items[0]).getByText('?')).toBeTruthy();
    expect(within(items[1]).getByText(translate('accueil.dossiers.illisible.titre'))).toBeTruthy();
    expect(within(items[1]).getAllByRole('button').map((b) => b.getAttribute('aria-label'))).toEqual([
      translate('accueil.dossiers.illisible.retirer'),
    ]);
  });

  it('says when the list cannot be read, and never shows the empty text then', async () => {
    const services = fakeServices();
    services.records.listPatients = async () => {
      throw new Error('base illisible');
    };
    draw(services);
    expect((await screen.findByRole('alert')).textContent).toBe(translate('accueil.erreurListe'));
    expect(screen.queryByText(translate('accueil.dossiers.vide'))).toBeNull();
  });

  it('opens a dossier from its card, by keyboard too', async () => {
    const { user, opened } = draw(fakeServices({ records: [fakeRecord('p1', 'Rose', 'Lenoir', '12/05/1980')] }));
    const card = await screen.findByRole('button', { name: 'Ouvrir le dossier de Rose Lenoir' });
    expect(card.textContent).toContain('45 ans');
    card.focus();
    await user.keyboard('{Enter}');
    expect(opened).toEqual(['p1']);
  });

  it('finds dossiers by name without accents or case, and says when none matches', async () => {
    const { user } = draw(
      fakeServices({ records: [fakeRecord('p1', 'Élodie', 'Durand'), fakeRecord('p2', 'Marc', 'Petit')] }),
    );
    const search = await screen.findByRole('searchbox', { name: translate('accueil.recherche.label') });
    expect(search.getAttribute('autocomplete')).toBe('off');
    await user.type(search, 'elod');
    expect(cards()).toEqual(['Ouvrir le dossier de Élodie Durand']);
    await user.clear(search);
    await user.type(search, 'zzz');
    expect(cards()).toEqual([]);
    expect(screen.getByText(translate('accueil.recherche.aucun'))).toBeTruthy();
  });

  it('shows initials in initials mode, remembers the mode, and still opens the dossier', async () => {
    const services = fakeServices({ records: [fakeRecord('p1', 'Rose', 'Lenoir')] });
    const { user, opened } = draw(services);
    const toggle = await screen.findByRole('button', { name: translate('accueil.initiales.bouton') });
    expect(toggle.getAttribute('aria-pressed')).toBe('false');
    await user.click(toggle);
    expect(toggle.getAttribute('aria-pressed')).toBe('true');
    expect(services.state.settings.get(SETTING.homeInitials)).toBe(true);
    await user.click(screen.getByRole('button', { name: 'Ouvrir le dossier de R. L.' }));
    expect(opened).toEqual(['p1']);
    expect(screen.queryByText('Rose Lenoir')).toBeNull();
  });

  it('starts in initials mode when the setting says so', async () => {
    draw(fakeServices({ records: [fakeRecord('p1', 'Rose', 'Lenoir')], settings: { [SETTING.homeInitials]: true } }));
    expect(await screen.findByRole('button', { name: 'Ouvrir le dossier de R. L.' })).toBeTruthy();
  });
});

describe('creating a dossier', () => {
  it('warns about an unreadable birth date without blocking, creates the dossier and opens it', async () => {
    const services = fakeServices({ records: [] });
    const { user, opened } = draw(services);
    await user.click(await screen.findByRole('button', { name: '+ Nouveau dossier' }));
    const form = screen.getByRole('form', { name: translate('accueil.form.titre') });
    const first = within(form).getByRole('textbox', { name: 'Prénom' });
    expect(document.activeElement).toBe(first);
    for (const field of within(form).getAllByRole('textbox')) expect(field.getAttribute('autocomplete')).toBe('off');
    expect(form.getAttribute('autocomplete')).toBe('off');
    await user.type(first, 'Jeanne');
    await user.type(within(form).getByRole('textbox', { name: 'Nom' }), 'Martin');
    await user.type(within(form).getByRole('textbox', { name: 'Date de naissance' }), 'autrefois');
    expect(within(form).getByText(translate('dates.formatInconnu'))).toBeTruthy();
    await user.click(within(form).getByRole('button', { name: 'Créer le dossier' }));
    await waitFor(() => expect(opened).toHaveLength(1));
    const created = services.state.records.get(opened[0])!;
    expect([created.firstName, created.lastName, created.birthDate]).toEqual(['Jeanne', 'Martin', 'autrefois']);
    expect(screen.queryByRole('form', { name: translate('accueil.form.titre') })).toBeNull();
  });

  it('keeps the form and says so when the creation fails, and journals it', async () => {
    const services = fakeServices({ records: [] });
    services.records.createPatient = async () => {
      throw new Error('Coffre verrouillé');
    };
    const { user, opened } = draw(services);
    await user.click(await screen.findByRole('button', { name: '+ Nouveau dossier' }));
    await user.type(screen.getByRole('textbox', { name: 'Prénom' }), 'Jeanne');
    await user.click(screen.getByRole('button', { name: 'Créer le dossier' }));
    expect((await screen.findByRole('alert')).textContent).toBe(translate('accueil.form.echec'));
    expect(opened).toEqual([]);
    expect((screen.getByRole('textbox', { name: 'Prénom' }) as HTMLInputElement).value).toBe('Jeanne');
    expect(localStorage.getItem('vididezida-journal-erreurs')).toContain('creation-dossier: Coffre verrouillé');
  });

  it('closes the settings panel to open the form, and Annuler or Escape empties and closes the form', async () => {
    const { user } = draw(fakeServices({ records: [] }));
    await user.click(await screen.findByRole('button', { name: 'Réglages' }));
    expect(screen.getByRole('heading', { name: 'Réglages' })).toBeTruthy();
    await user.click(screen.getByRole('button', { name: '+ Nouveau dossier' }));
    expect(screen.queryByRole('heading', { name: 'Réglages' })).toBeNull();
    await user.type(screen.getByRole('textbox', { name: 'Prénom' }), 'Jeanne');
    await user.keyboard('{Escape}');
    expect(screen.queryByRole('textbox', { name: 'Prénom' })).toBeNull();
    expect(document.activeElement).toBe(screen.getByRole('button', { name: '+ Nouveau dossier' }));
    await user.click(screen.getByRole('button', { name: '+ Nouveau dossier' }));
    expect((screen.getByRole('textbox', { name: 'Prénom' }) as HTMLInputElement).value).toBe('');
  });
});

describe('deleting', () => {
  it.each([
    ['a named dossier', fakeRecord('p1', 'Rose', 'Lenoir'), 'Supprimer le dossier de Rose Lenoir', 'Rose Lenoir'],
    ['a dossier without a name', fakeRecord('p1', '', ''), 'Supprimer le dossier de Sans nom', 'ce dossier'],
  ])('asks about %s by name, keeps it on Annuler, deletes it on Confirmer and puts focus on the list', async (_what, record, button, named) => {
    const services = fakeServices({ records: [record, fakeRecord('p2', 'Autre', 'Dossier', '', '2025-01-01T00:00:00.000Z')] });
    const { user } = draw(services);
    await user.click(await screen.findByRole('button', { name: button }));
    const question = screen.getByRole('alertdialog');
    expect(question.textContent).toContain(translate('accueil.dossiers.confirmeSuppression', { nom: named }));
    await user.click(within(question).getByRole('button', { name: 'Annuler' }));
    expect(services.state.records.has('p1')).toBe(true);

    await user.click(screen.getByRole('button', { name: button }));
    await user.click(within(screen.getByRole('alertdialog')).getByRole('button', { name: 'Confirmer' }));
    await waitFor(() => expect(services.state.records.has('p1')).toBe(false));
    await waitFor(() => expect(cards()).toEqual(['Ouvrir le dossier de Autre Dossier']));
    expect(document.activeElement).toBe(screen.getByRole('heading', { name: /^Dossiers/ }));
  });

  it('asks its own question for an unreadable entry', async () => {
    const services = fakeServices();
    services.records.listPatients = async () => [{ id: 'x', illisible: true, updatedAt: undefined }];
    const deleted: string[] = [];
    services.records.deletePatient = async (id) => void deleted.push(id);
    const { user } = draw(services);
    await user.click(await screen.findByRole('button', { name: translate('accueil.dossiers.illisible.retirer') }));
    expect(screen.getByRole('alertdialog').textContent).toContain(translate('accueil.dossiers.illisible.confirme'));
    await user.click(screen.getByRole('button', { name: 'Confirmer' }));
    await waitFor(() => expect(deleted).toEqual(['x']));
  });
});

describe('duplicating', () => {
  it('copies the dossier under the identity typed, without opening it', async () => {
    const services = fakeServices({ records: [fakeRecord('p1', 'Rose', 'Lenoir', '1970')] });
    const { user, opened } = draw(services);
    await user.click(await screen.findByRole('button', { name: 'Dupliquer le dossier de Rose Lenoir' }));
    const dialog = screen.getByRole('dialog', { name: translate('dossier.dupliquer.titre') });
    const first = within(dialog).getByRole('textbox', { name: 'Prénom' }) as HTMLInputElement;
    expect(first.value).toBe('Rose');
    await user.clear(first);
    await user.type(first, 'Lucie');
    await user.click(within(dialog).getByRole('button', { name: 'Créer la copie' }));
    await waitFor(() => expect(cards()).toContain('Ouvrir le dossier de Lucie Lenoir'));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(services.state.records.size).toBe(2);
    expect(opened).toEqual([]);
  });

  it('keeps the dialog open with the error and the button usable again when the copy fails', async () => {
    const services = fakeServices({ records: [fakeRecord('p1', 'Rose', 'Lenoir')] });
    let fail = true;
    const real = services.records.duplicatePatient;
    services.records.duplicatePatient = (...args) => (fail ? Promise.reject(new Error('disque plein')) : real(...args));
    const { user } = draw(services);
    await user.click(await screen.findByRole('button', { name: 'Dupliquer le dossier de Rose Lenoir' }));
    const dialog = screen.getByRole('dialog');
    await user.click(within(dialog).getByRole('button', { name: 'Créer la copie' }));
    expect((await within(dialog).findByRole('alert')).textContent).toBe(translate('dossier.dupliquer.echec'));
    const create = within(dialog).getByRole('button', { name: 'Créer la copie' });
    expect(create.getAttribute('aria-disabled')).toBe('false');
    fail = false;
    await user.click(create);
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(services.state.records.size).toBe(2);
  });
});

describe('recovery-code test', () => {
  const drawn = (settings: Record<string, unknown> = {}) =>
    draw(fakeServices({ records: [], settings, recoveryCode: FAKE_RECOVERY_CODE }));

  it('offers the test when none was made; a wrong code says so, the right one stores the date and keeps the section', async () => {
    const services = fakeServices({ records: [], recoveryCode: FAKE_RECOVERY_CODE });
    const { user } = draw(services);
    const section = await screen.findByRole('region', { name: translate('secours.titre') });
    expect(section.textContent).toContain(translate('secours.jamais'));
    const field = within(section).getByRole('textbox', { name: translate('secours.champ') });
    expect(field.getAttribute('autocomplete')).toBe('off');
    const verify = within(section).getByRole('button', { name: 'Vérifier' }) as HTMLButtonElement;
    expect(verify.disabled).toBe(true);
    await user.type(field, 'AAAAA-BBBBB');
    await user.click(verify);
    expect(await within(section).findByText(shownText('secours.mauvais'))).toBeTruthy();
    await user.type(field, 'X');
    expect(within(section).queryByText(shownText('secours.mauvais'))).toBeNull();
    await user.clear(field);
    await user.type(field, FAKE_RECOVERY_CODE.toLowerCase());
    await user.click(verify);
    expect(await within(section).findByText(translate('secours.bon'))).toBeTruthy();
    expect(services.state.settings.get(SETTING.recoveryTestedAt)).toBe(new Date(FAKE_START_TIME).toISOString());
    expect(section.textContent).toContain(translate('secours.aJour', { n: 0 }));
    expect((field as HTMLInputElement).value).toBe('');
  });

  it.each([
    ['is due after 182 days', FAKE_START_TIME - 182 * DAY, true],
    ['stays hidden at 181 days', FAKE_START_TIME - 181 * DAY, false],
  ])('%s', async (_what, testedAt, shown) => {
    drawn({ [SETTING.recoveryTestedAt]: new Date(testedAt).toISOString() });
    await screen.findByRole('heading', { name: /^Dossiers/ });
    await waitFor(() =>
      expect(!!screen.queryByText(translate('secours.due', { n: Math.floor((FAKE_START_TIME - testedAt) / DAY) }))).toBe(shown),
    );
  });

  it('"Plus tard" hides the section until the screen is left', async () => {
    const { user, unmount } = drawn();
    await user.click(await screen.findByRole('button', { name: 'Plus tard' }));
    expect(screen.queryByRole('region', { name: translate('secours.titre') })).toBeNull();
    unmount();
    drawn();
    expect(await screen.findByRole('region', { name: translate('secours.titre') })).toBeTruthy();
  });

  it('is not offered without a recovery code', async () => {
    draw(fakeServices({ records: [], recoveryCode: null }));
    await screen.findByText(translate('accueil.dossiers.vide'));
    expect(screen.queryByRole('region', { name: translate('secours.titre') })).toBeNull();
  });
});

describe('header and banner', () => {
  it('shows "Verrouiller" only with a vault, and locks through the root', async () => {
    const { user, locks } = draw(fakeServices({ records: [] }));
    await user.click(await screen.findByRole('button', { name: 'Verrouiller' }));
    expect(locks).toEqual([1]);
  });

  it('has no "Verrouiller" without a vault', async () => {
    draw(fakeServices({ records: [], vault: 'none' }));
    await screen.findByText(translate('accueil.dossiers.vide'));
    expect(screen.queryByRole('button', { name: 'Verrouiller' })).toBeNull();
  });

  it('shows the paused-backup banner and re-authorises from it', async () => {
    const services = fakeServices({ records: [] });
    const paused = { state: 'needs-permission' as const, handle: null, folderName: 'Sauvegardes' };
    services.backup.readBackupState = async () => paused;
    services.backup.reauthorizeBackupFolder = async () => ({ ...paused, state: 'ready' });
    const { user } = draw(services);
    const banner = await screen.findByText(translate('accueil.sauvegardeEnPause', { dossier: 'Sauvegardes' }));
    expect(banner).toBeTruthy();
    await user.click(screen.getByRole('button', { name: 'Réactiver' }));
    await waitFor(() => expect(screen.queryByText(translate('accueil.sauvegardeEnPause', { dossier: 'Sauvegardes' }))).toBeNull());
  });

  it('marks the tour anchors', async () => {
    const { user } = draw(fakeServices({ records: [] }));
    await user.click(await screen.findByRole('button', { name: '+ Nouveau dossier' }));
    const anchors = [...document.querySelectorAll('[data-visite]')].map((e) => e.getAttribute('data-visite'));
    expect(anchors).toEqual(expect.arrayContaining(['accueil-reglages', 'accueil-nouveau-dossier', 'accueil-formulaire', 'accueil-restaurer']));
  });
});

describe('welcome flag', () => {
  it('counts as seen once stored, and when local storage cannot be read', () => {
    expect(welcomeSeen()).toBe(false);
    localStorage.setItem(WELCOME_SEEN_KEY, '1');
    expect(welcomeSeen()).toBe(true);
    localStorage.removeItem(WELCOME_SEEN_KEY);
    vi.stubGlobal('localStorage', {
      getItem() {
        throw new Error('accès refusé');
      },
    });
    try {
      expect(welcomeSeen()).toBe(true);
    } finally {
      vi.unstubAllGlobals();
    }
  });
});
