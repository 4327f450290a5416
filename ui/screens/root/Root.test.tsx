// @vitest-environment happy-dom
import { act, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { readJournal } from '../../core/error-journal.ts';
import { setLocale } from '../../i18n/index.ts';
import en from '../../i18n/en.json';
import { fakeRecord, fakeServices, FAKE_PASSPHRASE, type FakeServices } from '../test-support/fake-services.ts';
import { useAutoLock } from './auto-lock.ts';
import { useBeforeLock } from './lock-hooks.ts';
import { Root } from './Root.tsx';
import { useServices } from './services.ts';
import { memoryTabBus } from './tab-channel.ts';
import { TERMS_STORAGE_KEY, type TermsStorage } from './terms.ts';

// The home screen and the workspace are stood in for by doubles that expose the root's callbacks as buttons.
vi.mock('../home/HomeScreen.tsx', () => ({
  HomeScreen({ onOpenRecord, onLockNow, onStartTour }: { onOpenRecord(id: string): void; onLockNow(): void; onStartTour(s: string): void }) {
    const services = useServices();
    const autoLock = useAutoLock();
    return (
      <main>
        <h1>Accueil de test</h1>
        <button type="button" onClick={onLockNow}>
          Verrouiller maintenant
        </button>
        <button type="button" onClick={() => onOpenRecord('r1')}>
          Ouvrir r1
        </button>
        <button type="button" onClick={() => onStartTour('accueil')}>
          Visite
        </button>
        <button type="button" onClick={() => void services.records.savePatient(fakeRecord('r1', 'Edit', 'Final'))}>
          Enregistrer
        </button>
        <button type="button" onClick={() => void autoLock.setMinutes(1)}>
          Délai 1 min
        </button>
      </main>
    );
  },
}));

const workspaceLog: string[] = [];
let workspaceThrows = false;
vi.mock('../workspace/Workspace.tsx', () => ({
  Workspace({ recordId, onBack }: { recordId: string; onBack(): void }) {
    useBeforeLock(async () => {
      workspaceLog.push(`flush ${recordId}`);
    });
    if (workspaceThrows) throw new Error('dessin impossible');
    return (
      <main>
        <h1>Espace {recordId}</h1>
        <button type="button" onClick={onBack}>
          Retour
        </button>
      </main>
    );
  },
}));

function acceptedTerms(): TermsStorage {
  const items = new Map([[TERMS_STORAGE_KEY, JSON.stringify({ version: 2, le: '2026-09-01T00:00:00.000Z' })]]);
  return { getItem: (key) => items.get(key) ?? null, setItem: (key, value) => void items.set(key, value) };
}

function noTerms(): TermsStorage & { items: Map<string, string> } {
  const items = new Map<string, string>();
  return { items, getItem: (key) => items.get(key) ?? null, setItem: (key, value) => void items.set(key, value) };
}

function drawRoot(services: FakeServices, termsStorage: TermsStorage = acceptedTerms()) {
  const user = userEvent.setup();
  const result = render(<Root services={services} termsStorage={termsStorage} />);
  return { ...result, user };
}

beforeEach(() => {
  vi.restoreAllMocks();
  // Expected failures are written to the console by the screens; keep the output readable.
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  workspaceLog.length = 0;
  workspaceThrows = false;
  localStorage.clear();
});

describe('gates', () => {
  it('first start: terms (button enabled only once ticked), then the set-up portal, then the code sheet, then home', async () => {
    const services = fakeServices({ vault: 'none' });
    const terms = noTerms();
    const { user } = drawRoot(services, terms);
    expect(screen.getByRole('dialog', { name: 'Avant de commencer' })).toBeTruthy();
    const accept = screen.getByRole('button', { name: 'Accepter et ouvrir le logiciel' }) as HTMLButtonElement;
    expect(accept.disabled).toBe(true);
    await user.click(screen.getByRole('checkbox', { name: 'J’ai lu et j’accepte les conditions d’utilisation.' }));
    expect(accept.disabled).toBe(false);
    await user.click(accept);
    expect(JSON.parse(terms.items.get(TERMS_STORAGE_KEY)!)).toMatchObject({ version: 2 });

    await screen.findByRole('dialog', { name: 'Protégez vos dossiers' });
    await user.type(screen.getByLabelText('Mot de passe (8 caractères minimum)'), FAKE_PASSPHRASE);
    await user.type(screen.getByLabelText('Confirmer le mot de passe'), FAKE_PASSPHRASE);
    await user.click(screen.getByRole('button', { name: 'Activer le chiffrement' }));
    await screen.findByRole('dialog', { name: /Votre code de secours/ });
    await user.keyboard('{Escape}');
    expect(screen.getByRole('dialog', { name: /Votre code de secours/ })).toBeTruthy();
    await user.click(screen.getByRole('button', { name: 'J’ai noté ce code' }));
    await screen.findByRole('heading', { name: 'Accueil de test' });
  });

  it('shows the terms first even while the vault check has not answered', async () => {
    const services = fakeServices({ vault: 'locked' });
    let answer!: () => void;
    const check = services.vault.checkVault;
    services.vault.checkVault = () => new Promise((resolve) => (answer = () => resolve(check())));
    const { user } = drawRoot(services, noTerms());
    expect(screen.getByRole('dialog', { name: 'Avant de commencer' })).toBeTruthy();
    await user.click(screen.getByRole('checkbox'));
    await user.click(screen.getByRole('button', { name: 'Accepter et ouvrir le logiciel' }));
    expect(screen.getByText('Chargement…')).toBeTruthy();
    await act(async () => answer());
    await screen.findByRole('dialog', { name: 'Dossiers verrouillés' });
  });

  it('a failed vault check shows the reason, a retry and the journal download instead of loading for ever', async () => {
    const services = fakeServices({ vault: 'locked' });
    services.failVaultCheck(new Error('IndexedDB refusée'));
    const { user } = drawRoot(services);
    await screen.findByRole('heading', { name: 'Le coffre n’a pas pu être lu' });
    expect(screen.getByText(/IndexedDB refusée/)).toBeTruthy();
    expect(screen.queryByText('Chargement…')).toBeNull();
    await user.click(screen.getByRole('button', { name: 'Télécharger le journal d\'erreurs' }));
    expect(services.state.journalDownloads).toBe(1);
    expect(readJournal().some((entry) => entry.message.includes('IndexedDB refusée'))).toBe(true);
    services.failVaultCheck(null);
    await user.click(screen.getByRole('button', { name: 'Réessayer' }));
    await screen.findByRole('dialog', { name: 'Dossiers verrouillés' });
  });

  it('a set-up that fails after its configuration was stored hands over to the lock screen', async () => {
    const services = fakeServices({ vault: 'none' });
    services.vault.setUpVault = async () => {
      services.state.vaultExists = true;
      services.state.unlocked = true;
      throw new Error('écriture interrompue');
    };
    const { user } = drawRoot(services);
    await screen.findByRole('dialog', { name: 'Protégez vos dossiers' });
    await user.type(screen.getByLabelText('Mot de passe (8 caractères minimum)'), FAKE_PASSPHRASE);
    await user.type(screen.getByLabelText('Confirmer le mot de passe'), FAKE_PASSPHRASE);
    await user.click(screen.getByRole('button', { name: 'Activer le chiffrement' }));
    await screen.findByRole('dialog', { name: 'Dossiers verrouillés' });
    expect(services.state.unlocked).toBe(false);
  });

  it('a set-up that fails with no vault left keeps the portal usable with the failure text', async () => {
    const services = fakeServices({ vault: 'none' });
    services.vault.setUpVault = async () => {
      throw new Error('quota');
    };
    const { user } = drawRoot(services);
    await screen.findByRole('dialog', { name: 'Protégez vos dossiers' });
    await user.type(screen.getByLabelText('Mot de passe (8 caractères minimum)'), FAKE_PASSPHRASE);
    await user.type(screen.getByLabelText('Confirmer le mot de passe'), FAKE_PASSPHRASE);
    await user.click(screen.getByRole('button', { name: 'Activer le chiffrement' }));
    expect((await screen.findByRole('alert')).textContent).toMatch(/Le chiffrement n’a pas pu être mis en place/);
    expect((screen.getByRole('button', { name: 'Activer le chiffrement' }) as HTMLButtonElement).disabled).toBe(false);
  });
});

describe('locking', () => {
  it('waits for a slow queued save and the workspace flush before forgetting the key', async () => {
    const services = fakeServices({ vault: 'open', records: [fakeRecord('r1', 'Ada', 'Lovelace')] });
    const { user } = drawRoot(services);
    await user.click(await screen.findByRole('button', { name: 'Enregistrer' }));
    const release = services.holdWrites();
    await user.click(screen.getByRole('button', { name: 'Enregistrer' }));
    await user.click(screen.getByRole('button', { name: 'Verrouiller maintenant' }));
    await act(async () => undefined);
    // Still open: the key is held while the save waits.
    expect(services.state.unlocked).toBe(true);
    expect(screen.queryByRole('dialog', { name: 'Dossiers verrouillés' })).toBeNull();
    await act(async () => release());
    await screen.findByRole('dialog', { name: 'Dossiers verrouillés' });
    expect(services.state.unlocked).toBe(false);
    expect(services.state.records.get('r1')?.firstName).toBe('Edit');
    expect(services.state.writes.length).toBe(2);
  });

  it('runs the workspace’s before-lock hook, closes the record, and shows the lock screen even though a record was open', async () => {
    const services = fakeServices({ vault: 'open', records: [fakeRecord('r1')] });
    const { user } = drawRoot(services);
    await user.click(await screen.findByRole('button', { name: 'Ouvrir r1' }));
    await screen.findByRole('heading', { name: 'Espace r1' });
    // Auto-lock after the default 15 minutes without activity.
    await act(async () => services.clock.advance(15 * 60_000 + 15_000));
    await screen.findByRole('dialog', { name: 'Dossiers verrouillés' });
    expect(workspaceLog).toEqual(['flush r1']);
    await user.type(screen.getByLabelText('Mot de passe'), `${FAKE_PASSPHRASE}{Enter}`);
    await screen.findByRole('heading', { name: 'Accueil de test' });
  });

  it.each([
    { stored: undefined, lockedAfter: 15 * 60_000 + 15_000, why: 'nothing stored: 15 minutes' },
    { stored: 5, lockedAfter: 5 * 60_000 + 15_000, why: 'a stored 5' },
    { stored: 0, lockedAfter: null, why: 'a stored 0: never' },
  ])('inactivity: $why', async ({ stored, lockedAfter }) => {
    const services = fakeServices({ vault: 'open', settings: stored === undefined ? {} : { 'auto-lock-minutes': stored } });
    drawRoot(services);
    await screen.findByRole('heading', { name: 'Accueil de test' });
    await act(async () => undefined);
    const limit = lockedAfter ?? 24 * 3_600_000;
    await act(async () => services.clock.advance(limit - 15_001));
    expect(services.state.unlocked).toBe(true);
    await act(async () => services.clock.advance(15_001));
    await act(async () => undefined);
    expect(services.state.unlocked).toBe(lockedAfter === null);
  });

  it('activity postpones the lock, and a changed delay applies at once', async () => {
    const services = fakeServices({ vault: 'open' });
    const { user } = drawRoot(services);
    await screen.findByRole('heading', { name: 'Accueil de test' });
    await act(async () => services.clock.advance(14 * 60_000));
    act(() => services.clock.activity('mousemove'));
    await act(async () => services.clock.advance(14 * 60_000));
    expect(services.state.unlocked).toBe(true);
    // Fresh activity: the 15-minute delay alone would not lock within the next 75 s.
    act(() => services.clock.activity('keydown'));
    await user.click(screen.getByRole('button', { name: 'Délai 1 min' }));
    expect(services.state.settings.get('auto-lock-minutes')).toBe(1);
    await act(async () => services.clock.advance(75_000));
    await screen.findByRole('dialog', { name: 'Dossiers verrouillés' });
  });

  it('a lock in one tab locks the other tabs', async () => {
    const bus = memoryTabBus();
    const first = fakeServices({ vault: 'open', tabs: bus.channel() });
    const second = fakeServices({ vault: 'open', tabs: bus.channel() });
    const user = userEvent.setup();
    render(
      <>
        <Root services={first} termsStorage={acceptedTerms()} />
        <Root services={second} termsStorage={acceptedTerms()} />
      </>,
    );
    await waitFor(() => expect(screen.getAllByRole('button', { name: 'Verrouiller maintenant' })).toHaveLength(2));
    await user.click(screen.getAllByRole('button', { name: 'Verrouiller maintenant' })[0]);
    await waitFor(() => expect(screen.getAllByRole('dialog', { name: 'Dossiers verrouillés' })).toHaveLength(2));
    expect(first.state.unlocked).toBe(false);
    expect(second.state.unlocked).toBe(false);
  });
});

describe('language', () => {
  it('a change of locale draws the screens again in the new language', async () => {
    drawRoot(fakeServices({ vault: 'locked' }));
    await screen.findByRole('dialog', { name: 'Dossiers verrouillés' });
    try {
      act(() => setLocale('en'));
      expect(screen.getByRole('dialog', { name: en['verrou.titre'] })).toBeTruthy();
      expect(screen.getByRole('button', { name: en['verrou.deverrouiller'] })).toBeTruthy();
    } finally {
      act(() => setLocale('fr'));
    }
  });
});

describe('error boundaries', () => {
  it('a drawing failure in the workspace is contained, journalled, and "← Retour aux dossiers" goes home', async () => {
    const services = fakeServices({ vault: 'open', records: [fakeRecord('r1')] });
    const { user } = drawRoot(services);
    workspaceThrows = true;
    await user.click(await screen.findByRole('button', { name: 'Ouvrir r1' }));
    await screen.findByRole('heading', { name: 'Une erreur est survenue' });
    expect(screen.getByText('dessin impossible')).toBeTruthy();
    const entry = readJournal().find((e) => e.type === 'rendu');
    expect(entry?.message).toBe('dessin impossible');
    expect(entry?.pile).toMatch(/Workspace/);
    await user.click(screen.getByRole('button', { name: 'Télécharger le journal d\'erreurs' }));
    expect(services.state.journalDownloads).toBe(1);
    workspaceThrows = false;
    await user.click(screen.getByRole('button', { name: '← Retour aux dossiers' }));
    await screen.findByRole('heading', { name: 'Accueil de test' });
  });
});
