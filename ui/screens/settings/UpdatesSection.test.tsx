// @vitest-environment happy-dom
import { act, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it } from 'vitest';
import { translate } from '../../i18n/index.ts';
import { createUpdateController } from '../../platform/update-steps.ts';
import type { OfferedUpdate } from '../../platform/updater.ts';
import { shownText } from '../test-support/render.tsx';
import { UpdatesSection } from './UpdatesSection.tsx';

function offered(version: string, install: () => Promise<void> = async () => undefined): OfferedUpdate {
  return {
    version,
    currentVersion: '0.14.1',
    date: '2026-12-01T10:00:00Z',
    body: '',
    rawJson: {},
    download: async () => undefined,
    install: async () => undefined,
    downloadAndInstall: install,
    close: async () => undefined,
  };
}

function draw(packaging: string, check: () => Promise<OfferedUpdate | null>) {
  const journal: string[] = [];
  const controller = createUpdateController({ loadUpdater: async () => ({ check }), journal: (type, message) => journal.push(`${type}: ${message}`) });
  render(<UpdatesSection version="0.14.1" packaging={async () => packaging} controller={controller} />);
  return { journal, user: userEvent.setup() };
}

const status = () => screen.getByRole('status');

describe('updates in the desktop shell', () => {
  it('says new versions come by e-mail in a build that cannot update itself, and offers no check', async () => {
    let checks = 0;
    draw('binaire', async () => {
      checks++;
      return null;
    });
    expect(await screen.findByText(shownText('reglages.maj.parCourriel'))).toBeTruthy();
    expect(screen.getByText(translate('reglages.maj.corps', { version: '0.14.1' }))).toBeTruthy();
    expect(screen.queryByRole('button')).toBeNull();
    expect(checks).toBe(0);
  });

  it('checks on request and says when this is the latest version', async () => {
    const { user } = draw('appimage', async () => null);
    const check = await screen.findByRole('button', { name: 'Vérifier maintenant' });
    expect(status().textContent).toBe('');
    await user.click(check);
    await waitFor(() => expect(status().textContent).toBe(translate('maj.aucune')));
    expect(screen.queryByRole('button', { name: 'Télécharger et installer' })).toBeNull();
  });

  it('offers a newer version, disables the buttons while installing, and says it is installed', async () => {
    let finish!: () => void;
    const { user } = draw('deb', async () => offered('0.15.0', () => new Promise<void>((done) => (finish = done))));
    await user.click(await screen.findByRole('button', { name: 'Vérifier maintenant' }));
    await waitFor(() => expect(status().textContent).toBe(translate('maj.disponible', { detail: '0.15.0' })));
    await user.click(screen.getByRole('button', { name: 'Télécharger et installer' }));
    expect(status().textContent).toBe(translate('maj.telechargement', { detail: '0.15.0' }));
    expect((screen.getByRole('button', { name: 'Vérifier maintenant' }) as HTMLButtonElement).disabled).toBe(true);
    await act(async () => finish());
    expect(status().textContent).toBe(translate('maj.installee', { detail: '0.15.0' }));
    expect(status().style.color).toBe('#166534');
  });

  it('shows and journals a failure with the updater’s own message', async () => {
    const { user, journal } = draw('appimage', async () => {
      throw new Error('vérification de la signature : clé inconnue');
    });
    await user.click(await screen.findByRole('button', { name: 'Vérifier maintenant' }));
    await waitFor(() => expect(status().textContent).toBe(translate('maj.erreur', { detail: 'vérification de la signature : clé inconnue' })));
    expect(journal).toEqual(['mise-a-jour: vérification de la signature : clé inconnue']);
  });
});
