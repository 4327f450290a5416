// The person card of the canvas: the symbol drawn from the same primitives as the printed document, with the date
// labels, the age, the name (or the field typing it), the event badges and the analysis dots around it. The node's
// position is the top-left corner of the 60 × 60 symbol box; everything above the box stands outside the measured
// card.
import { Handle, Position, type NodeProps } from '@xyflow/react';
import { memo, useMemo } from 'react';
import { translate } from '../../i18n/index.ts';
import { PERSON_CARD, badgeRow, personSymbol, personTexts, type NodeView } from '../../render/index.ts';
import { useLocaleRender } from '../kit/use-locale-render.ts';
import { useCanvasNodeActions } from './canvas-actions.ts';
import { NameField } from './NameField.tsx';
import type { PersonFlowNode } from './node-data.ts';
import { SvgPrimitives } from './svg-primitives.tsx';

/**
 * The canvas library's connection points: one to leave from and one to arrive at, invisible and never connectable by
 * hand. Lines are drawn from the symbols' anchors (ui/render), never from these points; the library only needs one
 * of each kind to place a line, and every extra point is one more element to measure when a symbol comes into view.
 */
export function ConnectionPoints() {
  return (
    <>
      <Handle type="source" position={Position.Bottom} isConnectable={false} className="dd-handle" />
      <Handle type="target" position={Position.Top} isConnectable={false} className="dd-handle" />
    </>
  );
}

function Padlock() {
  return (
    <svg className="dd-person__padlock" width={PERSON_CARD.padlockSize} height={PERSON_CARD.padlockSize} viewBox="0 0 13 13" aria-hidden="true">
      <path d="M 3.6 6 V 4.2 a 2.9 2.9 0 0 1 5.8 0 V 6" fill="none" strokeWidth={PERSON_CARD.padlockStroke} />
      <rect x="1.6" y="6" width="9.8" height="6" rx="1.4" strokeWidth={PERSON_CARD.padlockStroke} />
    </svg>
  );
}

function PersonNodeView({ id, data, selected }: NodeProps<PersonFlowNode>) {
  const locale = useLocaleRender();
  const actions = useCanvasNodeActions();
  const { metadata, evenements, analyse, editing } = data;
  const view: NodeView = useMemo(() => ({ id, type: 'genogram', position: { x: 0, y: 0 }, data: { metadata } }), [id, metadata]);
  // Texts follow the interface language (dates, "Sans nom", event letters).
  const texts = useMemo(() => personTexts(view), [view, locale]);
  const symbol = useMemo(() => personSymbol(id, view), [id, view]);
  const badges = evenements ? badgeRow(texts.events) : [];
  const dots = analyse?.pastilles ?? [];
  const dimmed = analyse?.estompe === true;

  return (
    <div
      className={`dd-person${selected ? ' dd-person--selected' : ''}`}
      data-visite={metadata.isPatient === true ? 'canevas-patient' : undefined}
      data-estompe={dimmed ? '1' : undefined}
      style={dimmed ? { opacity: PERSON_CARD.dimmedOpacity } : undefined}
    >
      <ConnectionPoints />
      <div className="dd-person__box">
        <svg className="dd-person__symbol" width="60" height="60" viewBox="0 0 60 60" aria-hidden="true" focusable="false">
          <SvgPrimitives primitives={symbol} />
        </svg>
        {texts.naissance !== '' && (
          <span
            className="dd-person__date dd-person__date--birth"
            style={{ top: -(texts.empile ? PERSON_CARD.dateLabelTopStacked : PERSON_CARD.dateLabelTop) }}
          >
            {texts.naissance}
          </span>
        )}
        {texts.deces !== '' && <span className="dd-person__date dd-person__date--death">{texts.deces}</span>}
        {texts.age !== null && <span className="dd-person__age">{texts.age}</span>}
        {metadata.pinned === true && <Padlock />}
      </div>
      {editing === true ? (
        <div className="dd-person__name">
          <NameField
            initial={metadata.identity?.firstName ?? ''}
            onCommit={(text) => actions.commitName(id, text)}
            onCancel={() => actions.cancelName(id)}
          />
        </div>
      ) : (
        texts.cardNameLines.length > 0 && (
          <div className={`dd-person__name${texts.nameAbsent ? ' dd-person__name--absent' : ''}`}>
            {texts.cardNameLines.map((line, i) => (
              <span key={i} className="dd-person__name-line">
                {line}
              </span>
            ))}
          </div>
        )
      )}
      {badges.length > 0 && (
        <div
          className="dd-person__badges"
          role="img"
          aria-label={translate('noeud.evenementsAria', { liste: badges.map((b) => b.tooltip).join(' ; ') })}
        >
          {badges.map((badge) => (
            <span key={badge.entry.cle} className="dd-person__badge" style={{ background: badge.entry.couleur }} title={badge.tooltip}>
              {badge.letter}
            </span>
          ))}
        </div>
      )}
      {dots.length > 0 && (
        <div
          className="dd-person__dots"
          role="img"
          title={dots.map((d) => d.libelle).join(' · ')}
          aria-label={translate('noeud.analyseAria', { liste: dots.map((d) => d.libelle).join(', ') })}
        >
          {dots.map((dot, i) => (
            <span key={i} className="dd-person__dot" style={{ background: dot.couleur }} />
          ))}
        </div>
      )}
    </div>
  );
}

export const PersonNode = memo(PersonNodeView);
