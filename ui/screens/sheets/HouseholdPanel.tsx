// The household panel: rename the household (every member relabelled; an existing name merges the two), release
// one member, or dissolve it. Each is one history step in the workspace; no person is ever deleted here.
import { useId, useLayoutEffect, useRef } from 'react';
import { translate } from '../../i18n/index.ts';
import { householdMembers, personName, type NodeId } from '../../model/index.ts';
import type { HouseholdPanelProps } from '../workspace/contracts.ts';
import { SheetFrame } from './SheetFrame.tsx';
import { focusFirst, nodeSymbol } from './focus.ts';

export function HouseholdPanel({ workspace, label }: HouseholdPanelProps) {
  const { ops, document } = workspace;
  const baseId = useId();
  const members = householdMembers(document.nodes, label);
  const nameField = useRef<HTMLInputElement>(null);
  const removeButtons = useRef(new Map<NodeId, HTMLButtonElement | null>());
  const afterRemoval = useRef<number | null>(null);
  const lastMember = useRef<NodeId | null>(null);
  lastMember.current = members[0]?.id ?? lastMember.current;

  // After a member leaves, the focus goes to the member now in its place, the one before, or the name field.
  useLayoutEffect(() => {
    const index = afterRemoval.current;
    if (index === null) return;
    afterRemoval.current = null;
    const at = (i: number) => (members[i] ? removeButtons.current.get(members[i].id) : null);
    focusFirst(at(index), at(index - 1), nameField.current);
  }, [members.length]); // eslint-disable-line react-hooks/exhaustive-deps

  return (
    <SheetFrame
      label={translate('foyer.aria')}
      title={translate('foyer.titre')}
      className="household-panel"
      onClose={() => ops.clearSelection()}
      closeLabel={translate('foyer.fermer')}
      // A member's symbol, so the keyboard user is back beside the household on the canvas.
      returnFocus={() => (lastMember.current ? nodeSymbol(lastMember.current) : null)}
    >
      <p className="sheet-help">{translate('foyer.compte', { n: members.length })}</p>
      <div className="sheet-field">
        <label htmlFor={`${baseId}-nom`}>{translate('foyer.nom')}</label>
        <input
          ref={nameField}
          id={`${baseId}-nom`}
          type="text"
          className="sheet-input"
          autoComplete="off"
          aria-describedby={`${baseId}-nom-aide`}
          value={label}
          onChange={(event) => ops.renameHousehold(label, event.target.value)}
        />
        <p id={`${baseId}-nom-aide`} className="sheet-help">
          {translate('foyer.renommerAide')}
        </p>
      </div>
      <h3 id={`${baseId}-membres`} className="sheet-menu-title">
        {translate('foyer.membres')}
      </h3>
      <ul className="sheet-members" aria-labelledby={`${baseId}-membres`}>
        {members.map((member, index) => {
          const name = personName(member);
          return (
            <li key={member.id} className="sheet-member">
              <span className="sheet-member-name">{name}</span>
              <button
                ref={(element) => {
                  removeButtons.current.set(member.id, element);
                }}
                type="button"
                className="sheet-button sheet-quiet"
                aria-label={translate('foyer.retirerAria', { nom: name })}
                title={translate('foyer.retirerTitre')}
                onClick={() => {
                  afterRemoval.current = index;
                  ops.removeFromHousehold(member.id);
                }}
              >
                {translate('foyer.retirer')}
              </button>
            </li>
          );
        })}
      </ul>
      <button type="button" className="sheet-button sheet-dissolve" aria-describedby={`${baseId}-dissoudre-aide`} onClick={() => ops.dissolveHousehold(label)}>
        {translate('foyer.dissoudre')}
      </button>
      <p id={`${baseId}-dissoudre-aide`} className="sheet-help">
        {translate('foyer.dissoudreAide')}
      </p>
    </SheetFrame>
  );
}
