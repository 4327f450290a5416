// The relation menu of the person sheet: a row of relative kinds, the choice some of them ask first ("Du côté de
// qui ?", "Avec qui ?"), and the new member's form. A kind the guard blocks stays in the row, marked unavailable
// with its reason as the button's description (a tooltip alone is lost to keyboard and screen-reader users), and
// ignores activation.
import { useEffect, useId, useLayoutEffect, useRef, useState, type KeyboardEvent } from 'react';
import { translate } from '../../i18n/index.ts';
import {
  LIFE_SYMBOLS,
  RELATIVE_KINDS,
  RELATIVE_KIND_GENDER,
  findNode,
  isPersonNode,
  lifeSymbolLabelKey,
  relativeGuard,
  relativeKindLabelKey,
  type Gender,
  type GuardChoice,
  type LifeSymbol,
  type NodeId,
  type RelativeGuardResult,
  type RelativeKind,
  type RelativeOptions,
} from '../../model/index.ts';
import { FuzzyDateField } from '../kit/index.ts';
import type { WorkspaceApi } from '../workspace/contracts.ts';

export interface RelativeForm {
  readonly firstName: string;
  readonly lastName: string;
  readonly gender: Gender;
  readonly birthDate: string;
  readonly lifeSymbol: LifeSymbol;
}

const WITH_GENDER: ReadonlySet<RelativeKind> = new Set(['conjoint', 'enfant']);
const WITH_SYMBOL: ReadonlySet<RelativeKind> = new Set(['frere', 'soeur', 'demi-frere', 'demi-soeur', 'enfant']);

/** The form as a kind starts it: the person's last name (none for a partner) and the kind's preset gender. */
export function initialForm(kind: RelativeKind, personLastName: string): RelativeForm {
  return {
    firstName: '',
    lastName: kind === 'conjoint' ? '' : personLastName,
    gender: RELATIVE_KIND_GENDER[kind] ?? '',
    birthDate: '',
    lifeSymbol: '',
  };
}

/** The builder's request from the form and the option chosen under the guard's key. */
export function relativeRequest(kind: RelativeKind, form: RelativeForm, choice: { key: GuardChoice['key']; id: NodeId } | null): RelativeOptions {
  const options: RelativeOptions = {
    firstName: form.firstName.trim(),
    lastName: form.lastName.trim(),
    gender: WITH_GENDER.has(kind) ? form.gender : (RELATIVE_KIND_GENDER[kind] ?? ''),
    birthDate: form.birthDate,
    lifeSymbol: WITH_SYMBOL.has(kind) ? form.lifeSymbol : '',
  };
  return choice ? { ...options, [choice.key]: choice.id } : options;
}

interface Step {
  readonly kind: RelativeKind;
  readonly guard: RelativeGuardResult;
  readonly choice: { key: GuardChoice['key']; id: NodeId } | null;
}

