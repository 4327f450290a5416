// @vitest-environment happy-dom
import { act, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it } from 'vitest';
import { fixtures } from '../../model/fixtures.ts';
import type { GenogramDocument, PersonMetadata, PersonNode } from '../../model/index.ts';
import { testWorkspace } from '../workspace/test-workspace.ts';
import { PersonSheet, toggledClinical } from './PersonSheet.tsx';
import { renderLive } from './test-live-workspace.tsx';
import { TOUR_TARGET_EVENT } from './Timeline.tsx';

/** The couple-with-children family with the patient's metadata changed. */
function withPatient(metadata: Partial<PersonMetadata>, identity: Partial<PersonMetadata['identity']> = {}): GenogramDocument {
  const doc = fixtures.coupleWithChildren;
  return {
    ...doc,
    nodes: doc.nodes.map((node) => {
      if (node.id !== 'patient') return node;
      const person = node as PersonNode;
      const m = person.data.metadata;
      return { ...person, data: { metadata: { ...m, ...metadata, identity: { ...m.identity, ...identity } } } };
    }),
  };
}

const withEvents = withPatient({
  timeline: [
    { date: '1990', description: 'Déménagement', type: 'migration' },
    { date: '2001', description: 'Hospitalisation', type: 'bizarre' as never },
    { date: '2010', description: 'Thérapie', type: 'psy' },
  ],
  clinicalNotes: 'Suivi',
  household: 'Foyer A',
});

function drawSheet(document: GenogramDocument = withEvents, personId = 'patient') {
  const ws = testWorkspace({ document, layout: false });
  const user = userEvent.setup();
  render(<PersonSheet workspace={ws.api} personId={personId} />);
  return { ws, user };
}

async function openSection(user: ReturnType<typeof userEvent.setup>, name: string) {
  await user.click(screen.getByRole('button', { name }));
}

describe('person sheet: each field sends its operation', () => {
  type Case = [field: string, act: (user: ReturnType<typeof userEvent.setup>) => Promise<void>, op: string, args: unknown[]];
  const textbox = (name: string) => screen.getByRole('textbox', { name });
  const combo = (name: string) => screen.getByRole('combobox', { name });
  const cases: Case[] = [
    ['first name', (u) => u.type(textbox('Prénom'), 'e'), 'editIdentity', ['patient', 'firstName', 'Alicee']],
    ['last name', (u) => u.type(textbox('Nom'), 'x'), 'editIdentity', ['patient', 'lastName', 'Martinx']],
    ['gender', (u) => u.selectOptions(combo('Genre (identité vécue)'), 'Non-binaire'), 'editIdentity', ['patient', 'gender', 'non-binaire']],
    ['gender history', (u) => u.selectOptions(combo('Historique de genre (si cliniquement pertinent)'), 'Assigné homme à la naissance'), 'editIdentity', ['patient', 'genderHistory', 'assigne-homme']],
    ['life symbol', (u) => u.selectOptions(combo('Symbole clinique'), 'Mort-né'), 'editIdentity', ['patient', 'lifeSymbol', 'mort-ne']],
    ['birth date', (u) => u.type(textbox('Date de naissance'), '?'), 'editIdentity', ['patient', 'birthDate', '1980?']],
    ['deceased', (u) => u.click(screen.getByRole('checkbox', { name: 'Décédé(e)' })), 'editIdentity', ['patient', 'isDeceased', true]],
    ['manual age', (u) => u.type(textbox('Âge manuel (optionnel)'), '4'), 'editIdentity', ['patient', 'manualAge', '4']],
    ['index patient', (u) => u.click(screen.getByRole('checkbox', { name: 'Patient (cas index)' })), 'setIndexPatient', ['patient', false]],
    [
      'a clinical condition',
      async (u) => {
        await openSection(u, 'Conditions cliniques');
        await u.click(screen.getByRole('checkbox', { name: 'En rétablissement' }));
      },
      'editIdentity',
      ['patient', 'clinical', ['recovery']],
    ],
    [
      'household',
      async (u) => {
        await openSection(u, 'Foyer (vit sous le même toit)');
        await u.type(combo('Foyer (vit sous le même toit)'), 'B');
      },
      'editPersonField',
      ['patient', 'household', 'Foyer AB'],
    ],
    [
      'notes',
      async (u) => {
        await openSection(u, 'Notes cliniques');
        await u.type(textbox('Notes cliniques'), '!');
      },
      'editPersonField',
      ['patient', 'clinicalNotes', 'Suivi!'],
    ],
    [
      'event date',
      async (u) => {
        await openSection(u, 'Chronologie');
        await u.type(textbox('Date de l’événement 2'), '5');
      },
      'changePersonEvent',
      ['patient', 1, 'date', '20015'],
    ],
    [
      'event category',
      async (u) => {
        await openSection(u, 'Chronologie');
        await u.selectOptions(combo('Type d’événement 3'), 'J — Justice, incarcération');
      },
      'changePersonEvent',
      ['patient', 2, 'type', 'justice'],
    ],
    [
      'event description',
      async (u) => {
        await openSection(u, 'Chronologie');
        await u.type(textbox('Description 1'), 's');
      },
      'changePersonEvent',
      ['patient', 0, 'description', 'Déménagements'],
    ],
    [
      'event deleted',
      async (u) => {
        await openSection(u, 'Chronologie');
        await u.click(screen.getByRole('button', { name: "Supprimer l'événement 2" }));
      },
      'deletePersonEvent',
      ['patient', 1],
    ],
    [
      'event added',
      async (u) => {
        await openSection(u, 'Chronologie');
        await u.click(screen.getByRole('button', { name: '+ Ajouter un événement' }));
      },
      'addPersonEvent',
      ['patient'],
    ],
    ['delete', (u) => u.click(screen.getByRole('button', { name: 'Supprimer' })), 'deletePerson', ['patient']],
    ['close', (u) => u.click(screen.getByRole('button', { name: 'Fermer la fiche (Échap)' })), 'closeSheet', []],
  ];

  it.each(cases)('%s', async (_field, act, op, args) => {
    const { ws, user } = drawSheet();
    await act(user);
    const calls = ws.calls.filter((c) => !['closeSheet'].includes(c.name) || op === 'closeSheet');
    expect(calls.at(-1)).toEqual({ name: op, args });
    // Typing one character into a field sends exactly one change.
    expect(calls.filter((c) => c.name === op)).toHaveLength(1);
  });

  it('every input, select and text area keeps the browser form memory off', async () => {
    const { user } = drawSheet();
    for (const name of ['Ajouter ou relier une personne', 'Conditions cliniques', 'Foyer (vit sous le même toit)', 'Notes cliniques', 'Chronologie']) {
      await openSection(user, name);
    }
    await user.click(screen.getByRole('button', { name: 'Frère' }));
    const fields = document.querySelectorAll('input, select, textarea');
    expect(fields.length).toBeGreaterThan(25);
    for (const field of fields) expect(field.getAttribute('autocomplete'), field.outerHTML).toBe('off');
  });
});

