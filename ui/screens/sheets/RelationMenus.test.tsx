// @vitest-environment happy-dom
import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it } from 'vitest';
import { fixtures } from '../../model/fixtures.ts';
import type { GenogramDocument } from '../../model/index.ts';
import type { WorkspaceOperations } from '../workspace/contracts.ts';
import { testWorkspace } from '../workspace/test-workspace.ts';
import { RelationMenu, initialForm, relativeRequest } from './RelationMenu.tsx';
import { TransversalMenu } from './TransversalMenu.tsx';

function drawRelation(document: GenogramDocument, personId: string, ops: Partial<WorkspaceOperations> = {}) {
  const ws = testWorkspace({ document, layout: false, ops });
  const user = userEvent.setup();
  render(<RelationMenu workspace={ws.api} personId={personId} />);
  return { ws, user };
}

function drawTransversal(document: GenogramDocument, personId: string, ops: Partial<WorkspaceOperations> = {}) {
  const ws = testWorkspace({ document, layout: false, ops });
  const user = userEvent.setup();
  render(<TransversalMenu workspace={ws.api} personId={personId} />);
  return { ws, user };
}

const kinds = () => within(screen.getByRole('group', { name: 'Ajouter une relation' }));

describe('relation menu: kinds and their guards', () => {
  it.each([
    ['a person with two parents', fixtures.coupleWithChildren, 'patient', { Père: 'Cette personne a déjà deux parents renseignés.', Mère: 'Cette personne a déjà deux parents renseignés.' }],
    ['a person without parents', fixtures.singlePerson, 'patient', { 'Demi-frère': "Ajoutez d'abord un père ou une mère à cette personne.", 'Demi-sœur': "Ajoutez d'abord un père ou une mère à cette personne." }],
    ['a person with one parent', fixtures.singleParent, 'patient', {}],
  ])('%s: blocked kinds are marked unavailable with their reason as description', (_name, doc, personId, blocked: Record<string, string>) => {
    drawRelation(doc, personId);
    const buttons = kinds().getAllByRole('button');
    expect(buttons.map((b) => b.textContent)).toEqual(['Père', 'Mère', 'Frère', 'Sœur', 'Demi-frère', 'Demi-sœur', 'Conjoint·e', 'Enfant']);
    for (const button of buttons) {
      const reason = blocked[button.textContent!];
      expect(button.getAttribute('aria-disabled')).toBe(reason ? 'true' : null);
      // Reachable by the keyboard and explained, not only by tooltip.
      expect(button.hasAttribute('disabled')).toBe(false);
      if (reason) expect(button).toHaveProperty('title', reason);
      const description = button.getAttribute('aria-describedby');
      expect(description ? document.getElementById(description)?.textContent : undefined).toBe(reason);
    }
  });

  it('activating a blocked kind does nothing', async () => {
    const { user, ws } = drawRelation(fixtures.coupleWithChildren, 'patient');
    await user.click(kinds().getByRole('button', { name: 'Père' }));
    kinds().getByRole('button', { name: 'Mère' }).focus();
    await user.keyboard('{Enter}');
    expect(screen.queryByRole('textbox', { name: 'Prénom du nouveau membre' })).toBeNull();
    expect(ws.calls).toEqual([]);
  });
});

