// A household frame: a dashed teal frame around the members (following them when a plain box would hold others),
// transparent to the pointer, with its label as a small button on the top edge that selects the household.
import type { NodeProps } from '@xyflow/react';
import { memo, type MouseEvent, type PointerEvent } from 'react';
import { translate } from '../../i18n/index.ts';
import { useLocaleRender } from '../kit/use-locale-render.ts';
import { useCanvasNodeActions } from './canvas-actions.ts';
import type { HouseholdFlowNode } from './node-data.ts';

/** Where the title stands from the top left corner of the frame (as in the style sheet). */
const LABEL_LEFT = 14;
const LABEL_TOP = -11;

function stop(event: MouseEvent | PointerEvent): void {
  event.stopPropagation();
}

function HouseholdNodeView({ data }: NodeProps<HouseholdFlowNode>) {
  useLocaleRender();
  const actions = useCanvasNodeActions();
  return (
    <div
      className={`dd-household${data.selected ? ' dd-household--selected' : ''}${data.outline ? ' dd-household--outlined' : ''}`}
      style={{ width: data.width, height: data.height }}
      data-foyer={data.label}
    >
      {data.outline ? (
        <svg className="dd-household__outline" width={data.width} height={data.height} aria-hidden="true" focusable="false">
          <path d={data.outline} />
        </svg>
      ) : null}
      <button
        type="button"
        style={data.title ? { left: LABEL_LEFT + data.title.x, top: LABEL_TOP + data.title.y } : undefined}
        className="dd-household__label nodrag nopan"
        title={translate('foyer.gererAria')}
        aria-label={`${data.label} — ${translate('foyer.gererAria')}`}
        aria-pressed={data.selected}
        onPointerDown={stop}
        onMouseDown={stop}
        onClick={(event) => {
          event.stopPropagation();
          actions.selectHousehold(data.storedLabel);
        }}
      >
        {data.label}
      </button>
    </div>
  );
}

export const HouseholdNode = memo(HouseholdNodeView);
