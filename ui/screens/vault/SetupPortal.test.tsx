// @vitest-environment happy-dom
import { act, screen, waitFor } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { readJournal } from '../../core/error-journal.ts';
import { fakeRecord, fakeServices, FAKE_RECOVERY_CODE } from '../test-support/fake-services.ts';
import { renderWithServices } from '../test-support/render.tsx';
import { SetupPortal } from './SetupPortal.tsx';

beforeEach(() => {
  vi.restoreAllMocks();
  localStorage.clear();
});

function draw(options: Parameters<typeof fakeServices>[0] = { vault: 'none' }) {
  const ready = vi.fn();
  const exists = vi.fn();
  const result = renderWithServices(<SetupPortal onReady={ready} onVaultExists={exists} />, { services: fakeServices(options) });
  return { ...result, ready, exists };
}

describe('set-up portal', () => {
  it.each([
    { pass: 'Court-7', confirm: 'Court-7', enabled: false, why: 'fewer than 8 characters' },
    { pass: 'Assez-long-1', confirm: 'Assez-long-2', enabled: false, why: 'confirmation differs' },
    { pass: 'aaaaaaaa', confirm: 'aaaaaaaa', enabled: true, why: 'weak but long enough: the meter never blocks' },
    { pass: 'Assez-long-1', confirm: 'Assez-long-1', enabled: true, why: 'long enough and confirmed' },
  ])('button: $why', async ({ pass, confirm, enabled }) => {
    const { user } = draw();
    await user.type(screen.getByLabelText('Mot de passe (8 caractères minimum)'), pass);
    await user.type(screen.getByLabelText('Confirmer le mot de passe'), confirm);
    expect((screen.getByRole('button', { name: 'Activer le chiffrement' }) as HTMLButtonElement).disabled).toBe(!enabled);
  });

  it('counts the records already on the device, and is not dismissed by Escape', async () => {
    const { user } = draw({ vault: 'none', records: [fakeRecord('a'), fakeRecord('b')] });
    expect(await screen.findByText('2 dossier(s) déjà présent(s) sur cet appareil seront chiffrés.')).toBeTruthy();
    await user.keyboard('{Escape}');
    expect(screen.getByRole('dialog', { name: 'Protégez vos dossiers' })).toBeTruthy();
  });

  it('without a recovery code the vault is ready at once', async () => {
    const { user, ready, services } = draw();
    await user.type(screen.getByLabelText('Mot de passe (8 caractères minimum)'), 'Assez-long-1');
    await user.type(screen.getByLabelText('Confirmer le mot de passe'), 'Assez-long-1');
    await user.click(screen.getByRole('checkbox', { name: 'Créer un code de secours' }));
    await user.click(screen.getByRole('button', { name: 'Activer le chiffrement' }));
    await waitFor(() => expect(ready).toHaveBeenCalledTimes(1));
    expect(services.state.recoveryCode).toBeNull();
    expect(screen.queryByRole('dialog', { name: /Votre code de secours/ })).toBeNull();
  });

  it('shows the code once: copy, a failed copy journalled, print, then ready', async () => {
    const { user, ready, services } = draw();
    await user.type(screen.getByLabelText('Mot de passe (8 caractères minimum)'), 'Assez-long-1');
    await user.type(screen.getByLabelText('Confirmer le mot de passe'), 'Assez-long-1{Enter}');
    const sheet = await screen.findByRole('dialog', { name: /Votre code de secours/ });
    expect(screen.getByRole('group', { name: `Code de secours : ${FAKE_RECOVERY_CODE}` })).toBeTruthy();
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Copier' }));
    expect(sheet).toBeTruthy();

    const writeText = vi.fn(async () => undefined);
    Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
    await user.click(screen.getByRole('button', { name: 'Copier' }));
    expect(writeText).toHaveBeenCalledWith(FAKE_RECOVERY_CODE);
    expect(screen.getByRole('button', { name: '✓ Copié' })).toBeTruthy();

    Object.defineProperty(navigator, 'clipboard', { value: { writeText: async () => Promise.reject(new Error('refusé')) }, configurable: true });
    await user.click(screen.getByRole('button', { name: '✓ Copié' }));
    expect((await screen.findByRole('alert')).textContent).toBe('La copie a échoué : recopiez le code à la main.');
    expect(readJournal().at(-1)?.message).toBe('copie-code: refusé');

    await user.click(screen.getByRole('button', { name: 'Imprimer la fiche de secours' }));
    expect(services.state.prints).toBe(1);
    // The emergency sheet is in the page for printing, with the code.
    expect(document.querySelector('.kit-emergency-sheet')?.textContent).toContain(FAKE_RECOVERY_CODE);
    expect(document.querySelector('.kit-emergency-sheet')?.textContent).toContain('Établie le 15 mars 2026');

    expect(ready).not.toHaveBeenCalled();
    await act(async () => screen.getByRole('button', { name: 'J’ai noté ce code' }).click());
    expect(ready).toHaveBeenCalledTimes(1);
  });
});
