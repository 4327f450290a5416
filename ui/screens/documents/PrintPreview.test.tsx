// @vitest-environment happy-dom
import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { buildExampleFamily } from '../../analysis/example-family.ts';
import { family } from '../../analysis/test-family.ts';
import { createDocument } from '../../model/factories.ts';
import type { GenogramDocument, NodeId, PersonNode } from '../../model/index.ts';
import { buildGenogramSvg } from '../../render/index.ts';
import type { WorkspaceView } from '../workspace/contracts.ts';
import { testWorkspace } from '../workspace/test-workspace.ts';
import { PrintPreview } from './PrintPreview.tsx';

const example = buildExampleFamily();
// 4 December 2026, noon local time.
const NOW = new Date(2026, 11, 4, 12).getTime();

function idOf(document: GenogramDocument, firstName: string): NodeId {
  const person = document.nodes.find(
    (n): n is PersonNode => n.type === 'genogram' && n.data.metadata.identity.firstName === firstName,
  );
  if (!person) throw new Error(firstName);
  return person.id;
}

function previewOf(document: GenogramDocument, view: Partial<WorkspaceView> = {}, record = {}) {
  const ws = testWorkspace({ document, view: { dialog: 'print', ...view }, record });
  const onClose = vi.fn();
  const print = vi.fn();
  const user = userEvent.setup();
  render(<PrintPreview workspace={ws.api} onClose={onClose} print={print} now={() => NOW} />);
  const dialog = screen.getByRole('dialog', { name: 'Aperçu avant impression' });
  return { ws, onClose, print, user, dialog };
}

const drawnIds = (dialog: HTMLElement) =>
  [...dialog.querySelectorAll('.print-canvas [data-node]')].map((g) => g.getAttribute('data-node'));
const paths = (root: ParentNode) => [...root.querySelectorAll('path')].map((p) => p.getAttribute('d'));

