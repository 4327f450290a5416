// The transversal menu of the person sheet: links the sheet's person to someone already in the genogram, as an
// affective link, a couple, a parentage either way, or twins. The nature's guard is asked as soon as a person is
// chosen; its reason is shown and holds the submit button back.
import { useId, useLayoutEffect, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import { compareText, translate } from '../../i18n/index.ts';
import {
  ABUSE_KINDS,
  NEW_UNION,
  RELATIONSHIP_QUALITIES,
  coupleGuard,
  emotionalTypeLabelKey,
  filiationGuard,
  isPersonNode,
  linkGuard,
  parentsOf,
  personName,
  relativeGuard,
  structuralTypeLabelKey,
  unionsOfPerson,
  type EmotionalType,
  type GenogramNode,
  type Link,
  type NodeId,
} from '../../model/index.ts';
import type { WorkspaceApi } from '../workspace/contracts.ts';
import { joinWithAnd } from './link-choices.ts';

export const NATURES = ['normal', 'union', 'enfant-de', 'parent-de', 'jumeaux', 'jumeaux-mono'] as const;
export type Nature = (typeof NATURES)[number];

const NATURE_LABEL_KEYS: Readonly<Record<Nature, string>> = {
  normal: 'menuTransversal.nature.affectif',
  union: 'menuTransversal.nature.union',
  'enfant-de': 'menuTransversal.nature.enfantDe',
  'parent-de': 'menuTransversal.nature.parentDe',
  jumeaux: structuralTypeLabelKey('jumeaux'),
  'jumeaux-mono': structuralTypeLabelKey('jumeaux-mono'),
};

export interface TransversalRequest {
  readonly personId: NodeId;
  readonly otherId: NodeId;
  readonly nature: Nature;
  readonly quality: EmotionalType;
}

/** Parent and child of a parentage request: the sheet's person is the child (`enfant-de`) or the parent. */
export function parentage(request: TransversalRequest): { parent: NodeId; child: NodeId } {
  return request.nature === 'enfant-de'
    ? { parent: request.otherId, child: request.personId }
    : { parent: request.personId, child: request.otherId };
}

/** Why the request cannot be carried out, or none: the guard of its nature. */
export function transversalReason(request: TransversalRequest, nodes: readonly GenogramNode[], links: readonly Link[]): string | undefined {
  const { personId, otherId, nature } = request;
  switch (nature) {
    case 'union':
      return coupleGuard(personId, otherId, links);
    case 'enfant-de':
    case 'parent-de': {
      const { parent, child } = parentage(request);
      return filiationGuard(parent, child, nodes, links);
    }
    case 'normal':
      return linkGuard(personId, otherId, links, 'normal', request.quality);
    default:
      return linkGuard(personId, otherId, links, nature);
  }
}

/** The parent's unions to attach the child under, and the union the builder would take when none is named. */
export function unionChoice(parent: NodeId, nodes: readonly GenogramNode[], links: readonly Link[]) {
  const unions = unionsOfPerson(parent, links);
  if (unions.length === 0) return null;
  const guard = relativeGuard('enfant', parent, nodes, links);
  if (!guard.choices) return null;
  // The list shows, picked, what the request will do: the only union, or else a new one (the builder's rule).
  return { prompt: guard.choices.prompt, options: guard.choices.options, initial: unions.length === 1 ? unions[0] : NEW_UNION };
}

export function TransversalMenu({ workspace, personId }: { workspace: WorkspaceApi; personId: NodeId }) {
  const { document, ops } = workspace;
  const baseId = useId();
  const [open, setOpen] = useState(false);
  const [otherId, setOtherId] = useState('');
  const [nature, setNature] = useState<Nature>('normal');
  const [quality, setQuality] = useState<EmotionalType>('proche');
  const [unionId, setUnionId] = useState<string | null>(null);
  const opener = useRef<HTMLButtonElement>(null);
  const personList = useRef<HTMLSelectElement>(null);
  const focusOpener = useRef(false);

  useLayoutEffect(() => {
    if (open) personList.current?.focus();
    else if (focusOpener.current) {
      focusOpener.current = false;
      opener.current?.focus();
    }
  }, [open]);

  const others = useMemo(
    () =>
      document.nodes
        .filter((n) => isPersonNode(n) && n.id !== personId)
        .map((n) => ({ id: n.id, name: isPersonNode(n) ? personName(n) : '' }))
        .sort((a, b) => compareText(a.name, b.name)),
    [document.nodes, personId],
  );
  if (others.length === 0) return null;

  const request: TransversalRequest | null = otherId ? { personId, otherId, nature, quality } : null;
  const reason = request ? transversalReason(request, document.nodes, document.edges) : undefined;
  const isParentage = nature === 'enfant-de' || nature === 'parent-de';
  const pair = request && isParentage ? parentage(request) : null;
  const unions = pair && !reason ? unionChoice(pair.parent, document.nodes, document.edges) : null;
  const chosenUnion = unions ? (unionId !== null && unions.options.some((o) => o.id === unionId) ? unionId : unions.initial) : null;
  const currentParents = pair && !reason ? parentsOf(pair.child, document.nodes, document.edges) : [];

  const reset = () => {
    setOtherId('');
    setNature('normal');
    setQuality('proche');
    setUnionId(null);
  };
  const close = () => {
    reset();
    focusOpener.current = true;
    setOpen(false);
  };

  const submit = () => {
    if (!request || reason) return;
    let done: boolean;
    switch (nature) {
      case 'normal':
        done = ops.linkPersons(personId, otherId, quality, { origin: 'sheet' }) !== null;
        break;
      case 'jumeaux':
      case 'jumeaux-mono':
        done = ops.linkPersons(personId, otherId, 'normale', { origin: 'sheet', structuralType: nature }) !== null;
        break;
      case 'union':
        done = ops.makeCouple(personId, otherId, 'sheet') !== null;
        break;
      default: {
        const { parent, child } = parentage(request);
        done = ops.attachAsChild(parent, child, chosenUnion ? { unionId: chosenUnion } : {});
      }
    }
    if (done) close();
  };

  const onKeyDown = (event: KeyboardEvent<HTMLElement>) => {
    if (event.key !== 'Escape' || !open) return;
    event.preventDefault();
    event.stopPropagation();
    close();
  };

  const submitLabel = translate(
    nature === 'union' ? 'menuTransversal.creerCouple' : isParentage ? 'menuTransversal.rattacher' : 'menuTransversal.creerLien',
  );
  const reasonId = `${baseId}-raison`;

  return (
    <section className="sheet-menu" aria-labelledby={`${baseId}-titre`} onKeyDown={onKeyDown}>
      <h3 id={`${baseId}-titre`} className="sheet-menu-title">
        {translate('menuTransversal.titre')}
      </h3>
      {!open && (
        <button ref={opener} type="button" className="sheet-button" onClick={() => setOpen(true)}>
          {translate('menuTransversal.ouvrir')}
        </button>
      )}
      {open && (
        <form
          className="sheet-form"
          noValidate
          onSubmit={(event) => {
            event.preventDefault();
            submit();
          }}
        >
          <div className="sheet-field">
            <label htmlFor={`${baseId}-qui`} className="sheet-small-label">
              {translate('menuTransversal.avecQui')}
            </label>
            <select
              ref={personList}
              id={`${baseId}-qui`}
              className="sheet-select"
              aria-label={translate('menuTransversal.personneAria')}
              autoComplete="off"
              value={otherId}
              onChange={(event) => {
                setOtherId(event.target.value);
                setUnionId(null);
              }}
            >
              <option value="">{translate('menuTransversal.choisir')}</option>
              {others.map((other) => (
                <option key={other.id} value={other.id}>
                  {other.name}
                </option>
              ))}
            </select>
          </div>
          <div className="sheet-field">
            <label htmlFor={`${baseId}-nature`} className="sheet-small-label">
              {translate('menuTransversal.nature')}
            </label>
            <select
              id={`${baseId}-nature`}
              className="sheet-select"
              autoComplete="off"
              value={nature}
              onChange={(event) => {
                setNature(event.target.value as Nature);
                setUnionId(null);
              }}
            >
              {NATURES.map((value) => (
                <option key={value} value={value}>
                  {translate(NATURE_LABEL_KEYS[value])}
                </option>
              ))}
            </select>
          </div>
          {nature === 'normal' && (
            <div className="sheet-field">
              <label htmlFor={`${baseId}-qualite`} className="sheet-small-label">
                {translate('menuTransversal.qualite')}
              </label>
              <select
                id={`${baseId}-qualite`}
                className="sheet-select"
                autoComplete="off"
                value={quality}
                onChange={(event) => setQuality(event.target.value as EmotionalType)}
              >
                {RELATIONSHIP_QUALITIES.map((value) => (
                  <option key={value} value={value}>
                    {translate(emotionalTypeLabelKey(value))}
                  </option>
                ))}
                <optgroup label={translate('lien.maltraitance.groupe')}>
                  {ABUSE_KINDS.map((value) => (
                    <option key={value} value={value}>
                      {translate(emotionalTypeLabelKey(value))}
                    </option>
                  ))}
                </optgroup>
              </select>
            </div>
          )}
          {reason && (
            <p id={reasonId} className="sheet-amber" role="status">
              {reason}
            </p>
          )}
          {unions && (
            <div className="sheet-field">
              <label htmlFor={`${baseId}-union`} className="sheet-small-label">
                {unions.prompt}
              </label>
              <select
                id={`${baseId}-union`}
                className="sheet-select"
                aria-label={translate('menuTransversal.unionAria')}
                autoComplete="off"
                value={chosenUnion ?? ''}
                onChange={(event) => setUnionId(event.target.value)}
              >
                {unions.options.map((option) => (
                  <option key={option.id} value={option.id}>
                    {option.label}
                  </option>
                ))}
              </select>
            </div>
          )}
          {currentParents.length > 0 && (
            <p className="sheet-help">
              {translate('menuTransversal.detache', { noms: joinWithAnd(currentParents.map(personName)) })}
            </p>
          )}
          {nature === 'union' && request && !reason && <p className="sheet-help">{translate('menuTransversal.unionAide')}</p>}
          <div className="sheet-actions">
            <button
              type="submit"
              className="sheet-button sheet-primary"
              disabled={!request || reason !== undefined}
              aria-describedby={reason ? reasonId : undefined}
            >
              {submitLabel}
            </button>
            <button type="button" className="sheet-button sheet-quiet" onClick={close}>
              {translate('menuTransversal.annuler')}
            </button>
          </div>
        </form>
      )}
    </section>
  );
}
