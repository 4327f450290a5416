// @vitest-environment happy-dom
import { act, screen, waitFor } from '@testing-library/react';
import { useRef, useState } from 'react';
import { describe, expect, it } from 'vitest';
import { renderWithServices } from '../test-support/render.tsx';
import { useConfirm } from './ConfirmDialog.tsx';
import { DuplicateDialog, type DuplicateIdentity } from './DuplicateDialog.tsx';
import { Modal } from './Modal.tsx';
import { useMessageBox } from './MessageBox.tsx';
import { usePasswordPrompt } from './PasswordPrompt.tsx';

/** An opener button and a dialog with two buttons; the opener can be removed while the dialog is open. */
function TrapHarness({ withFallback }: { withFallback: boolean }) {
  const [open, setOpen] = useState(false);
  const [openerShown, setOpenerShown] = useState(true);
  const heading = useRef<HTMLHeadingElement>(null);
  return (
    <div>
      <h2 ref={heading} tabIndex={-1}>
        Liste
      </h2>
      {openerShown && (
        <button type="button" onClick={() => setOpen(true)}>
          Ouvrir
        </button>
      )}
      {open && (
        <Modal title="Essai" onCancel={() => setOpen(false)} fallbackFocus={withFallback ? heading : undefined}>
          <button type="button" onClick={() => setOpenerShown(false)}>
            Retirer
          </button>
          <button type="button" onClick={() => setOpen(false)}>
            Fermer
          </button>
        </Modal>
      )}
    </div>
  );
}

