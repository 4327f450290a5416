// @vitest-environment happy-dom
import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it } from 'vitest';
import { fixtures } from '../../model/fixtures.ts';
import { defaultLinkData, type GenogramDocument, type Link, type LinkData } from '../../model/index.ts';
import type { WorkspaceOperations } from '../workspace/contracts.ts';
import { testWorkspace } from '../workspace/test-workspace.ts';
import { LinkSheet } from './LinkSheet.tsx';
import { renderLive } from './test-live-workspace.tsx';

const couple = fixtures.coupleWithChildren;

function withLinks(doc: GenogramDocument, change: Record<string, Partial<LinkData>>, extra: Link[] = []): GenogramDocument {
  return {
    ...doc,
    edges: [...doc.edges.map((l) => (change[l.id] ? { ...l, data: { ...l.data, ...change[l.id] } as LinkData } : l)), ...extra],
  };
}

/** Jean → Alice, a direct link from the father to his daughter. */
const fatherDaughter: Link = {
  id: 'edge-20',
  source: 'node-2',
  target: 'patient',
  sourceHandle: 'bottom',
  targetHandle: 'top',
  type: 'relation',
  data: { ...defaultLinkData('normal'), emotionalType: 'proche' },
};

const withFather = withLinks(couple, {}, [fatherDaughter]);

function drawSheet(document: GenogramDocument, linkId: string, ops: Partial<WorkspaceOperations> = {}) {
  const ws = testWorkspace({ document, layout: false, ops });
  const user = userEvent.setup();
  render(<LinkSheet workspace={ws.api} linkId={linkId} />);
  return { ws, user };
}

const combo = (name: string) => screen.getByRole('combobox', { name }) as HTMLSelectElement;
const textbox = (name: string) => screen.getByRole('textbox', { name }) as HTMLInputElement;

