// One dossier of the list. The whole card opens the dossier (one button, reached by Tab); duplicate and delete are
// buttons of their own beside it, never inside it. An unreadable entry can only be removed.
import type { CalendarDay } from '../../core/age.ts';
import { translate } from '../../i18n/index.ts';
import type { PatientSummary } from '../../storage/index.ts';
import { avatarLetter, cardDetail, isReadable, shownName } from './home-rules.ts';

export interface DossierCardProps {
  summary: PatientSummary;
  initials: boolean;
  /** Today, for the age shown. */
  today: CalendarDay;
  onOpen(id: string): void;
  onDuplicate(summary: PatientSummary): void;
  onDelete(summary: PatientSummary): void;
}

function CopyIcon() {
  return (
    <svg width="18" height="18" viewBox="0 0 24 24" aria-hidden="true" focusable="false">
      <rect x="8" y="8" width="12" height="12" rx="2" fill="none" stroke="currentColor" strokeWidth="2" />
      <path d="M16 8V6a2 2 0 0 0-2-2H6a2 2 0 0 0-2 2v8a2 2 0 0 0 2 2h2" fill="none" stroke="currentColor" strokeWidth="2" />
    </svg>
  );
}

function BinIcon() {
  return (
    <svg width="18" height="18" viewBox="0 0 24 24" aria-hidden="true" focusable="false">
      <path d="M4 7h16M9 7V4h6v3M6 7l1 13h10l1-13M10 11v6M14 11v6" fill="none" stroke="currentColor" strokeWidth="2" strokeLinejoin="round" />
    </svg>
  );
}

function WarningIcon() {
  return (
    <svg width="28" height="28" viewBox="0 0 24 24" aria-hidden="true" focusable="false">
      <path d="M12 3 2 21h20L12 3z" fill="none" stroke="currentColor" strokeWidth="2" strokeLinejoin="round" />
      <path d="M12 10v5M12 17.5v.5" stroke="currentColor" strokeWidth="2" strokeLinecap="round" />
    </svg>
  );
}

export function DossierCard({ summary, initials, today, onOpen, onDuplicate, onDelete }: DossierCardProps) {
  if (!isReadable(summary)) {
    const remove = translate('accueil.dossiers.illisible.retirer');
    return (
      <li className="home-card home-card-unreadable" data-dossier={summary.id}>
        <div className="home-card-body">
          <span className="home-card-warning">
            <WarningIcon />
          </span>
          <span className="home-card-text">
            <span className="home-card-name">{translate('accueil.dossiers.illisible.titre')}</span>
            <span className="home-card-detail">{translate('accueil.dossiers.illisible.detail')}</span>
          </span>
        </div>
        <div className="home-card-actions">
          <button type="button" className="home-card-action home-card-delete" aria-label={remove} title={remove} onClick={() => onDelete(summary)}>
            <BinIcon />
          </button>
        </div>
      </li>
    );
  }

  const name = shownName(summary, initials);
  const unnamed = `${summary.firstName ?? ''}${summary.lastName ?? ''}`.trim() === '';
  const duplicate = translate('accueil.dossiers.dupliquer', { nom: name });
  const remove = translate('accueil.dossiers.supprimer', { nom: name });
  return (
    <li className="home-card" data-dossier={summary.id}>
      <button type="button" className="home-card-open" aria-label={translate('accueil.dossiers.ouvrir', { nom: name })} onClick={() => onOpen(summary.id)}>
        <span className="home-card-avatar" aria-hidden="true">
          {avatarLetter(summary)}
        </span>
        <span className="home-card-text">
          <span className={`home-card-name${unnamed ? ' home-card-unnamed' : ''}`}>{name}</span>
          <span className="home-card-detail">{cardDetail(summary, today)}</span>
        </span>
      </button>
      <div className="home-card-actions">
        <button type="button" className="home-card-action" aria-label={duplicate} title={duplicate} onClick={() => onDuplicate(summary)}>
          <CopyIcon />
        </button>
        <button type="button" className="home-card-action home-card-delete" aria-label={remove} title={remove} onClick={() => onDelete(summary)}>
          <BinIcon />
        </button>
      </div>
    </li>
  );
}
