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

function at(title: { readonly x: number; readonly y: number }): { left: number; top: number } {
  return { left: LABEL_LEFT + title.x, top: LABEL_TOP + title.y };
}

function stop(event: MouseEvent | PointerEvent): void {
  event.stopPropagation();
}

function HouseholdNodeView({ data }: NodeProps<HouseholdFlowNode>) {
  useLocaleRender();
  const actions = useCanvasNodeActions();
  // Pressing a title selects the household without starting a pan or a drag of the canvas.
  const selecting = {
    onPointerDown: stop,
    onMouseDown: stop,
    onClick: (event: MouseEvent) => {
      event.stopPropagation();
      actions.selectHousehold(data.storedLabel);
    },
  };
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
        style={data.titles ? at(data.titles[0]) : undefined}
        className="dd-household__label nodrag nopan"
        title={translate('foyer.gererAria')}
        aria-label={`${data.label} — ${translate('foyer.gererAria')}`}
        aria-pressed={data.selected}
        {...selecting}
      >
        {data.label}
      </button>
      {/* The other pieces of a frame drawn in pieces repeat the title; the button above is the one to reach. */}
      {(data.titles ?? []).slice(1).map((title) => (
        <span
          key={`${title.x},${title.y}`}
          aria-hidden="true"
          className="dd-household__label nodrag nopan"
          style={at(title)}
          {...selecting}
        >
          {data.label}
        </span>
      ))}
    </div>
  );
}

export const HouseholdNode = memo(HouseholdNodeView);
