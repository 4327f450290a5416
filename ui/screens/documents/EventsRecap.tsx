// The events recap: every dated fact of the dossier in one list that the clinician filters, sorts and ticks, then
// exports as a JSON file for timeline software. The file is written in plain text (the receiving program must read
// it), so the dialog says so, and under anonymisation it carries the replaced names, as the drawing does.
//
// The list reads the whole family, folded branches included: folding rearranges the drawing, not the dossier's
// history. Names are those the canvas shows (anonymised when a mode is on).
import { useId, useMemo, useState } from 'react';
import {
  anonymiseDocument,
  collectEvents,
  eventExportText,
  EVENT_KINDS,
  EVENT_SORT_MODES,
  isAnonymising,
  type DossierEvent,
  type EventKind,
  type EventSortMode,
} from '../../analysis/index.ts';
import { inlineMarkup, translate } from '../../i18n/index.ts';
import { EVENT_CATEGORIES } from '../../model/index.ts';
import { downloadBlob } from '../../platform/downloads.ts';
import { eventCategoryLabel, eventCategoryLetter } from '../../render/index.ts';
import { Modal, useLocaleRender } from '../kit/index.ts';
import type { EventsRecapProps as WorkspaceEventsRecapProps } from '../workspace/contracts.ts';
import { recapFileName, utcDay } from './file-names.ts';
import { initialTicks, NO_FILTERS, recapExport, recapPersons, recapView, type RecapFilters } from './recap-view.ts';
import { actionMenuButton } from './focus-targets.ts';
import './documents.css';

export interface EventsRecapProps extends WorkspaceEventsRecapProps {
  /** Offers the file (a download; the native save dialog in the desktop shell). */
  readonly download?: (fileName: string, blob: Blob) => void;
  /** The current time, for the export's day and the file's name. */
  readonly now?: () => number;
}

function Markup({ text }: { readonly text: string }) {
  return (
    <>
      {inlineMarkup(text).map((run, index) =>
        run.kind === 'strong' ? <strong key={index}>{run.text}</strong> : run.kind === 'emphasis' ? <em key={index}>{run.text}</em> : run.text,
      )}
    </>
  );
}

interface YearFieldProps {
  readonly id: string;
  readonly label: string;
  readonly value: string;
  /** The id of the hint that explains an empty list, while it shows. */
  readonly hint?: string;
  readonly onChange: (text: string) => void;
}

function YearField({ id, label, value, hint, onChange }: YearFieldProps) {
  return (
    <>
      <label htmlFor={id}>{label}</label>
      <input
        id={id}
        className="recap-year"
        type="number"
        inputMode="numeric"
        step={1}
        autoComplete="off"
        placeholder={translate('recap.filtre.annee')}
        value={value}
        aria-describedby={hint}
        onChange={(change) => onChange(change.currentTarget.value)}
      />
    </>
  );
}

function kindText(event: DossierEvent): string {
  if (event.categorie === 'chronologie' && (EVENT_CATEGORIES as readonly string[]).includes(event.type)) {
    return `${eventCategoryLetter(event.type)} — ${eventCategoryLabel(event.type)}`;
  }
  return translate(`recap.categorie.${event.categorie}`);
}

function EventRow({ event, ticked, onTick }: { readonly event: DossierEvent; readonly ticked: boolean; readonly onTick: (on: boolean) => void }) {
  const date = event.date.trim() !== '' ? event.date : translate('recap.page.sansDate');
  const categoryLabel = translate(`recap.categorie.${event.categorie}`);
  const names = event.personnes.map((p) => p.nom);
  return (
    <li className="recap-row">
      <label className="recap-row-label">
        <input
          type="checkbox"
          checked={ticked}
          onChange={(change) => onTick(change.currentTarget.checked)}
          aria-label={translate('recap.page.cocheAria', { date, noms: names.join(', '), categorie: categoryLabel })}
        />
        <span className={`recap-date${event.tri === null ? ' recap-date-none' : ''}`}>{date}</span>
        <strong className="recap-names">{names.join(translate('commun.et'))}</strong>
        <span className="recap-kind">{kindText(event)}</span>
        {event.libelle !== '' && <span className="recap-text">{event.libelle}</span>}
      </label>
    </li>
  );
}

