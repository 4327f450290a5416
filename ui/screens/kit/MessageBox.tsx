// The in-app message box, in place of the browser's blocking alert: `await showMessage(text)`. Messages asked while
// one is shown wait their turn.
import { createContext, useCallback, useContext, useEffect, useId, useRef, useState, type ReactNode } from 'react';
import { translate } from '../../i18n/index.ts';
import { Modal } from './Modal.tsx';

export interface MessageOptions {
  title?: string;
}

export type ShowMessage = (text: string, options?: MessageOptions) => Promise<void>;

interface Message extends MessageOptions {
  text: string;
  done(): void;
  key: number;
}

export function MessageBox({ text, title, onClose }: { text: string; title?: string; onClose(): void }) {
  const textId = useId();
  return (
    <Modal role="alertdialog" title={title} labelledBy={title === undefined ? textId : undefined} describedBy={title === undefined ? undefined : textId} onCancel={onClose} width={420}>
      <p id={textId} className="kit-dialog-text kit-preserve-lines">
        {text}
      </p>
      <div className="kit-dialog-buttons">
        <button type="button" className="kit-button kit-button-primary" data-autofocus onClick={onClose}>
          {translate('commun.ok')}
        </button>
      </div>
    </Modal>
  );
}

const MessageBoxContext = createContext<ShowMessage | null>(null);

export interface MessageBoxProviderProps {
  children?: ReactNode;
  /** Receives the function that shows a message, for code outside React (the storage file host's `alert`). */
  connect?: (show: ShowMessage | null) => void;
}

export function MessageBoxProvider({ children, connect }: MessageBoxProviderProps) {
  const [queue, setQueue] = useState<Message[]>([]);
  const counter = useRef(0);

  const show = useCallback<ShowMessage>(
    (text, options = {}) =>
      new Promise<void>((resolve) => {
        const message: Message = { ...options, text, done: resolve, key: ++counter.current };
        setQueue((waiting) => [...waiting, message]);
      }),
    [],
  );

  useEffect(() => {
    if (!connect) return undefined;
    connect(show);
    return () => connect(null);
  }, [connect, show]);

  const current = queue[0];
  const close = () => {
    current?.done();
    setQueue((waiting) => waiting.slice(1));
  };

  return (
    <MessageBoxContext.Provider value={show}>
      {children}
      {current && <MessageBox key={current.key} text={current.text} title={current.title} onClose={close} />}
    </MessageBoxContext.Provider>
  );
}

export function useMessageBox(): ShowMessage {
  const show = useContext(MessageBoxContext);
  if (!show) throw new Error('useMessageBox outside MessageBoxProvider');
  return show;
}
