// @vitest-environment happy-dom
import { act, screen, waitFor, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { coupleWithChildren, remarriageWithHalfSiblings } from '../../model/fixtures.ts';
import type { GenogramDocument } from '../../model/index.ts';
import { fakeServices } from '../test-support/fake-services.ts';
import { renderWithServices } from '../test-support/render.tsx';
import { Workspace } from './Workspace.tsx';
import { HARNESS_RECORD_ID, recordOf } from './workspace-harness.ts';

async function openWorkspace(document: GenogramDocument = coupleWithChildren) {
  const services = fakeServices({ records: [recordOf(document)] });
  const onBack = vi.fn();
  const view = renderWithServices(<Workspace recordId={HARNESS_RECORD_ID} onBack={onBack} onOpenRecord={vi.fn()} onStartTour={vi.fn()} />, {
    services,
  });
  await screen.findByRole('banner');
  return { ...view, onBack };
}

const undoButton = () => screen.getByRole('button', { name: 'Annuler la dernière action' });

describe('workspace screen', () => {
  it('names the record, its age and the canvas region after the index patient', async () => {
    await openWorkspace();
    expect(screen.getByRole('heading', { level: 1 }).textContent).toMatch(/^Alice Martin · ~?\d+ ans$/);
    expect(screen.getByRole('region', { name: 'Duredivoru de Alice Martin — schéma interactif' })).toBeTruthy();
    expect(document.title).not.toMatch(/Alice|Martin/);
  });

  it('gives the focus to the patient’s symbol when the dossier opens with the focus nowhere', async () => {
    await openWorkspace();
    await waitFor(() => expect(document.activeElement?.getAttribute('data-id')).toBe('patient'));
  });

  it('says why a record cannot be opened, then goes back', async () => {
    const services = fakeServices();
    services.records.getPatient = async () => {
      throw new Error('enregistrement illisible');
    };
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const onBack = vi.fn();
    const { user } = renderWithServices(<Workspace recordId="x" onBack={onBack} onOpenRecord={vi.fn()} onStartTour={vi.fn()} />, { services });
    const text = await screen.findByText(/Ouverture du dossier impossible : enregistrement illisible/);
    expect(onBack).not.toHaveBeenCalled();
    const box = text.closest('[role="dialog"], [role="alertdialog"]') as HTMLElement;
    await user.click(within(box).getAllByRole('button').at(-1)!);
    await waitFor(() => expect(onBack).toHaveBeenCalled());
  });

  it('undoes "Réorganiser" with Ctrl+Z, and records no step for the anonymisation mode', async () => {
    const { user } = await openWorkspace();
    await user.click(screen.getByRole('button', { name: "Plus d'actions" }));
    await user.click(screen.getByRole('menuitemradio', { name: /Codes/ }));
    // Anonymisation is display state: nothing to undo.
    expect((undoButton() as HTMLButtonElement).disabled).toBe(true);

    await user.click(screen.getByRole('button', { name: "Plus d'actions" }));
    await user.click(screen.getByRole('menuitem', { name: 'Réorganiser le schéma' }));
    await waitFor(() => expect((undoButton() as HTMLButtonElement).disabled).toBe(false));

    await user.click(document.body);
    await user.keyboard('{Control>}z{/Control}');
    await waitFor(() => expect((undoButton() as HTMLButtonElement).disabled).toBe(true));
  });

  it('keeps the workspace’s keys away from a modal: Ctrl+Z under the duplicate dialog changes nothing', async () => {
    const { user } = await openWorkspace();
    await user.click(screen.getByRole('button', { name: "Plus d'actions" }));
    await user.click(screen.getByRole('menuitem', { name: 'Réorganiser le schéma' }));
    await waitFor(() => expect((undoButton() as HTMLButtonElement).disabled).toBe(false));
    await user.click(screen.getByRole('button', { name: "Plus d'actions" }));
    await user.click(screen.getByRole('menuitem', { name: 'Dupliquer vers un nouveau dossier…' }));
    const dialog = await screen.findByRole('dialog');
    await user.keyboard('{Control>}z{/Control}');
    expect((undoButton() as HTMLButtonElement).disabled).toBe(false);
    await user.keyboard('{Escape}');
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(dialog.isConnected).toBe(false);
  });

  it('moves through the action menu with the arrows, wraps, and closes on Escape with the focus back on its button', async () => {
    const { user } = await openWorkspace();
    const button = screen.getByRole('button', { name: "Plus d'actions" });
    await user.click(button);
    const menu = screen.getByRole('menu', { name: 'Actions du génogramme' });
    const items = [...menu.querySelectorAll('[role^="menuitem"]')];
    expect(document.activeElement).toBe(items[0]);
    await user.keyboard('{ArrowUp}');
    expect(document.activeElement).toBe(items.at(-1));
    await user.keyboard('{Home}{ArrowDown}');
    expect(document.activeElement).toBe(items[1]);
    await user.keyboard('{Escape}');
    expect(screen.queryByRole('menu')).toBeNull();
    expect(document.activeElement).toBe(button);
  });

  it('offers displayed labels in the search under anonymisation, never the real names', async () => {
    const { user } = await openWorkspace(remarriageWithHalfSiblings);
    await user.click(screen.getByRole('button', { name: "Plus d'actions" }));
    await user.click(screen.getByRole('menuitemradio', { name: /Initiales/ }));
    const search = screen.getByRole('combobox', { name: 'Rechercher une personne du génogramme' });
    expect(search.getAttribute('autocomplete')).toBe('off');
    await user.type(search, 'b');
    const options = within(screen.getByRole('listbox')).getAllByRole('option').map((o) => o.textContent);
    expect(options.length).toBeGreaterThan(0);
    expect(options.join(' ')).not.toMatch(/Bernard|Lucie|Marc|Hugo/);
    expect(options).toContain('L. B.');
  });

  it('shows the layers count on its toggle and opens one side panel at a time', async () => {
    const { user } = await openWorkspace();
    const layers = screen.getByRole('button', { name: 'Calques' });
    const analysis = screen.getByRole('button', { name: 'Analyse' });
    await user.click(analysis);
    expect(analysis.getAttribute('aria-pressed')).toBe('true');
    await user.click(layers);
    expect(layers.getAttribute('aria-pressed')).toBe('true');
    expect(analysis.getAttribute('aria-pressed')).toBe('false');
    // Escape closes the panel (no selection, no sheet).
    await act(async () => {
      window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
    });
    expect(layers.getAttribute('aria-pressed')).toBe('false');
  });
});
