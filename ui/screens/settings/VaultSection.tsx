// The password lock: turn it on, change the passphrase, make or remove the recovery code, and the auto-lock delay.
// One form at a time; every refusal and failure is said on the form's error line and nothing else changes.
import { useContext, useEffect, useId, useRef, useState, type FormEvent } from 'react';
import { translate } from '../../i18n/index.ts';
import { SETTING } from '../../storage/index.ts';
import { RecoveryCodeSheet, StrengthMeter, useAnnounce } from '../kit/index.ts';
import { AutoLockContext } from '../root/auto-lock.ts';
import { useServices } from '../root/services.ts';
import {
  autoLockOptions,
  busyLabelKey,
  failureKey,
  shownAutoLockMinutes,
  submitLabelKey,
  vaultFormProblem,
  type VaultFormFields,
  type VaultFormMode,
} from './settings-rules.ts';

export interface VaultInfo {
  exists: boolean;
  hasRecoveryCode: boolean;
}

export interface VaultSectionProps {
  vault: VaultInfo;
  onVaultChange(vault: VaultInfo): void;
  /** A new recovery code was made: it has never been tested. */
  onRecoveryCodeRenewed(): void;
}

const EMPTY: VaultFormFields = { current: '', next: '', confirmation: '' };

/** The delay through the application root (stored and applied at once), or straight through the settings store. */
function useAutoLockMinutes(): { minutes: unknown; set(minutes: number): Promise<void> } {
  const control = useContext(AutoLockContext);
  const services = useServices();
  const [own, setOwn] = useState<unknown>(undefined);
  useEffect(() => {
    if (control) return undefined;
    let live = true;
    services.settings.get(SETTING.autoLockMinutes).then(
      (value) => live && setOwn(value),
      (error: unknown) => console.error('Lecture du délai de verrouillage impossible :', error),
    );
    return () => {
      live = false;
    };
  }, [control, services]);
  if (control) return { minutes: control.minutes, set: (minutes) => control.setMinutes(minutes) };
  return {
    minutes: own,
    set: async (minutes) => {
      setOwn(minutes);
      await services.settings.set(SETTING.autoLockMinutes, minutes);
    },
  };
}

