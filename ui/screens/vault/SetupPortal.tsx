// The vault set-up portal: before the first record, the user chooses the passphrase that seals every record, and
// notes the recovery code shown once. It cannot be dismissed.
import { useEffect, useId, useState, type FormEvent } from 'react';
import { translate } from '../../i18n/index.ts';
import { RecoveryCodeSheet } from '../kit/RecoveryCodeSheet.tsx';
import { NewPassphraseFields } from '../kit/NewPassphraseFields.tsx';
import { useServices } from '../root/services.ts';
import { useGateCard } from './gate-card.ts';
import { MIN_PASSPHRASE } from './LockScreen.tsx';
import './vault.css';

export interface SetupPortalProps {
  /** The vault is set up (and the recovery code, if any, noted): the vault is open. */
  onReady(): void;
  /** A set-up failed but a vault now exists (its configuration was stored): the lock screen takes over. */
  onVaultExists(): void;
}

export function SetupPortal({ onReady, onVaultExists }: SetupPortalProps) {
  const services = useServices();
  const card = useGateCard<HTMLDivElement>();
  const [existing, setExisting] = useState(0);
  const [passphrase, setPassphrase] = useState('');
  const [confirmation, setConfirmation] = useState('');
  const [withCode, setWithCode] = useState(true);
  const [running, setRunning] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [code, setCode] = useState<string | null>(null);
  const ids = { box: useId(), help: useId(), error: useId() };

  useEffect(() => {
    let live = true;
    services.records.listPatients().then(
      (list) => live && setExisting(list.length),
      () => live && setExisting(0),
    );
    return () => {
      live = false;
    };
  }, [services]);

  const ready = passphrase.length >= MIN_PASSPHRASE && passphrase === confirmation && !running;

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (running) return;
    if (passphrase.length < MIN_PASSPHRASE) return setError(translate('coffre.portail.err.min8'));
    if (passphrase !== confirmation) return setError(translate('coffre.portail.err.confirmation'));
    setRunning(true);
    setError(null);
    let made: string | null;
    try {
      made = await services.vault.setUpVault(passphrase, withCode);
    } catch (failure) {
      console.error('Activation du coffre impossible :', failure);
      // A failure after the configuration was stored leaves a vault behind, and every new attempt would be refused
      // as a second set-up: ask again, and hand over to the lock screen when a vault is there.
      let state: string = 'setup';
      try {
        state = await services.vault.checkVault();
      } catch {
        state = 'setup';
      }
      if (state !== 'setup') {
        services.vault.lockVault();
        onVaultExists();
        return;
      }
      setError(translate('coffre.portail.err.echec'));
      setRunning(false);
      return;
    }
    if (made) setCode(made);
    else onReady();
  };

  return (
    <div className="vault-page">
      <div ref={card} className="vault-card vault-setup-card" role="dialog" aria-labelledby="portail-titre">
        <h1 id="portail-titre" className="vault-title">
          {translate('coffre.portail.titre')}
        </h1>
        <p className="vault-subtitle">{translate('coffre.portail.sousTitre')}</p>
        <section className="vault-section">
          <h2>{translate('coffre.portail.pourquoi.titre')}</h2>
          <p>{translate('coffre.portail.pourquoi.texte')}</p>
        </section>
        <section className="vault-section">
          <h2>{translate('coffre.portail.comment.titre')}</h2>
          <ol>
            {[1, 2, 3].map((n) => (
              <li key={n}>{translate(`coffre.portail.comment.${n}`)}</li>
            ))}
          </ol>
        </section>
        <section className="vault-implications">
          <h2>{translate('coffre.portail.implique.titre')}</h2>
          <ul>
            {[1, 2, 3].map((n) => (
              <li key={n}>{translate(`coffre.portail.implique.${n}`)}</li>
            ))}
          </ul>
        </section>
        {existing > 0 && (
          <p className="vault-existing">
            <strong>{translate('coffre.portail.existants', { n: existing })}</strong>
          </p>
        )}
        <form onSubmit={submit} className="vault-form">
          <NewPassphraseFields
            passphrase={passphrase}
            confirmation={confirmation}
            onPassphrase={setPassphrase}
            onConfirmation={setConfirmation}
            passphraseLabel={translate('coffre.portail.champMdp')}
            confirmationLabel={translate('coffre.portail.champConfirme')}
            disabled={running}
          />
          <div className="vault-check">
            <input
              id={ids.box}
              type="checkbox"
              checked={withCode}
              disabled={running}
              aria-describedby={ids.help}
              onChange={(event) => setWithCode(event.target.checked)}
            />
            <label htmlFor={ids.box}>{translate('coffre.portail.codeCase')}</label>
          </div>
          <p id={ids.help} className="vault-help">
            {translate('coffre.portail.codeAide')}
          </p>
          {error !== null && (
            <p id={ids.error} role="alert" className="vault-error">
              {error}
            </p>
          )}
          <button type="submit" className="kit-button kit-button-primary vault-wide-button" disabled={!ready}>
            {running ? translate('coffre.portail.enCours') : translate('coffre.portail.bouton')}
          </button>
        </form>
      </div>
      {code !== null && <RecoveryCodeSheet code={code} onClose={onReady} />}
    </div>
  );
}
