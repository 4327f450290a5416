// The terms of use, asked before anything else: a summary with three points, the full articles, and the box to tick
// before the button lets the user in.
import { useId, useState } from 'react';
import { translate } from '../../i18n/index.ts';
import { Modal } from '../kit/Modal.tsx';
import { useServices } from './services.ts';
import './root.css';

export const TERMS_ARTICLES = [
  'objet',
  'pratique',
  'medical',
  'donnees',
  'coffre',
  'responsabilite',
  'propriete',
  'assistance',
  'evolution',
  'droit',
] as const;

const POINTS = ['pratique', 'medical', 'donnees'] as const;

export function TermsScreen({ onAccept }: { onAccept(): void }) {
  const services = useServices();
  const [full, setFull] = useState(false);
  const [ticked, setTicked] = useState(false);
  const boxId = useId();
  const onlineUrl = translate('marque.cgvUrl');

  const openOnline = (event: React.MouseEvent<HTMLAnchorElement>) => {
    // The view never navigates away: the address opens in a new tab, or the desktop's browser in the shell.
    event.preventDefault();
    services.host.openExternalLink(onlineUrl).catch((error: unknown) => console.error('Ouverture du lien impossible :', error));
  };

  return (
    <Modal
      backdrop="dark"
      width={640}
      className="terms"
      backdropCancels={false}
      eyebrow={translate('marque.nom')}
      title={translate('cgv.titre')}
    >
      <p className="terms-subtitle">{translate('cgv.sousTitre', { date: translate('cgv.date') })}</p>
      <div className="terms-body">
        {full ? (
          <>
            <ol className="terms-articles">
              {TERMS_ARTICLES.map((name) => (
                <li key={name}>
                  <h3>{translate(`cgv.art.${name}.titre`)}</h3>
                  <p>{translate(`cgv.art.${name}.texte`)}</p>
                </li>
              ))}
            </ol>
            <button type="button" className="kit-button" onClick={() => setFull(false)}>
              {translate('cgv.retour')}
            </button>
          </>
        ) : (
          <>
            <p>{translate('cgv.intro')}</p>
            <ul className="terms-points">
              {POINTS.map((name) => (
                <li key={name}>{translate(`cgv.point.${name}`)}</li>
              ))}
            </ul>
            <div className="terms-links">
              <button type="button" className="kit-link-button" onClick={() => setFull(true)}>
                {translate('cgv.lire')}
              </button>
              <a href={onlineUrl} target="_blank" rel="noopener noreferrer" onClick={openOnline} className="terms-online">
                {translate('cgv.enLigne')}
              </a>
            </div>
          </>
        )}
      </div>
      <div className="terms-footer">
        <div className="terms-check">
          <input id={boxId} type="checkbox" checked={ticked} onChange={(event) => setTicked(event.target.checked)} />
          <label htmlFor={boxId}>{translate('cgv.case')}</label>
        </div>
        <button type="button" className="kit-button kit-button-primary" disabled={!ticked} onClick={onAccept}>
          {translate('cgv.bouton')}
        </button>
        <p className="terms-refusal">{translate('cgv.refus')}</p>
      </div>
    </Modal>
  );
}
