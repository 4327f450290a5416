// The error journal, shown only while it holds entries: how many errors it counts, a download of it as a text file
// for a support request, and "Effacer".
import { useId } from 'react';
import { translate } from '../../i18n/index.ts';

export interface JournalSectionProps {
  count: number;
  onDownload(): void;
  onClear(): void;
}

export function JournalSection({ count, onDownload, onClear }: JournalSectionProps) {
  const titleId = useId();
  if (count <= 0) return null;
  return (
    <section className="settings-card" aria-labelledby={titleId}>
      <h3 id={titleId} className="settings-card-title">
        {translate('reglages.journal.titre')}
      </h3>
      <p>{translate('reglages.journal.corps', { n: count })}</p>
      <div className="settings-buttons">
        <button type="button" className="kit-button" onClick={onDownload}>
          {translate('reglages.journal.telecharger')}
        </button>
        <button type="button" className="kit-button" onClick={onClear}>
          {translate('reglages.journal.effacer')}
        </button>
      </div>
    </section>
  );
}
