// The person sheet: every field of one person, each change sent at once to the workspace, which records it in the
// history (typing is coalesced there, per person and field) and saves it. The sheet keeps no copy of the values:
// undo, redo and edits made on the canvas show at once.
import { useId, useMemo } from 'react';
import { ageText } from '../../core/age.ts';
import { drawnDeceased, hasLifeSymbol, namelessLifeSymbols } from '../../core/person-labels.ts';
import { translate } from '../../i18n/index.ts';
import {
  CLINICAL_KEYS,
  GENDERS,
  GENDER_HISTORIES,
  GENDER_HISTORY_LABEL_KEYS,
  GENDER_LABEL_KEYS,
  LIFE_SYMBOLS,
  clinicalLabelKey,
  findNode,
  householdLabels,
  isPersonNode,
  lifeSymbolLabelKey,
  type ClinicalKey,
  type Gender,
  type GenderHistory,
  type LifeSymbol,
  type PersonNode,
} from '../../model/index.ts';
import { Collapsible, FuzzyDateField } from '../kit/index.ts';
import type { PersonSheetProps, WorkspaceApi } from '../workspace/contracts.ts';
import { RelationMenu } from './RelationMenu.tsx';
import { SheetFrame } from './SheetFrame.tsx';
import { Timeline } from './Timeline.tsx';
import { TransversalMenu } from './TransversalMenu.tsx';
import { focusCanvasIfLost, nodeSymbol } from './focus.ts';
import { ClinicalSwatch } from './ClinicalSwatch.tsx';

/** The clinical list after toggling one key, in canonical order whatever the order of clicks. */
export function toggledClinical(current: readonly ClinicalKey[], key: ClinicalKey, on: boolean): ClinicalKey[] {
  const set = new Set(current);
  if (on) set.add(key);
  else set.delete(key);
  return CLINICAL_KEYS.filter((k) => set.has(k));
}

export function PersonSheet({ workspace, personId }: PersonSheetProps) {
  const node = findNode(workspace.document.nodes, personId);
  if (!isPersonNode(node)) return null;
  return <PersonSheetBody workspace={workspace} person={node} />;
}

