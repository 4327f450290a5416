// The link sheet: the structure, the quality and its direction, consanguinity, dates, the line's label, notes and
// events of one link. Much of it is explanation given at the moment of choosing: a rupture that cannot be drawn, a
// quality that looks like another on this line (with the way out), incest between blood relatives.
//
// The couple's fields live on both partner links of its union; the workspace writes each change on both, and the
// sheet shows the values as the drawing settles them.
import { useId, useMemo } from 'react';
import { unionKinship, incestMark } from '../../analysis/kinship.ts';
import { translate } from '../../i18n/index.ts';
import {
  ABUSE_KINDS,
  CONSANGUINITY_MODES,
  FILIATION_KINDS,
  RELATIONSHIP_QUALITIES,
  applyCoupleFields,
  consanguinityLabelKey,
  consanguinityOf,
  directionOf,
  emotionalTypeLabelKey,
  emotionalTypeOf,
  filiationKindLabelKey,
  filiationKindOf,
  isAbuseKind,
  isPartnerLink,
  structuralTypeOf,
  type ConsanguinityMode,
  type Direction,
  type EmotionalType,
  type FiliationKind,
  type Link,
  type StructuralType,
} from '../../model/index.ts';
import { linkDateLabel } from '../../render/link-texts.ts';
import type { LinkFieldValues, LinkSheetProps, WorkspaceApi } from '../workspace/contracts.ts';
import { RichText } from './RichText.tsx';
import { focusCanvasIfLost } from './focus.ts';
import { SheetFrame } from './SheetFrame.tsx';
import { Timeline } from './Timeline.tsx';
import {
  directionOptions,
  hasPeriod,
  isPersonLink,
  joinWithAnd,
  linkHeading,
  lookAlike,
  structuralChoices,
  unionDateLabelKey,
} from './link-choices.ts';

type CoupleDate = 'dateUnion' | 'dateSeparation' | 'dateDivorce';

export function LinkSheet({ workspace, linkId }: LinkSheetProps) {
  const edges = workspace.document.edges;
  // Couple fields as drawn: when the two partner links disagree (older files), the settled value.
  const settled = useMemo(() => applyCoupleFields(edges), [edges]);
  const stored = edges.find((l) => l.id === linkId);
  const shown = settled.find((l) => l.id === linkId);
  if (!stored || !shown) return null;
  return <LinkSheetBody workspace={workspace} link={shown} />;
}

