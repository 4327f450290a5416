// The password prompt for encrypted files: `const askPassword = usePasswordPrompt(); await askPassword(message)`
// gives the typed password, or null when the user cancelled.
import { createContext, useCallback, useContext, useEffect, useId, useRef, useState, type FormEvent, type ReactNode } from 'react';
import { translate } from '../../i18n/index.ts';
import { Modal } from './Modal.tsx';

export interface PasswordPromptProps {
  message: string;
  onSubmit(password: string): void;
  onCancel(): void;
}

export function PasswordPrompt({ message, onSubmit, onCancel }: PasswordPromptProps) {
  const [password, setPassword] = useState('');
  const fieldId = useId();
  const messageId = useId();
  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (password !== '') onSubmit(password);
  };
  return (
    <Modal title={translate('coffre.demande.titre')} describedBy={messageId} onCancel={onCancel} width={380} backdropCancels={false}>
      <form onSubmit={submit} className="kit-form">
        <p id={messageId} className="kit-dialog-text">
          {message}
        </p>
        <label htmlFor={fieldId} className="kit-label">
          {translate('coffre.demande.champ')}
        </label>
        <input
          id={fieldId}
          type="password"
          className="kit-input"
          autoComplete="current-password"
          data-autofocus
          value={password}
          onChange={(event) => setPassword(event.target.value)}
        />
        <div className="kit-dialog-buttons">
          <button type="button" className="kit-button" onClick={onCancel}>
            {translate('confirmation.annuler')}
          </button>
          <button type="submit" className="kit-button kit-button-primary" disabled={password === ''}>
            {translate('coffre.demande.dechiffrer')}
          </button>
        </div>
      </form>
    </Modal>
  );
}

export type AskPassword = (message: string) => Promise<string | null>;

interface Request {
  message: string;
  resolve(password: string | null): void;
  key: number;
}

const PasswordPromptContext = createContext<AskPassword | null>(null);

export function PasswordPromptProvider({ children }: { children?: ReactNode }) {
  const [request, setRequest] = useState<Request | null>(null);
  const open = useRef<Request | null>(null);
  const counter = useRef(0);

  const ask = useCallback<AskPassword>((message) => {
    open.current?.resolve(null);
    return new Promise<string | null>((resolve) => {
      const next = { message, resolve, key: ++counter.current };
      open.current = next;
      setRequest(next);
    });
  }, []);

  useEffect(() => () => open.current?.resolve(null), []);

  const finish = (password: string | null) => {
    const current = open.current;
    open.current = null;
    setRequest(null);
    current?.resolve(password);
  };

  return (
    <PasswordPromptContext.Provider value={ask}>
      {children}
      {request && <PasswordPrompt key={request.key} message={request.message} onSubmit={finish} onCancel={() => finish(null)} />}
    </PasswordPromptContext.Provider>
  );
}

export function usePasswordPrompt(): AskPassword {
  const ask = useContext(PasswordPromptContext);
  if (!ask) throw new Error('usePasswordPrompt outside PasswordPromptProvider');
  return ask;
}
