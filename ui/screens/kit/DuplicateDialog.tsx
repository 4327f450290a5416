// The duplicate dialog: the identity of the copy's index patient, edited before the copy is made.
import { useId, useState, type FormEvent } from 'react';
import { translate } from '../../i18n/index.ts';
import { FuzzyDateField } from './FuzzyDateField.tsx';
import { Modal } from './Modal.tsx';
import type { FocusTarget } from './focus-trap.ts';

export interface DuplicateIdentity {
  firstName: string;
  lastName: string;
  birthDate: string;
}

export interface DuplicateDialogProps {
  initial: DuplicateIdentity;
  /** Makes the copy; the dialog ignores further submits until it settles. */
  onConfirm(identity: DuplicateIdentity): Promise<void> | void;
  onCancel(): void;
  fallbackFocus?: FocusTarget;
  /** Why the last attempt failed, shown above the buttons; the dialog stays open for another try. */
  error?: string;
}

export function DuplicateDialog({ initial, onConfirm, onCancel, fallbackFocus, error }: DuplicateDialogProps) {
  const [identity, setIdentity] = useState<DuplicateIdentity>({
    firstName: initial.firstName ?? '',
    lastName: initial.lastName ?? '',
    birthDate: initial.birthDate ?? '',
  });
  const [running, setRunning] = useState(false);
  const firstId = useId();
  const lastId = useId();
  const introId = useId();
  const set = (field: keyof DuplicateIdentity) => (text: string) => setIdentity((current) => ({ ...current, [field]: text }));

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (running) return;
    setRunning(true);
    try {
      await onConfirm(identity);
    } finally {
      setRunning(false);
    }
  };

  return (
    <Modal title={translate('dossier.dupliquer.titre')} describedBy={introId} onCancel={onCancel} width={400} fallbackFocus={fallbackFocus}>
      <form onSubmit={submit} className={`kit-form${running ? ' kit-busy' : ''}`} aria-busy={running}>
        <p id={introId} className="kit-dialog-text">
          {translate('dossier.dupliquer.intro')}
        </p>
        <div className="kit-row">
          <div className="kit-field">
            <label htmlFor={firstId} className="kit-label">
              {translate('dossier.dupliquer.prenom')}
            </label>
            <input id={firstId} className="kit-input" autoComplete="off" data-autofocus value={identity.firstName} onChange={(e) => set('firstName')(e.target.value)} />
          </div>
          <div className="kit-field">
            <label htmlFor={lastId} className="kit-label">
              {translate('dossier.dupliquer.nom')}
            </label>
            <input id={lastId} className="kit-input" autoComplete="off" value={identity.lastName} onChange={(e) => set('lastName')(e.target.value)} />
          </div>
        </div>
        <FuzzyDateField
          label={translate('dossier.dupliquer.naissance')}
          value={identity.birthDate}
          onChange={set('birthDate')}
          warning={translate('dossier.dupliquer.formatDate')}
        />
        {error ? (
          <p className="kit-dialog-error" role="alert">
            {error}
          </p>
        ) : null}
        <div className="kit-dialog-buttons">
          <button type="button" className="kit-button" onClick={onCancel}>
            {translate('dossier.dupliquer.annuler')}
          </button>
          <button type="submit" className="kit-button kit-button-primary" aria-disabled={running}>
            {translate('dossier.dupliquer.creer')}
          </button>
        </div>
      </form>
    </Modal>
  );
}
