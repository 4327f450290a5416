// The lock screen: the passphrase opens the vault; "Mot de passe oublié ?" opens it with the recovery code and sets a
// new passphrase.
import { useEffect, useId, useRef, useState, type FormEvent } from 'react';
import { translate } from '../../i18n/index.ts';
import { journalFailure } from '../kit/journal-failure.ts';
import { KeyIcon, PadlockIcon } from '../kit/icons.tsx';
import { NewPassphraseFields } from '../kit/NewPassphraseFields.tsx';
import { useServices } from '../root/services.ts';
import { useGateCard } from './gate-card.ts';
import './vault.css';

export const MIN_PASSPHRASE = 8;

export interface LockScreenProps {
  onUnlocked(): void;
}


export function LockScreen({ onUnlocked }: LockScreenProps) {
  const services = useServices();
  const [mode, setMode] = useState<'passphrase' | 'recovery'>('passphrase');
  const [hasCode, setHasCode] = useState(false);
  const card = useGateCard<HTMLDivElement>();

  useEffect(() => {
    let live = true;
    services.vault.hasRecoveryCode().then(
      (yes) => live && setHasCode(yes),
      () => live && setHasCode(false),
    );
    return () => {
      live = false;
    };
  }, [services]);

  return (
    <div className="vault-page vault-page-centred">
      <div ref={card} className="vault-card vault-lock-card" role="dialog" aria-labelledby="verrou-titre">
        {/* Both forms stay mounted (drawing nothing while hidden) so that what was typed survives going back and forth. */}
        <PassphraseForm hidden={mode !== 'passphrase'} hasCode={hasCode} onUnlocked={onUnlocked} onForgot={() => setMode('recovery')} />
        <RecoveryForm hidden={mode !== 'recovery'} onUnlocked={onUnlocked} onBack={() => setMode('passphrase')} />
      </div>
    </div>
  );
}

function PassphraseForm({ hidden, hasCode, onUnlocked, onForgot }: { hidden: boolean; hasCode: boolean; onUnlocked(): void; onForgot(): void }) {
  const services = useServices();
  const [passphrase, setPassphrase] = useState('');
  const [checking, setChecking] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const field = useRef<HTMLInputElement>(null);
  const fieldId = useId();
  const errorId = useId();

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (passphrase === '' || checking) return;
    markUnlockClick();
    setChecking(true);
    setError(null);
    let opened = false;
    try {
      opened = await services.vault.unlockVault(passphrase);
    } catch (failure) {
      console.error('Déverrouillage impossible :', failure);
      journalFailure('deverrouillage', failure);
      setChecking(false);
      setError(translate('verrou.err.echec'));
      field.current?.focus();
      return;
    }
    if (opened) {
      onUnlocked();
      return;
    }
    setChecking(false);
    setPassphrase('');
    setError(translate('verrou.mdpIncorrect'));
    field.current?.focus();
  };

  if (hidden) return null;
  return (
    <form onSubmit={submit} className="vault-form vault-form-centred">
      <div className="vault-sign">
        <PadlockIcon />
      </div>
      <h1 id="verrou-titre" className="vault-title">
        {translate('verrou.titre')}
      </h1>
      <p className="vault-body">{translate('verrou.corps')}</p>
      <label htmlFor={fieldId} className="kit-visually-hidden">
        {translate('verrou.mdp')}
      </label>
      <input
        ref={field}
        id={fieldId}
        type="password"
        className="kit-input"
        autoComplete="current-password"
        placeholder={translate('verrou.mdp')}
        autoFocus
        value={passphrase}
        aria-invalid={error !== null}
        aria-describedby={error !== null ? errorId : undefined}
        onChange={(event) => {
          setPassphrase(event.target.value);
        }}
      />
      {error !== null && (
        <p id={errorId} role="alert" className="vault-error">
          {error}
        </p>
      )}
      <button type="submit" className="kit-button kit-button-primary vault-wide-button" disabled={passphrase === '' || checking}>
        {checking ? translate('verrou.verification') : translate('verrou.deverrouiller')}
      </button>
      {hasCode && (
        <button
          type="button"
          className="kit-link-button"
          onClick={() => {
            setError(null);
            onForgot();
          }}
        >
          {translate('verrou.oublie')}
        </button>
      )}
    </form>
  );
}

