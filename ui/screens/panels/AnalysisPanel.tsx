// The analysis panel: what the genogram says when read as a whole (repetitions, inconsistencies, missing fields,
// patterns across generations, notable bonds, the family timeline). Counters and findings are toggles that isolate
// their persons on the canvas; the reading is computed from the stored document and nothing of it is kept.
import { useEffect, useId, useMemo } from 'react';
import { computeAnalysis, type AnalysisFinding, type AnalysisResult } from '../../analysis/index.ts';
import { translate } from '../../i18n/index.ts';
import { SidePanel, useLocaleRender } from '../kit/index.ts';
import type { SidePanelProps } from '../workspace/contracts.ts';
import { highlightDangles, isolatedIds } from './analysis-highlight.ts';
import { useFocusOnOpen } from './focus-on-open.ts';
import './panels.css';

/** Dot colour of inconsistencies (the danger colour) and of missing fields. */
const INCONSISTENCY_COLOUR = 'var(--danger)';
const MISSING_COLOUR = '#b45309';

interface ToggleProps {
  readonly cle: string;
  readonly couleur: string;
  readonly libelle: string;
  readonly n: number;
  readonly aide?: string;
  readonly pressed: boolean;
  readonly onToggle: (cle: string) => void;
}

function CategoryToggle({ cle, couleur, libelle, n, aide, pressed, onToggle }: ToggleProps) {
  const helpId = useId();
  const tooltip = aide ?? translate(pressed ? 'analyse.panneau.montrer' : 'analyse.panneau.isoler');
  return (
    <li className="panel-item">
      <button
        type="button"
        className="panel-toggle"
        aria-pressed={pressed}
        aria-describedby={aide ? helpId : undefined}
        title={tooltip}
        onClick={() => onToggle(cle)}
      >
        <span className="panel-dot" style={{ background: couleur }} aria-hidden="true" />
        <span className="panel-toggle-label">{libelle}</span>{' '}
        <strong className="panel-toggle-count">{n}</strong>
      </button>
      {aide && (
        <p id={helpId} className="panel-help">
          {aide}
        </p>
      )}
    </li>
  );
}

function Section({ title, children }: { readonly title: string; readonly children: React.ReactNode }) {
  const id = useId();
  return (
    <section className="panel-section" aria-labelledby={id}>
      <h3 id={id} className="panel-section-title">
        {title}
      </h3>
      {children}
    </section>
  );
}

function FindingList({
  findings,
  couleur,
  active,
  onToggle,
}: {
  readonly findings: readonly AnalysisFinding[];
  readonly couleur: string;
  readonly active: string | null;
  readonly onToggle: (cle: string) => void;
}) {
  return (
    <ul className="panel-list">
      {findings.map((finding) => (
        <CategoryToggle
          key={finding.cle}
          cle={finding.cle}
          couleur={couleur}
          libelle={finding.libelle}
          n={finding.n}
          aide={finding.aide}
          pressed={active === finding.cle}
          onToggle={onToggle}
        />
      ))}
    </ul>
  );
}

export function AnalysisPanel({ workspace }: SidePanelProps) {
  useLocaleRender();
  const { document, displayed, view, ops } = workspace;
  // The workspace computes the reading while the panel is open; reading it here too keeps the panel whole if it
  // is ever drawn before that result exists.
  const result: AnalysisResult = useMemo(
    () => displayed.analysis ?? computeAnalysis(document.nodes, document.edges),
    [displayed.analysis, document],
  );
  const active = view.activeCategory;
  const dangling = highlightDangles(result, active);

  useEffect(() => {
    if (dangling) ops.setActiveCategory(null);
  }, [dangling, ops]);

  const personIds = useMemo(
    () => new Set(document.nodes.filter((node) => node.type === 'genogram').map((node) => node.id)),
    [document],
  );

  const toggle = (cle: string) => {
    if (active === cle) {
      ops.setActiveCategory(null);
      return;
    }
    ops.setActiveCategory(cle);
    // A finding about one person selects that person, ready for the sheet that mends it.
    const persons = [...(isolatedIds(result, cle) ?? [])].filter((id) => personIds.has(id));
    if (persons.length === 1) ops.selectPerson(persons[0]);
  };
  const shownActive = dangling ? null : active;
  const body = useFocusOnOpen<HTMLDivElement>();

  return (
    <SidePanel
      className="analysis-panel"
      visite="volet-analyse"
      title={
        <>
          <span aria-hidden="true">{translate('analyse.panneau.titre')}</span>
          <span className="kit-visually-hidden">{translate('analyse.panneau.aria')}</span>
        </>
      }
      onClose={() => ops.setAnalysisOpen(false)}
      closeLabel={translate('analyse.panneau.fermer')}
      returnFocus={() => globalThis.document?.querySelector<HTMLElement>('[data-visite="bouton-analyse"]')}
    >
      <div ref={body} className="panel-content">
        <p className="panel-description">{translate('analyse.panneau.description')}</p>

        <Section title={translate('analyse.panneau.repetitions')}>
          {result.compteurs.length === 0 ? (
            <p className="panel-empty">{translate('analyse.panneau.rien')}</p>
          ) : (
            <ul className="panel-list">
              {result.compteurs.map((counter) => (
                <CategoryToggle
                  key={counter.cle}
                  cle={counter.cle}
                  couleur={counter.couleur}
                  libelle={counter.libelle}
                  n={counter.n}
                  pressed={shownActive === counter.cle}
                  onToggle={toggle}
                />
              ))}
            </ul>
          )}
        </Section>

        {result.incoherences.length > 0 && (
          <Section title={translate('analyse.panneau.incoherences')}>
            <FindingList findings={result.incoherences} couleur={INCONSISTENCY_COLOUR} active={shownActive} onToggle={toggle} />
          </Section>
        )}

        {result.manques.length > 0 && (
          <Section title={translate('analyse.panneau.manques')}>
            <FindingList findings={result.manques} couleur={MISSING_COLOUR} active={shownActive} onToggle={toggle} />
          </Section>
        )}

        <Section title={translate('analyse.panneau.schemas')}>
          {result.schemas.length === 0 ? (
            <p className="panel-empty">{translate('analyse.panneau.schemasAucun')}</p>
          ) : (
            <ul className="panel-list">
              {result.schemas.map((pattern) => (
                <li key={pattern.cle} className="panel-card">
                  <strong>{pattern.texte}</strong>
                  <span className="panel-card-detail">{pattern.detail}</span>
                </li>
              ))}
            </ul>
          )}
        </Section>

        {result.liensMarquants.length > 0 && (
          <Section title={translate('analyse.panneau.liens')}>
            <ul className="panel-list panel-lines">
              {result.liensMarquants.map((bond, index) => (
                <li key={`${bond.cle}-${index}`}>{bond.texte}</li>
              ))}
            </ul>
          </Section>
        )}

        <Section title={translate('analyse.panneau.chronologie')}>
          {result.chronologie.length === 0 ? (
            <p className="panel-empty">{translate('analyse.panneau.chronologieAucune')}</p>
          ) : (
            <ul className="panel-list panel-lines">
              {result.chronologie.map((item, index) => (
                <li key={index}>
                  <strong>{item.affiche}</strong> — {item.texte}
                </li>
              ))}
            </ul>
          )}
        </Section>
      </div>
    </SidePanel>
  );
}
