// @vitest-environment happy-dom
import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { buildExampleFamily } from '../../analysis/example-family.ts';
import { family } from '../../analysis/test-family.ts';
import { createDocument } from '../../model/factories.ts';
import type { GenogramDocument, NodeId, PersonNode } from '../../model/index.ts';
import type { WorkspaceView } from '../workspace/contracts.ts';
import { testWorkspace } from '../workspace/test-workspace.ts';
import { EventsRecap } from './EventsRecap.tsx';

const NOW = Date.UTC(2026, 11, 15, 10);

//   Jean (born vers 1950, died 2001) ═ Marie (no birth date), united 1980
//                       │
//   Camille (born 1985-06-15, index patient; a stay in hospital dated "n/a")
function smallFamily(): GenogramDocument {
  const f = family()
    .person('patient', {
      firstName: 'Camille',
      lastName: 'Exemple',
      patient: true,
      birthDate: '1985-06-15',
      timeline: [{ date: 'n/a', type: 'sante', description: 'Hospitalisation' }],
    })
    .person('pere', { firstName: 'Jean', lastName: 'Exemple', birthDate: 'vers 1950', isDeceased: true, deathDate: '2001' })
    .person('mere', { firstName: 'Marie', lastName: 'Exemple' })
    .couple('union-1', ['pere', 'mere'], { dateUnion: '1980' })
    .children('union-1', ['patient']);
  return { ...createDocument('', '', ''), nodes: f.nodes, edges: f.links, nextId: 10 };
}

function recapOf(document: GenogramDocument, view: Partial<WorkspaceView> = {}) {
  const ws = testWorkspace({ document, view: { dialog: 'events', ...view } });
  const onClose = vi.fn();
  const downloads: { fileName: string; blob: Blob }[] = [];
  const user = userEvent.setup();
  render(
    <EventsRecap workspace={ws.api} onClose={onClose} now={() => NOW} download={(fileName, blob) => void downloads.push({ fileName, blob })} />,
  );
  const dialog = screen.getByRole('dialog', { name: 'Événements du dossier' });
  return { ws, onClose, downloads, user, dialog };
}

const boxes = (dialog: HTMLElement) => within(dialog).queryAllByRole('checkbox') as HTMLInputElement[];
const ticks = (dialog: HTMLElement) => boxes(dialog).map((box) => `${box.checked ? '☑' : '☐'} ${box.getAttribute('aria-label')}`);
const exportButton = (dialog: HTMLElement) => within(dialog).getByRole('button', { name: /^Exporter \d+ événements?$/ });

async function exported(downloads: { fileName: string; blob: Blob }[]) {
  expect(downloads).toHaveLength(1);
  expect(downloads[0].blob.type).toBe('application/json');
  return JSON.parse(await downloads[0].blob.text());
}

