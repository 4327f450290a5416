// The workspace's keyboard commands as decisions: which command a key press means in which state. The workspace
// reads the state, asks, and carries the command out; nothing here touches the page.
import type { GenogramNode, NodeId } from './types.ts';

export interface KeyPress {
  readonly key: string;
  readonly ctrlKey?: boolean;
  readonly metaKey?: boolean;
  readonly shiftKey?: boolean;
}

/** What is open, selected and focused when the key is pressed. */
export interface KeyState {
  /** The focus is in an input, a text area or an editable element. */
  readonly inTextField: boolean;
  readonly focusInCanvas: boolean;
  /** The kind of node whose symbol holds the focus, if any. */
  readonly focusedNode?: 'person' | 'union';
  readonly linkMode: boolean;
  /** A halo menu or choice list is open. */
  readonly haloMenuOpen: boolean;
  readonly sheetOpen: boolean;
  readonly helpOpen: boolean;
  readonly printPreviewOpen: boolean;
  readonly analysisOpen: boolean;
  readonly analysisHighlight: boolean;
  readonly layersOpen: boolean;
  readonly personSelected: boolean;
  readonly linkSelected: boolean;
}

export type ArrowKey = 'ArrowUp' | 'ArrowDown' | 'ArrowLeft' | 'ArrowRight';

export type KeyCommand =
  | { readonly type: 'undo' }
  | { readonly type: 'redo' }
  /** Handled before every other key handler and not passed on. */
  | { readonly type: 'cancelLinkMode'; readonly exclusive: true }
  | { readonly type: 'closeHaloMenu'; readonly exclusive: true }
  /** The person stays selected. */
  | { readonly type: 'closeSheet' }
  /** The link is no longer selected, so its sheet closes. */
  | { readonly type: 'closeLinkSheet' }
  | { readonly type: 'clearAnalysisHighlight' }
  | { readonly type: 'closeAnalysis' }
  | { readonly type: 'closeLayers' }
  /** Clear selection and renaming, unselect every node, give the focus back to the person's symbol. */
  | { readonly type: 'clearSelection' }
  /** With the deletion's confirmation. */
  | { readonly type: 'deletePerson' }
  | { readonly type: 'deleteLink' }
  /** As a click on the node, then the focus goes to the halo's first button. */
  | { readonly type: 'activateNode' }
  /** The selection follows the focus when a person is selected and no link mode runs. */
  | { readonly type: 'moveFocus'; readonly key: ArrowKey; readonly selectionFollows: boolean };

const ARROWS: readonly string[] = ['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight'];

function escapeCommand(state: KeyState): KeyCommand | undefined {
  if (state.linkMode) return { type: 'cancelLinkMode', exclusive: true };
  if (state.haloMenuOpen) return { type: 'closeHaloMenu', exclusive: true };
  const overlay = state.helpOpen || state.printPreviewOpen;
  if (state.sheetOpen && !overlay) return { type: 'closeSheet' };
  if (state.linkSelected && !overlay) return { type: 'closeLinkSheet' };
  if (state.analysisOpen && !overlay) return state.analysisHighlight ? { type: 'clearAnalysisHighlight' } : { type: 'closeAnalysis' };
  if (state.layersOpen && !overlay) return { type: 'closeLayers' };
  if (state.personSelected && !state.sheetOpen && !overlay) return { type: 'clearSelection' };
  return undefined;
}

/** The command a key press means, or none (the key is then left to the page). */
export function keyCommand(press: KeyPress, state: KeyState): KeyCommand | undefined {
  const key = press.key;
  if (key === 'Escape') return escapeCommand(state);
  if (state.inTextField) return undefined;
  if (press.ctrlKey || press.metaKey) {
    if (key === 'z' || key === 'Z') return press.shiftKey ? { type: 'redo' } : { type: 'undo' };
    if (key === 'y' || key === 'Y') return { type: 'redo' };
    return undefined;
  }
  if (key === 'Delete' || key === 'Backspace') {
    if (!state.focusInCanvas) return undefined;
    if (state.personSelected) return { type: 'deletePerson' };
    return state.linkSelected ? { type: 'deleteLink' } : undefined;
  }
  if (key === 'Enter' || key === ' ') return state.focusedNode ? { type: 'activateNode' } : undefined;
  if (ARROWS.includes(key) && state.focusedNode === 'person') {
    return { type: 'moveFocus', key: key as ArrowKey, selectionFollows: state.personSelected && !state.linkMode };
  }
  return undefined;
}

/**
 * The person the focus moves to from a person with an arrow key: the nearest in x on the same row (left, right), or
 * on the nearest row below or above (down, up); ties go to document order. Without a candidate the focus stays.
 */
export function neighbourPerson(persons: readonly GenogramNode[], personId: NodeId, key: ArrowKey): NodeId {
  const start = persons.find((p) => p.id === personId);
  if (!start) return personId;
  const { x, y } = start.position;
  const others = persons.filter((p) => p.id !== personId && p.type === 'genogram');
  let candidates: GenogramNode[];
  switch (key) {
    case 'ArrowRight':
      candidates = others.filter((p) => Math.abs(p.position.y - y) < 1 && p.position.x > x);
      break;
    case 'ArrowLeft':
      candidates = others.filter((p) => Math.abs(p.position.y - y) < 1 && p.position.x < x);
      break;
    case 'ArrowDown':
    case 'ArrowUp': {
      // A person less than one unit off is on the same row (as for Left and Right), not below or above it.
      const beyond = others.filter((p) => (key === 'ArrowDown' ? p.position.y - y >= 1 : y - p.position.y >= 1));
      const nearestRow = Math.min(...beyond.map((p) => Math.abs(p.position.y - y)));
      candidates = beyond.filter((p) => Math.abs(p.position.y - y) === nearestRow);
      break;
    }
  }
  let best: GenogramNode | undefined;
  for (const candidate of candidates) {
    if (!best || Math.abs(candidate.position.x - x) < Math.abs(best.position.x - x)) best = candidate;
  }
  return best?.id ?? personId;
}