describe('relation menu: choice, form and «Créer»', () => {
  it('a half-sister of a person whose parents are a couple asks first «Du côté de qui ?», then sends the chosen parent', async () => {
    const { user, ws } = drawRelation(fixtures.coupleWithChildren, 'patient', { addRelative: () => 'node-10' });
    await user.click(kinds().getByRole('button', { name: 'Demi-sœur' }));
    const choice = screen.getByRole('group', { name: 'Du côté de qui ?' });
    expect(within(choice).getAllByRole('button').map((b) => b.textContent)).toEqual(['Jean Martin', 'Marie Durand', 'Annuler']);
    await user.click(within(choice).getByRole('button', { name: 'Marie Durand' }));
    expect(screen.getByRole('heading', { name: 'Nouveau membre — Demi-sœur' })).toBeTruthy();
    expect(document.activeElement).toBe(screen.getByRole('textbox', { name: 'Prénom du nouveau membre' }));
    await user.keyboard('Inès');
    await user.click(screen.getByRole('button', { name: 'Créer' }));
    expect(ws.callsOf('addRelative')).toEqual([
      ['patient', 'demi-soeur', { firstName: 'Inès', lastName: 'Martin', gender: 'femme', birthDate: '', lifeSymbol: '', sharedParentId: 'node-6' }, 'sheet'],
    ]);
    // Back in the row, on the kind just used.
    expect(document.activeElement).toBe(kinds().getByRole('button', { name: 'Demi-sœur' }));
  });

  it('a child of a person with one union asks «Avec qui ?» and offers gender and clinical symbol', async () => {
    const { user, ws } = drawRelation(fixtures.coupleWithChildren, 'node-2', { addRelative: () => 'node-10' });
    await user.click(kinds().getByRole('button', { name: 'Enfant' }));
    await user.click(within(screen.getByRole('group', { name: 'Avec qui ?' })).getByRole('button', { name: 'Avec un·e autre partenaire (hors génogramme)' }));
    await user.type(screen.getByRole('textbox', { name: 'Prénom du nouveau membre' }), 'Noé');
    await user.selectOptions(screen.getByRole('combobox', { name: 'Genre du nouveau membre' }), 'Homme');
    await user.type(screen.getByRole('textbox', { name: 'Date de naissance du nouveau membre' }), 'vers 1990');
    await user.click(screen.getByRole('button', { name: 'Créer' }));
    expect(ws.callsOf('addRelative')[0]).toEqual([
      'node-2',
      'enfant',
      { firstName: 'Noé', lastName: 'Martin', gender: 'homme', birthDate: 'vers 1990', lifeSymbol: '', unionId: 'nouvelle-union' },
      'sheet',
    ]);
  });

  it.each([
    ['pere', { gender: false, symbol: false, lastName: 'Martin' }],
    ['frere', { gender: false, symbol: true, lastName: 'Martin' }],
    ['conjoint', { gender: true, symbol: false, lastName: '' }],
    ['enfant', { gender: true, symbol: true, lastName: 'Martin' }],
  ] as const)('the form of «%s» shows its fields and starts from the person’s last name', async (kind, shown) => {
    const { user } = drawRelation(fixtures.singlePerson, 'patient');
    const label = { pere: 'Père', frere: 'Frère', conjoint: 'Conjoint·e', enfant: 'Enfant' }[kind];
    await user.click(kinds().getByRole('button', { name: label }));
    expect(screen.queryByRole('combobox', { name: 'Genre du nouveau membre' }) !== null).toBe(shown.gender);
    expect(screen.queryByRole('combobox', { name: 'Symbole clinique du nouveau membre' }) !== null).toBe(shown.symbol);
    expect((screen.getByRole('textbox', { name: 'Nom du nouveau membre' }) as HTMLInputElement).value).toBe(shown.lastName);
    expect(initialForm(kind, 'Martin').lastName).toBe(shown.lastName);
  });

  it('the first name is required unless a clinical symbol is chosen', async () => {
    const { user, ws } = drawRelation(fixtures.singlePerson, 'patient', { addRelative: () => 'node-2' });
    await user.click(kinds().getByRole('button', { name: 'Frère' }));
    await user.click(screen.getByRole('button', { name: 'Créer' }));
    expect(ws.callsOf('addRelative')).toEqual([]);
    const first = screen.getByRole('textbox', { name: 'Prénom du nouveau membre' });
    expect(first.getAttribute('aria-invalid')).toBe('true');
    expect(document.activeElement).toBe(first);
    await user.selectOptions(screen.getByRole('combobox', { name: 'Symbole clinique du nouveau membre' }), 'Fausse couche (avortement spontané)');
    await user.click(screen.getByRole('button', { name: 'Créer' }));
    expect(ws.callsOf('addRelative')[0][2]).toMatchObject({ firstName: '', lifeSymbol: 'fausse-couche' });
  });

  it('a refusal keeps the form with what was typed; Escape goes back to the row', async () => {
    const { user } = drawRelation(fixtures.singlePerson, 'patient', { addRelative: () => null });
    await user.click(kinds().getByRole('button', { name: 'Conjoint·e' }));
    await user.type(screen.getByRole('textbox', { name: 'Prénom du nouveau membre' }), 'Sam');
    await user.click(screen.getByRole('button', { name: 'Créer' }));
    expect((screen.getByRole('textbox', { name: 'Prénom du nouveau membre' }) as HTMLInputElement).value).toBe('Sam');
    await user.keyboard('{Escape}');
    expect(screen.queryByRole('textbox', { name: 'Prénom du nouveau membre' })).toBeNull();
    expect(document.activeElement).toBe(kinds().getByRole('button', { name: 'Conjoint·e' }));
  });

  it('the request carries the preset gender of a kind and no symbol where the form has none', () => {
    const form = { firstName: ' Jo ', lastName: 'Roy ', gender: 'femme' as const, birthDate: '1950', lifeSymbol: 'ivg' as const };
    expect(relativeRequest('pere', form, null)).toEqual({ firstName: 'Jo', lastName: 'Roy', gender: 'homme', birthDate: '1950', lifeSymbol: '' });
  });
});