describe('print preview', () => {
  it('gives the focus to the action menu button on closing when the entry that opened it is gone', async () => {
    const menuButton = document.body.appendChild(document.createElement('button'));
    menuButton.dataset.visite = 'menu-actions';
    const entry = document.body.appendChild(document.createElement('button'));
    entry.focus();
    const ws = testWorkspace({ document: example, view: { dialog: 'print' } });
    const view = render(<PrintPreview workspace={ws.api} onClose={() => undefined} print={() => undefined} now={() => NOW} />);
    // The menu closed when its entry was chosen.
    entry.remove();
    view.unmount();
    await Promise.resolve();
    expect(document.activeElement).toBe(menuButton);
    menuButton.remove();
  });

  it('heads the sheet with the dossier, the long date, and counts the persons in the footer', () => {
    const { dialog } = previewOf(example);
    expect(dialog.querySelector('.print-overlay')?.getAttribute('data-visite')).toBe('apercu-impression');
    expect(within(dialog).getByRole('heading', { name: 'Duredivoru — Camille Exemple' })).toBeTruthy();
    expect(within(dialog).getByText('Établi le 04 décembre 2026')).toBeTruthy();
    expect(dialog.querySelector('.print-notice')).toBeNull();
    expect(within(dialog).getByText('Document généré localement — aucune donnée transmise. 32 personnes.')).toBeTruthy();
  });

  it('draws the SVG document of the printable document, paths and all, without legend or notice inside', () => {
    const { ws, dialog } = previewOf(example);
    const expected = buildGenogramSvg(ws.api.printable.nodes, ws.api.printable.edges, { evenements: true })!;
    const reference = document.createElement('div');
    reference.innerHTML = expected.markup;
    const drawn = dialog.querySelector('.print-canvas > svg')!;
    expect(drawn.getAttribute('viewBox')).toBe(reference.querySelector('svg')!.getAttribute('viewBox'));
    expect(paths(drawn)).toEqual(paths(reference));
    expect(paths(drawn).length).toBeGreaterThan(20);
    expect(drawn.querySelector('[data-legende]')).toBeNull();
  });

  it('lists the notation the drawing uses in its legend, the kinship marks of the family included', () => {
    const { dialog } = previewOf(example);
    const legend = within(dialog).getByRole('region', { name: 'Légende' });
    const labels = within(legend).getAllByRole('listitem').map((item) => item.querySelector('span')!.textContent);
    expect(labels).toEqual(
      expect.arrayContaining(['Union consanguine', 'Violence sexuelle entre parents par le sang', 'Abus de substances', 'Divorce']),
    );
    expect(legend.querySelectorAll('li svg[aria-hidden="true"]')).toHaveLength(labels.length);
  });

  it('in codes mode carries the notice and the codes, never the names, with the same footer', () => {
    const { dialog } = previewOf(example, { anonymisation: 'codes' });
    expect(within(dialog).getByRole('heading', { name: 'Duredivoru — P1' })).toBeTruthy();
    expect(dialog.querySelector('.print-notice')?.textContent).toBe(
      'Document anonymisé — noms remplacés. Structure familiale et dates conservées.',
    );
    const drawing = dialog.querySelector('.print-canvas')!.textContent!;
    expect(drawing).toContain('P1');
    for (const name of ['Camille', 'Exemple', 'Zoé', 'Yann']) expect(drawing).not.toContain(name);
    // The notice is the sheet's own: the drawing does not repeat it.
    expect(drawing).not.toContain('anonymisé');
    expect(within(dialog).getByText('Document généré localement — aucune donnée transmise. 32 personnes.')).toBeTruthy();
  });

  it('leaves out the persons of a folded branch, and counts only those drawn', () => {
    const alex = idOf(example, 'Alex');
    const { dialog } = previewOf(example, { folded: new Set([alex]) });
    const drawn = drawnIds(dialog);
    expect(drawn).toContain(alex);
    for (const name of ['Robert', 'Chantal']) expect(drawn).not.toContain(idOf(example, name));
    expect(within(dialog).getByText('Document généré localement — aucune donnée transmise. 30 personnes.')).toBeTruthy();
  });

  it('writes a name with markup characters as text', () => {
    const f = family().person('patient', { firstName: '<img src=x onerror=alert(1)>', lastName: 'A & B', patient: true });
    const { dialog } = previewOf({ ...createDocument('', '', ''), nodes: f.nodes, edges: f.links });
    expect(dialog.querySelector('img')).toBeNull();
    expect(dialog.querySelector('.print-canvas')!.textContent).toContain('<img src=x onerror=alert(1)>');
    expect(within(dialog).getByRole('heading', { name: 'Duredivoru — <img src=x onerror=alert(1)> A & B' })).toBeTruthy();
    expect(within(dialog).getByText('Document généré localement — aucune donnée transmise. 1 personne.')).toBeTruthy();
  });

  it('says there is no one to print for an empty genogram, and still heads the legend', () => {
    const { dialog } = previewOf({ ...createDocument('', '', ''), nodes: [], edges: [] });
    expect(within(dialog).getByText('Aucune personne à imprimer.')).toBeTruthy();
    expect(within(dialog).getByRole('heading', { name: 'Duredivoru — Sans nom' })).toBeTruthy();
    expect(within(within(dialog).getByRole('region', { name: 'Légende' })).queryAllByRole('listitem')).toEqual([]);
  });

  it('prints without putting the name in the page title, and closes by its button or Escape', async () => {
    const before = document.title;
    const { user, print, onClose, dialog } = previewOf(example);
    expect(document.activeElement).toBe(within(dialog).getByRole('button', { name: 'Imprimer / Enregistrer en PDF' }));
    await user.click(within(dialog).getByRole('button', { name: 'Imprimer / Enregistrer en PDF' }));
    expect(print).toHaveBeenCalledTimes(1);
    expect(document.title).toBe(before);
    expect(document.title).not.toContain('Camille');
    await user.click(within(dialog).getByRole('button', { name: 'Fermer' }));
    await user.keyboard('{Escape}');
    expect(onClose).toHaveBeenCalledTimes(2);
    // Printing hides the toolbar and the focus can fall to the page: Escape still closes the preview.
    (document.activeElement as HTMLElement).blur();
    expect(document.activeElement).toBe(document.body);
    await user.keyboard('{Escape}');
    expect(onClose).toHaveBeenCalledTimes(3);
  });
});
