// The workspace's help: getting started, gestures, things worth knowing and the whole symbol legend, drawn from the
// very samples the printed legend uses, in their order, whatever the genogram holds. A button hands over to the guide.
import { useId, type ReactNode } from 'react';
import { translate } from '../../i18n/index.ts';
import { legendLabel, legendSamples, type LegendSample } from '../../render/index.ts';
import { SvgPrimitives, type PrimitiveIds } from '../canvas/svg-primitives.tsx';
import { Modal, useLocaleRender } from '../kit/index.ts';
import { RichText } from '../sheets/RichText.tsx';
import type { HelpDialogProps } from '../workspace/contracts.ts';
import { numberedItems } from './help-content.ts';
import './help.css';

/** Height of every legend drawing; its width is the sample's own, 30 when it gives none. */
const SAMPLE_HEIGHT = 26;
const SAMPLE_WIDTH = 30;

// The samples' arrowhead markers get ids of their own, so they never clash with the canvas's or the print sheet's.
const helpIds: PrimitiveIds = { idFor: (id) => `aide-${id}` };

/** The title's sign, drawn rather than typed: an emoji font is not on every machine. */
function LightBulb() {
  return (
    <svg className="help-bulb" width="22" height="22" viewBox="0 0 24 24" aria-hidden="true" focusable="false">
      <path
        d="M12 2.5a6.5 6.5 0 0 0-3.9 11.7c.6.5.9 1.1.9 1.8v.5h6v-.5c0-.7.3-1.3.9-1.8A6.5 6.5 0 0 0 12 2.5Z"
        fill="#fde68a"
        stroke="currentColor"
        strokeWidth="1.6"
        strokeLinejoin="round"
      />
      <path d="M9.5 19h5M10.2 21.5h3.6" stroke="currentColor" strokeWidth="1.6" strokeLinecap="round" />
    </svg>
  );
}

function ItemList({ prefix, ordered }: { prefix: string; ordered?: boolean }) {
  const items = numberedItems(prefix).map((text, index) => (
    <li key={index}>
      <RichText text={text} />
    </li>
  ));
  return ordered ? <ol className="help-list">{items}</ol> : <ul className="help-list">{items}</ul>;
}

function LegendEntry({ sample }: { sample: LegendSample }) {
  const width = sample.width ?? SAMPLE_WIDTH;
  return (
    <li className="help-legend-item" data-legende={sample.key}>
      <svg className="help-legend-sample" width={width} height={SAMPLE_HEIGHT} viewBox={`0 0 ${width} ${SAMPLE_HEIGHT}`} aria-hidden="true" focusable="false">
        <SvgPrimitives primitives={sample.primitives} ids={helpIds} />
      </svg>
      <span>{legendLabel(sample)}</span>
    </li>
  );
}

function Section({ title, children }: { title: string; children: ReactNode }) {
  const id = useId();
  return (
    <section className="help-section" aria-labelledby={id}>
      <h3 id={id} className="help-section-title">
        {title}
      </h3>
      {children}
    </section>
  );
}

export function HelpDialog({ onClose, onOpenGuide }: HelpDialogProps) {
  useLocaleRender();
  const titleId = useId();
  // Built at each drawing: event letters and labels follow the language.
  const samples = legendSamples();

  return (
    <Modal labelledBy={titleId} onCancel={onClose} backdropCancels width={620} className="help-dialog">
      <div className="help-head">
        <h2 id={titleId} className="kit-modal-title help-title">
          <LightBulb />
          {translate('aide.titre')}
        </h2>
        <button type="button" className="kit-button help-close" aria-label={translate('aide.fermerAria')} onClick={onClose}>
          {translate('aide.fermer')}
        </button>
      </div>
      <p className="help-guide-line">
        <button type="button" className="kit-button kit-button-primary" onClick={onOpenGuide}>
          {translate('guide.titre')}
        </button>
      </p>
      <Section title={translate('aide.prise.titre')}>
        <ItemList prefix="aide.prise" ordered />
      </Section>
      <Section title={translate('aide.gestes.titre')}>
        <ItemList prefix="aide.gestes" />
      </Section>
      <Section title={translate('aide.savoir.titre')}>
        <ItemList prefix="aide.savoir" />
      </Section>
      <Section title={translate('aide.legende.titre')}>
        <ul className="help-legend">
          {samples.map((sample) => (
            <LegendEntry key={sample.key} sample={sample} />
          ))}
        </ul>
      </Section>
    </Modal>
  );
}