describe('transversal menu', () => {
  it('is absent when the person is alone in the genogram', () => {
    drawTransversal(fixtures.singlePerson, 'patient');
    expect(screen.queryByRole('button', { name: '+ Relier à une personne du génogramme' })).toBeNull();
  });

  it('lists the other persons sorted, focused first, and holds the submit button while no one is chosen', async () => {
    const { user } = drawTransversal(fixtures.coupleWithChildren, 'node-8');
    await user.click(screen.getByRole('button', { name: '+ Relier à une personne du génogramme' }));
    const list = screen.getByRole('combobox', { name: 'Personne à relier' });
    expect(document.activeElement).toBe(list);
    expect(within(list).getAllByRole('option').map((o) => o.textContent)).toEqual([
      '— Choisir une personne —',
      'Alice Martin',
      'Jean Martin',
      'Marie Durand',
    ]);
    expect(screen.getByRole('button', { name: 'Créer le lien' })).toHaveProperty('disabled', true);
  });

  type Step = [nature: string, other: string, extra: (user: ReturnType<typeof userEvent.setup>) => Promise<void>, submit: string, op: keyof WorkspaceOperations, args: unknown[]];
  const steps: Step[] = [
    ['Lien affectif', 'Alice Martin', async (u) => u.selectOptions(screen.getByRole('combobox', { name: 'Qualité de la relation' }), 'Négligence'), 'Créer le lien', 'linkPersons', ['node-8', 'patient', 'negligence', { origin: 'sheet' }]],
    ['Jumeaux / jumelles (monozygotes)', 'Alice Martin', async () => undefined, 'Créer le lien', 'linkPersons', ['node-8', 'patient', 'normale', { origin: 'sheet', structuralType: 'jumeaux-mono' }]],
    ['Conjoint·e (mettre en couple)', 'Alice Martin', async () => undefined, 'Créer le couple', 'makeCouple', ['node-8', 'patient', 'sheet']],
    ['Est le parent de cette personne', 'Alice Martin', async () => undefined, 'Rattacher', 'attachAsChild', ['node-8', 'patient', {}]],
    ['Est l’enfant de cette personne', 'Alice Martin', async () => undefined, 'Rattacher', 'attachAsChild', ['patient', 'node-8', {}]],
  ];

  it.each(steps)('«%s» with %s', async (nature, other, extra, submit, op, args) => {
    const answers: Partial<WorkspaceOperations> = { linkPersons: () => 'edge-99', makeCouple: () => 'union-99', attachAsChild: () => true };
    const { user, ws } = drawTransversal(fixtures.coupleWithChildren, 'node-8', answers);
    await user.click(screen.getByRole('button', { name: '+ Relier à une personne du génogramme' }));
    await user.selectOptions(screen.getByRole('combobox', { name: 'Personne à relier' }), other);
    await user.selectOptions(screen.getByRole('combobox', { name: 'Nature du lien' }), nature);
    await extra(user);
    await user.click(screen.getByRole('button', { name: submit }));
    expect(ws.calls.map((c) => [c.name, ...c.args])).toEqual([[op, ...args]]);
    // Reset and closed; the focus back on the opening button.
    expect(document.activeElement).toBe(screen.getByRole('button', { name: '+ Relier à une personne du génogramme' }));
  });

  it('a parent who descends from the person is refused with the reason, which holds «Rattacher»', async () => {
    const { user } = drawTransversal(fixtures.coupleWithChildren, 'node-2');
    await user.click(screen.getByRole('button', { name: '+ Relier à une personne du génogramme' }));
    await user.selectOptions(screen.getByRole('combobox', { name: 'Personne à relier' }), 'Alice Martin');
    await user.selectOptions(screen.getByRole('combobox', { name: 'Nature du lien' }), 'Est l’enfant de cette personne');
    expect(screen.getByText('Impossible : cela ferait descendre une personne d’elle-même.')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Rattacher' })).toHaveProperty('disabled', true);
  });

  it('attaching to a parent with a union offers its unions and names the parents the child leaves', async () => {
    const { user, ws } = drawTransversal(fixtures.remarriageWithHalfSiblings, 'node-12', { attachAsChild: () => true });
    await user.click(screen.getByRole('button', { name: '+ Relier à une personne du génogramme' }));
    await user.selectOptions(screen.getByRole('combobox', { name: 'Personne à relier' }), 'Lucie Bernard');
    await user.selectOptions(screen.getByRole('combobox', { name: 'Nature du lien' }), 'Est le parent de cette personne');
    const unions = screen.getByRole('combobox', { name: 'Union du parent' }) as HTMLSelectElement;
    expect([...unions.options].map((o) => o.textContent)).toEqual(['Avec Marc Bernard', 'Avec un·e autre partenaire (hors génogramme)']);
    expect(unions.value).toBe('union-9');
    expect(screen.getByText('Cette personne sera détachée de Marc Bernard et Anne Roux. Rien d’autre n’est modifié : notes et chronologie restent.')).toBeTruthy();
    await user.selectOptions(unions, 'Avec un·e autre partenaire (hors génogramme)');
    await user.click(screen.getByRole('button', { name: 'Rattacher' }));
    expect(ws.callsOf('attachAsChild')).toEqual([['node-12', 'patient', { unionId: 'nouvelle-union' }]]);
  });

  it('a couple request explains the new union; «Annuler» and Escape reset and close', async () => {
    const { user, ws } = drawTransversal(fixtures.coupleWithChildren, 'node-8');
    await user.click(screen.getByRole('button', { name: '+ Relier à une personne du génogramme' }));
    await user.selectOptions(screen.getByRole('combobox', { name: 'Personne à relier' }), 'Alice Martin');
    await user.selectOptions(screen.getByRole('combobox', { name: 'Nature du lien' }), 'Conjoint·e (mettre en couple)');
    expect(screen.getByText(/Crée une union \(mariage par défaut\)/)).toBeTruthy();
    await user.keyboard('{Escape}');
    expect(screen.queryByRole('combobox', { name: 'Personne à relier' })).toBeNull();
    await user.click(screen.getByRole('button', { name: '+ Relier à une personne du génogramme' }));
    expect((screen.getByRole('combobox', { name: 'Personne à relier' }) as HTMLSelectElement).value).toBe('');
    await user.click(screen.getByRole('button', { name: 'Annuler' }));
    expect(ws.calls).toEqual([]);
  });
});
