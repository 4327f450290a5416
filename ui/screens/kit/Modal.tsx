// A modal dialog: a dimmed backdrop over the whole window, a centred box labelled by its title, the focus trap.
// While any modal is open the workspace runs no command (see `anyModalOpen`).
import { useEffect, useId, useRef, type CSSProperties, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { useFocusTrap, type FocusTarget } from './focus-trap.ts';
import './kit.css';

let openModals = 0;

/** True while at least one modal of the kit is drawn: keyboard commands beneath it must not run. */
export function anyModalOpen(): boolean {
  return openModals > 0;
}

export interface ModalProps {
  /** The visible title; the dialog is labelled by it. */
  title?: ReactNode;
  /** A small line above the title (a brand name), not part of the dialog's name. */
  eyebrow?: ReactNode;
  /** The id of the element that labels the dialog when it has no title (a confirmation's question). */
  labelledBy?: string;
  describedBy?: string;
  /** Escape, and a click on the backdrop when `backdropCancels`; without it neither dismisses the dialog. */
  onCancel?: () => void;
  /** False keeps Escape from dismissing the dialog even with `onCancel` (a code shown only once). */
  escapeCancels?: boolean;
  backdropCancels?: boolean;
  role?: 'dialog' | 'alertdialog';
  /** The box's maximum width in pixels. */
  width?: number;
  /** `dark` is the terms' backdrop, darker than the shared dialogs'. */
  backdrop?: 'dim' | 'dark';
  className?: string;
  style?: CSSProperties;
  fallbackFocus?: FocusTarget;
  initialFocus?: FocusTarget;
  children?: ReactNode;
}

export function Modal({
  title,
  eyebrow,
  labelledBy,
  describedBy,
  onCancel,
  escapeCancels = true,
  backdropCancels = true,
  role = 'dialog',
  width = 420,
  backdrop = 'dim',
  className,
  style,
  fallbackFocus,
  initialFocus,
  children,
}: ModalProps) {
  const box = useRef<HTMLDivElement>(null);
  const titleId = useId();
  useFocusTrap(box, {
    onEscape: escapeCancels && onCancel ? onCancel : undefined,
    fallback: fallbackFocus,
    initialFocus,
  });
  useEffect(() => {
    openModals++;
    return () => {
      openModals--;
    };
  }, []);

  const dialog = (
    <div
      className={`kit-backdrop kit-backdrop-${backdrop}`}
      onMouseDown={(event) => {
        if (event.target === event.currentTarget && backdropCancels && onCancel) onCancel();
      }}
    >
      <div
        ref={box}
        role={role}
        aria-modal="true"
        aria-labelledby={title !== undefined ? titleId : labelledBy}
        aria-describedby={describedBy}
        tabIndex={-1}
        className={`kit-modal${className ? ` ${className}` : ''}`}
        style={{ maxWidth: width, ...style }}
      >
        {eyebrow !== undefined && <p className="kit-modal-eyebrow">{eyebrow}</p>}
        {title !== undefined && (
          <h2 id={titleId} className="kit-modal-title">
            {title}
          </h2>
        )}
        {children}
      </div>
    </div>
  );
  return typeof document === 'undefined' ? dialog : createPortal(dialog, document.body);
}
