// The notation references at the foot of the home screen, with the dictionaries' **bold** and *italic* spans.
import { useId } from 'react';
import { inlineMarkup, translate } from '../../i18n/index.ts';

export function Markup({ text }: { text: string }) {
  return (
    <>
      {inlineMarkup(text).map((run, index) =>
        run.kind === 'strong' ? <strong key={index}>{run.text}</strong> : run.kind === 'emphasis' ? <em key={index}>{run.text}</em> : run.text,
      )}
    </>
  );
}

const REFERENCES = ['accueil.notation.mcgoldrick', 'accueil.notation.bowen'] as const;

export function NotationReferences() {
  const titleId = useId();
  return (
    <section className="home-notation" aria-labelledby={titleId}>
      <h2 id={titleId} className="home-section-title">
        {translate('accueil.notation.titre')}
      </h2>
      <p>
        <Markup text={translate('accueil.notation.intro')} />
      </p>
      <ul className="home-notation-list">
        {REFERENCES.map((key) => (
          <li key={key}>
            <span className="home-notation-name">
              <Markup text={translate(key)} />
            </span>
            <span className="home-notation-detail">
              <Markup text={translate(`${key}.detail`)} />
            </span>
          </li>
        ))}
      </ul>
      <p className="home-note">
        <Markup text={translate('accueil.notation.ajouts')} />
      </p>
    </section>
  );
}
