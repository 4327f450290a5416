// The confirmation dialog and its one awaitable request: `const confirm = useConfirm(); if (await confirm(text))`.
// Asking a new question while one is open answers the open one with no first.
import { createContext, useCallback, useContext, useEffect, useId, useRef, useState, type ReactNode } from 'react';
import { translate } from '../../i18n/index.ts';
import { Modal } from './Modal.tsx';
import type { FocusTarget } from './focus-trap.ts';

export interface ConfirmOptions {
  /** Label of the confirming button; "Confirmer" by default. */
  confirmLabel?: string;
  /** Draws the confirming button in the danger colour (deletions). */
  danger?: boolean;
  /** Where focus goes on close when the element that asked is gone (a deleted card's list heading). */
  fallbackFocus?: FocusTarget;
}

export type Confirm = (text: string, options?: ConfirmOptions) => Promise<boolean>;

export interface ConfirmDialogProps extends ConfirmOptions {
  text: string;
  onAnswer(answer: boolean): void;
}

export function ConfirmDialog({ text, onAnswer, confirmLabel, danger, fallbackFocus }: ConfirmDialogProps) {
  const textId = useId();
  return (
    <Modal role="alertdialog" labelledBy={textId} onCancel={() => onAnswer(false)} width={420} fallbackFocus={fallbackFocus}>
      <p id={textId} className="kit-dialog-text">
        {text}
      </p>
      <div className="kit-dialog-buttons">
        <button type="button" className="kit-button" data-autofocus onClick={() => onAnswer(false)}>
          {translate('confirmation.annuler')}
        </button>
        <button type="button" className={`kit-button ${danger ? 'kit-button-danger' : 'kit-button-primary'}`} onClick={() => onAnswer(true)}>
          {confirmLabel ?? translate('confirmation.confirmer')}
        </button>
      </div>
    </Modal>
  );
}

interface Question extends ConfirmOptions {
  text: string;
  resolve(answer: boolean): void;
  key: number;
}

const ConfirmContext = createContext<Confirm | null>(null);

export function ConfirmProvider({ children }: { children?: ReactNode }) {
  const [question, setQuestion] = useState<Question | null>(null);
  const open = useRef<Question | null>(null);
  const counter = useRef(0);

  const confirm = useCallback<Confirm>((text, options = {}) => {
    open.current?.resolve(false);
    return new Promise<boolean>((resolve) => {
      const next: Question = { ...options, text, resolve, key: ++counter.current };
      open.current = next;
      setQuestion(next);
    });
  }, []);

  // A question still open when the provider goes away (the vault locked) is answered no.
  useEffect(() => () => open.current?.resolve(false), []);

  const answer = (value: boolean) => {
    const current = open.current;
    open.current = null;
    setQuestion(null);
    current?.resolve(value);
  };

  return (
    <ConfirmContext.Provider value={confirm}>
      {children}
      {question && (
        <ConfirmDialog
          key={question.key}
          text={question.text}
          confirmLabel={question.confirmLabel}
          danger={question.danger}
          fallbackFocus={question.fallbackFocus}
          onAnswer={answer}
        />
      )}
    </ConfirmContext.Provider>
  );
}

export function useConfirm(): Confirm {
  const confirm = useContext(ConfirmContext);
  if (!confirm) throw new Error('useConfirm outside ConfirmProvider');
  return confirm;
}