describe('link sheet: each field sends its operation', () => {
  type Case = [field: string, doc: GenogramDocument, linkId: string, act: (u: ReturnType<typeof userEvent.setup>) => Promise<void>, op: keyof WorkspaceOperations, args: unknown[]];
  const cases: Case[] = [
    ['structural type', couple, 'edge-7', (u) => u.selectOptions(combo('Type de relation (structurel)'), 'Union libre (concubinage)'), 'editLinkField', ['edge-7', 'structuralType', 'union-libre']],
    ['filiation kind', couple, 'edge-5', (u) => u.selectOptions(combo('Nature de la filiation'), 'Adoption'), 'editLinkField', ['edge-5', 'filiationKind', 'adoption']],
    ['consanguinity', couple, 'edge-7', (u) => u.selectOptions(combo('Consanguinité'), 'Ne pas marquer'), 'editLinkField', ['edge-7', 'consanguinity', 'off']],
    ['quality', couple, 'edge-7', (u) => u.selectOptions(combo('Qualité de la relation'), 'Distante'), 'editLinkField', ['edge-7', 'emotionalType', 'distante']],
    ['direction', withLinks(withFather, { 'edge-20': { emotionalType: 'negligence' } }), 'edge-20', (u) => u.selectOptions(combo('Sens : qui envers qui ?'), 'Jean Martin → Alice Martin'), 'editLinkField', ['edge-20', 'direction', 'aToB']],
    ['union date', couple, 'edge-7', (u) => u.type(textbox('Mariage'), '1'), 'editLinkField', ['edge-7', 'dateUnion', '1']],
    ['separation date', couple, 'edge-7', (u) => u.type(textbox('Séparation'), '2'), 'editLinkField', ['edge-7', 'dateSeparation', '2']],
    ['divorce date', couple, 'edge-7', (u) => u.type(textbox('Divorce'), '3'), 'editLinkField', ['edge-7', 'dateDivorce', '3']],
    ['period start', withFather, 'edge-20', (u) => u.type(textbox('Début'), '4'), 'editLinkField', ['edge-20', 'dateDebut', '4']],
    ['period end', withFather, 'edge-20', (u) => u.type(textbox('Fin'), '5'), 'editLinkField', ['edge-20', 'dateFin', '5']],
    ['label on a direct link', withFather, 'edge-20', (u) => u.type(textbox('Libellé sur le trait (ex: m 87, d 80)'), 'm'), 'editLinkField', ['edge-20', 'eventLabel', 'm']],
    ['old free label of a couple', withLinks(couple, { 'edge-7': { eventLabel: 'm 87' } }), 'edge-7', (u) => u.type(textbox('Libellé libre (ancien)'), '!'), 'editLinkField', ['edge-7', 'eventLabel', 'm 87!']],
    ['notes', couple, 'edge-7', (u) => u.type(textbox('Notes cliniques'), 'n'), 'editLinkField', ['edge-7', 'clinicalNotes', 'n']],
    [
      'event added',
      couple,
      'edge-7',
      async (u) => {
        await u.click(screen.getByRole('button', { name: 'Chronologie' }));
        await u.click(screen.getByRole('button', { name: '+ Ajouter un événement' }));
      },
      'addLinkEvent',
      ['edge-7'],
    ],
    [
      'event description',
      withLinks(couple, { 'edge-7': { timeline: [{ date: '1990', description: 'Crise' }] } }),
      'edge-7',
      async (u) => {
        await u.click(screen.getByRole('button', { name: 'Chronologie' }));
        await u.type(textbox('Description 1'), 's');
      },
      'changeLinkEvent',
      ['edge-7', 0, 'description', 'Crises'],
    ],
    [
      'event date',
      withLinks(couple, { 'edge-7': { timeline: [{ date: '1990', description: 'Crise' }] } }),
      'edge-7',
      async (u) => {
        await u.click(screen.getByRole('button', { name: 'Chronologie' }));
        await u.type(textbox('Date de l’événement 1'), '?');
      },
      'changeLinkEvent',
      ['edge-7', 0, 'date', '1990?'],
    ],
    [
      'event deleted',
      withLinks(couple, { 'edge-7': { timeline: [{ date: '1990', description: 'Crise' }] } }),
      'edge-7',
      async (u) => {
        await u.click(screen.getByRole('button', { name: 'Chronologie' }));
        await u.click(screen.getByRole('button', { name: "Supprimer l'événement 1" }));
      },
      'deleteLinkEvent',
      ['edge-7', 0],
    ],
    ['delete', couple, 'edge-7', (u) => u.click(screen.getByRole('button', { name: 'Supprimer' })), 'deleteLink', ['edge-7']],
    ['close', couple, 'edge-7', (u) => u.click(screen.getByRole('button', { name: 'Fermer la fiche (Échap)' })), 'clearSelection', []],
  ];

  it.each(cases)('%s', async (_field, doc, linkId, act, op, args) => {
    const { ws, user } = drawSheet(doc, linkId);
    await act(user);
    expect(ws.calls).toEqual([{ name: op, args }]);
  });

  it('every field keeps the browser form memory off', async () => {
    const { user } = drawSheet(withLinks(couple, { 'edge-7': { eventLabel: 'x', timeline: [{ date: '', description: '' }] } }), 'edge-7');
    await user.click(screen.getByRole('button', { name: 'Chronologie' }));
    const fields = document.querySelectorAll('input, select, textarea');
    expect(fields.length).toBeGreaterThan(8);
    for (const field of fields) expect(field.getAttribute('autocomplete'), field.outerHTML).toBe('off');
  });
});