describe('events recap', () => {
  it('lists every event in date order, the dated ones ticked, and counts them', () => {
    const { dialog } = recapOf(smallFamily());
    expect(within(dialog).getByRole('heading', { name: 'Événements — Camille Exemple' })).toBeTruthy();
    expect(within(dialog).getByText('5 événements dans le dossier, dont 4 datés. Cochez ceux à transmettre.')).toBeTruthy();
    expect(ticks(dialog)).toEqual([
      '☑ vers 1950 — Jean Exemple — Naissance',
      '☑ 1980 — Jean Exemple, Marie Exemple — Union',
      '☑ 1985-06-15 — Camille Exemple — Naissance',
      '☑ 2001 — Jean Exemple — Décès',
      '☐ n/a — Camille Exemple — Chronologie',
    ]);
    const undated = boxes(dialog)[4].closest('li')!;
    expect(undated.querySelector('.recap-date-none')?.textContent).toBe('n/a');
    expect(within(undated).getByText('S — Santé, hospitalisation')).toBeTruthy();
    expect(within(undated).getByText('Hospitalisation')).toBeTruthy();
    expect(within(dialog).getByText(/Les noms y figurent tels quels/)).toBeTruthy();
    expect(within(dialog).getByText('en clair').tagName).toBe('STRONG');
    expect(exportButton(dialog).textContent).toBe('Exporter 4 événements');
    // Opening focuses the way out, not the export of plain-text patient data.
    expect(document.activeElement?.textContent).toBe('Fermer');
  });

  it('exports only the ticked events the filters show, in the order shown', async () => {
    const { user, dialog, downloads } = recapOf(smallFamily());
    await user.click(within(dialog).getByRole('button', { name: 'Afficher les événements de nature « Naissance »' }));
    expect(ticks(dialog)).toEqual(['☑ vers 1950 — Jean Exemple — Naissance', '☑ 1985-06-15 — Camille Exemple — Naissance']);
    expect(within(dialog).getByText('3 événements masqués par le filtre — l’export ne prend que ce qui est affiché.')).toBeTruthy();

    await user.selectOptions(within(dialog).getByRole('combobox', { name: 'Classer' }), 'Par personne');
    expect(ticks(dialog)[0]).toBe('☑ 1985-06-15 — Camille Exemple — Naissance');
    await user.click(boxes(dialog)[1]);
    expect(exportButton(dialog).textContent).toBe('Exporter 1 événement');
    await user.click(exportButton(dialog));

    expect(downloads[0].fileName).toBe('evenements-2026-12-15.json');
    const text = await downloads[0].blob.text();
    expect(text).toMatch(/^\{\n {2}"format": "vididezida-evenements",\n {2}"version": 2,/);
    expect(await exported(downloads)).toEqual({
      format: 'vididezida-evenements',
      version: 2,
      langue: 'fr',
      exporteLe: '2026-12-15',
      dossier: { titre: 'Camille Exemple', anonymise: false },
      evenements: [{ date: '1985-06-15', annee: 1985, categorie: 'naissance', personnes: [{ id: 'patient', nom: 'Camille Exemple' }] }],
    });
  });

  it('ticks and unticks only the listed events, and keeps the ticks of hidden ones', async () => {
    const { user, dialog } = recapOf(smallFamily());
    await user.type(within(dialog).getByRole('spinbutton', { name: 'De' }), '1990');
    // The lower bound hides the undated stay and everything before 1990.
    expect(ticks(dialog)).toEqual(['☑ 2001 — Jean Exemple — Décès']);
    await user.click(within(dialog).getByRole('button', { name: 'Tout décocher' }));
    await user.clear(within(dialog).getByRole('spinbutton', { name: 'De' }));
    expect(ticks(dialog)).toEqual([
      '☑ vers 1950 — Jean Exemple — Naissance',
      '☑ 1980 — Jean Exemple, Marie Exemple — Union',
      '☑ 1985-06-15 — Camille Exemple — Naissance',
      '☐ 2001 — Jean Exemple — Décès',
      '☐ n/a — Camille Exemple — Chronologie',
    ]);
    expect(within(dialog).queryByText(/masqués? par le filtre/)).toBeNull();
    await user.click(within(dialog).getByRole('button', { name: 'Tout cocher' }));
    expect(boxes(dialog).every((box) => box.checked)).toBe(true);
  });

  it('shows nothing for a from-year after the to-year, with a hint, and ignores a year that is not a number', async () => {
    const { user, dialog } = recapOf(smallFamily());
    const from = within(dialog).getByRole('spinbutton', { name: 'De' });
    const to = within(dialog).getByRole('spinbutton', { name: 'à' });
    await user.type(from, '2000');
    await user.type(to, '1990');
    expect(boxes(dialog)).toEqual([]);
    expect(within(dialog).getByText('Aucun événement ne répond à ce filtre.')).toBeTruthy();
    expect(within(dialog).getByRole('status').textContent).toMatch(/vient après l’année « à »/);
    expect(exportButton(dialog).hasAttribute('disabled')).toBe(true);

    await user.clear(from);
    await user.clear(to);
    await user.type(to, 'deux mille');
    expect(boxes(dialog)).toHaveLength(5);
    expect(within(dialog).queryByText(/masqués? par le filtre/)).toBeNull();
    expect(within(dialog).getByRole('status').textContent).toBe('');
  });

  it('filters by person, among everyone the events name, sorted by name', async () => {
    const { user, dialog } = recapOf(smallFamily());
    const selector = within(dialog).getByRole('combobox', { name: 'Personne' });
    expect(within(selector).getAllByRole('option').map((o) => o.textContent)).toEqual([
      'toutes',
      'Camille Exemple',
      'Jean Exemple',
      'Marie Exemple',
    ]);
    await user.selectOptions(selector, 'Marie Exemple');
    expect(ticks(dialog)).toEqual(['☑ 1980 — Jean Exemple, Marie Exemple — Union']);
  });

  it('lists the replaced names in codes mode, exports them with the code title, and keeps folded branches in', async () => {
    const example = buildExampleFamily();
    const alexFather = example.nodes.find(
      (n): n is PersonNode => n.type === 'genogram' && n.data.metadata.identity.firstName === 'Robert',
    )!.id;
    const alex: NodeId = example.nodes.find(
      (n): n is PersonNode => n.type === 'genogram' && n.data.metadata.identity.firstName === 'Alex',
    )!.id;
    const { user, dialog, downloads } = recapOf(example, { anonymisation: 'codes', folded: new Set([alex]) });
    expect(within(dialog).getByRole('heading', { name: 'Événements — P1' })).toBeTruthy();
    expect(within(dialog).getByText(/Les noms y sont remplacés, comme sur le schéma/)).toBeTruthy();
    const sheet = dialog.querySelector('.recap-list')!.textContent!;
    for (const name of ['Camille', 'Exemple', 'Zoé']) expect(sheet).not.toContain(name);

    await user.click(exportButton(dialog));
    const file = await exported(downloads);
    expect(file.dossier).toEqual({ titre: 'P1', anonymise: true });
    expect(file.evenements.every((e: { libelle?: string }) => e.libelle === undefined)).toBe(true);
    const named = file.evenements.flatMap((e: { personnes: { id: string; nom: string }[] }) => e.personnes);
    // Persons without a name (the perinatal entries) stay nameless; everyone else is a code.
    expect(new Set(named.map((p: { nom: string }) => (/^P\d+$/.test(p.nom) ? 'code' : p.nom)))).toEqual(new Set(['code', 'Sans nom']));
    // Robert's birth is exported though his branch is folded on the canvas.
    expect(named.some((p: { id: string }) => p.id === alexFather)).toBe(true);
  });

  it('says there is nothing to gather in a dossier without dates, and closes with Escape', async () => {
    const f = family().person('patient', { firstName: 'Camille', patient: true });
    const { user, dialog, onClose } = recapOf({ ...createDocument('', '', ''), nodes: f.nodes, edges: f.links });
    expect(within(dialog).getByText(/^Aucun événement\. Les dates de naissance/)).toBeTruthy();
    expect(within(dialog).queryAllByRole('checkbox')).toEqual([]);
    expect(within(dialog).queryByRole('combobox')).toBeNull();
    expect(exportButton(dialog).hasAttribute('disabled')).toBe(true);
    await user.keyboard('{Escape}');
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});
