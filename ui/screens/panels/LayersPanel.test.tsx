// @vitest-environment happy-dom
import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it } from 'vitest';
import { buildExampleFamily } from '../../analysis/example-family.ts';
import { family } from '../../analysis/test-family.ts';
import { createDocument } from '../../model/factories.ts';
import type { GenogramDocument, NodeId } from '../../model/index.ts';
import { testWorkspace } from '../workspace/test-workspace.ts';
import { LayersPanel } from './LayersPanel.tsx';

//   gp ═ gm            (the spouse's mother's parents)
//        │
//   bf ═ bm            (the spouse's parents)
//      ┌─┴──┐
//   spouse  sister
//      ║
//   patient ═ spouse → child
function inLaws(): GenogramDocument {
  const f = family()
    .person('patient', { firstName: 'Camille', lastName: 'Exemple', patient: true })
    .person('spouse', { firstName: 'Alex', lastName: 'Martin' })
    .person('child', { firstName: 'Noa' })
    .person('bf', { firstName: 'Robert' })
    .person('bm', { firstName: 'Chantal' })
    .person('sister', { firstName: 'Inès' })
    .person('gp', { firstName: 'Yves' })
    .person('gm', { firstName: 'Odette' })
    .couple('union-1', ['patient', 'spouse'])
    .children('union-1', ['child'])
    .couple('union-2', ['bf', 'bm'])
    .children('union-2', ['spouse', 'sister'])
    .couple('union-3', ['gp', 'gm'])
    .children('union-3', ['bm']);
  return { ...createDocument('', '', ''), nodes: f.nodes, edges: f.links, nextId: 20 };
}

function panelOf(document: GenogramDocument, folded: readonly NodeId[] = []) {
  const ws = testWorkspace({ document, view: { layersOpen: true, folded: new Set(folded) } });
  const user = userEvent.setup();
  const view = render(<LayersPanel workspace={ws.api} />);
  return { ws, user, view };
}

const row = (name: RegExp) => screen.getByRole('button', { name });

describe('layers panel', () => {
  it('lists the foldable branches with their sizes, nested ones indented under their parent', async () => {
    const { ws, user } = panelOf(inLaws());
    const panel = screen.getByRole('complementary', { name: 'Calques' });
    expect(panel.getAttribute('data-visite')).toBe('volet-calques');
    const branches = within(panel).getByRole('region', { name: 'Branches repliables' });
    const rows = within(branches).getAllByRole('button');
    expect(rows.map((b) => b.textContent)).toEqual(['▾Alex Martin 5 personnes', '▾Chantal 2 personnes']);
    expect(rows.map((b) => (b.closest('li') as HTMLElement).style.paddingLeft)).toEqual(['0px', '14px']);
    expect(rows[0].getAttribute('title')).toBe('Replier tout ce qui ne tient au génogramme que par Alex Martin');
    expect(rows.every((b) => b.getAttribute('aria-pressed') === 'false' && !b.hasAttribute('disabled'))).toBe(true);
    expect(screen.queryByRole('button', { name: 'Tout déplier' })).toBeNull();

    await user.click(rows[0]);
    expect(ws.callsOf('setFolded')).toEqual([['spouse', true]]);
  });

  it('shows a folded branch pressed, disables the rows it holds, and offers to unfold everything', async () => {
    const { ws, user } = panelOf(inLaws(), ['spouse']);
    const outer = row(/^Alex Martin/);
    expect(outer.getAttribute('aria-pressed')).toBe('true');
    expect(outer.textContent).toMatch(/^▸/);
    expect(outer.getAttribute('title')).toBe('Déplier ce qui est venu avec Alex Martin');
    const inner = row(/Chantal/);
    expect(inner.hasAttribute('disabled')).toBe(true);
    expect(inner.getAttribute('title')).toBe('Déjà repliée avec la branche qui la contient');

    await user.click(outer);
    expect(ws.callsOf('setFolded')).toEqual([['spouse', false]]);
    await user.click(screen.getByRole('button', { name: 'Tout déplier' }));
    expect(ws.callsOf('unfoldAll')).toHaveLength(1);
  });

  it('keeps a folded row inside a folded branch usable, so that it can be unfolded', async () => {
    const { ws, user } = panelOf(inLaws(), ['spouse', 'bm']);
    const inner = row(/^Chantal/);
    expect(inner.hasAttribute('disabled')).toBe(false);
    expect(inner.getAttribute('aria-pressed')).toBe('true');
    expect(inner.textContent).toMatch(/^▸/);
    await user.click(inner);
    expect(ws.callsOf('setFolded')).toEqual([['bm', false]]);
  });

  it('hides the folded branch from what the canvas and the documents draw, and nothing else moves', () => {
    const whole = testWorkspace({ document: inLaws() }).api;
    const { ws } = panelOf(inLaws(), ['spouse']);
    const shown = ws.api.printable.nodes.map((n) => n.id);
    for (const id of ['bf', 'bm', 'sister', 'gp', 'gm', 'union-2', 'union-3']) expect(shown).not.toContain(id);
    for (const id of ['patient', 'spouse', 'child', 'union-1']) expect(shown).toContain(id);
    const position = (api: typeof whole, id: string) => api.printable.nodes.find((n) => n.id === id)?.position;
    expect(position(ws.api, 'spouse')).toEqual(position(whole, 'spouse'));
  });

  it('says no branch comes loose when none holds by one person, and without an index patient', () => {
    const f = family().person('solo', { firstName: 'Seul' });
    panelOf({ ...createDocument('', '', ''), nodes: f.nodes, edges: f.links });
    expect(screen.getByText(/^Aucune branche ne se détache/)).toBeTruthy();
    expect(within(screen.getByRole('region', { name: 'Branches repliables' })).queryAllByRole('button')).toEqual([]);
  });

  it("offers Alex's parents in the example family, and closes through its labelled button", async () => {
    const { ws, user } = panelOf(buildExampleFamily());
    expect(row(/^Alex Exemple/).textContent).toContain('2 personnes');
    await user.click(screen.getByRole('button', { name: 'Fermer le panneau des calques' }));
    expect(ws.callsOf('setLayersOpen')).toEqual([[false]]);
  });
});

describe('focus', () => {
  it('takes the focus on its first row when it opens, so the keyboard reaches it before the canvas', () => {
    panelOf(inLaws());
    expect(document.activeElement?.getAttribute('aria-pressed')).toBe('false');
    expect(document.activeElement?.textContent).toContain('Alex Martin');
  });
});
