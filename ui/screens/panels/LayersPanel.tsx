// The layers panel: branches that hold to the genogram only through one person, which the clinician folds away to
// reread the core of the family. Folding hides the branch on the canvas, in the print and in the image; the dossier
// and the positions of what remains are untouched.
import { useEffect, useId, useMemo, useRef } from 'react';
import type { Layer } from '../../analysis/index.ts';
import { translate } from '../../i18n/index.ts';
import type { NodeId } from '../../model/index.ts';
import { SidePanel, useLocaleRender } from '../kit/index.ts';
import type { SidePanelProps } from '../workspace/contracts.ts';
import { useFocusOnOpen } from './focus-on-open.ts';
import './panels.css';

/** Indent of a row per nesting level, in pixels. */
export const LAYER_INDENT = 14;

export interface LayerRow {
  readonly layer: Layer;
  readonly depth: number;
  readonly folded: boolean;
  /** Hidden with a folded layer that contains it. */
  readonly insideFolded: boolean;
}

/** Every layer, depth first, with its nesting depth and whether a containing layer is folded. */
export function layerRows(layers: readonly Layer[], folded: ReadonlySet<NodeId>): LayerRow[] {
  const rows: LayerRow[] = [];
  const walk = (list: readonly Layer[], depth: number, insideFolded: boolean) => {
    for (const layer of list) {
      const isFolded = folded.has(layer.attacheId);
      rows.push({ layer, depth, folded: isFolded, insideFolded });
      walk(layer.enfants, depth + 1, insideFolded || isFolded);
    }
  };
  walk(layers, 0, false);
  return rows;
}

function LayerButton({ row, onToggle }: { readonly row: LayerRow; readonly onToggle: (id: NodeId, fold: boolean) => void }) {
  const { layer, depth, folded, insideFolded } = row;
  // A row inside a folded layer is already hidden with it; a row that is folded itself stays usable, to unfold it.
  const disabled = insideFolded && !folded;
  const tooltip = disabled
    ? translate('calques.dejaRepliee')
    : translate(folded ? 'calques.deplier' : 'calques.replier', { nom: layer.nom });
  return (
    <li className="panel-item" style={{ paddingLeft: depth * LAYER_INDENT }}>
      <button
        type="button"
        className={`panel-toggle layer-row${disabled ? ' layer-row-disabled' : ''}`}
        aria-pressed={folded}
        disabled={disabled}
        title={tooltip}
        onClick={() => onToggle(layer.attacheId, !folded)}
      >
        <span className="layer-marker" aria-hidden="true">
          {folded ? '▸' : '▾'}
        </span>
        <span className="panel-toggle-label layer-name">{layer.nom}</span>{' '}
        <span className="panel-toggle-count layer-size">{translate('calques.personnes', { n: layer.nbPersonnes })}</span>
      </button>
    </li>
  );
}

export function LayersPanel({ workspace }: SidePanelProps) {
  useLocaleRender();
  const { displayed, view, ops } = workspace;
  const rows = useMemo(() => layerRows(displayed.layers, view.folded), [displayed.layers, view.folded]);
  const titleId = useId();
  const body = useFocusOnOpen<HTMLDivElement>();
  const list = useRef<HTMLUListElement>(null);
  // "Tout déplier" goes away once it has worked: the focus moves to the first row rather than to the page.
  const focusFirstRow = useRef(false);
  useEffect(() => {
    if (!focusFirstRow.current || view.folded.size > 0) return;
    focusFirstRow.current = false;
    list.current?.querySelector<HTMLButtonElement>('button:not(:disabled)')?.focus();
  }, [view.folded]);
  return (
    <SidePanel
      className="layers-panel"
      visite="volet-calques"
      title={translate('calques.titre')}
      onClose={() => ops.setLayersOpen(false)}
      closeLabel={translate('calques.fermer')}
      returnFocus={() => globalThis.document?.querySelector<HTMLElement>('[data-visite="bouton-calques"]')}
    >
      <div ref={body} className="panel-content">
        <p className="panel-description">{translate('calques.description')}</p>
        <section className="panel-section" aria-labelledby={titleId}>
          <h3 id={titleId} className="panel-section-title">
            {translate('calques.branches')}
          </h3>
          {rows.length === 0 ? (
            <p className="panel-empty">{translate('calques.aucune')}</p>
          ) : (
            <ul className="panel-list" ref={list}>
              {rows.map((row) => (
                <LayerButton key={row.layer.attacheId} row={row} onToggle={(id, fold) => ops.setFolded(id, fold)} />
              ))}
            </ul>
          )}
          {/* Follows the folded set itself, as the header's count does: an id whose branch has gone can still be cleared. */}
          {view.folded.size > 0 && (
            <button
              type="button"
              className="kit-button panel-unfold-all"
              onClick={() => {
                focusFirstRow.current = true;
                ops.unfoldAll();
              }}
            >
              {translate('calques.toutDeplier')}
            </button>
          )}
        </section>
      </div>
    </SidePanel>
  );
}
