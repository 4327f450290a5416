// A date typed as free text ("vers 1980", "12/05/1980"). What is typed is what is stored: the field never rewrites
// or refuses the value, it only warns under the field while the text cannot be read as a date.
import { useId, type InputHTMLAttributes, type Ref } from 'react';
import { parseFuzzyDate } from '../../core/fuzzy-date.ts';
import { translate } from '../../i18n/index.ts';

export type DateExample = 'naissance' | 'evenement' | 'deces';

export interface FuzzyDateFieldProps
  extends Omit<InputHTMLAttributes<HTMLInputElement>, 'value' | 'onChange' | 'type' | 'autoComplete' | 'placeholder'> {
  value: string;
  onChange(text: string): void;
  /** The visible label; leave it out when the caller draws its own `<label htmlFor>` and passes `id`. */
  label?: string;
  /** Which example the placeholder shows; birth by default. */
  example?: DateExample;
  /** The warning text for an unreadable date; the shared one by default. */
  warning?: string;
  inputRef?: Ref<HTMLInputElement>;
  className?: string;
}

/** True when the text is worth a warning: not empty, and not a date. */
export function dateNeedsWarning(text: string): boolean {
  return text.trim() !== '' && parseFuzzyDate(text) === null;
}

export function FuzzyDateField({ value, onChange, label, example = 'naissance', warning, inputRef, className, id, ...rest }: FuzzyDateFieldProps) {
  const ownId = useId();
  const fieldId = id ?? ownId;
  const warningId = `${fieldId}-avertissement`;
  const warn = dateNeedsWarning(value);
  const describedBy = [rest['aria-describedby'], warn ? warningId : null].filter(Boolean).join(' ') || undefined;
  return (
    <div className={`kit-date-field${className ? ` ${className}` : ''}`}>
      {label !== undefined && (
        <label htmlFor={fieldId} className="kit-label">
          {label}
        </label>
      )}
      <input
        {...rest}
        id={fieldId}
        ref={inputRef}
        type="text"
        className="kit-input"
        // Dates of patients and relatives: never kept in the browser's form memory.
        autoComplete="off"
        spellCheck={false}
        placeholder={translate(`dates.exemple.${example}`)}
        value={value}
        aria-describedby={describedBy}
        onChange={(event) => onChange(event.target.value)}
      />
      {warn && (
        <p id={warningId} className="kit-date-warning">
          {warning ?? translate('dates.formatInconnu')}
        </p>
      )}
    </div>
  );
}
