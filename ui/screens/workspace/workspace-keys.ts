// The workspace's keyboard commands, heard on the whole window. Exactly one layer handles a key: a modal takes
// everything (the workspace runs no command beneath it); a menu, a list, the name field on the canvas or a halo
// menu that handles Escape marks the event handled, and the workspace leaves it; then link mode, the sheet, the
// panels and the selection, in that order (the decisions are the model's `keyCommand`).
import { findNode, isPersonNode, keyCommand, neighbourPerson, type KeyCommand, type KeyState } from '../../model/index.ts';
import { CANVAS_HOOKS, TOUR_ACTIVATION_EVENT } from './contracts.ts';
import type { WorkspaceController } from './workspace-controller.ts';

function isTextField(element: Element | null): boolean {
  if (!element) return false;
  const tag = element.tagName;
  if (tag === 'TEXTAREA') return true;
  if (tag === 'INPUT') {
    const type = (element as HTMLInputElement).type;
    return !['button', 'checkbox', 'radio', 'submit', 'reset', 'range', 'color', 'file', 'image'].includes(type);
  }
  return (element as HTMLElement).isContentEditable === true;
}

/** The node whose symbol holds the focus, read from the canvas's `data-id` (never put into a selector). */
export function focusedNodeId(active: Element | null, region: Element | null): string | null {
  if (!active || !region || !region.contains(active)) return null;
  const node = active.closest('.react-flow__node');
  return node && region.contains(node) ? node.getAttribute(CANVAS_HOOKS.nodeIdAttribute) : null;
}

export interface KeyContext {
  readonly controller: WorkspaceController;
  /** A modal of the kit (or the workspace's own dialogs) is open. */
  readonly modalOpen: () => boolean;
  /** The canvas region element. */
  readonly region: () => Element | null;
  readonly activeElement: () => Element | null;
}

/** Handles one key press; true when the workspace used it. */
export function handleWorkspaceKey(event: KeyboardEvent, context: KeyContext): boolean {
  const { controller } = context;
  if (context.modalOpen()) return false;
  if (event.defaultPrevented) return false;
  const api = controller.getApi();
  if (!api.view.loaded || api.view.dialog !== null) return false;
  const active = context.activeElement();
  const region = context.region();
  const focusedId = focusedNodeId(active, region);
  const focused = focusedId === null ? undefined : findNode(api.document.nodes, focusedId);
  const view = api.view;
  const state: KeyState = {
    inTextField: isTextField(active),
    focusInCanvas: region !== null && active !== null && region.contains(active),
    focusedNode: focused ? (isPersonNode(focused) ? 'person' : 'union') : undefined,
    linkMode: view.pendingLink !== null,
    haloMenuOpen: false,
    sheetOpen: view.sheetOpen,
    helpOpen: false,
    printPreviewOpen: false,
    analysisOpen: view.analysisOpen,
    analysisHighlight: view.activeCategory !== null,
    layersOpen: view.layersOpen,
    personSelected: view.selectedPersonId !== null,
    linkSelected: view.selectedLinkId !== null,
  };
  const command = keyCommand(
    { key: event.key, ctrlKey: event.ctrlKey, metaKey: event.metaKey, shiftKey: event.shiftKey },
    state,
  );
  if (!command) return false;
  event.preventDefault();
  if ('exclusive' in command && command.exclusive) event.stopImmediatePropagation();
  // A symbol chosen from the keyboard produces no click: the guided tour hears of it from the symbol itself.
  if (command.type === 'activateNode') active?.dispatchEvent(new CustomEvent(TOUR_ACTIVATION_EVENT, { bubbles: true }));
  run(command, context, focusedId);
  return true;
}

function run(command: KeyCommand, { controller }: KeyContext, focusedId: string | null): void {
  const ops = controller.ops;
  const api = controller.getApi();
  const view = api.view;
  switch (command.type) {
    case 'undo':
      ops.undo();
      return;
    case 'redo':
      ops.redo();
      return;
    case 'cancelLinkMode':
      ops.cancelLinkMode();
      return;
    case 'closeHaloMenu':
      return;
    case 'closeSheet':
      ops.closeSheet();
      return;
    case 'closeLinkSheet':
      ops.clearSelection();
      return;
    case 'clearAnalysisHighlight':
      ops.setActiveCategory(null);
      return;
    case 'closeAnalysis':
      ops.setAnalysisOpen(false);
      return;
    case 'closeLayers':
      ops.setLayersOpen(false);
      return;
    case 'clearSelection': {
      const id = view.selectedPersonId;
      ops.clearSelection();
      if (id !== null) controller.focusNode(id);
      return;
    }
    case 'deletePerson':
      if (view.selectedPersonId !== null) void ops.deletePerson(view.selectedPersonId);
      return;
    case 'deleteLink':
      if (view.selectedLinkId !== null) void ops.deleteLink(view.selectedLinkId);
      return;
    case 'activateNode': {
      if (focusedId === null) return;
      const node = findNode(api.document.nodes, focusedId);
      if (isPersonNode(node)) ops.selectPerson(focusedId, { fromKeyboard: true });
      else if (node) ops.selectUnion(focusedId);
      return;
    }
    case 'moveFocus': {
      if (focusedId === null) return;
      // Only what is drawn: a person hidden under a folded branch is never reached.
      const next = neighbourPerson(api.displayed.persons, focusedId, command.key);
      if (next === focusedId) return;
      controller.focusNode(next);
      if (command.selectionFollows) ops.selectPerson(next);
      return;
    }
  }
}
