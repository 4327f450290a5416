// A new passphrase and its confirmation, with the strength meter between them: the set-up portal, recovery by code
// and the settings panel's change of passphrase.
import { useId } from 'react';
import { StrengthMeter } from './StrengthMeter.tsx';

export interface NewPassphraseFieldsProps {
  passphrase: string;
  confirmation: string;
  onPassphrase(text: string): void;
  onConfirmation(text: string): void;
  passphraseLabel: string;
  confirmationLabel: string;
  /** Also shows each label as the field's placeholder. */
  placeholders?: boolean;
  disabled?: boolean;
  labelClassName?: string;
}

export function NewPassphraseFields({
  passphrase,
  confirmation,
  onPassphrase,
  onConfirmation,
  passphraseLabel,
  confirmationLabel,
  placeholders = false,
  disabled = false,
  labelClassName = 'kit-label',
}: NewPassphraseFieldsProps) {
  const fields = [
    { id: useId(), label: passphraseLabel, value: passphrase, change: onPassphrase },
    { id: useId(), label: confirmationLabel, value: confirmation, change: onConfirmation },
  ];
  return (
    <>
      {fields.map((field, index) => (
        <div key={field.id} className="kit-passphrase-field">
          <label htmlFor={field.id} className={labelClassName}>
            {field.label}
          </label>
          <input
            id={field.id}
            type="password"
            className="kit-input"
            autoComplete="new-password"
            placeholder={placeholders ? field.label : undefined}
            disabled={disabled}
            value={field.value}
            onChange={(event) => field.change(event.target.value)}
          />
          {index === 0 && <StrengthMeter passphrase={passphrase} />}
        </div>
      ))}
    </>
  );
}