export function EventsRecap({ workspace, onClose, download = downloadBlob, now = Date.now }: EventsRecapProps) {
  useLocaleRender();
  const { document, view, title } = workspace;
  const anonymise = isAnonymising(view.anonymisation);
  const events = useMemo(() => {
    const shown = anonymiseDocument(document.nodes, document.edges, view.anonymisation);
    return collectEvents(shown.nodes, shown.edges);
  }, [document, view.anonymisation]);

  const [ticked, setTicked] = useState<ReadonlySet<string>>(() => initialTicks(events));
  const [filters, setFilters] = useState<RecapFilters>(NO_FILTERS);
  const listed = useMemo(() => recapView(events, filters), [events, filters]);
  const persons = useMemo(() => recapPersons(events), [events]);
  const tickedShown = listed.shown.filter((event) => ticked.has(event.cle)).length;
  const dated = events.filter((event) => event.tri !== null).length;

  const ids = { title: useId(), from: useId(), to: useId(), person: useId(), sort: useId(), hint: useId() };
  const setFilter = <K extends keyof RecapFilters>(key: K, value: RecapFilters[K]) => setFilters((old) => ({ ...old, [key]: value }));
  const toggleCategory = (kind: EventKind) => {
    const next = new Set(filters.categories);
    if (next.has(kind)) next.delete(kind);
    else next.add(kind);
    setFilter('categories', next);
  };
  const tickShown = (on: boolean) =>
    setTicked((old) => {
      const next = new Set(old);
      for (const event of listed.shown) {
        if (on) next.add(event.cle);
        else next.delete(event.cle);
      }
      return next;
    });
  const tickOne = (cle: string, on: boolean) =>
    setTicked((old) => {
      const next = new Set(old);
      if (on) next.add(cle);
      else next.delete(cle);
      return next;
    });
  const exportFile = () => {
    const time = now();
    const exported = recapExport(listed, ticked, { day: utcDay(time), titre: title.name, anonymise });
    download(recapFileName(time), new Blob([eventExportText(exported)], { type: 'application/json' }));
  };

  return (
    <Modal labelledBy={ids.title} onCancel={onClose} backdropCancels={false} width={1120} className="print-dialog recap-dialog" fallbackFocus={actionMenuButton}>
      <div className="print-overlay recap-overlay" aria-label={translate('recap.page.aria')} role="group">
        <div className="print-bar">
          <h2 id={ids.title} className="print-bar-title">
            {translate('recap.page.titreBarre')}
          </h2>
          <button type="button" className="doc-button doc-button-teal" disabled={tickedShown === 0} onClick={exportFile}>
            {translate('recap.page.exporter', { n: tickedShown })}
          </button>
          <button type="button" className="doc-button" data-autofocus onClick={onClose}>
            {translate('recap.page.fermer')}
          </button>
        </div>

        <div className="recap-warning">
          <span className="recap-warning-mark" aria-hidden="true">
            !
          </span>
          <p>
            <Markup text={translate('recap.page.enClair')} />{' '}
            {translate(anonymise ? 'recap.page.nomsRemplaces' : 'recap.page.nomsTelsQuels')}
          </p>
        </div>

        <article className="print-sheet recap-sheet">
          <h3 className="print-heading">{translate('recap.page.titre', { titre: title.name })}</h3>
          {events.length === 0 ? (
            <p className="recap-line">{translate('recap.page.aucun')}</p>
          ) : (
            <>
              <p className="recap-line">
                {translate('recap.page.compte', { n: events.length })}, {translate('recap.page.comptesDates', { n: dated })}
              </p>

              <div className="recap-filters">
                <div className="recap-pills" role="group" aria-label={translate('recap.filtre.categoriesAria')}>
                  {EVENT_KINDS.map((kind) => (
                    <button
                      key={kind}
                      type="button"
                      className="recap-pill"
                      aria-pressed={filters.categories.has(kind)}
                      aria-label={translate('recap.filtre.categorieAria', { categorie: translate(`recap.categorie.${kind}`) })}
                      onClick={() => toggleCategory(kind)}
                    >
                      {translate(`recap.categorie.${kind}`)}
                    </button>
                  ))}
                </div>
                <div className="recap-fields">
                  <label htmlFor={ids.person}>{translate('recap.filtre.personne')}</label>
                  <select id={ids.person} value={filters.personneId} onChange={(e) => setFilter('personneId', e.currentTarget.value)}>
                    <option value="">{translate('recap.filtre.toutes')}</option>
                    {persons.map((person) => (
                      <option key={person.id} value={person.id}>
                        {person.nom}
                      </option>
                    ))}
                  </select>
                  <YearField id={ids.from} label={translate('recap.filtre.de')} value={filters.de} hint={listed.inverted ? ids.hint : undefined} onChange={(text) => setFilter('de', text)} />
                  <YearField id={ids.to} label={translate('recap.filtre.a')} value={filters.a} hint={listed.inverted ? ids.hint : undefined} onChange={(text) => setFilter('a', text)} />
                  <label htmlFor={ids.sort}>{translate('recap.filtre.classer')}</label>
                  <select
                    id={ids.sort}
                    value={filters.classement}
                    onChange={(e) => setFilter('classement', e.currentTarget.value as EventSortMode)}
                  >
                    {EVENT_SORT_MODES.map((mode) => (
                      <option key={mode} value={mode}>
                        {translate(`recap.classement.${mode}`)}
                      </option>
                    ))}
                  </select>
                </div>
                <p id={ids.hint} className="recap-hint" role="status">
                  {listed.inverted ? translate('recap.filtre.anneesInversees') : ''}
                </p>
              </div>

              <div className="recap-ticks">
                <button type="button" className="doc-button" onClick={() => tickShown(true)}>
                  {translate('recap.page.toutCocher')}
                </button>
                <button type="button" className="doc-button" onClick={() => tickShown(false)}>
                  {translate('recap.page.toutDecocher')}
                </button>
                {listed.filtering && <span className="recap-hidden">{translate('recap.page.masques', { n: listed.hidden })}</span>}
              </div>

              {listed.shown.length === 0 ? (
                <p className="recap-line">{translate('recap.page.aucunFiltre')}</p>
              ) : (
                <ul className="recap-list">
                  {listed.shown.map((event) => (
                    <EventRow key={event.cle} event={event} ticked={ticked.has(event.cle)} onTick={(on) => tickOne(event.cle, on)} />
                  ))}
                </ul>
              )}
            </>
          )}
          <footer className="print-foot">{translate('recap.page.pied')}</footer>
        </article>
      </div>
    </Modal>
  );
}