describe('person sheet: what shows', () => {
  it('the sheet is a landmark named after itself and carries its tour marker; the timeline section carries its own', () => {
    drawSheet();
    const sheet = screen.getByRole('complementary', { name: 'Fiche du membre' });
    expect(sheet.getAttribute('data-visite')).toBe('fiche-membre');
    expect(sheet.classList.contains('inspector-panel')).toBe(true);
    expect(sheet.querySelector('[data-visite="fiche-chronologie"]')).not.toBeNull();
  });

  it('the timeline section opens when the guided tour points at it', () => {
    drawSheet();
    const section = document.querySelector<HTMLElement>('[data-visite="fiche-chronologie"]')!;
    expect(within(section).getByRole('button', { name: 'Chronologie' }).getAttribute('aria-expanded')).toBe('false');
    act(() => {
      section.dispatchEvent(new CustomEvent(TOUR_TARGET_EVENT));
    });
    expect(within(section).getByRole('button', { name: 'Chronologie' }).getAttribute('aria-expanded')).toBe('true');
    expect(within(section).getByRole('button', { name: "Supprimer l'événement 1" })).toBeTruthy();
  });

  it('a stored category outside the list reads as «A — Autre événement daté»', async () => {
    const { user } = drawSheet();
    await openSection(user, 'Chronologie');
    const select = screen.getByRole('combobox', { name: 'Type d’événement 2' }) as HTMLSelectElement;
    expect(select.selectedOptions[0].textContent).toBe('A — Autre événement daté');
  });

  it.each([
    ['mort-ne', { deceased: false, manual: null, computed: false, conditions: false }],
    ['grossesse', { deceased: false, manual: 'Terme (affiché sur le symbole)', computed: false, conditions: false }],
    ['', { deceased: true, manual: 'Âge manuel (optionnel)', computed: true, conditions: true }],
  ] as const)('life symbol «%s» shows only its fields', (lifeSymbol, expected) => {
    drawSheet(withPatient({}, { lifeSymbol, isDeceased: true, deathDate: '2020', clinical: ['addiction'] }));
    expect(screen.queryByRole('checkbox', { name: 'Décédé(e)' }) !== null).toBe(expected.deceased);
    expect(screen.queryByRole('textbox', { name: 'Date de décès' }) !== null).toBe(expected.deceased);
    for (const label of ['Terme (affiché sur le symbole)', 'Âge manuel (optionnel)']) {
      expect(screen.queryByRole('textbox', { name: label }) !== null).toBe(label === expected.manual);
    }
    expect(screen.queryByRole('textbox', { name: 'Âge (calculé)' }) !== null).toBe(expected.computed);
    expect(screen.queryByRole('button', { name: 'Conditions cliniques' }) !== null).toBe(expected.conditions);
    expect(screen.getByRole('textbox', { name: lifeSymbol ? 'Date (conception, perte ou accouchement)' : 'Date de naissance' })).toBeTruthy();
  });

  it('the computed age counts up to a stored death date, and reads N/A when it cannot be computed', () => {
    drawSheet(withPatient({}, { birthDate: '1980', deathDate: '2000', isDeceased: true }));
    expect((screen.getByRole('textbox', { name: 'Âge (calculé)' }) as HTMLInputElement).value).toBe('~20');
    render(<PersonSheet workspace={testWorkspace({ document: withPatient({}, { birthDate: 'avant 1980' }), layout: false }).api} personId="patient" />);
    expect((screen.getAllByRole('textbox', { name: 'Âge (calculé)' })[1] as HTMLInputElement).value).toBe('N/A');
  });

  it('help lines follow the gender history and the pregnancy symbol', () => {
    drawSheet(withPatient({}, { genderHistory: 'assignee-femme', lifeSymbol: 'grossesse' }));
    expect(screen.getByRole('combobox', { name: 'Historique de genre (si cliniquement pertinent)' }).getAttribute('aria-describedby')).toBeTruthy();
    expect(screen.getByText(/La forme assignée s'inscrit/)).toBeTruthy();
    expect(screen.getByText(/Dessinée par un triangle/)).toBeTruthy();
  });

  it('the household field offers the existing labels as suggestions', async () => {
    const doc = withPatient({ household: ' Foyer B ' });
    const other = { ...doc, nodes: doc.nodes.map((n) => (n.id === 'node-2' ? { ...n, data: { metadata: { ...(n as PersonNode).data.metadata, household: 'Foyer A' } } } : n)) };
    const { user } = drawSheet(other as GenogramDocument);
    await openSection(user, 'Foyer (vit sous le même toit)');
    const input = screen.getByRole('combobox', { name: 'Foyer (vit sous le même toit)' }) as HTMLInputElement;
    const list = document.getElementById(input.getAttribute('list')!)!;
    expect([...list.querySelectorAll('option')].map((o) => o.getAttribute('value'))).toEqual(['Foyer A', 'Foyer B']);
  });

  it('conditions are stored in canonical order whatever the order of clicks', () => {
    expect(toggledClinical(toggledClinical([], 'recovery', true), 'addiction', true)).toEqual(['addiction', 'recovery']);
    expect(toggledClinical(['addiction', 'illnessMental', 'recovery'], 'illnessMental', false)).toEqual(['addiction', 'recovery']);
  });
});

describe('person sheet: undo grain and focus', () => {
  it('«Jeanne» typed with short gaps is one undo step; a pause of a second starts another', async () => {
    const live = renderLive((api) => <PersonSheet workspace={api} personId="node-6" />);
    const field = screen.getByRole('textbox', { name: 'Prénom' });
    await live.user.clear(field);
    live.advance(2000);
    for (const letter of 'Jeanne') {
      await live.user.type(field, letter);
      live.advance(300);
    }
    expect((field as HTMLInputElement).value).toBe('Jeanne');
    expect(live.undo()).toBe(true);
    expect((screen.getByRole('textbox', { name: 'Prénom' }) as HTMLInputElement).value).toBe('');

    live.advance(2000);
    for (const letter of 'Jea') {
      await live.user.type(field, letter);
      live.advance(300);
    }
    live.advance(1000);
    for (const letter of 'nne') {
      await live.user.type(field, letter);
      live.advance(300);
    }
    live.undo();
    expect((field as HTMLInputElement).value).toBe('Jea');
  });

  it('a first name then a last name typed without pause are two steps; a select change is a step of its own', async () => {
    const live = renderLive((api) => <PersonSheet workspace={api} personId="node-6" />);
    await live.user.type(screen.getByRole('textbox', { name: 'Prénom' }), 'a');
    await live.user.type(screen.getByRole('textbox', { name: 'Nom' }), 'b');
    await live.user.selectOptions(screen.getByRole('combobox', { name: 'Genre (identité vécue)' }), 'Homme');
    live.undo();
    expect((screen.getByRole('combobox', { name: 'Genre (identité vécue)' }) as HTMLSelectElement).value).toBe('femme');
    live.undo();
    expect((screen.getByRole('textbox', { name: 'Nom' }) as HTMLInputElement).value).toBe('Durand');
    expect((screen.getByRole('textbox', { name: 'Prénom' }) as HTMLInputElement).value).toBe('Mariea');
  });

  it('deleting the second of three events renumbers the third and puts the focus on the card now in its place', async () => {
    const live = renderLive((api) => <PersonSheet workspace={api} personId="patient" />, { document: withEvents });
    await openSection(live.user, 'Chronologie');
    await live.user.click(screen.getByRole('button', { name: "Supprimer l'événement 2" }));
    expect(screen.queryByRole('button', { name: "Supprimer l'événement 3" })).toBeNull();
    const moved = screen.getByRole('textbox', { name: 'Date de l’événement 2' }) as HTMLInputElement;
    expect(moved.value).toBe('2010');
    expect(document.activeElement).toBe(moved);
    // The last card deleted: the focus goes to the one before.
    await live.user.click(screen.getByRole('button', { name: "Supprimer l'événement 2" }));
    expect(document.activeElement).toBe(screen.getByRole('textbox', { name: 'Date de l’événement 1' }));
    await live.user.click(screen.getByRole('button', { name: "Supprimer l'événement 1" }));
    expect(document.activeElement).toBe(screen.getByRole('button', { name: '+ Ajouter un événement' }));
    // A new card takes the focus on its date.
    await live.user.click(screen.getByRole('button', { name: '+ Ajouter un événement' }));
    expect(document.activeElement).toBe(screen.getByRole('textbox', { name: 'Date de l’événement 1' }));
  });

  it('closing the sheet with the focus inside gives the focus to the person’s symbol, or the canvas region when it is gone', async () => {
    const ws = testWorkspace({ document: withEvents, layout: false });
    const user = userEvent.setup();
    function Screen({ open, symbol }: { open: boolean; symbol: boolean }) {
      return (
        <div data-visite="canevas">
          {symbol && <div data-id="patient" tabIndex={0} aria-label="Alice" />}
          {open && <PersonSheet workspace={ws.api} personId="patient" />}
        </div>
      );
    }
    const { rerender } = render(<Screen open symbol />);
    await user.click(screen.getByRole('textbox', { name: 'Prénom' }));
    await user.keyboard('{Escape}');
    expect(ws.callsOf('closeSheet')).toHaveLength(1);
    rerender(<Screen open={false} symbol />);
    await Promise.resolve();
    expect(document.activeElement?.getAttribute('data-id')).toBe('patient');

    rerender(<Screen open symbol />);
    await user.click(screen.getByRole('button', { name: 'Supprimer' }));
    rerender(<Screen open={false} symbol={false} />);
    await Promise.resolve();
    expect(document.activeElement?.getAttribute('data-visite')).toBe('canevas');
  });

  it('after a confirmed deletion that left the focus on the page body, the canvas region takes it', async () => {
    const ws = testWorkspace({
      document: withEvents,
      layout: false,
      ops: {
        // As the confirmation dialog does: it closes, and its opener is gone with the person.
        deletePerson: async () => {
          (document.activeElement as HTMLElement | null)?.blur();
          return true;
        },
      },
    });
    const user = userEvent.setup();
    render(
      <div data-visite="canevas">
        <PersonSheet workspace={ws.api} personId="patient" />
      </div>,
    );
    await user.click(screen.getByRole('button', { name: 'Supprimer' }));
    await new Promise((resolve) => setTimeout(resolve, 5));
    expect(document.activeElement?.getAttribute('data-visite')).toBe('canevas');
  });

  it('the relation menus start empty again for another person', async () => {
    const ws = testWorkspace({ document: withEvents, layout: false });
    const user = userEvent.setup();
    const { rerender } = render(<PersonSheet workspace={ws.api} personId="patient" />);
    await openSection(user, 'Ajouter ou relier une personne');
    await user.click(screen.getByRole('button', { name: 'Frère' }));
    expect(screen.getByRole('textbox', { name: 'Prénom du nouveau membre' })).toBeTruthy();
    rerender(<PersonSheet workspace={ws.api} personId="node-8" />);
    expect(screen.queryByRole('textbox', { name: 'Prénom du nouveau membre' })).toBeNull();
    expect(within(screen.getByRole('group', { name: 'Ajouter une relation' })).getAllByRole('button')).toHaveLength(8);
  });
});
