// The form of a new dossier: names and birth date. The names and the date are patient data: the browser's form
// memory is off on every field, so nothing typed here is kept in its profile outside the vault.
import { useId, useState, type FormEvent, type KeyboardEvent } from 'react';
import { recordError } from '../../core/error-journal.ts';
import { translate } from '../../i18n/index.ts';
import { FuzzyDateField } from '../kit/index.ts';
import { useServices } from '../root/services.ts';

export interface CreateFormProps {
  onCreated(id: string): void;
  onClose(): void;
}

export function CreateForm({ onCreated, onClose }: CreateFormProps) {
  const services = useServices();
  const [firstName, setFirstName] = useState('');
  const [lastName, setLastName] = useState('');
  const [birthDate, setBirthDate] = useState('');
  const [creating, setCreating] = useState(false);
  const [failed, setFailed] = useState(false);
  const titleId = useId();

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (creating) return;
    setCreating(true);
    setFailed(false);
    try {
      const record = await services.records.createPatient(firstName, lastName, birthDate);
      setFirstName('');
      setLastName('');
      setBirthDate('');
      onCreated(record.id);
    } catch (error) {
      const message = error instanceof Error ? error.message : String(error);
      recordError({ type: 'erreur', message: `creation-dossier: ${message}`, pile: error instanceof Error ? (error.stack ?? '') : '' });
      setFailed(true);
      setCreating(false);
    }
  };

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === 'Escape' && !creating) {
      event.preventDefault();
      onClose();
    }
  };

  return (
    <form
      className="home-create"
      aria-labelledby={titleId}
      autoComplete="off"
      data-visite="accueil-formulaire"
      onSubmit={submit}
      onKeyDown={onKeyDown}
    >
      <h2 id={titleId} className="home-section-title">
        {translate('accueil.form.titre')}
      </h2>
      <div className="home-create-fields">
        <NameField label={translate('accueil.form.prenom')} value={firstName} onChange={setFirstName} autoFocus />
        <NameField label={translate('accueil.form.nom')} value={lastName} onChange={setLastName} />
        <FuzzyDateField className="home-field" label={translate('accueil.form.naissance')} value={birthDate} onChange={setBirthDate} />
      </div>
      {failed && (
        <p className="home-error" role="alert">
          {translate('accueil.form.echec')}
        </p>
      )}
      <div className="home-create-buttons">
        <button type="button" className="kit-button" onClick={onClose} disabled={creating}>
          {translate('accueil.form.annuler')}
        </button>
        <button type="submit" className="kit-button kit-button-primary" aria-disabled={creating}>
          {translate('accueil.form.creer')}
        </button>
      </div>
    </form>
  );
}

/** A name of the patient: never kept by the browser's form memory, never spell-checked. */
function NameField({ label, value, onChange, autoFocus = false }: { label: string; value: string; onChange(text: string): void; autoFocus?: boolean }) {
  const id = useId();
  return (
    <div className="home-field">
      <label htmlFor={id}>{label}</label>
      <input id={id} className="home-input" autoComplete="off" spellCheck={false} autoFocus={autoFocus} value={value} onChange={(event) => onChange(event.target.value)} />
    </div>
  );
}
