// The print preview: an A4 sheet over the window with a header (the dossier's name, or its anonymised form, the day
// and the anonymisation notice), the SVG document of what the canvas shows, the legend of the notation it uses and a
// footer. Printing goes through the system's print dialog, which can also save a PDF; the print style sheet keeps
// only the sheet on the page.
import { useEffect, useMemo, useRef, useState } from 'react';
import { translate } from '../../i18n/index.ts';
import {
  buildGenogramSvg,
  legendEntries,
  legendLabel,
  primitiveMarkup,
  type LegendSample,
  type LinkView,
  type NodeView,
} from '../../render/index.ts';
import { Modal, useLocaleRender } from '../kit/index.ts';
import type { PrintPreviewProps as WorkspacePrintPreviewProps } from '../workspace/contracts.ts';
import { longDate, printPage } from './print-page.ts';
import { actionMenuButton } from './focus-targets.ts';
import './documents.css';

/** Height of a legend sample's box; its width is the sample's own (30 when it has none). */
const SAMPLE_HEIGHT = 26;
const SAMPLE_WIDTH = 30;

export interface PrintPreviewProps extends WorkspacePrintPreviewProps {
  /** Opens the print dialog; the shell's print operation or the browser's by default. */
  readonly print?: () => Promise<void> | void;
  /** The current time, for the header's date. */
  readonly now?: () => number;
}

export interface PrintSheetContent {
  /** The drawing's markup, or null when there is no one to draw. */
  readonly svg: string | null;
  readonly legend: readonly LegendSample[];
  readonly persons: number;
}

/** What the sheet draws: the SVG document without legend or notice (the sheet has its own), its legend entries. */
export function printSheetContent(nodes: readonly NodeView[], edges: readonly LinkView[], evenements: boolean): PrintSheetContent {
  const drawing = buildGenogramSvg(nodes, edges, { evenements });
  return {
    svg: drawing?.markup ?? null,
    legend: legendEntries(nodes, edges, { evenements }),
    persons: nodes.filter((node) => node.type === 'genogram').length,
  };
}

function LegendItem({ sample }: { readonly sample: LegendSample }) {
  const width = sample.width ?? SAMPLE_WIDTH;
  const markup = useMemo(() => sample.primitives.map(primitiveMarkup).join(''), [sample]);
  return (
    <li className="print-legend-item" data-legende={sample.key}>
      <svg
        className="print-legend-sample"
        width={width}
        height={SAMPLE_HEIGHT}
        viewBox={`0 0 ${width} ${SAMPLE_HEIGHT}`}
        aria-hidden="true"
        focusable="false"
        // Markup built from fixed samples by the renderer, which escapes every text it writes.
        dangerouslySetInnerHTML={{ __html: markup }}
      />
      <span>{legendLabel(sample)}</span>
    </li>
  );
}

export function PrintPreview({ workspace, onClose, print = printPage, now = Date.now }: PrintPreviewProps) {
  useLocaleRender();
  const { printable, title, view } = workspace;
  const evenements = view.eventsShown;
  const content = useMemo(
    () => printSheetContent(printable.nodes, printable.edges, evenements),
    [printable.nodes, printable.edges, evenements],
  );
  // The day is read once: a preview left open past midnight keeps the day it was made.
  const [today] = useState(() => longDate(now()));
  const name = title.name.trim() || translate('notation.sansNom');
  const notice = printable.anonymised ? translate('notation.mentionAnonyme') : '';
  const printButton = useRef<HTMLButtonElement>(null);
  const latestClose = useRef(onClose);
  latestClose.current = onClose;

  // Printing lays the page out without the toolbar: the button that had the focus is hidden meanwhile and the focus
  // can fall to the page. Escape still closes the preview then, and the focus goes back to the button.
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      const active = globalThis.document.activeElement;
      if (event.key === 'Escape' && (!active || active === globalThis.document.body)) {
        event.preventDefault();
        latestClose.current();
      }
    };
    globalThis.document.addEventListener('keydown', onKeyDown);
    return () => globalThis.document.removeEventListener('keydown', onKeyDown);
  }, []);
  const runPrint = async () => {
    try {
      await print();
    } finally {
      const active = globalThis.document.activeElement;
      if (!active || active === globalThis.document.body) printButton.current?.focus();
    }
  };

  return (
    <Modal labelledBy="print-title" onCancel={onClose} backdropCancels={false} width={1120} className="print-dialog" fallbackFocus={actionMenuButton}>
      <div className="print-overlay" data-visite="apercu-impression">
        <div className="print-bar no-print">
          <h2 id="print-title" className="print-bar-title">
            {translate('apercu.titre')}
          </h2>
          <button ref={printButton} type="button" className="doc-button doc-button-teal" data-autofocus onClick={() => void runPrint()}>
            {translate('apercu.imprimer')}
          </button>
          <button type="button" className="doc-button" onClick={onClose}>
            {translate('apercu.fermer')}
          </button>
        </div>
        <article className="print-sheet">
          <header className="print-head">
            <h3 className="print-heading">{translate('apercu.entete', { nom: name })}</h3>
            <p className="print-date">{translate('apercu.etabliLe', { date: today })}</p>
            {notice !== '' && <p className="print-notice">{notice}</p>}
          </header>
          {content.svg !== null ? (
            <div
              className="print-canvas"
              // A wide drawing scrolls sideways: keyboard users reach it to scroll it.
              role="group"
              tabIndex={0}
              aria-label={translate('apercu.dessin')}
              // The SVG document inserted as the renderer wrote it; every name and label in it is escaped there.
              dangerouslySetInnerHTML={{ __html: content.svg }}
            />
          ) : (
            <p className="print-canvas print-empty">{translate('apercu.vide')}</p>
          )}
          <section className="print-legend" aria-label={translate('apercu.legende')}>
            <h4 className="print-legend-title">{translate('apercu.legende')}</h4>
            {content.legend.length > 0 && (
              <ul className="print-legend-grid">
                {content.legend.map((sample) => (
                  <LegendItem key={sample.key} sample={sample} />
                ))}
              </ul>
            )}
          </section>
          <footer className="print-foot">{translate('apercu.pied', { n: content.persons })}</footer>
        </article>
      </div>
    </Modal>
  );
}
