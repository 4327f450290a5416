// The header bar of the workspace (back, the record's name and age, backup badge, layers and analysis toggles,
// person search, action menu, help) and the history toolbar drawn over the canvas.
import { useEffect, useId, useRef, useState } from 'react';
import { translate } from '../../i18n/index.ts';
import { workspaceBadge } from './backup-badge.ts';
import type { WorkspaceApi } from './contracts.ts';
import { ActionMenu } from './ActionMenu.tsx';
import { PersonSearch } from './PersonSearch.tsx';

function BackupBadgeButton({ workspace }: { workspace: WorkspaceApi }) {
  const badge = workspaceBadge(workspace.view, workspace.record);
  const [open, setOpen] = useState(false);
  const button = useRef<HTMLButtonElement>(null);
  const popover = useRef<HTMLDivElement>(null);
  const popoverId = useId();

  useEffect(() => {
    if (!open) return undefined;
    const outside = (event: PointerEvent) => {
      const target = event.target as Node | null;
      if (target && !popover.current?.contains(target) && !button.current?.contains(target)) setOpen(false);
    };
    const escape = (event: KeyboardEvent) => {
      if (event.key !== 'Escape' || event.defaultPrevented) return;
      event.preventDefault();
      setOpen(false);
      button.current?.focus();
    };
    document.addEventListener('pointerdown', outside, true);
    document.addEventListener('keydown', escape, true);
    return () => {
      document.removeEventListener('pointerdown', outside, true);
      document.removeEventListener('keydown', escape, true);
    };
  }, [open]);

  const act = () => {
    setOpen(false);
    button.current?.focus();
    if (badge.action === 'reauthorize') void workspace.ops.reauthorizeBackup();
    else void workspace.ops.exportDossier();
  };

  return (
    <div className="ws-badge" data-overlay="badge">
      <button
        ref={button}
        type="button"
        className="ws-badge__pill"
        style={{ borderColor: badge.colours.border, color: badge.colours.text }}
        title={badge.label}
        aria-expanded={open}
        aria-controls={open ? popoverId : undefined}
        onClick={() => setOpen((was) => !was)}
      >
        <span className="ws-badge__dot" style={{ background: badge.colours.dot }} aria-hidden="true" />
        {badge.label}
      </button>
      <span className="ws-visually-hidden" role="status">
        {`${badge.label}. ${badge.detail}`}
      </span>
      {open && (
        <div ref={popover} id={popoverId} className="ws-badge__popover" role="group" aria-label={badge.label}>
          <p className="ws-badge__title">
            <span className="ws-badge__dot" style={{ background: badge.colours.dot }} aria-hidden="true" />
            <strong>{badge.label}</strong>
          </p>
          <p className="ws-badge__detail">{badge.detail}</p>
          <button type="button" className="ws-badge__action" onClick={act}>
            {badge.actionLabel}
          </button>
        </div>
      )}
    </div>
  );
}

export interface WorkspaceHeaderProps {
  readonly workspace: WorkspaceApi;
  readonly onImport: () => void;
  readonly onDuplicate: () => void;
}

export function WorkspaceHeader({ workspace, onImport, onDuplicate }: WorkspaceHeaderProps) {
  const { view, ops, title, displayed } = workspace;
  const folded = view.folded.size;
  return (
    <header className="ws-header">
      <button type="button" className="ws-button ws-back" onClick={() => ops.leave()}>
        <span aria-hidden="true">← </span>
        {translate('app.retourDossiers')}
      </button>
      <h1 className="ws-title">
        <span className="ws-title__name">{title.name}</span>
        {title.ageText && <span className="ws-title__age">{` · ${title.ageText}`}</span>}
      </h1>
      <div className="ws-tools">
        <BackupBadgeButton workspace={workspace} />
        <button
          type="button"
          className={`ws-button${view.layersOpen ? ' ws-button--on' : ''}`}
          aria-pressed={view.layersOpen}
          title={translate('app.calquesAide')}
          data-visite="bouton-calques"
          onClick={() => ops.setLayersOpen(!view.layersOpen)}
        >
          {translate('calques.titre')}
          {folded > 0 && ` · ${folded}`}
        </button>
        <button
          type="button"
          className={`ws-button${view.analysisOpen ? ' ws-button--on' : ''}`}
          aria-pressed={view.analysisOpen}
          title={translate('app.analyseAide')}
          data-visite="bouton-analyse"
          onClick={() => ops.setAnalysisOpen(!view.analysisOpen)}
        >
          {translate('analyse.panneau.titre')}
        </button>
        <PersonSearch persons={displayed.persons} onPick={(id) => ops.findPerson(id)} />
        <ActionMenu workspace={workspace} onImport={onImport} onDuplicate={onDuplicate} />
        <button type="button" className="ws-button ws-help" aria-label={translate('app.aide')} title={translate('app.aide')} onClick={() => ops.openDialog('help')}>
          ?
        </button>
      </div>
    </header>
  );
}

// Arrow paths of the two buttons: back to the left for undo, on to the right for redo.
const HISTORY_BUTTONS = [
  { op: 'undo', title: 'historique.annuler.titre', label: 'historique.annuler.aria', head: 'M9 14 4 9l5-5', tail: 'M4 9h10.5a5.5 5.5 0 0 1 0 11H11' },
  { op: 'redo', title: 'historique.retablir.titre', label: 'historique.retablir.aria', head: 'm15 14 5-5-5-5', tail: 'M20 9H9.5a5.5 5.5 0 0 0 0 11H13' },
] as const;

export function HistoryToolbar({ workspace }: { workspace: WorkspaceApi }) {
  const { view, ops } = workspace;
  return (
    <div className="ws-history" role="toolbar" aria-label={translate('historique.aria')}>
      {HISTORY_BUTTONS.map((button) => (
        <button
          key={button.op}
          type="button"
          className="ws-history__button"
          title={translate(button.title)}
          aria-label={translate(button.label)}
          disabled={button.op === 'undo' ? !view.canUndo : !view.canRedo}
          onClick={() => ops[button.op]()}
        >
          <svg viewBox="0 0 24 24" width="18" height="18" aria-hidden="true" focusable="false">
            <path d={button.head} fill="none" stroke="currentColor" strokeWidth="2" strokeLinecap="round" strokeLinejoin="round" />
            <path d={button.tail} fill="none" stroke="currentColor" strokeWidth="2" strokeLinecap="round" />
          </svg>
        </button>
      ))}
    </div>
  );
}