export function RelationMenu({ workspace, personId }: { workspace: WorkspaceApi; personId: NodeId }) {
  const { document, ops } = workspace;
  const person = findNode(document.nodes, personId);
  const lastName = isPersonNode(person) ? person.data.metadata.identity.lastName : '';
  const baseId = useId();
  const [step, setStep] = useState<Step | null>(null);
  const [form, setForm] = useState<RelativeForm | null>(null);
  const [missingName, setMissingName] = useState(false);
  const kindButtons = useRef(new Map<RelativeKind, HTMLButtonElement | null>());
  const returnTo = useRef<RelativeKind | null>(null);
  const firstField = useRef<HTMLInputElement>(null);

  // Back in the row of kinds: the focus returns to the kind just used (or the first one that can be used).
  useLayoutEffect(() => {
    const kind = returnTo.current;
    if (step !== null || kind === null) return;
    returnTo.current = null;
    const button = kindButtons.current.get(kind);
    button?.focus();
  }, [step]);

  useEffect(() => {
    if (form && step && !(step.guard.choices && !step.choice)) firstField.current?.focus();
  }, [step, form === null]); // eslint-disable-line react-hooks/exhaustive-deps

  const backToRow = () => {
    returnTo.current = step?.kind ?? null;
    setStep(null);
    setForm(null);
    setMissingName(false);
  };

  const choose = (kind: RelativeKind, guard: RelativeGuardResult) => {
    if (guard.blocked) return;
    setStep({ kind, guard, choice: null });
    setForm(initialForm(kind, lastName));
    setMissingName(false);
  };

  const create = () => {
    if (!step || !form) return;
    if (form.firstName.trim() === '' && form.lifeSymbol === '') {
      setMissingName(true);
      firstField.current?.focus();
      return;
    }
    const created = ops.addRelative(personId, step.kind, relativeRequest(step.kind, form, step.choice), 'sheet');
    // A refusal is shown by the workspace; what was typed stays, so it can be corrected.
    if (created !== null) backToRow();
  };

  const onKeyDown = (event: KeyboardEvent<HTMLElement>) => {
    if (event.key !== 'Escape' || step === null) return;
    event.preventDefault();
    event.stopPropagation();
    backToRow();
  };

  const kindLabel = (kind: RelativeKind) => translate(relativeKindLabelKey(kind));

  return (
    <section className="sheet-menu" aria-labelledby={`${baseId}-titre`} onKeyDown={onKeyDown}>
      <h3 id={`${baseId}-titre`} className="sheet-menu-title">
        {translate('menuRelation.titre')}
      </h3>
      {step === null && (
        <div className="sheet-kinds" role="group" aria-labelledby={`${baseId}-titre`}>
          {RELATIVE_KINDS.map((kind) => {
            const guard = relativeGuard(kind, personId, document.nodes, document.edges);
            const reasonId = `${baseId}-${kind}-raison`;
            return (
              <span key={kind} className="sheet-kind">
                <button
                  ref={(element) => {
                    kindButtons.current.set(kind, element);
                  }}
                  type="button"
                  className="sheet-button sheet-kind-button"
                  aria-disabled={guard.blocked ? 'true' : undefined}
                  aria-describedby={guard.blocked ? reasonId : undefined}
                  title={guard.blocked ? guard.reason : undefined}
                  onClick={() => choose(kind, guard)}
                >
                  {kindLabel(kind)}
                </button>
                {guard.blocked && (
                  <span id={reasonId} className="kit-visually-hidden">
                    {guard.reason}
                  </span>
                )}
              </span>
            );
          })}
        </div>
      )}

      {step !== null && step.guard.choices && !step.choice && (
        <div className="sheet-choice" role="group" aria-labelledby={`${baseId}-prompt`}>
          <p id={`${baseId}-prompt`} className="sheet-choice-prompt">
            {step.guard.choices.prompt}
          </p>
          {step.guard.choices.options.map((option, index) => (
            <button
              key={option.id}
              type="button"
              className="sheet-button"
              autoFocus={index === 0}
              onClick={() => setStep({ ...step, choice: { key: step.guard.choices!.key, id: option.id } })}
            >
              {option.label}
            </button>
          ))}
          <button type="button" className="sheet-button sheet-quiet" onClick={backToRow}>
            {translate('menuRelation.annuler')}
          </button>
        </div>
      )}

      {step !== null && form !== null && !(step.guard.choices && !step.choice) && (
        <form
          className="sheet-form"
          aria-labelledby={`${baseId}-form`}
          noValidate
          onSubmit={(event) => {
            event.preventDefault();
            create();
          }}
        >
          <h4 id={`${baseId}-form`} className="sheet-form-title">
            {translate('menuRelation.nouveauMembre', { type: kindLabel(step.kind) })}
          </h4>
          <div className="sheet-field">
            <label htmlFor={`${baseId}-prenom`} className="sheet-small-label">
              {translate('menuRelation.prenom')}
            </label>
            <input
              ref={firstField}
              id={`${baseId}-prenom`}
              type="text"
              className="sheet-input"
              aria-label={translate('menuRelation.prenomAria')}
              aria-invalid={missingName ? 'true' : undefined}
              aria-describedby={missingName ? `${baseId}-prenom-requis` : undefined}
              autoComplete="off"
              value={form.firstName}
              onChange={(event) => {
                setForm({ ...form, firstName: event.target.value });
                setMissingName(false);
              }}
            />
            {missingName && (
              <p id={`${baseId}-prenom-requis`} className="sheet-warning-line">
                {translate('menuRelation.prenomRequis')}
              </p>
            )}
          </div>
          <div className="sheet-field">
            <label htmlFor={`${baseId}-nom`} className="sheet-small-label">
              {translate('menuRelation.nom')}
            </label>
            <input
              id={`${baseId}-nom`}
              type="text"
              className="sheet-input"
              aria-label={translate('menuRelation.nomAria')}
              autoComplete="off"
              value={form.lastName}
              onChange={(event) => setForm({ ...form, lastName: event.target.value })}
            />
          </div>
          {WITH_GENDER.has(step.kind) && (
            <div className="sheet-field">
              <label htmlFor={`${baseId}-genre`} className="sheet-small-label">
                {translate('menuRelation.genre')}
              </label>
              <select
                id={`${baseId}-genre`}
                className="sheet-select"
                aria-label={translate('menuRelation.genreAria')}
                autoComplete="off"
                value={form.gender}
                onChange={(event) => setForm({ ...form, gender: event.target.value as Gender })}
              >
                <option value="">{translate('menuRelation.genre.indetermine')}</option>
                <option value="homme">{translate('menuRelation.genre.homme')}</option>
                <option value="femme">{translate('menuRelation.genre.femme')}</option>
              </select>
            </div>
          )}
          {WITH_SYMBOL.has(step.kind) && (
            <div className="sheet-field">
              <label htmlFor={`${baseId}-symbole`} className="sheet-small-label">
                {translate('menuRelation.symbole')}
              </label>
              <select
                id={`${baseId}-symbole`}
                className="sheet-select"
                aria-label={translate('menuRelation.symboleAria')}
                autoComplete="off"
                value={form.lifeSymbol}
                onChange={(event) => {
                  setForm({ ...form, lifeSymbol: event.target.value as LifeSymbol });
                  setMissingName(false);
                }}
              >
                {LIFE_SYMBOLS.map((value) => (
                  <option key={value} value={value}>
                    {translate(lifeSymbolLabelKey(value))}
                  </option>
                ))}
              </select>
            </div>
          )}
          <FuzzyDateField
            id={`${baseId}-naissance`}
            label={translate('menuRelation.naissance')}
            aria-label={translate('menuRelation.naissanceAria')}
            example="naissance"
            value={form.birthDate}
            onChange={(text) => setForm({ ...form, birthDate: text })}
          />
          <div className="sheet-actions">
            <button type="submit" className="sheet-button sheet-primary">
              {translate('menuRelation.creer')}
            </button>
            <button type="button" className="sheet-button sheet-quiet" onClick={backToRow}>
              {translate('menuRelation.annuler')}
            </button>
          </div>
        </form>
      )}
    </section>
  );
}
