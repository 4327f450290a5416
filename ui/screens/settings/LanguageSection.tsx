// The interface language. Choosing one redraws the whole interface at once and is remembered for the next start.
import { useId } from 'react';
import { currentLocale, offeredLocales, setLocale, translate } from '../../i18n/index.ts';

export function LanguageSection() {
  const titleId = useId();
  const helpId = useId();
  const locale = currentLocale();
  const offered = offeredLocales.some((entry) => entry.cle === locale);
  return (
    <section className="settings-card" aria-labelledby={titleId}>
      <h3 id={titleId} className="settings-card-title">
        {translate('reglages.langue.titre')}
      </h3>
      <p id={helpId}>{translate('reglages.langue.aide')}</p>
      <select
        className="settings-select"
        aria-label={translate('reglages.langue.choixAria')}
        aria-describedby={helpId}
        value={offered ? locale : ''}
        onChange={(event) => setLocale(event.target.value)}
      >
        {/* The layout-testing locale is not offered, but while it is on the select must not claim another one. */}
        {!offered && <option value="">{locale}</option>}
        {offeredLocales.map((entry) => (
          <option key={entry.cle} value={entry.cle} lang={entry.cle}>
            {entry.nom}
          </option>
        ))}
      </select>
    </section>
  );
}
