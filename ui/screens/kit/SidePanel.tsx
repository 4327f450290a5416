// The frame of the panels on the canvas's right: a labelled region with a heading and a close button. `panel` is
// the 300 px column (analysis, layers, household); `inspector` the 360 px sheet that slides in (person, link).
// When it closes with focus inside, focus goes to `returnFocus` (its toggle), never to the page body.
import { useId, useRef, type ReactNode } from 'react';
import { translate } from '../../i18n/index.ts';
import type { FocusTarget } from './focus-trap.ts';
import { useReturnFocus } from './use-return-focus.ts';

export interface SidePanelProps {
  title: ReactNode;
  children?: ReactNode;
  /** Draws the close button (labelled `closeLabel`, "Fermer" by default). */
  onClose?: () => void;
  closeLabel?: string;
  variant?: 'panel' | 'inspector';
  returnFocus?: FocusTarget;
  /** Actions drawn in the header, before the close button. */
  actions?: ReactNode;
  className?: string;
  id?: string;
  visite?: string;
}

export function SidePanel({ title, children, onClose, closeLabel, variant = 'panel', returnFocus, actions, className, id, visite }: SidePanelProps) {
  const titleId = useId();
  const frame = useRef<HTMLElement>(null);
  useReturnFocus(frame, returnFocus);

  return (
    <aside
      ref={frame}
      id={id}
      className={`kit-side-panel ${variant === 'inspector' ? 'inspector-panel' : 'kit-panel-column'}${className ? ` ${className}` : ''}`}
      aria-labelledby={titleId}
      data-visite={visite}
    >
      <header className="kit-side-panel-header">
        <h2 id={titleId} className="kit-side-panel-title">
          {title}
        </h2>
        {actions}
        {onClose && (
          <button type="button" className="kit-icon-button" aria-label={closeLabel ?? translate('commun.fermer')} title={closeLabel ?? translate('commun.fermer')} onClick={onClose}>
            <span aria-hidden="true">×</span>
          </button>
        )}
      </header>
      <div className="kit-side-panel-body">{children}</div>
    </aside>
  );
}
