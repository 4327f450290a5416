// About: the open-source libraries the interface carries, their licence texts in a dialog of the application (the
// view never navigates away), the version, and the maker's address.
import { useEffect, useId, useState, type MouseEvent } from 'react';
import { licenceNoticesPath, openSourceLibraries } from 'virtual:open-source-libraries';
import { translate } from '../../i18n/index.ts';
import { Modal } from '../kit/index.ts';
import { useServices } from '../root/services.ts';

export interface AboutSectionProps {
  version: string;
  /** Reads the licence notices served with the interface; by default from the page's own origin. */
  loadNotices?: () => Promise<string>;
}

async function fetchNotices(): Promise<string> {
  const response = await fetch(licenceNoticesPath);
  if (!response.ok) throw new Error(`licences : ${response.status}`);
  return response.text();
}

type Notices = { kind: 'loading' } | { kind: 'ready'; text: string } | { kind: 'failed' };

function LicenceTexts({ load, onClose }: { load: () => Promise<string>; onClose(): void }) {
  const [notices, setNotices] = useState<Notices>({ kind: 'loading' });
  useEffect(() => {
    let live = true;
    load().then(
      (text) => live && setNotices({ kind: 'ready', text }),
      (error: unknown) => {
        console.error('Lecture des licences impossible :', error);
        if (live) setNotices({ kind: 'failed' });
      },
    );
    return () => {
      live = false;
    };
  }, [load]);
  return (
    <Modal title={translate('apropos.licences.titre')} onCancel={onClose} width={760} className="settings-licences">
      {notices.kind === 'loading' && <p role="status">{translate('commun.chargement')}</p>}
      {notices.kind === 'failed' && <p role="alert">{translate('apropos.licences.echec')}</p>}
      {notices.kind === 'ready' && (
        // Scrollable and reachable by keyboard, so the texts can be read without a mouse.
        <pre className="settings-licences-text" tabIndex={0} aria-label={translate('apropos.licences.titre')}>
          {notices.text}
        </pre>
      )}
      <div className="kit-dialog-buttons">
        <button type="button" className="kit-button kit-button-primary" data-autofocus onClick={onClose}>
          {translate('commun.fermer')}
        </button>
      </div>
    </Modal>
  );
}

export function AboutSection({ version, loadNotices = fetchNotices }: AboutSectionProps) {
  const services = useServices();
  const [showTexts, setShowTexts] = useState(false);
  const titleId = useId();
  const siteUrl = translate('marque.siteUrl');
  const contact = translate('marque.contact');

  const openOutside = (url: string) => (event: MouseEvent<HTMLAnchorElement>) => {
    event.preventDefault();
    services.host.openExternalLink(url).catch((error: unknown) => console.error('Ouverture du lien impossible :', error));
  };

  return (
    <section className="settings-card settings-about" aria-labelledby={titleId}>
      <h3 id={titleId} className="settings-card-title">
        {translate('apropos.titre')}
      </h3>
      {/* The introduction ends with a colon: the list follows it directly, then the line on the network. */}
      <p>{translate('apropos.intro', { n: openSourceLibraries.length })}</p>
      <p className="settings-libraries">
        {openSourceLibraries.map((library) => `${library.name} ${library.version} (${library.licence})`).join(' · ')}
      </p>
      <p>{translate('apropos.reseau')}</p>
      <p>
        <button type="button" className="kit-link-button settings-inline-link" onClick={() => setShowTexts(true)}>
          {translate('apropos.voirTextes')}
        </button>
        {' — '}
        {translate('apropos.version', { version })}
      </p>
      <p>
        {translate('marque.nom')}
        {' — '}
        <a href={siteUrl} onClick={openOutside(siteUrl)}>
          {translate('marque.site')}
        </a>
        <br />
        {translate('marque.aide')}{' '}
        <a href={`mailto:${contact}`} onClick={openOutside(`mailto:${contact}`)}>
          {contact}
        </a>
      </p>
      {showTexts && <LicenceTexts load={loadNotices} onClose={() => setShowTexts(false)} />}
    </section>
  );
}
