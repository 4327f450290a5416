// The frame of the person sheet, the link sheet and the household panel: a complementary landmark sliding in over
// the canvas's right edge (class `inspector-panel`, which the workspace reads to tell a press inside a panel from a
// press on the page), with a header kept in view while the body scrolls.
//
// When the frame goes away with the focus inside it (closed with "×" or Escape, or its subject deleted), the focus
// goes to `returnFocus` (the person's symbol, say), else to the canvas region, never to the page body.
import { useId, useRef, type KeyboardEvent, type ReactNode } from 'react';
import { translate } from '../../i18n/index.ts';
import { useReturnFocus } from '../kit/index.ts';
import { focusCanvasRegion } from './focus.ts';
import './sheets.css';

export interface SheetFrameProps {
  /** The landmark's accessible name. */
  label: string;
  title: ReactNode;
  /** A line under the title (the link sheet's heading line). */
  subtitle?: ReactNode;
  /** Buttons of the header, before the close button. */
  actions?: ReactNode;
  onClose?: () => void;
  closeLabel?: string;
  closeTitle?: string;
  /** Where the focus goes when the frame closes with the focus inside; the canvas region when it cannot. */
  returnFocus?: () => HTMLElement | null;
  visite?: string;
  className?: string;
  children?: ReactNode;
}

export function SheetFrame({
  label,
  title,
  subtitle,
  actions,
  onClose,
  closeLabel,
  closeTitle,
  returnFocus,
  visite,
  className,
  children,
}: SheetFrameProps) {
  const titleId = useId();
  const frame = useRef<HTMLElement>(null);
  // Deferred: the frame goes away in the same update that may draw the symbol it hands the focus to.
  useReturnFocus(frame, () => returnFocus?.() ?? null, { deferred: true, fallback: focusCanvasRegion });

  const onKeyDown = (event: KeyboardEvent<HTMLElement>) => {
    if (event.key !== 'Escape' || event.defaultPrevented || !onClose) return;
    event.preventDefault();
    event.stopPropagation();
    onClose();
  };

  return (
    <aside
      ref={frame}
      className={`sheet-frame inspector-panel${className ? ` ${className}` : ''}`}
      aria-label={label}
      data-visite={visite}
      onKeyDown={onKeyDown}
    >
      <header className="sheet-header">
        <div className="sheet-header-row">
          <h2 id={titleId} className="sheet-title">
            {title}
          </h2>
          {actions}
          {onClose && (
            <button
              type="button"
              className="sheet-close"
              aria-label={closeLabel ?? translate('commun.fermer')}
              title={closeTitle ?? closeLabel ?? translate('commun.fermer')}
              onClick={onClose}
            >
              <span aria-hidden="true">×</span>
            </button>
          )}
        </div>
        {subtitle}
      </header>
      <div className="sheet-body">{children}</div>
    </aside>
  );
}