function LinkSheetBody({ workspace, link }: { workspace: WorkspaceApi; link: Link }) {
  const { ops, document } = workspace;
  const { nodes, edges } = document;
  const baseId = useId();
  const data = link.data;
  const id = link.id;
  const edit = <K extends keyof LinkFieldValues>(field: K, value: LinkFieldValues[K]) => ops.editLinkField(id, field, value);

  const structure = structuralChoices(link, nodes, edges);
  const type = structuralTypeOf(data);
  const partner = isPartnerLink(link);
  const personLink = isPersonLink(link, nodes);
  const quality = emotionalTypeOf(data);
  const twins = type === 'jumeaux' || type === 'jumeaux-mono';
  const heading = linkHeading(link, nodes, edges);
  const alike = twins ? null : lookAlike(link, nodes, edges);
  const incest = personLink ? incestMark(link, nodes, edges) : null;
  const kinship = partner ? unionKinship(link.target, nodes, edges) : null;
  const lineLabel = linkDateLabel(data);
  const qualityOptions: EmotionalType[] = [...RELATIONSHIP_QUALITIES];
  const abuseOptions: EmotionalType[] = personLink ? [...ABUSE_KINDS] : [];
  const strayQuality = ![...qualityOptions, ...abuseOptions].includes(quality);

  const createAffective = () => {
    if (!alike?.ends) return;
    ops.linkPersons(alike.ends.aId, alike.ends.bId, quality, { origin: 'link-sheet' });
  };

  // Link dates are written on the line as typed, readable or not: plain fields, without the date warning.
  const dateCell = (field: CoupleDate | 'dateDebut' | 'dateFin', labelKey: string, placeholder: string, describedBy?: string) => (
    <div key={field} className="sheet-field sheet-date-cell">
      <label htmlFor={`${baseId}-${field}`}>{translate(labelKey)}</label>
      <input
        id={`${baseId}-${field}`}
        type="text"
        inputMode="numeric"
        className="sheet-input"
        autoComplete="off"
        spellCheck={false}
        placeholder={placeholder}
        aria-describedby={describedBy}
        value={data[field] ?? ''}
        onChange={(event) => edit(field, event.target.value)}
      />
    </div>
  );

  return (
    <SheetFrame
      label={translate('fiche.lien.aria')}
      title={translate('fiche.lien.titre')}
      subtitle={heading ? <p className="sheet-heading-line">{heading}</p> : undefined}
      className="link-sheet"
      onClose={() => ops.clearSelection()}
      closeLabel={translate('fiche.membre.fermerAria')}
      closeTitle={translate('fiche.membre.fermerTitre')}
      actions={
        <button type="button" className="sheet-button sheet-danger" onClick={() => void ops.deleteLink(id).then((deleted) => deleted && focusCanvasIfLost())}>
          {translate('fiche.lien.supprimer')}
        </button>
      }
    >
      <div className="sheet-field">
        <label htmlFor={`${baseId}-structure`}>{translate('fiche.lien.structurel')}</label>
        <select
          id={`${baseId}-structure`}
          className="sheet-select"
          autoComplete="off"
          value={structure.current}
          aria-describedby={structure.options.some((o) => o.outOfRole) ? `${baseId}-hors-role` : undefined}
          onChange={(event) => edit('structuralType', event.target.value as StructuralType)}
        >
          {structure.options.map((option) => (
            <option key={option.value} value={option.value} disabled={option.disabled}>
              {option.label}
            </option>
          ))}
        </select>
        {structure.options.some((o) => o.outOfRole) && (
          <p id={`${baseId}-hors-role`} className="sheet-warning">
            {translate('fiche.lien.typeHorsRoleAide')}
          </p>
        )}
        {structure.ruptureNeedsTwo && (
          <p className="sheet-help">
            <RichText text={translate('fiche.lien.ruptureDeux')} />
          </p>
        )}
        {structure.ruptureNotDrawn && (
          <p className="sheet-warning">
            <RichText text={translate('fiche.lien.ruptureNonDessinee')} />
          </p>
        )}
      </div>

      {type === 'filiation' && (
        <div className="sheet-field">
          <label htmlFor={`${baseId}-filiation`}>{translate('fiche.lien.filiation')}</label>
          <select
            id={`${baseId}-filiation`}
            className="sheet-select"
            autoComplete="off"
            value={filiationKindOf(data)}
            aria-describedby={`${baseId}-filiation-aide`}
            onChange={(event) => edit('filiationKind', event.target.value as FiliationKind)}
          >
            {FILIATION_KINDS.map((kind) => (
              <option key={kind} value={kind}>
                {translate(filiationKindLabelKey(kind))}
              </option>
            ))}
          </select>
          <p id={`${baseId}-filiation-aide`} className="sheet-help">
            {translate('fiche.lien.filiationAide')}
          </p>
        </div>
      )}

      {partner && kinship && (
        <div className="sheet-field">
          <label htmlFor={`${baseId}-consanguinite`}>{translate('fiche.lien.consanguinite')}</label>
          <select
            id={`${baseId}-consanguinite`}
            className="sheet-select"
            autoComplete="off"
            value={consanguinityOf(data)}
            aria-describedby={`${baseId}-consanguinite-aide`}
            onChange={(event) => edit('consanguinity', event.target.value as ConsanguinityMode)}
          >
            {CONSANGUINITY_MODES.map((mode) => (
              <option key={mode} value={mode}>
                {translate(consanguinityLabelKey(mode))}
              </option>
            ))}
          </select>
          <p id={`${baseId}-consanguinite-aide`} className="sheet-help">
            {kinship.related
              ? translate('fiche.lien.parenteReperee', { degre: kinship.degree ?? '' })
              : translate('fiche.lien.parenteAucune')}
          </p>
        </div>
      )}

      {!twins && (
        <div className="sheet-field">
          <label htmlFor={`${baseId}-qualite`}>{translate('fiche.lien.qualite')}</label>
          <select
            id={`${baseId}-qualite`}
            className="sheet-select"
            autoComplete="off"
            value={quality}
            aria-describedby={alike ? `${baseId}-confondue` : undefined}
            onChange={(event) => edit('emotionalType', event.target.value as EmotionalType)}
          >
            {qualityOptions.map((value) => (
              <option key={value} value={value}>
                {translate(emotionalTypeLabelKey(value))}
              </option>
            ))}
            {abuseOptions.length > 0 && (
              <optgroup label={translate('lien.maltraitance.groupe')}>
                {abuseOptions.map((value) => (
                  <option key={value} value={value}>
                    {translate(emotionalTypeLabelKey(value))}
                  </option>
                ))}
              </optgroup>
            )}
            {strayQuality && <option value={quality}>{translate(emotionalTypeLabelKey(quality))}</option>}
          </select>
          {alike && (
            <div id={`${baseId}-confondue`} className="sheet-warning">
              <p>
                {translate('fiche.lien.qualiteConfondue', { qualite: alike.quality, autres: joinWithAnd(alike.others) })}{' '}
                {translate(alike.ends ? 'fiche.lien.qualiteConfondueSortieBouton' : 'fiche.lien.qualiteConfondueSortie')}
              </p>
              {alike.ends && (
                <button type="button" className="sheet-button" onClick={createAffective}>
                  {translate('fiche.lien.creerLienAffectif', { qualite: alike.quality })}
                </button>
              )}
            </div>
          )}
        </div>
      )}

      {!twins && personLink && isAbuseKind(quality) && (
        <div className="sheet-field">
          <label htmlFor={`${baseId}-sens`}>{translate('fiche.lien.sens')}</label>
          <select
            id={`${baseId}-sens`}
            className="sheet-select"
            autoComplete="off"
            value={directionOf(data)}
            aria-describedby={`${baseId}-sens-aide`}
            onChange={(event) => edit('direction', event.target.value as Direction)}
          >
            {directionOptions(link, nodes).map((option) => (
              <option key={option.value} value={option.value}>
                {option.label}
              </option>
            ))}
          </select>
          <p id={`${baseId}-sens-aide`} className="sheet-help">
            {translate('fiche.lien.sensAide')}
          </p>
        </div>
      )}

      {incest?.incest && (
        <p className="sheet-incest" role="note">
          <RichText text={translate('fiche.lien.inceste', { degre: incest.degree ?? '' })} />
        </p>
      )}

      {hasPeriod(link, nodes) && (
        <fieldset className="sheet-fieldset">
          <legend>{translate('fiche.lien.periode')}</legend>
          <div className="sheet-row">
            {dateCell('dateDebut', 'fiche.lien.debut', '1998', `${baseId}-periode-aide`)}
            {dateCell('dateFin', 'fiche.lien.fin', '1998', `${baseId}-periode-aide`)}
          </div>
          <p id={`${baseId}-periode-aide`} className="sheet-help">
            {translate('fiche.lien.periodeAide')}
          </p>
        </fieldset>
      )}

      {partner ? (
        <fieldset className="sheet-fieldset">
          <legend>{translate('fiche.lien.dates')}</legend>
          <div className="sheet-row sheet-row-3">
            {dateCell('dateUnion', unionDateLabelKey(type), '1985')}
            {dateCell('dateSeparation', 'fiche.lien.dateSeparation', '1985')}
            {dateCell('dateDivorce', 'fiche.lien.dateDivorce', '1985')}
          </div>
          <p className="sheet-help" aria-live="polite">
            {lineLabel ? translate('fiche.lien.surLeTrait', { libelle: lineLabel }) : translate('fiche.lien.anneeSuffit')}
          </p>
          {(data.eventLabel ?? '') !== '' && (
            <div className="sheet-field">
              <label htmlFor={`${baseId}-libre`}>{translate('fiche.lien.libelleLibre')}</label>
              <input
                id={`${baseId}-libre`}
                type="text"
                className="sheet-input"
                autoComplete="off"
                aria-describedby={`${baseId}-libre-aide`}
                value={data.eventLabel ?? ''}
                onChange={(event) => edit('eventLabel', event.target.value)}
              />
              <p id={`${baseId}-libre-aide`} className="sheet-help">
                {translate('fiche.lien.libelleRemplace')}
              </p>
            </div>
          )}
        </fieldset>
      ) : (
        <div className="sheet-field">
          <label htmlFor={`${baseId}-libelle`}>{translate('fiche.lien.libelleTrait')}</label>
          <input
            id={`${baseId}-libelle`}
            type="text"
            className="sheet-input"
            autoComplete="off"
            placeholder={translate('fiche.lien.libelleExemple')}
            value={data.eventLabel ?? ''}
            onChange={(event) => edit('eventLabel', event.target.value)}
          />
        </div>
      )}

      <div className="sheet-field">
        <label htmlFor={`${baseId}-notes`}>{translate('fiche.notes')}</label>
        <textarea
          id={`${baseId}-notes`}
          className="sheet-notes"
          autoComplete="off"
          value={data.clinicalNotes ?? ''}
          onChange={(event) => edit('clinicalNotes', event.target.value)}
        />
      </div>

      <Timeline
        entries={data.timeline ?? []}
        withType={false}
        onAdd={() => ops.addLinkEvent(id)}
        onChange={(index, member, value) => {
          if (member !== 'type') ops.changeLinkEvent(id, index, member, value);
        }}
        onDelete={(index) => ops.deleteLinkEvent(id, index)}
      />
    </SheetFrame>
  );
}
