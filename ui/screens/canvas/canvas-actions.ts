// The few things a node asks of the workspace from inside the canvas (the name typed on a symbol, a household's
// label clicked). They reach the nodes through a context whose value never changes, so that handing new callbacks
// down does not draw every node again.
import { createContext, useContext } from 'react';

export interface CanvasNodeActions {
  commitName(personId: string, text: string): void;
  cancelName(personId: string): void;
  selectHousehold(storedLabel: string): void;
}

const inert: CanvasNodeActions = {
  commitName: () => undefined,
  cancelName: () => undefined,
  selectHousehold: () => undefined,
};

export const CanvasNodeActionsContext = createContext<CanvasNodeActions>(inert);

export function useCanvasNodeActions(): CanvasNodeActions {
  return useContext(CanvasNodeActionsContext);
}