describe('focus trap', () => {
  it('moves focus in, cycles Tab both ways, closes on Escape and returns focus to the opener', async () => {
    const { user } = renderWithServices(<TrapHarness withFallback={false} />);
    await user.click(screen.getByRole('button', { name: 'Ouvrir' }));
    const dialog = screen.getByRole('dialog', { name: 'Essai' });
    expect(dialog.getAttribute('aria-modal')).toBe('true');
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Retirer' }));
    await user.tab();
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Fermer' }));
    await user.tab();
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Retirer' }));
    await user.tab({ shift: true });
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Fermer' }));
    await user.keyboard('{Escape}');
    expect(screen.queryByRole('dialog')).toBeNull();
    await waitFor(() => expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Ouvrir' })));
  });

  it.each([
    { withFallback: true, lands: 'the named fallback' },
    { withFallback: false, lands: 'the body (no fallback given)' },
  ])('when the opener is gone, focus goes to $lands', async ({ withFallback }) => {
    const { user } = renderWithServices(<TrapHarness withFallback={withFallback} />);
    await user.click(screen.getByRole('button', { name: 'Ouvrir' }));
    await user.click(screen.getByRole('button', { name: 'Retirer' }));
    await user.click(screen.getByRole('button', { name: 'Fermer' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    await act(async () => undefined);
    if (withFallback) expect(document.activeElement).toBe(screen.getByRole('heading', { name: 'Liste' }));
    else expect(document.activeElement).toBe(document.body);
  });
});

function ConfirmHarness({ answers }: { answers: string[] }) {
  const confirm = useConfirm();
  return (
    <>
      <button type="button" onClick={() => void confirm('Supprimer ce dossier ?').then((yes) => answers.push(`premier:${yes}`))}>
        Demander
      </button>
      <button type="button" onClick={() => void confirm('Autre question ?').then((yes) => answers.push(`second:${yes}`))}>
        Redemander
      </button>
    </>
  );
}

describe('confirmation dialog', () => {
  it.each([
    { keys: '{Enter}', expected: 'premier:false', how: 'Enter on the first focused button (Annuler)' },
    { keys: '{Tab}{Enter}', expected: 'premier:true', how: 'Tab to Confirmer, then Enter' },
    { keys: '{Escape}', expected: 'premier:false', how: 'Escape' },
    { keys: '{Tab}{Tab}{Enter}', expected: 'premier:false', how: 'Tab wraps back to Annuler' },
  ])('answers with the keyboard alone: $how', async ({ keys, expected }) => {
    const answers: string[] = [];
    const { user } = renderWithServices(<ConfirmHarness answers={answers} />);
    screen.getByRole('button', { name: 'Demander' }).focus();
    await user.keyboard('{Enter}');
    const dialog = screen.getByRole('alertdialog', { name: 'Supprimer ce dossier ?' });
    expect(dialog).toBeTruthy();
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Annuler' }));
    await user.keyboard(keys);
    await waitFor(() => expect(answers).toEqual([expected]));
    expect(screen.queryByRole('alertdialog')).toBeNull();
    await waitFor(() => expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Demander' })));
  });

  it('a new question answers the open one with no', async () => {
    const answers: string[] = [];
    const { user } = renderWithServices(<ConfirmHarness answers={answers} />);
    await user.click(screen.getByRole('button', { name: 'Demander' }));
    // The second request comes from outside the dialog (a timer, a shortcut), as the focus trap keeps clicks in.
    act(() => screen.getByRole('button', { name: 'Redemander', hidden: true }).click());
    await waitFor(() => expect(answers).toEqual(['premier:false']));
    expect(screen.getByRole('alertdialog', { name: 'Autre question ?' })).toBeTruthy();
    await user.click(screen.getByRole('button', { name: 'Confirmer' }));
    await waitFor(() => expect(answers).toEqual(['premier:false', 'second:true']));
  });
});

function PasswordHarness({ results }: { results: (string | null)[] }) {
  const ask = usePasswordPrompt();
  return (
    <button type="button" onClick={() => void ask('Cette sauvegarde est chiffrée. Mot de passe :').then((p) => results.push(p))}>
      Importer
    </button>
  );
}

describe('password prompt', () => {
  it('takes the password with the keyboard alone; Déchiffrer stays disabled while the field is empty', async () => {
    const results: (string | null)[] = [];
    const { user } = renderWithServices(<PasswordHarness results={results} />);
    screen.getByRole('button', { name: 'Importer' }).focus();
    await user.keyboard('{Enter}');
    const field = screen.getByLabelText('Mot de passe');
    expect(document.activeElement).toBe(field);
    expect(field.getAttribute('autocomplete')).toBe('current-password');
    expect((screen.getByRole('button', { name: 'Déchiffrer' }) as HTMLButtonElement).disabled).toBe(true);
    await user.keyboard('{Enter}');
    expect(results).toEqual([]);
    await user.keyboard('s3cret!{Enter}');
    await waitFor(() => expect(results).toEqual(['s3cret!']));
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('answers nothing on Escape', async () => {
    const results: (string | null)[] = [];
    const { user } = renderWithServices(<PasswordHarness results={results} />);
    await user.click(screen.getByRole('button', { name: 'Importer' }));
    expect(screen.getByRole('dialog', { name: 'Fichier chiffré' })).toBeTruthy();
    await user.keyboard('abc{Escape}');
    await waitFor(() => expect(results).toEqual([null]));
  });
});

describe('duplicate dialog', () => {
  it('edits the identity, warns on an unreadable date without blocking, and ignores a second submit while running', async () => {
    const calls: DuplicateIdentity[] = [];
    let finish!: () => void;
    const { user } = renderWithServices(
      <DuplicateDialog
        initial={{ firstName: 'Jeanne', lastName: 'Martin', birthDate: '1980' }}
        onConfirm={(identity) => {
          calls.push(identity);
          return new Promise<void>((resolve) => (finish = resolve));
        }}
        onCancel={() => undefined}
      />,
    );
    expect(screen.getByRole('dialog', { name: 'Dupliquer vers un nouveau dossier' })).toBeTruthy();
    const date = screen.getByLabelText('Date de naissance');
    await user.clear(date);
    await user.type(date, 'mai 1980');
    expect(screen.getByText(/Format non reconnu/)).toBeTruthy();
    await user.clear(screen.getByLabelText('Prénom'));
    await user.type(screen.getByLabelText('Prénom'), 'Louise');
    await user.click(screen.getByRole('button', { name: 'Créer la copie' }));
    await user.click(screen.getByRole('button', { name: 'Créer la copie' }));
    expect(calls).toEqual([{ firstName: 'Louise', lastName: 'Martin', birthDate: 'mai 1980' }]);
    await act(async () => finish());
    for (const field of ['Prénom', 'Nom', 'Date de naissance']) expect(screen.getByLabelText(field).getAttribute('autocomplete')).toBe('off');
  });
});

function MessageHarness({ closed }: { closed: string[] }) {
  const show = useMessageBox();
  return (
    <button
      type="button"
      onClick={() => {
        void show('Premier message').then(() => closed.push('premier'));
        void show('Second message').then(() => closed.push('second'));
      }}
    >
      Signaler
    </button>
  );
}

describe('message box', () => {
  it('shows messages one after the other, each closed by OK', async () => {
    const closed: string[] = [];
    const { user } = renderWithServices(<MessageHarness closed={closed} />);
    await user.click(screen.getByRole('button', { name: 'Signaler' }));
    expect(screen.getByRole('alertdialog', { name: 'Premier message' })).toBeTruthy();
    await user.keyboard('{Enter}');
    await waitFor(() => expect(closed).toEqual(['premier']));
    expect(screen.getByRole('alertdialog', { name: 'Second message' })).toBeTruthy();
    await user.click(screen.getByRole('button', { name: 'OK' }));
    await waitFor(() => expect(closed).toEqual(['premier', 'second']));
    expect(screen.queryByRole('alertdialog')).toBeNull();
  });
});
