// @vitest-environment happy-dom
import { screen, waitFor } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { fakeServices, FAKE_PASSPHRASE, FAKE_RECOVERY_CODE } from '../test-support/fake-services.ts';
import { renderWithServices } from '../test-support/render.tsx';
import { LockScreen } from './LockScreen.tsx';

beforeEach(() => {
  vi.restoreAllMocks();
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});

describe('lock screen', () => {
  it('a wrong passphrase empties the field and says so; the right one unlocks', async () => {
    const unlocked = vi.fn();
    const { user, services } = renderWithServices(<LockScreen onUnlocked={unlocked} />, { services: fakeServices({ vault: 'locked' }) });
    const field = screen.getByLabelText('Mot de passe') as HTMLInputElement;
    expect(document.activeElement).toBe(field);
    const button = screen.getByRole('button', { name: 'Déverrouiller' }) as HTMLButtonElement;
    expect(button.disabled).toBe(true);
    await user.keyboard('pas-le-bon{Enter}');
    const alert = await screen.findByRole('alert');
    expect(alert.textContent).toBe('Mot de passe incorrect.');
    expect(field.value).toBe('');
    expect(field.getAttribute('aria-invalid')).toBe('true');
    expect(field.getAttribute('aria-describedby')).toBe(alert.id);
    expect(unlocked).not.toHaveBeenCalled();
    await user.keyboard(`${FAKE_PASSPHRASE}{Enter}`);
    await waitFor(() => expect(unlocked).toHaveBeenCalledTimes(1));
    expect(services.state.unlocked).toBe(true);
  });

  it('an unlock that fails with an error leaves the checking state so the user can try again', async () => {
    const services = fakeServices({ vault: 'locked' });
    let fail = true;
    const real = services.vault.unlockVault;
    services.vault.unlockVault = async (passphrase) => {
      if (fail) throw new Error('base inaccessible');
      return real(passphrase);
    };
    const unlocked = vi.fn();
    const { user } = renderWithServices(<LockScreen onUnlocked={unlocked} />, { services });
    await user.keyboard(`${FAKE_PASSPHRASE}{Enter}`);
    expect((await screen.findByRole('alert')).textContent).toMatch(/Le déverrouillage n’a pas pu se faire/);
    const button = screen.getByRole('button', { name: 'Déverrouiller' }) as HTMLButtonElement;
    expect(button.disabled).toBe(false);
    fail = false;
    await user.click(button);
    await waitFor(() => expect(unlocked).toHaveBeenCalled());
  });

  it('offers "Mot de passe oublié ?" only when a recovery code exists', async () => {
    renderWithServices(<LockScreen onUnlocked={() => undefined} />, { services: fakeServices({ vault: 'locked', recoveryCode: null }) });
    await waitFor(() => expect(screen.getByRole('button', { name: 'Déverrouiller' })).toBeTruthy());
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(screen.queryByRole('button', { name: 'Mot de passe oublié ?' })).toBeNull();
  });

  it.each([
    { code: FAKE_RECOVERY_CODE, next: 'court', confirm: 'court', error: 'Le nouveau mot de passe doit contenir au moins 8 caractères.' },
    { code: FAKE_RECOVERY_CODE, next: 'Nouveau-Secret-9', confirm: 'Nouveau-Secret-8', error: 'Les deux mots de passe ne correspondent pas.' },
    { code: 'ZZZZZ-ZZZZZ', next: 'Nouveau-Secret-9', confirm: 'Nouveau-Secret-9', error: 'Ce code de secours n’ouvre pas le coffre. Vérifiez-le et réessayez.' },
  ])('recovery refuses: $error', async ({ code, next, confirm, error }) => {
    const unlocked = vi.fn();
    const { user } = renderWithServices(<LockScreen onUnlocked={unlocked} />, { services: fakeServices({ vault: 'locked' }) });
    await user.click(await screen.findByRole('button', { name: 'Mot de passe oublié ?' }));
    expect(screen.getByRole('heading', { name: 'Récupération par code de secours' })).toBeTruthy();
    expect(document.activeElement).toBe(screen.getByLabelText('Code de secours (XXXXX-XXXXX-…)'));
    const submit = screen.getByRole('button', { name: 'Réinitialiser et déverrouiller' }) as HTMLButtonElement;
    expect(submit.disabled).toBe(true);
    await user.keyboard(code);
    await user.type(screen.getByLabelText('Nouveau mot de passe (8 caractères minimum)'), next);
    await user.type(screen.getByLabelText('Confirmer le nouveau mot de passe'), confirm);
    await user.keyboard('{Enter}');
    expect((await screen.findByRole('alert')).textContent).toBe(error);
    expect(unlocked).not.toHaveBeenCalled();
  });

  it('recovery with the code sets the new passphrase and unlocks; going back keeps what was typed', async () => {
    const unlocked = vi.fn();
    const { user, services } = renderWithServices(<LockScreen onUnlocked={unlocked} />, { services: fakeServices({ vault: 'locked' }) });
    await user.click(await screen.findByRole('button', { name: 'Mot de passe oublié ?' }));
    await user.keyboard(FAKE_RECOVERY_CODE.toLowerCase());
    await user.click(screen.getByRole('button', { name: 'Retour au mot de passe' }));
    await user.click(screen.getByRole('button', { name: 'Mot de passe oublié ?' }));
    expect((screen.getByLabelText('Code de secours (XXXXX-XXXXX-…)') as HTMLInputElement).value).toBe(FAKE_RECOVERY_CODE.toLowerCase());
    await user.type(screen.getByLabelText('Nouveau mot de passe (8 caractères minimum)'), 'Nouveau-Secret-9');
    expect(screen.getByText(/Robustesse :/)).toBeTruthy();
    await user.type(screen.getByLabelText('Confirmer le nouveau mot de passe'), 'Nouveau-Secret-9{Enter}');
    await waitFor(() => expect(unlocked).toHaveBeenCalledTimes(1));
    expect(services.state.passphrase).toBe('Nouveau-Secret-9');
  });
});
