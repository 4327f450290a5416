// @vitest-environment happy-dom
import 'fake-indexeddb/auto';
import { act, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useSyncExternalStore } from 'react';
import { describe, expect, it } from 'vitest';
import { fixtures } from '../../model/fixtures.ts';
import { isPersonNode, type GenogramDocument } from '../../model/index.ts';
import { testWorkspace } from '../workspace/test-workspace.ts';
import type { WorkspaceController } from '../workspace/workspace-controller.ts';
import { WorkspaceHarness } from '../workspace/workspace-harness.ts';
import { HouseholdPanel } from './HouseholdPanel.tsx';
import { renderLive } from './test-live-workspace.tsx';

/** Jean and Marie live in «Foyer maternel» (Marie with a trailing space), Paul in «Chez Paul». */
function households(): GenogramDocument {
  const labels: Record<string, string> = { 'node-2': 'Foyer maternel', 'node-6': 'Foyer maternel ', 'node-8': 'Chez Paul' };
  const doc = fixtures.coupleWithChildren;
  return {
    ...doc,
    nodes: doc.nodes.map((n) =>
      isPersonNode(n) && labels[n.id] ? { ...n, data: { metadata: { ...n.data.metadata, household: labels[n.id] } } } : n,
    ),
  };
}

const householdOf = (doc: GenogramDocument, id: string) => {
  const node = doc.nodes.find((n) => n.id === id);
  return isPersonNode(node) ? node.data.metadata.household : undefined;
};

describe('household panel', () => {
  it('names itself, counts and lists the members framed together', () => {
    render(<HouseholdPanel workspace={testWorkspace({ document: households(), layout: false }).api} label="Foyer maternel" />);
    const panel = screen.getByRole('complementary', { name: 'Gestion du foyer' });
    expect(panel.classList.contains('inspector-panel')).toBe(true);
    expect(within(panel).getByRole('heading', { level: 2 }).textContent).toBe('Foyer');
    expect(screen.getByText('2 personnes sous le même toit.')).toBeTruthy();
    expect(within(screen.getByRole('list', { name: 'Membres' })).getAllByRole('button').map((b) => b.getAttribute('aria-label'))).toEqual([
      'Retirer Jean Martin du foyer',
      'Retirer Marie Durand du foyer',
    ]);
    expect((screen.getByRole('textbox', { name: 'Nom du foyer' }) as HTMLInputElement).autocomplete).toBe('off');
  });

  it.each([
    ['rename', async (u: ReturnType<typeof userEvent.setup>) => u.type(screen.getByRole('textbox', { name: 'Nom du foyer' }), '!'), 'renameHousehold', ['Chez Paul', 'Chez Paul!']],
    ['remove a member', async (u: ReturnType<typeof userEvent.setup>) => u.click(screen.getByRole('button', { name: 'Retirer Paul Martin du foyer' })), 'removeFromHousehold', ['node-8']],
    ['dissolve', async (u: ReturnType<typeof userEvent.setup>) => u.click(screen.getByRole('button', { name: 'Dissoudre le foyer' })), 'dissolveHousehold', ['Chez Paul']],
    ['close', async (u: ReturnType<typeof userEvent.setup>) => u.click(screen.getByRole('button', { name: 'Fermer' })), 'clearSelection', []],
  ])('%s sends its operation', async (_name, act, op, args) => {
    const ws = testWorkspace({ document: households(), layout: false });
    const user = userEvent.setup();
    render(<HouseholdPanel workspace={ws.api} label="Chez Paul" />);
    expect(screen.getByText('1 personne sous le même toit.')).toBeTruthy();
    await act(user);
    expect(ws.calls).toEqual([{ name: op, args }]);
  });

  it('renaming to an existing name merges the two households, undone in one step', async () => {
    const live = renderLive(
      (api) => (api.view.selectedHousehold ? <HouseholdPanel workspace={api} label={api.view.selectedHousehold} /> : <p>fermé</p>),
      { document: households(), view: { selectedHousehold: 'Chez Paul' } },
    );
    const field = () => screen.getByRole('textbox', { name: 'Nom du foyer' });
    await live.user.tripleClick(field());
    await live.user.paste('Foyer maternel');
    expect(screen.getByText('3 personnes sous le même toit.')).toBeTruthy();
    live.undo();
    expect(householdOf(live.document(), 'node-8')).toBe('Chez Paul');
  });

  it('a cleared name releases the members and closes the panel, in one undoable step', async () => {
    const live = renderLive(
      (api) => (api.view.selectedHousehold ? <HouseholdPanel workspace={api} label={api.view.selectedHousehold} /> : <p>fermé</p>),
      { document: households(), view: { selectedHousehold: 'Chez Paul' } },
    );
    const field = () => screen.getByRole('textbox', { name: 'Nom du foyer' });
    await live.user.clear(field());
    expect(screen.getByText('fermé')).toBeTruthy();
    expect(householdOf(live.document(), 'node-8')).toBe('');
    live.undo();
    expect(householdOf(live.document(), 'node-8')).toBe('Chez Paul');
  });

  it('after a member is removed the focus goes to the member now in its place; dissolving releases everyone at once', async () => {
    const live = renderLive((api) => <HouseholdPanel workspace={api} label="Foyer maternel" />, { document: households() });
    await live.user.click(screen.getByRole('button', { name: 'Retirer Jean Martin du foyer' }));
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Retirer Marie Durand du foyer' }));
    expect(screen.getByText('1 personne sous le même toit.')).toBeTruthy();
    live.undo();
    await live.user.click(screen.getByRole('button', { name: 'Dissoudre le foyer' }));
    expect(['node-2', 'node-6', 'node-8'].map((id) => householdOf(live.document(), id))).toEqual(['', '', 'Chez Paul']);
    live.undo();
    expect(householdOf(live.document(), 'node-6')).toBe('Foyer maternel ');
  });
});

// Over the real workspace controller: the household's label, its only name, changes at every keystroke, yet a name
// typed into "Nom du foyer" is one history step.
function ControlledPanel({ controller }: { controller: WorkspaceController }) {
  const api = useSyncExternalStore(controller.subscribe, controller.getApi);
  return api.view.selectedHousehold ? <HouseholdPanel workspace={api} label={api.view.selectedHousehold} /> : <p>fermé</p>;
}

describe('household name typed in the panel, in the workspace', () => {
  it.each([
    ['a burst of typing is one step', [100, 100, 100, 100, 100], 1],
    ['a pause of a second starts a second step', [100, 100, 1000, 100, 100], 2],
  ])('%s', async (_case, gaps, steps) => {
    const h = await WorkspaceHarness.open(households());
    act(() => h.ops.selectHousehold('Foyer maternel'));
    const user = userEvent.setup();
    render(<ControlledPanel controller={h.controller} />);
    await user.click(screen.getByRole('textbox', { name: 'Nom du foyer' }));
    await user.keyboard('{End}');
    for (const [index, gap] of gaps.entries()) {
      await user.keyboard('abcde'[index]);
      h.services.clock.advance(gap);
    }
    expect(householdOf(h.document, 'node-2')).toBe('Foyer maternelabcde');
    expect(screen.getByRole<HTMLInputElement>('textbox', { name: 'Nom du foyer' }).value).toBe('Foyer maternelabcde');

    let undone = 0;
    while (householdOf(h.document, 'node-2') !== 'Foyer maternel' && undone < gaps.length) {
      act(() => h.undo());
      undone++;
    }
    expect(undone).toBe(steps);
    // The other household was never part of the rename.
    expect(householdOf(h.document, 'node-8')).toBe('Chez Paul');
  });
});
