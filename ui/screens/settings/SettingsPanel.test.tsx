// @vitest-environment happy-dom
import { act, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { JOURNAL_STORAGE_KEY, recordError } from '../../core/error-journal.ts';
import { currentLocale, setLocale, translate } from '../../i18n/index.ts';
import { LOCALE_STORAGE_KEY } from '../../i18n/locale-choice.ts';
import { SETTING, type BackupState } from '../../storage/index.ts';
import { fakeServices, FAKE_PASSPHRASE, FAKE_RECOVERY_CODE, type FakeServices } from '../test-support/fake-services.ts';
import { renderWithServices } from '../test-support/render.tsx';
import { SettingsPanel, type SettingsPanelProps, type VaultInfo } from './SettingsPanel.tsx';

function draw(services: FakeServices = fakeServices(), props: Partial<SettingsPanelProps> = {}) {
  const seen = { backup: [] as BackupState[], vault: [] as VaultInfo[], renewed: 0, closed: 0 };
  let vault: VaultInfo = props.vault ?? { exists: services.state.vaultExists, hasRecoveryCode: services.state.recoveryCode !== null };
  let backup: BackupState = props.backup ?? { state: 'off', handle: null, folderName: '' };
  const element = () => (
    <SettingsPanel
      backup={backup}
      onBackupChange={(state) => {
        seen.backup.push(state);
        backup = state;
        result.rerender(element());
      }}
      vault={vault}
      onVaultChange={(next) => {
        seen.vault.push(next);
        vault = next;
        result.rerender(element());
      }}
      onRecoveryCodeRenewed={() => seen.renewed++}
      onClose={() => seen.closed++}
    />
  );
  const result = renderWithServices(element(), { services });
  return { ...result, seen };
}

const card = (title: string) => screen.getByRole('region', { name: title });

type User = ReturnType<typeof draw>['user'];

/** Opens the passphrase form and fills its three fields. */
async function fillChangeForm(user: User, current: string, next: string, confirmation = next): Promise<void> {
  await user.click(screen.getByRole('button', { name: 'Changer le mot de passe…' }));
  await user.type(screen.getByLabelText('Mot de passe actuel'), current);
  await user.type(screen.getByLabelText(translate('reglages.coffre.nouveauMdpMin8')), next);
  await user.type(screen.getByLabelText('Confirmer le mot de passe'), confirmation);
}

beforeEach(() => {
  localStorage.clear();
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});
afterEach(() => {
  act(() => setLocale('fr'));
  vi.restoreAllMocks();
});

describe('language', () => {
  it('redraws the panel in English and remembers the choice', async () => {
    const { user } = draw();
    await user.selectOptions(screen.getByRole('combobox', { name: 'Choisir la langue' }), 'English');
    expect(currentLocale()).toBe('en');
    expect(localStorage.getItem(LOCALE_STORAGE_KEY)).toBe('en');
    expect(screen.getByRole('heading', { name: 'Settings' })).toBeTruthy();
    expect(screen.getByRole('combobox', { name: 'Choose the language' })).toBeTruthy();
  });
});

describe('automatic backup', () => {
  const folder = (state: BackupState['state'], folderName = 'Sauvegardes'): BackupState => ({ state, handle: null, folderName });

  it.each<[BackupState['state'], string, string[]]>([
    ['unsupported', translate('reglages.sauvegarde.indisponible'), []],
    ['off', translate('reglages.sauvegarde.explication'), ['Choisir un dossier de sauvegarde…']],
    ['ready', translate('reglages.sauvegarde.active', { dossier: 'Sauvegardes' }), ['Changer de dossier…', 'Désactiver']],
    ['needs-permission', translate('reglages.sauvegarde.enPause', { dossier: 'Sauvegardes' }), ['Réactiver', 'Désactiver']],
  ])('in state %s says what it is and offers its buttons', async (state, text, buttons) => {
    const services = fakeServices();
    services.backup.readBackupState = async () => folder(state);
    draw(services, { backup: folder(state) });
    const section = card('Sauvegarde automatique');
    expect(section.textContent).toContain(text);
    expect(within(section).queryAllByRole('button').map((b) => b.textContent)).toEqual(buttons);
  });

  it('shows the state each operation returns', async () => {
    const services = fakeServices();
    services.backup.readBackupState = async () => folder('off');
    services.backup.chooseBackupFolder = async () => folder('ready', 'Clé USB');
    const { user, seen } = draw(services);
    await user.click(screen.getByRole('button', { name: 'Choisir un dossier de sauvegarde…' }));
    expect(await screen.findByText(translate('reglages.sauvegarde.active', { dossier: 'Clé USB' }))).toBeTruthy();
    await user.click(screen.getByRole('button', { name: 'Désactiver' }));
    expect(await screen.findByRole('button', { name: 'Choisir un dossier de sauvegarde…' })).toBeTruthy();
    expect(seen.backup.map((s) => s.state)).toEqual(['off', 'ready', 'off']);
  });
});

describe('password lock', () => {
  const vaultCard = () => card('Verrouillage par mot de passe');

  it('refuses a seven-character new password with the mode’s own message before any vault work', async () => {
    const services = fakeServices();
    const change = vi.spyOn(services.vault, 'changePassphrase');
    const { user } = draw(services);
    await user.click(screen.getByRole('button', { name: 'Changer le mot de passe…' }));
    const form = vaultCard();
    expect(document.activeElement).toBe(within(form).getByLabelText('Mot de passe actuel'));
    await user.type(within(form).getByLabelText('Mot de passe actuel'), FAKE_PASSPHRASE);
    await user.type(within(form).getByLabelText(translate('reglages.coffre.nouveauMdpMin8')), '1234567');
    await user.type(within(form).getByLabelText('Confirmer le mot de passe'), '1234567');
    await user.click(within(form).getByRole('button', { name: 'Changer le mot de passe' }));
    expect(within(form).getByRole('alert').textContent).toBe(translate('reglages.coffre.err.min8Nouveau'));
    expect(change).not.toHaveBeenCalled();
  });

  it.each([
    ['a confirmation that differs', FAKE_PASSPHRASE, 'nouvelle-phrase-1', 'nouvelle-phrase-2', 'reglages.coffre.err.confirmation'],
    ['a wrong current password', 'pas-le-bon', 'nouvelle-phrase-1', 'nouvelle-phrase-1', 'reglages.coffre.err.mdpActuel'],
  ])('refuses %s and keeps the old passphrase', async (_what, current, next, confirmation, key) => {
    const services = fakeServices();
    const { user } = draw(services);
    await fillChangeForm(user, current, next, confirmation);
    await user.click(screen.getByRole('button', { name: 'Changer le mot de passe' }));
    expect((await within(vaultCard()).findByRole('alert')).textContent).toBe(translate(key));
    expect(services.state.passphrase).toBe(FAKE_PASSPHRASE);
  });

  it('changes the passphrase, closes the form and gives focus back to its button', async () => {
    const services = fakeServices();
    const { user } = draw(services);
    await fillChangeForm(user, FAKE_PASSPHRASE, 'nouvelle-phrase-1');
    await user.click(screen.getByRole('button', { name: 'Changer le mot de passe' }));
    await waitFor(() => expect(services.state.passphrase).toBe('nouvelle-phrase-1'));
    await waitFor(() => expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Changer le mot de passe…' })));
  });

  it('says the change failed when the vault throws, with the busy label while it works', async () => {
    const services = fakeServices();
    let fail!: (error: Error) => void;
    services.vault.changePassphrase = () => new Promise((_resolve, reject) => (fail = reject));
    const { user } = draw(services);
    await fillChangeForm(user, FAKE_PASSPHRASE, 'nouvelle-phrase-1');
    await user.click(screen.getByRole('button', { name: 'Changer le mot de passe' }));
    const busy = screen.getByRole('button', { name: translate('reglages.coffre.occupe.chiffrement') }) as HTMLButtonElement;
    expect(busy.disabled).toBe(true);
    expect((screen.getByRole('button', { name: 'Annuler' }) as HTMLButtonElement).disabled).toBe(true);
    await act(async () => fail(new Error('disque plein')));
    expect((await within(vaultCard()).findByRole('alert')).textContent).toBe(translate('reglages.coffre.err.changement'));
  });

  it('regenerates the code with the password, says the old one stops working, and shows the new one once', async () => {
    const services = fakeServices({ newRecoveryCode: 'NOUVE-AUCOD-E2345' });
    const { user, seen } = draw(services);
    await user.click(screen.getByRole('button', { name: 'Régénérer…' }));
    expect(vaultCard().textContent).toContain(translate('reglages.coffre.regenererRemplace'));
    await user.type(screen.getByLabelText('Mot de passe actuel'), 'faux');
    await user.click(screen.getByRole('button', { name: 'Générer le code' }));
    expect((await within(vaultCard()).findByRole('alert')).textContent).toBe(translate('reglages.coffre.err.mdp'));
    expect(services.state.recoveryCode).toBe(FAKE_RECOVERY_CODE);

    await user.clear(screen.getByLabelText('Mot de passe actuel'));
    await user.type(screen.getByLabelText('Mot de passe actuel'), FAKE_PASSPHRASE);
    await user.click(screen.getByRole('button', { name: 'Générer le code' }));
    const sheet = await screen.findByRole('dialog');
    expect(sheet.textContent).toContain('NOUVE-AUCOD-E2345');
    expect(services.state.recoveryCode).toBe('NOUVE-AUCOD-E2345');
    expect(seen.renewed).toBe(1);
  });

  it('generates a first code without saying an old one stops working', async () => {
    const { user } = draw(fakeServices({ recoveryCode: null }));
    expect(vaultCard().textContent).toContain(translate('reglages.coffre.sansCode'));
    await user.click(screen.getByRole('button', { name: 'Générer un code…' }));
    expect(vaultCard().textContent).toContain(translate('reglages.coffre.genererExplique'));
    expect(vaultCard().textContent).not.toContain(translate('reglages.coffre.regenererRemplace'));
  });

  it('removes the recovery code without a password', async () => {
    const services = fakeServices();
    const { user } = draw(services);
    await user.click(screen.getByRole('button', { name: 'Supprimer' }));
    expect(vaultCard().textContent).toContain(translate('reglages.coffre.supprimerAvert'));
    expect(vaultCard().querySelector('input[type="password"]')).toBeNull();
    await user.click(screen.getByRole('button', { name: 'Supprimer le code de secours' }));
    await waitFor(() => expect(services.state.recoveryCode).toBeNull());
    expect(await within(vaultCard()).findByText(translate('reglages.coffre.sansCode'))).toBeTruthy();
  });

  it('replaces the encryption key with the passphrase when asked, and shows the new recovery code once', async () => {
    const services = fakeServices();
    const change = vi.fn(async (_current: string, _next: string, options?: { replaceKey?: boolean; onRecoveryCode?: (code: string) => void }) => {
      options?.onRecoveryCode?.('CLENO-UVELL-E2345');
      return true;
    });
    services.vault.changePassphrase = change;
    const { user, seen } = draw(services);
    await fillChangeForm(user, FAKE_PASSPHRASE, 'nouvelle-phrase-1');
    const replace = screen.getByRole('checkbox', { name: /Remplacer aussi la clé de chiffrement/ });
    expect(vaultCard().textContent).not.toContain(translate('reglages.coffre.remplacerCle.code'));
    await user.click(replace);
    expect(vaultCard().textContent).toContain(translate('reglages.coffre.remplacerCle.code'));
    await user.click(screen.getByRole('button', { name: 'Changer le mot de passe' }));
    expect((await screen.findByRole('dialog')).textContent).toContain('CLENO-UVELL-E2345');
    expect(change).toHaveBeenCalledWith(FAKE_PASSPHRASE, 'nouvelle-phrase-1', expect.objectContaining({ replaceKey: true, host: services.files }));
    expect(seen.renewed).toBe(1);
  });

  it('shows the new recovery code even when re-encrypting the dossiers fails afterwards', async () => {
    const services = fakeServices();
    services.vault.changePassphrase = async (_current, _next, options) => {
      options?.onRecoveryCode?.('CODEA-VANTL-APANN');
      throw new Error('disque plein');
    };
    const { user } = draw(services);
    await fillChangeForm(user, FAKE_PASSPHRASE, 'nouvelle-phrase-1');
    await user.click(screen.getByRole('checkbox', { name: /Remplacer aussi la clé de chiffrement/ }));
    await user.click(screen.getByRole('button', { name: 'Changer le mot de passe' }));
    expect((await screen.findByRole('dialog')).textContent).toContain('CODEA-VANTL-APANN');
    expect(within(vaultCard()).getByRole('alert').textContent).toBe(translate('reglages.coffre.err.changement'));
  });

  it('asks for the password to remove the code with a new key, and refuses a wrong one', async () => {
    const services = fakeServices();
    const remove = vi.fn(async (options?: { replaceKey?: boolean; passphrase?: string }) => options?.passphrase === FAKE_PASSPHRASE);
    services.vault.removeRecoveryCode = remove;
    const { user, seen } = draw(services);
    await user.click(screen.getByRole('button', { name: 'Supprimer' }));
    await user.click(screen.getByRole('checkbox', { name: /Remplacer aussi la clé de chiffrement/ }));
    await user.type(screen.getByLabelText('Mot de passe actuel'), 'faux');
    await user.click(screen.getByRole('button', { name: 'Supprimer le code de secours' }));
    expect((await within(vaultCard()).findByRole('alert')).textContent).toBe(translate('reglages.coffre.err.mdp'));
    await user.clear(screen.getByLabelText('Mot de passe actuel'));
    await user.type(screen.getByLabelText('Mot de passe actuel'), FAKE_PASSPHRASE);
    await user.click(screen.getByRole('button', { name: 'Supprimer le code de secours' }));
    expect(await within(vaultCard()).findByText(translate('reglages.coffre.sansCode'))).toBeTruthy();
    expect(remove).toHaveBeenLastCalledWith({ replaceKey: true, passphrase: FAKE_PASSPHRASE, host: services.files });
    expect(seen.vault.at(-1)).toEqual({ exists: true, hasRecoveryCode: false });
  });

  it('turns the lock on only after consent, and refuses a short password first', async () => {
    const services = fakeServices({ vault: 'none', recoveryCode: null, newRecoveryCode: 'PREMI-ERCOD-E2345' });
    const setUp = vi.spyOn(services.vault, 'setUpVault');
    const { user } = draw(services);
    await user.click(screen.getByRole('button', { name: 'Activer le verrouillage…' }));
    expect(vaultCard().textContent).toContain(translate('reglages.coffre.codePromis'));
    const submit = screen.getByRole('button', { name: 'Activer le verrouillage' }) as HTMLButtonElement;
    expect(submit.disabled).toBe(true);
    await user.type(screen.getByLabelText(translate('reglages.coffre.mdpMin8')), 'court');
    await user.type(screen.getByLabelText('Confirmer le mot de passe'), 'court');
    await user.click(screen.getByLabelText(translate('reglages.coffre.consentement')));
    await user.click(submit);
    expect(within(vaultCard()).getByRole('alert').textContent).toBe(translate('reglages.coffre.err.min8'));
    expect(setUp).not.toHaveBeenCalled();

    await user.click(screen.getByLabelText(translate('reglages.coffre.genererRecommande')));
    expect(vaultCard().textContent).toContain(translate('reglages.coffre.sansCodeAvert'));
    await user.click(screen.getByLabelText(translate('reglages.coffre.genererRecommande')));
    await user.clear(screen.getByLabelText(translate('reglages.coffre.mdpMin8')));
    await user.type(screen.getByLabelText(translate('reglages.coffre.mdpMin8')), 'assez-long-1');
    await user.clear(screen.getByLabelText('Confirmer le mot de passe'));
    await user.type(screen.getByLabelText('Confirmer le mot de passe'), 'assez-long-1');
    await user.click(submit);
    expect((await screen.findByRole('dialog')).textContent).toContain('PREMI-ERCOD-E2345');
    expect(setUp).toHaveBeenCalledWith('assez-long-1', true);
  });

  it('stores a new auto-lock delay at once', async () => {
    const services = fakeServices({ settings: { [SETTING.autoLockMinutes]: 10 } });
    const { user } = draw(services);
    const select = (await screen.findByRole('combobox', { name: translate('reglages.coffre.delaiAria') })) as HTMLSelectElement;
    await waitFor(() => expect(select.value).toBe('10'));
    expect([...select.options].map((o) => o.textContent)).toEqual(['5 min', '10 min', '15 min', '30 min', 'Jamais']);
    await user.selectOptions(select, 'Jamais');
    expect(services.state.settings.get(SETTING.autoLockMinutes)).toBe(0);
  });
});

describe('error journal', () => {
  it('is absent while empty, shows the count, downloads, and disappears after "Effacer"', async () => {
    expect(draw().container.textContent).not.toContain(translate('reglages.journal.titre'));
    document.body.innerHTML = '';

    recordError({ type: 'erreur', message: 'un' });
    recordError({ type: 'erreur', message: 'un' });
    recordError({ type: 'promesse', message: 'deux' });
    const services = fakeServices();
    const { user } = draw(services);
    const section = card("Journal d'erreurs");
    expect(section.textContent).toContain(translate('reglages.journal.corps', { n: 3 }));
    await user.click(within(section).getByRole('button', { name: 'Télécharger le journal' }));
    expect(services.state.journalDownloads).toBe(1);
    await user.click(within(section).getByRole('button', { name: 'Effacer' }));
    expect(screen.queryByRole('region', { name: "Journal d'erreurs" })).toBeNull();
    expect(localStorage.getItem(JOURNAL_STORAGE_KEY)).toBeNull();
    expect(document.activeElement).toBe(screen.getByRole('heading', { name: 'Réglages' }));
  });
});

describe('updates and about', () => {
  it('has no update section in a browser', () => {
    draw();
    expect(screen.queryByRole('region', { name: 'Mises à jour' })).toBeNull();
  });

  it('shows the version, the libraries, and the licence texts in a dialog of the application', async () => {
    const services = fakeServices();
    const { user } = draw(services);
    const about = card('À propos');
    expect(about.textContent).toContain(translate('apropos.version', { version: services.host.appVersion }));
    expect(about.textContent).toMatch(/react \S+ \(MIT\)/);
    const fetched = vi.spyOn(globalThis, 'fetch').mockResolvedValue(new Response('# Bibliothèques libres\nMIT License'));
    await user.click(within(about).getByRole('button', { name: translate('apropos.voirTextes') }));
    const dialog = await screen.findByRole('dialog', { name: translate('apropos.licences.titre') });
    expect(await within(dialog).findByText(/MIT License/)).toBeTruthy();
    expect(fetched).toHaveBeenCalledWith('/licences.md');
    await user.click(within(dialog).getByRole('button', { name: 'Fermer' }));
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('opens the maker’s addresses outside the view', async () => {
    const services = fakeServices();
    const { user } = draw(services);
    await user.click(screen.getByRole('link', { name: translate('marque.site') }));
    await user.click(screen.getByRole('link', { name: translate('marque.contact') }));
    expect(services.state.openedLinks).toEqual([translate('marque.siteUrl'), `mailto:${translate('marque.contact')}`]);
  });

  it('closes from its own button', async () => {
    const { user, seen } = draw();
    await user.click(screen.getByRole('button', { name: 'Fermer les réglages' }));
    expect(seen.closed).toBe(1);
  });
});
