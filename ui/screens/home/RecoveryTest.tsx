// The periodic test of the recovery code: the user types the code they keep on paper, and the vault says whether it
// still opens. Only the date of a successful test is stored.
import { useId, useState, type FormEvent } from 'react';
import { translate } from '../../i18n/index.ts';
import { useServices } from '../root/services.ts';
import type { RecoveryAnswer } from './home-rules.ts';

export interface RecoveryTestProps {
  text: string;
  answer: RecoveryAnswer;
  onAnswer(answer: RecoveryAnswer): void;
  onPostpone(): void;
}

export function RecoveryTest({ text, answer, onAnswer, onPostpone }: RecoveryTestProps) {
  const services = useServices();
  const [code, setCode] = useState('');
  const [checking, setChecking] = useState(false);
  const titleId = useId();
  const fieldId = useId();

  const verify = async (event: FormEvent) => {
    event.preventDefault();
    if (checking || code.trim() === '') return;
    setChecking(true);
    let right = false;
    try {
      right = await services.vault.testRecoveryCode(code);
    } catch (error) {
      console.error('Test du code de secours impossible :', error);
    }
    setChecking(false);
    if (right) setCode('');
    onAnswer(right ? 'bon' : 'mauvais');
  };

  return (
    <section className="home-recovery" aria-labelledby={titleId}>
      <h2 id={titleId} className="home-section-title">
        {translate('secours.titre')}
      </h2>
      <p>{text}</p>
      <form className="home-recovery-form" onSubmit={verify}>
        <label htmlFor={fieldId}>{translate('secours.champ')}</label>
        <div className="home-recovery-row">
          <input
            id={fieldId}
            className="home-input home-recovery-code"
            autoComplete="off"
            autoCapitalize="characters"
            spellCheck={false}
            value={code}
            onChange={(event) => {
              setCode(event.target.value);
              if (answer !== null) onAnswer(null);
            }}
          />
          <button type="submit" className="kit-button kit-button-primary" disabled={code.trim() === ''} aria-busy={checking}>
            {translate('secours.verifier')}
          </button>
          <button type="button" className="kit-button" onClick={onPostpone}>
            {translate('secours.plusTard')}
          </button>
        </div>
      </form>
      <p className={`home-recovery-answer home-recovery-${answer ?? 'none'}`} role="status">
        {answer === 'bon' ? translate('secours.bon') : answer === 'mauvais' ? translate('secours.mauvais') : ''}
      </p>
      <p className="home-note">{translate('secours.sansPorte')}</p>
    </section>
  );
}
