// The bar at the bottom of the canvas while a link waits for its second person: what to do next, or why the last
// person picked was refused (on amber), and a way out.
import { translate } from '../../i18n/index.ts';
import { inlineMarkup } from '../../i18n/markup.ts';
import { useLocaleRender } from '../kit/use-locale-render.ts';
import type { LinkModeBarProps } from '../workspace/contracts.ts';
import './halo.css';

export function LinkModeBar({ workspace }: LinkModeBarProps) {
  useLocaleRender();
  const { pendingLink, pendingLinkMessage } = workspace.view;
  if (pendingLink === null) return null;
  const refused = pendingLinkMessage !== null && pendingLinkMessage !== '';
  return (
    <div className={`dd-link-bar${refused ? ' dd-link-bar--refused' : ''}`} role="region" aria-label={translate('app.relierAria')}>
      <p className="dd-link-bar__text" role="status" aria-live="polite">
        {refused
          ? pendingLinkMessage
          : inlineMarkup(translate('app.relier', { nom: pendingLink.label })).map((run, i) =>
              run.kind === 'strong' ? <strong key={i}>{run.text}</strong> : run.kind === 'emphasis' ? <em key={i}>{run.text}</em> : <span key={i}>{run.text}</span>,
            )}
      </p>
      <button type="button" className="dd-link-bar__cancel" onClick={() => workspace.ops.cancelLinkMode()}>
        {translate('app.relierAnnuler')}
      </button>
    </div>
  );
}
