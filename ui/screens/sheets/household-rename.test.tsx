// @vitest-environment happy-dom
// The household panel over the real workspace controller: a name typed into "Nom du foyer" is one history step,
// although the household's label (the only name it has) changes at every keystroke.
import 'fake-indexeddb/auto';
import { act, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useSyncExternalStore } from 'react';
import { describe, expect, it } from 'vitest';
import { fixtures } from '../../model/fixtures.ts';
import { isPersonNode, type GenogramDocument } from '../../model/index.ts';
import type { WorkspaceController } from '../workspace/workspace-controller.ts';
import { WorkspaceHarness } from '../workspace/workspace-harness.ts';
import { HouseholdPanel } from './HouseholdPanel.tsx';

/** Jean and Marie live in «Foyer maternel», Paul in «Chez Paul». */
function households(): GenogramDocument {
  const labels: Record<string, string> = { 'node-2': 'Foyer maternel', 'node-6': 'Foyer maternel', 'node-8': 'Chez Paul' };
  const doc = fixtures.coupleWithChildren;
  return {
    ...doc,
    nodes: doc.nodes.map((n) =>
      isPersonNode(n) && labels[n.id] ? { ...n, data: { metadata: { ...n.data.metadata, household: labels[n.id] } } } : n,
    ),
  };
}

function Panel({ controller }: { controller: WorkspaceController }) {
  const api = useSyncExternalStore(controller.subscribe, controller.getApi);
  return api.view.selectedHousehold ? <HouseholdPanel workspace={api} label={api.view.selectedHousehold} /> : <p>fermé</p>;
}

const householdOf = (h: WorkspaceHarness, id: string) => h.person(id).data.metadata.household;

describe('household name typed in the panel', () => {
  it.each([
    ['a burst of typing is one step', [100, 100, 100, 100, 100], 1],
    ['a pause of a second starts a second step', [100, 100, 1000, 100, 100], 2],
  ])('%s', async (_case, gaps, steps) => {
    const h = await WorkspaceHarness.open(households());
    act(() => h.ops.selectHousehold('Foyer maternel'));
    const user = userEvent.setup();
    render(<Panel controller={h.controller} />);
    const field = screen.getByRole('textbox', { name: 'Nom du foyer' });
    await user.click(field);
    await user.keyboard('{End}');
    for (const [index, gap] of gaps.entries()) {
      await user.keyboard('abcde'[index]);
      h.services.clock.advance(gap);
    }
    expect(householdOf(h, 'node-6')).toBe('Foyer maternelabcde');
    expect(screen.getByRole<HTMLInputElement>('textbox', { name: 'Nom du foyer' }).value).toBe('Foyer maternelabcde');

    let undone = 0;
    while (householdOf(h, 'node-2') !== 'Foyer maternel' && undone < gaps.length) {
      act(() => h.undo());
      undone++;
    }
    expect(undone).toBe(steps);
    // The other household was never part of the rename.
    expect(householdOf(h, 'node-8')).toBe('Chez Paul');
  });
});
