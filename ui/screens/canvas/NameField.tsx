// The first name typed on a symbol. Enter commits and Escape cancels, both by leaving the field; leaving it any
// other way commits. Nothing typed or clicked here reaches the canvas (no drag, no pan, no deselection, no command).
import { useEffect, useRef, type KeyboardEvent, type SyntheticEvent } from 'react';
import { translate } from '../../i18n/index.ts';

export interface NameFieldProps {
  readonly initial: string;
  readonly onCommit: (text: string) => void;
  readonly onCancel: () => void;
}

/** The canvas may still be moving focus around when the field opens: try once per frame until the focus holds. */
const FOCUS_ATTEMPTS = 20;

function stop(event: SyntheticEvent): void {
  event.stopPropagation();
}

export function NameField({ initial, onCommit, onCancel }: NameFieldProps) {
  const input = useRef<HTMLInputElement>(null);
  const cancelled = useRef(false);
  const done = useRef(false);

  useEffect(() => {
    let attempts = 0;
    let frame = 0;
    const attempt = () => {
      const field = input.current;
      if (!field) return;
      if (document.activeElement !== field) {
        field.focus({ preventScroll: true });
        field.select();
      }
      attempts += 1;
      if (document.activeElement !== field && attempts < FOCUS_ATTEMPTS) frame = requestAnimationFrame(attempt);
    };
    attempt();
    return () => cancelAnimationFrame(frame);
  }, []);

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    // The window's key commands never see a key typed here; Escape belongs to the field first.
    event.stopPropagation();
    if (event.key === 'Enter' || event.key === 'Escape') {
      event.preventDefault();
      if (event.key === 'Escape') cancelled.current = true;
      // Leaving the field ends the typing; the keyboard stays on the person's symbol rather than the page.
      const symbol = event.currentTarget.closest<HTMLElement>('.react-flow__node');
      if (symbol) symbol.focus();
      else event.currentTarget.blur();
    }
  };

  const onBlur = () => {
    if (done.current) return;
    done.current = true;
    if (cancelled.current) onCancel();
    else onCommit(input.current?.value ?? '');
  };

  return (
    <input
      ref={input}
      className="dd-name-field nodrag nokey nopan nowheel"
      type="text"
      defaultValue={initial}
      placeholder={translate('noeud.prenom')}
      aria-label={translate('noeud.prenomAria')}
      data-visite="saisie-prenom"
      autoComplete="off"
      spellCheck={false}
      onKeyDown={onKeyDown}
      onKeyUp={stop}
      onBlur={onBlur}
      onPointerDown={stop}
      onMouseDown={stop}
      onClick={stop}
      onDoubleClick={stop}
    />
  );
}