function RecoveryForm({ hidden, onUnlocked, onBack }: { hidden: boolean; onUnlocked(): void; onBack(): void }) {
  const services = useServices();
  const [code, setCode] = useState('');
  const [next, setNext] = useState('');
  const [confirmation, setConfirmation] = useState('');
  const [running, setRunning] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const codeField = useRef<HTMLInputElement>(null);
  const ids = { code: useId(), error: useId() };

  useEffect(() => {
    if (!hidden) codeField.current?.focus();
  }, [hidden]);

  const ready = code.trim() !== '' && next !== '' && confirmation !== '' && !running;

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (!ready) return;
    if (code.trim() === '') return setError(translate('verrou.recup.err.code'));
    if (next.length < MIN_PASSPHRASE) return setError(translate('verrou.recup.err.min8'));
    if (next !== confirmation) return setError(translate('verrou.recup.err.confirmation'));
    setRunning(true);
    setError(null);
    try {
      if (await services.vault.recoverWithCode(code, next)) {
        onUnlocked();
        return;
      }
      setError(translate('verrou.recup.err.codeIncorrect'));
    } catch (failure) {
      console.error('Récupération par code impossible :', failure);
      journalFailure('recuperation', failure);
      setError(translate('verrou.recup.err.echec'));
    }
    setRunning(false);
  };

  if (hidden) return null;
  // The card is narrow: the long placeholders are cut, so each field also has its text as a visible label.
  return (
    <form onSubmit={submit} className="vault-form">
      <div className="vault-sign vault-form-centred">
        <KeyIcon />
      </div>
      <h1 id="verrou-titre" className="vault-title vault-form-centred">
        {translate('verrou.recup.titre')}
      </h1>
      <p className="vault-body">{translate('verrou.recup.corps')}</p>
      <label htmlFor={ids.code} className="vault-field-label">
        {translate('verrou.recup.code')}
      </label>
      <input
        ref={codeField}
        id={ids.code}
        type="text"
        className="kit-input vault-code-input"
        autoComplete="off"
        autoCapitalize="characters"
        spellCheck={false}
        placeholder={translate('verrou.recup.code')}
        value={code}
        onChange={(event) => setCode(event.target.value)}
      />
      <NewPassphraseFields
        passphrase={next}
        confirmation={confirmation}
        onPassphrase={setNext}
        onConfirmation={setConfirmation}
        passphraseLabel={translate('verrou.recup.nouveauMdp')}
        confirmationLabel={translate('verrou.recup.confirmer')}
        placeholders
        labelClassName="vault-field-label"
      />
      {error !== null && (
        <p id={ids.error} role="alert" className="vault-error">
          {error}
        </p>
      )}
      <button type="submit" className="kit-button kit-button-primary vault-wide-button" disabled={!ready}>
        {running ? translate('verrou.recup.verification') : translate('verrou.recup.reinitialiser')}
      </button>
      <button
        type="button"
        className="kit-link-button vault-form-centred"
        onClick={() => {
          setError(null);
          onBack();
        }}
      >
        {translate('verrou.recup.retour')}
      </button>
    </form>
  );
}

/** Marks the moment of the unlock request, so the time to the home screen can be measured in the real hosts. */
export const UNLOCK_CLICK_MARK = 'vididezida:deverrouiller';
function markUnlockClick(): void {
  try {
    performance.clearMarks(UNLOCK_CLICK_MARK);
    performance.mark(UNLOCK_CLICK_MARK);
  } catch {
    // Marks are a measuring aid only.
  }
}