export function VaultSection({ vault, onVaultChange, onRecoveryCodeRenewed }: VaultSectionProps) {
  const services = useServices();
  const announce = useAnnounce();
  const autoLock = useAutoLockMinutes();
  const [mode, setMode] = useState<VaultFormMode | null>(null);
  const [fields, setFields] = useState<VaultFormFields>(EMPTY);
  const [generate, setGenerate] = useState(true);
  const [consent, setConsent] = useState(false);
  const [replaceKey, setReplaceKey] = useState(false);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState('');
  const [sheet, setSheet] = useState<string | null>(null);
  const [focusAfter, setFocusAfter] = useState<VaultFormMode | 'title' | null>(null);
  const section = useRef<HTMLElement>(null);
  const title = useRef<HTMLHeadingElement>(null);
  const titleId = useId();
  const ids = { current: useId(), next: useId(), confirmation: useId(), meter: useId(), generate: useId(), consent: useId(), replaceKey: useId(), replaceKeyHelp: useId(), delay: useId() };

  // After a form closes, focus goes back to the button that opened it, or to the title when that button is gone.
  useEffect(() => {
    if (focusAfter === null || mode !== null || sheet !== null) return;
    const opener = focusAfter === 'title' ? null : section.current?.querySelector<HTMLElement>(`[data-opens="${focusAfter}"]`);
    (opener ?? title.current)?.focus();
    setFocusAfter(null);
  }, [focusAfter, mode, sheet]);

  const enter = (next: VaultFormMode) => {
    setMode(next);
    setFields(EMPTY);
    setGenerate(true);
    setConsent(false);
    setReplaceKey(false);
    setError('');
  };

  const close = (opener: VaultFormMode) => {
    setMode(null);
    setFields(EMPTY);
    setGenerate(true);
    setConsent(false);
    setReplaceKey(false);
    setError('');
    setFocusAfter(opener);
  };

  const field = (name: keyof VaultFormFields) => ({
    value: fields[name],
    onChange: (event: { target: { value: string } }) => setFields((current) => ({ ...current, [name]: event.target.value })),
  });

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (!mode || busy) return;
    if (mode === 'enable' && !consent) return;
    const problem = vaultFormProblem(mode, fields);
    if (problem) {
      setError(translate(problem));
      return;
    }
    setBusy(true);
    setError('');
    // With the key replaced, a vault that had a recovery code gets a new one, handed over before the dossiers are
    // re-encrypted: it is shown even if the re-encryption fails afterwards (the next unlock finishes it).
    let renewedCode: string | null = null;
    const keyReplacement = { replaceKey: true, host: services.files, onRecoveryCode: (code: string) => void (renewedCode = code) };
    try {
      if (mode === 'enable') {
        const code = await services.vault.setUpVault(fields.next, generate);
        onVaultChange({ exists: true, hasRecoveryCode: code !== null });
        close('enable');
        if (code !== null) setSheet(code);
      } else if (mode === 'change') {
        const changed = replaceKey
          ? await services.vault.changePassphrase(fields.current, fields.next, keyReplacement)
          : await services.vault.changePassphrase(fields.current, fields.next);
        if (!changed) {
          setError(translate('reglages.coffre.err.mdpActuel'));
        } else {
          close('change');
          announce(translate('reglages.coffre.mdpChange'));
        }
      } else if (mode === 'recovery-add') {
        const code = await services.vault.newRecoveryCode(fields.current);
        if (code === null) {
          setError(translate('reglages.coffre.err.mdp'));
        } else {
          onVaultChange({ ...vault, hasRecoveryCode: true });
          onRecoveryCodeRenewed();
          close('recovery-add');
          setSheet(code);
        }
      } else if (replaceKey && !(await services.vault.removeRecoveryCode({ replaceKey: true, passphrase: fields.current, host: services.files }))) {
        setError(translate('reglages.coffre.err.mdp'));
      } else {
        if (!replaceKey) await services.vault.removeRecoveryCode();
        onVaultChange({ ...vault, hasRecoveryCode: false });
        close('recovery-add');
        announce(translate('reglages.coffre.codeSupprime'));
      }
    } catch (failure) {
      console.error('Opération du coffre impossible :', failure);
      setError(translate(failureKey(mode)));
    } finally {
      setBusy(false);
      const code: string | null = renewedCode;
      if (code !== null) {
        onRecoveryCodeRenewed();
        setSheet(code);
      }
    }
  };

  const minutes = shownAutoLockMinutes(autoLock.minutes);
  const changeDelay = (value: string) => {
    autoLock.set(Number(value)).catch((failure: unknown) => console.error('Enregistrement du délai de verrouillage impossible :', failure));
  };

  const passwordField = (name: 'current' | 'next' | 'confirmation', label: string, first: boolean) => (
    <div className="settings-field">
      <label htmlFor={ids[name]}>{label}</label>
      <input
        id={ids[name]}
        type="password"
        className="settings-input"
        autoComplete={name === 'current' ? 'current-password' : 'new-password'}
        autoFocus={first}
        aria-describedby={name === 'next' && fields.next !== '' ? ids.meter : undefined}
        disabled={busy}
        {...field(name)}
      />
      {name === 'next' && <StrengthMeter passphrase={fields.next} id={ids.meter} />}
    </div>
  );

  let body;
  if (mode === null) {
    body = !vault.exists ? (
      <>
        <p>{translate('reglages.coffre.explication')}</p>
        <div className="settings-buttons">
          <button type="button" className="kit-button" data-opens="enable" onClick={() => enter('enable')}>
            {translate('reglages.coffre.activer')}
          </button>
        </div>
      </>
    ) : (
      <>
        <p className="settings-ok">{translate('reglages.coffre.actif')}</p>
        <div className="settings-buttons">
          <button type="button" className="kit-button" data-opens="change" onClick={() => enter('change')}>
            {translate('reglages.coffre.changerMdp')}
          </button>
        </div>
        <div className="settings-line">
          {vault.hasRecoveryCode ? (
            <>
              <span>{translate('reglages.coffre.codeConfigure')}</span>
              <button type="button" className="kit-button" data-opens="recovery-add" onClick={() => enter('recovery-add')}>
                {translate('reglages.coffre.regenerer')}
              </button>
              <button type="button" className="kit-button settings-danger" data-opens="recovery-remove" onClick={() => enter('recovery-remove')}>
                {translate('reglages.coffre.supprimer')}
              </button>
            </>
          ) : (
            <>
              <span className="settings-warn">{translate('reglages.coffre.sansCode')}</span>
              <button type="button" className="kit-button" data-opens="recovery-add" onClick={() => enter('recovery-add')}>
                {translate('reglages.coffre.genererCode')}
              </button>
            </>
          )}
        </div>
        <div className="settings-line">
          <span>{translate('reglages.coffre.verrouApres')}</span>
          <select
            id={ids.delay}
            className="settings-select"
            aria-label={translate('reglages.coffre.delaiAria')}
            value={String(minutes)}
            onChange={(event) => changeDelay(event.target.value)}
          >
            {autoLockOptions(minutes).map((choice) => (
              <option key={choice} value={String(choice)}>
                {choice === 0 ? translate('reglages.coffre.jamais') : translate('reglages.coffre.minutes', { n: choice })}
              </option>
            ))}
          </select>
          <span>{translate('reglages.coffre.inactivite')}</span>
        </div>
      </>
    );
  } else {
    body = (
      <form className="settings-form" onSubmit={(event) => void submit(event)} aria-busy={busy}>
        {mode === 'enable' &&
          (generate ? (
            <p className="settings-box settings-box-ok">{translate('reglages.coffre.codePromis')}</p>
          ) : (
            <p className="settings-box settings-box-warn">{translate('reglages.coffre.sansCodeAvert')}</p>
          ))}
        {mode === 'recovery-add' && (
          <p>
            {translate('reglages.coffre.genererExplique')}
            {vault.hasRecoveryCode ? ` ${translate('reglages.coffre.regenererRemplace')}` : ''}
          </p>
        )}
        {mode === 'recovery-remove' && <p className="settings-warn">{translate('reglages.coffre.supprimerAvert')}</p>}

        {(mode === 'change' || mode === 'recovery-add' || (mode === 'recovery-remove' && replaceKey)) &&
          passwordField('current', translate('reglages.coffre.mdpActuel'), mode !== 'recovery-remove')}
        {mode === 'enable' && passwordField('next', translate('reglages.coffre.mdpMin8'), true)}
        {mode === 'change' && passwordField('next', translate('reglages.coffre.nouveauMdpMin8'), false)}
        {(mode === 'enable' || mode === 'change') && passwordField('confirmation', translate('reglages.coffre.confirmer'), false)}

        {mode === 'enable' && (
          <>
            <div className="settings-check">
              <input id={ids.generate} type="checkbox" checked={generate} disabled={busy} onChange={(event) => setGenerate(event.target.checked)} />
              <label htmlFor={ids.generate}>{translate('reglages.coffre.genererRecommande')}</label>
            </div>
            <div className="settings-check">
              <input id={ids.consent} type="checkbox" checked={consent} disabled={busy} onChange={(event) => setConsent(event.target.checked)} />
              <label htmlFor={ids.consent}>{translate('reglages.coffre.consentement')}</label>
            </div>
          </>
        )}

        {(mode === 'change' || mode === 'recovery-remove') && (
          <div className="settings-check">
            <input
              id={ids.replaceKey}
              type="checkbox"
              checked={replaceKey}
              disabled={busy}
              aria-describedby={ids.replaceKeyHelp}
              onChange={(event) => setReplaceKey(event.target.checked)}
            />
            <label htmlFor={ids.replaceKey}>
              {translate('reglages.coffre.remplacerCle')}
              <span id={ids.replaceKeyHelp} className="settings-note settings-check-help">
                {translate(mode === 'change' ? 'reglages.coffre.remplacerCle.aide' : 'reglages.coffre.remplacerCle.aideSuppression')}
                {mode === 'change' && replaceKey && vault.hasRecoveryCode ? ` ${translate('reglages.coffre.remplacerCle.code')}` : ''}
              </span>
            </label>
          </div>
        )}

        {error !== '' && (
          <p className="settings-error" role="alert">
            {error}
          </p>
        )}
        <div className="settings-buttons">
          <button
            type="submit"
            className={`kit-button ${mode === 'recovery-remove' ? 'settings-danger-strong' : 'kit-button-primary'}`}
            disabled={busy || (mode === 'enable' && !consent)}
          >
            {busy ? translate(busyLabelKey(mode, replaceKey)) : translate(submitLabelKey(mode))}
          </button>
          <button
            type="button"
            className="kit-button"
            disabled={busy}
            autoFocus={mode === 'recovery-remove'}
            onClick={() => close(mode)}
          >
            {translate('reglages.coffre.annuler')}
          </button>
        </div>
      </form>
    );
  }

  return (
    <section className="settings-card" ref={section} aria-labelledby={titleId} data-visite="reglages-verrouillage">
      <h3 id={titleId} ref={title} tabIndex={-1} className="settings-card-title">
        {translate('reglages.coffre.titre')}
      </h3>
      {body}
      {sheet !== null && (
        <RecoveryCodeSheet
          code={sheet}
          onClose={() => {
            setSheet(null);
            setFocusAfter('title');
          }}
        />
      )}
    </section>
  );
}