describe('link sheet: couple fields', () => {
  it('dates typed on one partner link are written on both, direction and filiation kind on one link only', async () => {
    const live = renderLive((api) => <LinkSheet workspace={api} linkId="edge-4" />, { document: couple });
    await live.user.type(textbox('Mariage'), '1985');
    await live.user.type(textbox('Divorce'), '1996');
    await live.user.selectOptions(combo('Qualité de la relation'), 'Conflictuelle');
    const byId = (id: string) => live.document().edges.find((l) => l.id === id)!.data;
    for (const id of ['edge-4', 'edge-7']) {
      expect(byId(id)).toMatchObject({ dateUnion: '1985', dateDivorce: '1996', emotionalType: 'conflictuelle' });
    }
    expect(screen.getByText('Sur le trait : « m 1985 — d 1996 »')).toBeTruthy();
    // Each date typed in one burst is one undo step; the quality its own.
    live.undo();
    expect(byId('edge-7').emotionalType).toBe('normale');
    live.undo();
    expect(byId('edge-7').dateDivorce ?? '').toBe('');
    expect(byId('edge-4').dateUnion).toBe('1985');
  });

  it('when the two partner links disagree, the sheet of either shows the value the drawing settles on', () => {
    const doc = withLinks(couple, { 'edge-4': { dateUnion: '1985', structuralType: 'divorce' } });
    for (const id of ['edge-4', 'edge-7']) {
      const { unmount } = render(<LinkSheet workspace={testWorkspace({ document: doc, layout: false }).api} linkId={id} />);
      expect(textbox('Mariage').value).toBe('1985');
      expect(combo('Type de relation (structurel)').value).toBe('divorce');
      unmount();
    }
  });

  it('a couple with one partner disables the ruptures; a rupture already stored is flagged as not drawn', () => {
    const onePartner = { ...couple, edges: couple.edges.filter((l) => l.id !== 'edge-7') };
    drawSheet(withLinks(onePartner, { 'edge-4': { structuralType: 'divorce' } }), 'edge-4');
    const options = [...combo('Type de relation (structurel)').options];
    expect(options.filter((o) => o.disabled).map((o) => o.value)).toEqual(['separation']);
    expect(combo('Type de relation (structurel)').value).toBe('divorce');
    expect(screen.getByText(/demandent les deux conjoints/)).toBeTruthy();
    expect(screen.getByText(/n’est pas dessinée/)).toBeTruthy();
  });

  it('the old free label shows on the line while no date is set', () => {
    drawSheet(withLinks(couple, { 'edge-7': { eventLabel: 'm 87' }, 'edge-4': { eventLabel: 'm 87' } }), 'edge-7');
    expect(screen.getByText('Sur le trait : « m 87 »')).toBeTruthy();
    expect(screen.getByText("Remplacé sur le trait dès qu'une date est saisie ci-dessus.")).toBeTruthy();
  });

  it.each([
    ['union-libre', 'Début'],
    ['fiancailles', 'Fiançailles'],
    ['separation', 'Mariage'],
  ] as const)('a %s labels its union date «%s»', (type, label) => {
    drawSheet(withLinks(couple, { 'edge-7': { structuralType: type }, 'edge-4': { structuralType: type } }), 'edge-7');
    expect(textbox(label)).toBeTruthy();
  });

  it('reports the kinship of the partners for consanguinity', () => {
    const doc = fixtures.cousinsMarried;
    drawSheet(doc, 'edge-31');
    const help = document.getElementById(combo('Consanguinité').getAttribute('aria-describedby')!)!;
    expect(help.textContent).toMatch(/^Parenté repérée sur le schéma : .+\. L'union se trace en double ligne\.$/);
    render(<LinkSheet workspace={testWorkspace({ document: couple, layout: false }).api} linkId="edge-7" />);
    expect(screen.getByText(/^Aucune parenté repérée entre ces deux personnes/)).toBeTruthy();
  });
});

describe('link sheet: types per role, qualities and explanations', () => {
  it.each([
    ['a partner link', couple, 'edge-7', ['mariage', 'union-libre', 'fiancailles', 'separation', 'divorce']],
    ['a filiation from a union', couple, 'edge-5', ['filiation']],
    ['a twin link', fixtures.twins, 'edge-10', ['germain', 'jumeaux', 'jumeaux-mono', 'normal']],
  ])('%s offers only its own types', (_name, doc, id, values) => {
    drawSheet(doc, id);
    expect([...combo('Type de relation (structurel)').options].map((o) => o.value)).toEqual(values);
  });

  it('a stored type outside the role stays selected, marked and explained', () => {
    drawSheet(withLinks(couple, { 'edge-5': { structuralType: 'mariage' } }), 'edge-5');
    const select = combo('Type de relation (structurel)');
    expect(select.value).toBe('mariage');
    expect(select.selectedOptions[0].textContent).toBe('Mariage (ne convient pas à ce trait)');
    expect(document.getElementById(select.getAttribute('aria-describedby')!)?.textContent).toMatch(/ne convient pas à ce trait/);
  });

  it('twin links have no quality and no period; partner and filiation links offer no abuse', () => {
    drawSheet(fixtures.twins, 'edge-10');
    expect(screen.queryByRole('combobox', { name: 'Qualité de la relation' })).toBeNull();
    expect(screen.queryByRole('textbox', { name: 'Début' })).toBeNull();
    render(<LinkSheet workspace={testWorkspace({ document: couple, layout: false }).api} linkId="edge-5" />);
    expect(screen.queryByRole('group', { name: 'Maltraitance' })).toBeNull();
    expect(within(combo('Qualité de la relation')).getAllByRole('option')).toHaveLength(10);
  });

  it('sexual violence between a father and his daughter shows the direction and the incest notice', () => {
    drawSheet(withLinks(withFather, { 'edge-20': { emotionalType: 'violence-sexuelle' } }), 'edge-20');
    expect(screen.getByRole('combobox', { name: 'Sens : qui envers qui ?' })).toBeTruthy();
    expect(screen.getByRole('note').textContent).toBe('Inceste : violence sexuelle entre parents par le sang (parent × enfant). Le trait porte la mention « Inceste ».');
  });

  it('the same between two persons who are not related shows the direction only', () => {
    drawSheet(withLinks(withFather, { 'edge-20': { emotionalType: 'violence-sexuelle' } }, []), 'edge-20');
    const unrelated: Link = { ...fatherDaughter, id: 'edge-21', source: 'node-6', target: 'node-2', data: { ...defaultLinkData('normal'), emotionalType: 'violence-sexuelle' } };
    render(<LinkSheet workspace={testWorkspace({ document: withLinks(couple, {}, [unrelated]), layout: false }).api} linkId="edge-21" />);
    expect(screen.getAllByRole('combobox', { name: 'Sens : qui envers qui ?' })).toHaveLength(2);
    expect(screen.getAllByRole('note')).toHaveLength(1);
  });

  it('a look-alike quality on a couple line warns and offers the way out, which creates the affective link', async () => {
    const { ws, user } = drawSheet(withLinks(couple, { 'edge-4': { emotionalType: 'proche' }, 'edge-7': { emotionalType: 'proche' } }), 'edge-7', {
      linkPersons: () => 'edge-30',
    });
    const warning = document.getElementById(combo('Qualité de la relation').getAttribute('aria-describedby')!)!;
    expect(warning.textContent).toContain('Sur ce trait, « Proche » se dessine exactement comme Fusionnelle et Rompue puis renouée');
    expect(warning.textContent).toContain('créez un lien affectif distinct entre ces deux personnes');
    await user.click(screen.getByRole('button', { name: 'Créer ce lien affectif « Proche »' }));
    expect(ws.calls).toEqual([{ name: 'linkPersons', args: ['node-2', 'node-6', 'proche', { origin: 'link-sheet' }] }]);
  });

  it('no way out when the two already share that quality: the warning points to the halo', () => {
    const close: Link = { ...fatherDaughter, id: 'edge-21', source: 'node-2', target: 'node-6', sourceHandle: 'top', targetHandle: 'top' };
    drawSheet(withLinks(couple, { 'edge-4': { emotionalType: 'proche' }, 'edge-7': { emotionalType: 'proche' } }, [close]), 'edge-7');
    expect(screen.queryByRole('button', { name: /Créer ce lien affectif/ })).toBeNull();
    expect(screen.getByText(/depuis le bouton « Lien » de son halo/)).toBeTruthy();
  });

  it('the heading line names the two ends', () => {
    drawSheet(couple, 'edge-5');
    expect(screen.getByText('Jean Martin & Marie Durand → Alice Martin')).toBeTruthy();
    expect(screen.getByRole('complementary', { name: 'Fiche de la relation' }).classList.contains('inspector-panel')).toBe(true);
  });
});
