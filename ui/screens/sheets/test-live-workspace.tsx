// For component tests of the sheets: a test workspace whose field edits are applied to its document (with the
// workspace's own edit functions) and recorded in a real history under the workspace's coalescing keys, on a
// manual clock. The sheet is drawn again after every edit, as in the workspace, so typed text accumulates in
// controlled fields and undo shows what a clinician would see.
import { act, render, type RenderResult } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState, type ReactElement } from 'react';
import { createHistory, historyKeys, householdAfterRename, linkFieldKey, householdRenameKey, dissolveHousehold, removeFromHousehold, renameHousehold, type GenogramDocument } from '../../model/index.ts';
import type { WorkspaceApi, WorkspaceOperations } from '../workspace/contracts.ts';
import * as edits from '../workspace/document-edits.ts';
import { testWorkspace, type TestWorkspace, type TestWorkspaceOptions } from '../workspace/test-workspace.ts';

export interface LiveWorkspace {
  readonly ws: TestWorkspace;
  readonly result: RenderResult;
  readonly user: ReturnType<typeof userEvent.setup>;
  /** The document as it stands. */
  document(): GenogramDocument;
  /** Moves the history's clock. */
  advance(ms: number): void;
  /** Undoes one step; false when there was none. */
  undo(): boolean;
}

export function renderLive(draw: (api: WorkspaceApi) => ReactElement, options: TestWorkspaceOptions = {}): LiveWorkspace {
  let time = 1_000_000;
  const history = createHistory({ now: () => time });
  let current: GenogramDocument;
  let redraw: ((api: WorkspaceApi) => void) | null = null;

  const apply = (next: GenogramDocument, key?: string) => {
    if (next === current) return;
    history.recordStep(current, key);
    current = next;
    redraw?.(ws.update({ document: next }));
  };
  const today = { date: '2026-03-15', description: 'Nouvel événement' };

  const ops: Partial<WorkspaceOperations> = {
    editIdentity: (id, member, value) => apply(edits.setIdentityMember(current, id, member, value), historyKeys.personField(id, 'identity', member)),
    editPersonField: (id, field, value) =>
      apply(
        edits.setPersonField(current, id, field, value),
        field === 'timeline' ? undefined : historyKeys.personField(id, field as 'household', ''),
      ),
    setIndexPatient: (id, flag) => apply(edits.setIndexPatient(current, id, flag)),
    addPersonEvent: (id) => {
      apply(edits.appendPersonEvent(current, id, { ...today, type: 'autre' }));
      return 0;
    },
    changePersonEvent: (id, index, member, value) => apply(edits.changePersonEvent(current, id, index, member, value), historyKeys.personEvent(id, index, member)),
    deletePersonEvent: (id, index) => apply(edits.deletePersonEvent(current, id, index)),
    editLinkField: (id, field, value) => apply(edits.setLinkField(current, id, field, value), linkFieldKey(id, field)),
    addLinkEvent: (id) => {
      apply(edits.appendLinkEvent(current, id, today));
      return 0;
    },
    changeLinkEvent: (id, index, member, value) => apply(edits.changeLinkEvent(current, id, index, member, value), historyKeys.linkEvent(id, index, member)),
    deleteLinkEvent: (id, index) => apply(edits.deleteLinkEvent(current, id, index)),
    renameHousehold: (old, text) => {
      apply(renameHousehold(current, old, text), householdRenameKey(current.nodes, old));
      const selected = householdAfterRename(text);
      redraw?.(ws.update({ view: { selectedHousehold: selected ?? null } }));
    },
    removeFromHousehold: (id) => apply(removeFromHousehold(current, id)),
    dissolveHousehold: (label) => apply(dissolveHousehold(current, label)),
    ...options.ops,
  };

  const ws = testWorkspace({ layout: false, ...options, ops });
  current = ws.api.document;

  function Host() {
    const [api, setApi] = useState(ws.api);
    redraw = setApi;
    return draw(api);
  }

  const user = userEvent.setup();
  const result = render(<Host />);
  return {
    ws,
    result,
    user,
    document: () => current,
    advance: (ms) => {
      time += ms;
    },
    undo: () => {
      const snapshot = history.undo(current);
      if (!snapshot) return false;
      current = { ...current, ...snapshot };
      act(() => redraw?.(ws.update({ document: current })));
      return true;
    },
  };
}