function PersonSheetBody({ workspace, person }: { workspace: WorkspaceApi; person: PersonNode }) {
  const { ops, document } = workspace;
  const id = person.id;
  const metadata = person.data.metadata;
  const identity = metadata.identity;
  const fieldId = useId();
  const labels = useMemo(() => householdLabels(document.nodes), [document.nodes]);
  const symbol = hasLifeSymbol(identity);
  const perinatal = identity.lifeSymbol;
  const deceased = drawnDeceased(identity);
  const age = ageText(identity.birthDate, identity.deathDate, identity.manualAge);
  const hasOthers = document.nodes.some((n) => isPersonNode(n) && n.id !== id);
  const suggestionsId = `${fieldId}-foyers`;

  const deletePerson = async () => {
    if (await ops.deletePerson(id)) focusCanvasIfLost();
  };

  return (
    <SheetFrame
      label={translate('fiche.membre.aria')}
      title={translate('fiche.membre.titre')}
      visite="fiche-membre"
      className="person-sheet"
      onClose={() => ops.closeSheet()}
      closeLabel={translate('fiche.membre.fermerAria')}
      closeTitle={translate('fiche.membre.fermerTitre')}
      returnFocus={() => nodeSymbol(id)}
      actions={
        <button type="button" className="sheet-button sheet-danger" onClick={() => void deletePerson()}>
          {translate('fiche.membre.supprimer')}
        </button>
      }
    >
      <label className={`sheet-check sheet-patient${metadata.isPatient ? ' sheet-patient-on' : ''}`}>
        <input
          type="checkbox"
          autoComplete="off"
          checked={metadata.isPatient}
          onChange={(event) => ops.setIndexPatient(id, event.target.checked)}
        />
        {translate('fiche.membre.patient')}
      </label>

      <Collapsible title={translate('fiche.membre.ajouter')} className="sheet-section">
        {/* Both menus start empty for every person. */}
        <RelationMenu key={`r-${id}`} workspace={workspace} personId={id} />
        {hasOthers && <TransversalMenu key={`t-${id}`} workspace={workspace} personId={id} />}
      </Collapsible>

      <div className="sheet-block">
        <div className="sheet-row">
          <div className="sheet-field">
            <label htmlFor={`${fieldId}-prenom`}>{translate('fiche.membre.prenom')}</label>
            <input
              id={`${fieldId}-prenom`}
              type="text"
              className="sheet-input"
              autoComplete="off"
              value={identity.firstName}
              onChange={(event) => ops.editIdentity(id, 'firstName', event.target.value)}
            />
          </div>
          <div className="sheet-field">
            <label htmlFor={`${fieldId}-nom`}>{translate('fiche.membre.nom')}</label>
            <input
              id={`${fieldId}-nom`}
              type="text"
              className="sheet-input"
              autoComplete="off"
              value={identity.lastName}
              onChange={(event) => ops.editIdentity(id, 'lastName', event.target.value)}
            />
          </div>
        </div>

        <div className="sheet-field">
          <label htmlFor={`${fieldId}-genre`}>{translate('fiche.membre.genre')}</label>
          <select
            id={`${fieldId}-genre`}
            className="sheet-select"
            autoComplete="off"
            value={identity.gender}
            onChange={(event) => ops.editIdentity(id, 'gender', event.target.value as Gender)}
          >
            {['', 'homme', 'femme', 'non-binaire'].map((value) => (
              <option key={value} value={value}>
                {translate(GENDER_LABEL_KEYS[value as Gender])}
              </option>
            ))}
            {!(GENDERS as readonly string[]).includes(identity.gender) && <option value={identity.gender}>{identity.gender}</option>}
          </select>
        </div>

        <div className="sheet-field">
          <label htmlFor={`${fieldId}-historique`}>{translate('fiche.membre.genreHistorique')}</label>
          <select
            id={`${fieldId}-historique`}
            className="sheet-select"
            autoComplete="off"
            value={identity.genderHistory}
            aria-describedby={identity.genderHistory ? `${fieldId}-historique-aide` : undefined}
            onChange={(event) => ops.editIdentity(id, 'genderHistory', event.target.value as GenderHistory)}
          >
            {GENDER_HISTORIES.map((value) => (
              <option key={value} value={value}>
                {translate(GENDER_HISTORY_LABEL_KEYS[value])}
              </option>
            ))}
            {!(GENDER_HISTORIES as readonly string[]).includes(identity.genderHistory) && (
              <option value={identity.genderHistory}>{identity.genderHistory}</option>
            )}
          </select>
          {identity.genderHistory && (
            <p id={`${fieldId}-historique-aide`} className="sheet-help">
              {translate('fiche.membre.genreHistorique.aide')}
            </p>
          )}
        </div>

        <div className="sheet-field">
          <label htmlFor={`${fieldId}-symbole`}>{translate('fiche.membre.symbole')}</label>
          <select
            id={`${fieldId}-symbole`}
            className="sheet-select"
            autoComplete="off"
            value={identity.lifeSymbol}
            aria-describedby={perinatal === 'grossesse' ? `${fieldId}-symbole-aide` : undefined}
            onChange={(event) => ops.editIdentity(id, 'lifeSymbol', event.target.value as LifeSymbol)}
          >
            {LIFE_SYMBOLS.map((value) => (
              <option key={value} value={value}>
                {translate(lifeSymbolLabelKey(value))}
              </option>
            ))}
            {!(LIFE_SYMBOLS as readonly string[]).includes(identity.lifeSymbol) && (
              <option value={identity.lifeSymbol}>{identity.lifeSymbol}</option>
            )}
          </select>
          {perinatal === 'grossesse' && (
            <p id={`${fieldId}-symbole-aide`} className="sheet-help">
              {translate('fiche.membre.grossesseAide')}
            </p>
          )}
        </div>

        <FuzzyDateField
          label={translate(symbol ? 'fiche.membre.naissancePerinatale' : 'fiche.membre.naissance')}
          example="naissance"
          value={identity.birthDate}
          onChange={(text) => ops.editIdentity(id, 'birthDate', text)}
        />

        {!symbol && (
          <label className="sheet-check">
            <input
              type="checkbox"
              autoComplete="off"
              checked={deceased}
              onChange={(event) => ops.editIdentity(id, 'isDeceased', event.target.checked)}
            />
            {translate('fiche.membre.decede')}
          </label>
        )}
        {!symbol && deceased && (
          <FuzzyDateField
            label={translate('fiche.membre.deces')}
            example="deces"
            value={identity.deathDate}
            onChange={(text) => ops.editIdentity(id, 'deathDate', text)}
          />
        )}

        {!namelessLifeSymbols.has(identity.lifeSymbol) && (
          <div className="sheet-field">
            <label htmlFor={`${fieldId}-age`}>
              {translate(perinatal === 'grossesse' ? 'fiche.membre.terme' : 'fiche.membre.ageManuel')}
            </label>
            <input
              id={`${fieldId}-age`}
              type="text"
              className="sheet-input"
              autoComplete="off"
              value={identity.manualAge}
              onChange={(event) => ops.editIdentity(id, 'manualAge', event.target.value)}
            />
          </div>
        )}

        {!symbol && (
          <div className="sheet-field">
            <label htmlFor={`${fieldId}-calcule`}>{translate('fiche.membre.ageCalcule')}</label>
            <input
              id={`${fieldId}-calcule`}
              type="text"
              className="sheet-input sheet-readonly"
              autoComplete="off"
              readOnly
              value={age ?? translate('fiche.membre.ageNA')}
            />
          </div>
        )}
      </div>

      {!symbol && (
        // Open from the start when a condition is set; the section keeps its state while the sheet shows this person.
        <Collapsible key={`c-${person.id}`} title={translate('fiche.membre.conditions')} defaultOpen={identity.clinical.length > 0} className="sheet-section">
          <div className="sheet-checks">
            {CLINICAL_KEYS.map((key) => (
              <label key={key} className="sheet-check">
                <input
                  type="checkbox"
                  autoComplete="off"
                  checked={identity.clinical.includes(key)}
                  onChange={(event) => ops.editIdentity(id, 'clinical', toggledClinical(identity.clinical, key, event.target.checked))}
                />
                <ClinicalSwatch clinicalKey={key} />
                {translate(clinicalLabelKey(key))}
              </label>
            ))}
          </div>
        </Collapsible>
      )}

      <Collapsible title={translate('fiche.membre.foyer')} className="sheet-section">
        <div className="sheet-field">
          <input
            type="text"
            className="sheet-input"
            aria-label={translate('fiche.membre.foyer')}
            aria-describedby={`${fieldId}-foyer-aide`}
            autoComplete="off"
            list={suggestionsId}
            placeholder={translate('fiche.membre.foyerExemple')}
            value={metadata.household}
            onChange={(event) => ops.editPersonField(id, 'household', event.target.value)}
          />
          <datalist id={suggestionsId}>
            {labels.map((label) => (
              <option key={label} value={label} />
            ))}
          </datalist>
          <p id={`${fieldId}-foyer-aide`} className="sheet-help">
            {translate('fiche.membre.foyerAide')}
          </p>
        </div>
      </Collapsible>

      <Collapsible title={translate('fiche.notes')} className="sheet-section">
        <textarea
          className="sheet-notes"
          aria-label={translate('fiche.notes')}
          autoComplete="off"
          value={metadata.clinicalNotes}
          onChange={(event) => ops.editPersonField(id, 'clinicalNotes', event.target.value)}
        />
      </Collapsible>

      <Timeline
        entries={metadata.timeline}
        withType
        visite="fiche-chronologie"
        onAdd={() => ops.addPersonEvent(id)}
        onChange={(index, member, value) => ops.changePersonEvent(id, index, member, value as never)}
        onDelete={(index) => ops.deletePersonEvent(id, index)}
      />
    </SheetFrame>
  );
}
