// @vitest-environment happy-dom
import { act, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it } from 'vitest';
import { fixtures } from '../../model/fixtures.ts';
import type { GenogramDocument } from '../../model/index.ts';
import { GenogramCanvas } from '../canvas/GenogramCanvas.tsx';
import type { WorkspaceView } from '../workspace/contracts.ts';
import { testWorkspace, type TestWorkspaceOptions } from '../workspace/test-workspace.ts';
import { Halo, nextGender, visibleHaloGroups, type HaloGroup, type HaloState } from './Halo.tsx';
import { giveElementsASize } from '../canvas/test-viewport.ts';


giveElementsASize();
function mountHalo(document: GenogramDocument, view: Partial<WorkspaceView>, options: Omit<TestWorkspaceOptions, 'document' | 'view'> = {}) {
  const ws = testWorkspace({ document, view, ...options });
  const user = userEvent.setup();
  const drawn = render(
    <div style={{ width: 900, height: 700 }}>
      <GenogramCanvas workspace={ws.api}>
        <Halo workspace={ws.api} />
      </GenogramCanvas>
    </div>,
  );
  const rerender = () =>
    drawn.rerender(
      <div style={{ width: 900, height: 700 }}>
        <GenogramCanvas workspace={ws.api}>
          <Halo workspace={ws.api} />
        </GenogramCanvas>
      </div>,
    );
  return { ws, user, rerender };
}

function shownGroups(): HaloGroup[] {
  const all: HaloGroup[] = ['parents', 'partner', 'actions', 'link', 'child'];
  return all.filter((group) => document.querySelector(`.dd-halo--${group}`) !== null);
}

describe('which groups of the halo are shown', () => {
  const closed: HaloState = { menu: null, choice: null, abuse: null, sheetOpen: false, canLink: true };
  const childChoice = { kind: 'enfant' as const, choices: { key: 'unionId' as const, prompt: 'Avec qui ?', options: [] } };
  const siblingChoice = { kind: 'demi-frere' as const, choices: { key: 'sharedParentId' as const, prompt: 'Du côté de qui ?', options: [] } };

  it.each<[string, Partial<HaloState>, HaloGroup[]]>([
    ['nothing open', {}, ['parents', 'partner', 'actions', 'link', 'child']],
    ['the sheet open', { sheetOpen: true }, ['parents', 'partner', 'link', 'child']],
    ['a single person in the document', { canLink: false }, ['parents', 'partner', 'actions', 'child']],
    ['the link menu open', { menu: 'link' }, ['link']],
    ['an abuse waiting for its role', { abuse: 'negligence' }, ['link']],
    ['the parents menu open', { menu: 'parents' }, ['parents']],
    ['a choice pending for a child', { choice: childChoice }, ['child']],
    ['a choice pending for a half-sibling', { choice: siblingChoice }, ['parents']],
    ['the link menu open while a choice is pending (first row wins)', { menu: 'link', choice: childChoice }, ['link']],
  ])('%s', (_case, state, groups) => {
    expect([...visibleHaloGroups({ ...closed, ...state })].sort()).toEqual([...groups].sort());
  });

  it('draws the groups the table gives, and only those, around the selected person', async () => {
    const { user } = mountHalo(fixtures.coupleWithChildren, { selectedPersonId: 'patient' });
    expect(shownGroups()).toEqual(['parents', 'partner', 'actions', 'link', 'child']);
    await user.click(screen.getByRole('button', { name: 'Parents / fratrie' }));
    expect(shownGroups()).toEqual(['parents']);
  });

  it('shows no halo without a selected person', () => {
    mountHalo(fixtures.coupleWithChildren, { selectedPersonId: null });
    expect(shownGroups()).toEqual([]);
  });

  it('shows no halo for a person whose branch is folded away', () => {
    // Hugo holds to the family only through his father Marc, whose branch is folded.
    mountHalo(fixtures.remarriageWithHalfSiblings, { selectedPersonId: 'node-8', folded: new Set(['node-2']) });
    expect(shownGroups()).toEqual([]);
  });

  it('has no link button when the document holds a single person', () => {
    mountHalo(fixtures.singlePerson, { selectedPersonId: 'patient' });
    expect(screen.queryByRole('button', { name: 'Lien' })).toBeNull();
    expect(screen.getByRole('button', { name: 'Conjoint·e' })).toBeTruthy();
  });
});

describe('keyboard selection', () => {
  it('gives the first button the focus when the person is selected from the keyboard, and only then', async () => {
    const { ws, rerender } = mountHalo(fixtures.coupleWithChildren, { selectedPersonId: 'patient' });
    const first = screen.getByRole('button', { name: 'Parents / fratrie' });
    expect(document.activeElement).not.toBe(first);
    ws.update({ view: { haloFocusRequest: ws.api.view.haloFocusRequest + 1 } });
    rerender();
    await act(() => new Promise((done) => requestAnimationFrame(() => done(undefined))));
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Parents / fratrie' }));
  });
});

describe('guards of the parents menu', () => {
  it('marks father and mother unavailable with the reason as description when both parents exist, and ignores them', async () => {
    const { ws, user } = mountHalo(fixtures.coupleWithChildren, { selectedPersonId: 'patient' });
    await user.click(screen.getByRole('button', { name: 'Parents / fratrie' }));
    for (const name of ['Père', 'Mère']) {
      const entry = screen.getByRole('button', { name });
      expect(entry.getAttribute('aria-disabled')).toBe('true');
      expect(entry.hasAttribute('disabled')).toBe(false);
      expect(entry.getAttribute('aria-describedby')).toBeTruthy();
      expect(document.getElementById(entry.getAttribute('aria-describedby')!)?.textContent).toBe(
        'Cette personne a déjà deux parents renseignés.',
      );
      await user.click(entry);
      entry.focus();
      await user.keyboard('{Enter}');
    }
    expect(ws.callsOf('addRelative')).toEqual([]);
  });

  it('marks half-siblings unavailable until the person has a parent', async () => {
    const { ws, user } = mountHalo(fixtures.singlePerson, { selectedPersonId: 'patient' });
    await user.click(screen.getByRole('button', { name: 'Parents / fratrie' }));
    const entry = screen.getByRole('button', { name: 'Demi-frère' });
    expect(entry.getAttribute('aria-disabled')).toBe('true');
    expect(document.getElementById(entry.getAttribute('aria-describedby')!)?.textContent).toBe(
      "Ajoutez d'abord un père ou une mère à cette personne.",
    );
    await user.click(entry);
    expect(ws.callsOf('addRelative')).toEqual([]);
    expect(screen.getByRole('button', { name: 'Père' }).getAttribute('aria-disabled')).toBeNull();
  });
});

describe('quick adds', () => {
  const blank = { firstName: '', birthDate: '', lifeSymbol: '' };

  it.each([
    ['Père', 'pere', { lastName: 'Martin', gender: 'homme' }],
    ['Mère', 'mere', { lastName: 'Martin', gender: 'femme' }],
    ['Frère', 'frere', { lastName: 'Martin', gender: 'homme' }],
    ['Sœur', 'soeur', { lastName: 'Martin', gender: 'femme' }],
  ])('"%s" from the parents menu adds a %s with the family name and its gender', async (label, kind, expected) => {
    const { ws, user } = mountHalo(fixtures.singlePerson, { selectedPersonId: 'patient' });
    await user.click(screen.getByRole('button', { name: 'Parents / fratrie' }));
    await user.click(screen.getByRole('button', { name: label }));
    expect(ws.callsOf('addRelative')).toEqual([['patient', kind, { ...blank, ...expected }, 'halo']]);
    // The menu closes once the entry is chosen.
    expect(screen.queryByRole('button', { name: label })).toBeNull();
  });

  it('adds a partner without the family name or a gender', async () => {
    const { ws, user } = mountHalo(fixtures.singlePerson, { selectedPersonId: 'patient' });
    await user.click(screen.getByRole('button', { name: 'Conjoint·e' }));
    expect(ws.callsOf('addRelative')).toEqual([['patient', 'conjoint', { ...blank, lastName: '', gender: '' }, 'halo']]);
  });

  it('adds a child at once to a person without a union', async () => {
    const { ws, user } = mountHalo(fixtures.singlePerson, { selectedPersonId: 'patient' });
    await user.click(screen.getByRole('button', { name: 'Enfant' }));
    expect(ws.callsOf('addRelative')).toEqual([['patient', 'enfant', { ...blank, lastName: 'Martin', gender: '' }, 'halo']]);
  });

  it('asks "Avec qui ?" below the person for a child of a partner, and passes the chosen union', async () => {
    const { ws, user } = mountHalo(fixtures.coupleWithChildren, { selectedPersonId: 'node-2' });
    await user.click(screen.getByRole('button', { name: 'Enfant' }));
    expect(ws.callsOf('addRelative')).toEqual([]);
    const list = screen.getByRole('group', { name: 'Avec qui ?' });
    expect(list.closest('.dd-halo--child')).not.toBeNull();
    expect(within(list).getAllByRole('button').map((b) => b.textContent)).toEqual([
      'Avec Marie Durand',
      'Avec un·e autre partenaire (hors génogramme)',
      'Annuler',
    ]);
    expect(shownGroups()).toEqual(['child']);
    await user.click(within(list).getByRole('button', { name: 'Avec Marie Durand' }));
    expect(ws.callsOf('addRelative')).toEqual([['node-2', 'enfant', { ...blank, lastName: 'Martin', gender: '', unionId: 'union-3' }, 'halo']]);
  });

  it('asks "Du côté de qui ?" above the person for a half-sibling and passes the shared parent', async () => {
    const { ws, user } = mountHalo(fixtures.coupleWithChildren, { selectedPersonId: 'patient' });
    await user.click(screen.getByRole('button', { name: 'Parents / fratrie' }));
    await user.click(screen.getByRole('button', { name: 'Demi-sœur' }));
    const list = screen.getByRole('group', { name: 'Du côté de qui ?' });
    expect(list.closest('.dd-halo--parents')).not.toBeNull();
    await user.click(within(list).getByRole('button', { name: 'Marie Durand' }));
    expect(ws.callsOf('addRelative')).toEqual([
      ['patient', 'demi-soeur', { ...blank, lastName: 'Martin', gender: 'femme', sharedParentId: 'node-6' }, 'halo'],
    ]);
  });

  it('names the options as the drawing does when anonymisation is on', async () => {
    const { user } = mountHalo(fixtures.coupleWithChildren, { selectedPersonId: 'node-2', anonymisation: 'codes' });
    await user.click(screen.getByRole('button', { name: 'Enfant' }));
    const list = screen.getByRole('group', { name: 'Avec qui ?' });
    expect(list.textContent).not.toContain('Marie');
    expect(list.textContent).not.toContain('Durand');
  });

  it('"Annuler" and Escape close a choice list without adding anyone, and hand the focus back to its opener', async () => {
    const { ws, user } = mountHalo(fixtures.coupleWithChildren, { selectedPersonId: 'node-2' });
    await user.click(screen.getByRole('button', { name: 'Enfant' }));
    await user.click(screen.getByRole('button', { name: 'Annuler' }));
    expect(screen.queryByRole('group', { name: 'Avec qui ?' })).toBeNull();
    await user.click(screen.getByRole('button', { name: 'Enfant' }));
    expect(document.activeElement?.textContent).toBe('Avec Marie Durand');
    let reachedWindow = false;
    const listener = (event: KeyboardEvent) => {
      if (event.key === 'Escape') reachedWindow = true;
    };
    window.addEventListener('keydown', listener);
    await user.keyboard('{Escape}');
    window.removeEventListener('keydown', listener);
    await act(() => new Promise((done) => requestAnimationFrame(() => done(undefined))));
    expect(screen.queryByRole('group', { name: 'Avec qui ?' })).toBeNull();
    expect(reachedWindow).toBe(false);
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Enfant' }));
    expect(ws.callsOf('addRelative')).toEqual([]);
  });
});

describe('actions toolbar', () => {
  it.each([
    ['homme', 'femme'],
    ['femme', ''],
    ['', 'homme'],
    ['non-binaire', 'homme'],
  ])('the gender cycle goes from "%s" to "%s"', (from, to) => {
    expect(nextGender(from)).toBe(to);
  });

  it.each([
    ['Jean (homme)', 'node-2', 'H', 'Changer le genre, actuellement homme', 'femme'],
    ['Marie (femme)', 'node-6', 'F', 'Changer le genre, actuellement femme', ''],
  ])('the gender button of %s shows its letter and sets the next gender', async (_who, id, letter, name, next) => {
    const { ws, user } = mountHalo(fixtures.coupleWithChildren, { selectedPersonId: id });
    const button = screen.getByRole('button', { name });
    expect(button.textContent).toBe(letter);
    await user.click(button);
    expect(ws.callsOf('editIdentity')).toEqual([[id, 'gender', next]]);
  });

  it('renames, pins, opens the sheet and deletes the selected person', async () => {
    const { ws, user } = mountHalo(fixtures.coupleWithChildren, { selectedPersonId: 'node-8' });
    const toolbar = screen.getByRole('toolbar', { name: 'Actions sur la personne' });
    await user.click(within(toolbar).getByRole('button', { name: 'Renommer la personne' }));
    const pin = within(toolbar).getByRole('button', { name: 'Fixer la position' });
    expect(pin.getAttribute('aria-pressed')).toBe('false');
    await user.click(pin);
    await user.click(within(toolbar).getByRole('button', { name: 'Fiche' }));
    expect(ws.callsOf('startRename')).toEqual([['node-8']]);
    expect(ws.callsOf('editPersonField')).toEqual([['node-8', 'pinned', true]]);
    expect(ws.callsOf('openSheet')).toEqual([['node-8']]);
  });

  it('shows a pinned person as pinned, and unpins it', async () => {
    const { ws, user } = mountHalo(fixtures.pinnedPerson, { selectedPersonId: 'node-6' });
    const pin = screen.getByRole('button', { name: 'Position fixée, libérer' });
    expect(pin.getAttribute('aria-pressed')).toBe('true');
    await user.click(pin);
    expect(ws.callsOf('editPersonField')).toEqual([['node-6', 'pinned', false]]);
  });

  it('hides the toolbar while the sheet is open', () => {
    mountHalo(fixtures.coupleWithChildren, { selectedPersonId: 'patient', sheetOpen: true });
    expect(screen.queryByRole('toolbar', { name: 'Actions sur la personne' })).toBeNull();
  });

  // Marc's second union (Claire and their son Hugo) holds to the patient only through him: a branch of two persons.
  // The patient's own parents hold through their union, and a branch of one person is not offered.
  it.each([
    ['the father who brought a second family', 'node-2', 'Replier la branche : 2 personnes'],
    ['the patient', 'patient', null],
    ['the second wife', 'node-12', null],
    ['the mother', 'node-6', null],
  ])('offers folding on %s only when a branch hangs from that person', (_who, id, name) => {
    mountHalo(fixtures.remarriageWithHalfSiblings, { selectedPersonId: id });
    const toolbar = screen.getByRole('toolbar', { name: 'Actions sur la personne' });
    const fold = within(toolbar).queryByRole('button', { name: /^Replier la branche|^Branche repliée/ });
    expect(fold?.getAttribute('aria-label') ?? null).toBe(name);
  });

  it('folds the branch, and shows it folded with the number of persons it hides, then unfolds it', async () => {
    const open = mountHalo(fixtures.remarriageWithHalfSiblings, { selectedPersonId: 'node-2' });
    const fold = screen.getByRole('button', { name: 'Replier la branche : 2 personnes' });
    expect(fold.getAttribute('aria-pressed')).toBe('false');
    expect(fold.getAttribute('title')).toBe('Replier les 2 personnes qui ne tiennent au génogramme que par elle. Le reste du dessin ne bouge pas.');
    await open.user.click(fold);
    expect(open.ws.callsOf('setFolded')).toEqual([['node-2', true]]);
    open.ws.update({ view: { folded: new Set(['node-2']) } });
    open.rerender();
    const unfold = screen.getByRole('button', { name: 'Branche repliée : 2 personnes. Cliquer pour déplier.' });
    expect(unfold.getAttribute('aria-pressed')).toBe('true');
    expect(unfold.getAttribute('title')).toBe('Déplier les 2 personnes venues avec cette personne.');
    await open.user.click(unfold);
    expect(open.ws.callsOf('setFolded')).toEqual([
      ['node-2', true],
      ['node-2', false],
    ]);
  });

  it('gives the focus to the canvas, not the page, once the person is deleted', async () => {
    const { ws, user } = mountHalo(fixtures.coupleWithChildren, { selectedPersonId: 'node-8' }, { ops: { deletePerson: async () => true } });
    await user.click(screen.getByRole('button', { name: 'Supprimer cette personne' }));
    await act(() => Promise.resolve());
    expect(ws.callsOf('deletePerson')).toEqual([['node-8']]);
    expect(document.activeElement?.classList.contains('dd-canvas')).toBe(true);
  });
});

describe('link menu and link mode', () => {
  it('starts link mode for a couple, a quality, or an abuse with the role of the person', async () => {
    const { ws, user } = mountHalo(fixtures.coupleWithChildren, { selectedPersonId: 'patient' });
    const open = () => user.click(screen.getByRole('button', { name: 'Lien' }));

    await open();
    expect(screen.getByRole('group', { name: 'Choisir le lien à tracer' }).closest('[data-visite="menu-lien"]')).not.toBeNull();
    await user.click(screen.getByRole('button', { name: 'Mettre en couple' }));
    await open();
    await user.click(screen.getByRole('button', { name: 'Conflictuelle' }));
    await open();
    await user.click(screen.getByRole('button', { name: 'Violence physique' }));
    const roles = screen.getByRole('group', { name: 'Violence physique — rôle de Alice' });
    expect(within(roles).getAllByRole('button').map((b) => b.textContent)).toEqual(['Auteur', 'Victime', 'Réciproque', 'Retour']);
    await user.click(within(roles).getByRole('button', { name: 'Victime' }));

    expect(ws.callsOf('startLinkMode')).toEqual([
      [{ kind: 'union', label: 'Mise en couple' }],
      [{ kind: 'direct', value: 'conflictuelle', label: 'Conflictuelle' }],
      [{ kind: 'direct', value: 'violence-physique', label: 'Violence physique', direction: 'bToA' }],
    ]);
    // Starting link mode closes the menus.
    expect(screen.queryByRole('group', { name: 'Choisir le lien à tracer' })).toBeNull();
  });

  it('offers every quality, "normale" included, and every abuse kind', async () => {
    const { user } = mountHalo(fixtures.coupleWithChildren, { selectedPersonId: 'patient' });
    await user.click(screen.getByRole('button', { name: 'Lien' }));
    expect(within(screen.getByRole('group', { name: 'Qualité de la relation' })).getAllByRole('button')).toHaveLength(10);
    expect(screen.getByRole('button', { name: 'Neutre (non qualifiée)' })).toBeTruthy();
    expect(within(screen.getByRole('group', { name: 'Maltraitance' })).getAllByRole('button')).toHaveLength(4);
  });

  it('"Retour" goes back from the roles to the link menu', async () => {
    const { user } = mountHalo(fixtures.coupleWithChildren, { selectedPersonId: 'patient' });
    await user.click(screen.getByRole('button', { name: 'Lien' }));
    await user.click(screen.getByRole('button', { name: 'Négligence' }));
    await user.click(screen.getByRole('button', { name: 'Retour' }));
    expect(screen.getByRole('group', { name: 'Choisir le lien à tracer' })).toBeTruthy();
  });

  it('names an anonymous person "cette personne" in the role heading', async () => {
    const { user } = mountHalo(fixtures.coupleWithChildren, { selectedPersonId: 'patient', anonymisation: 'codes' });
    await user.click(screen.getByRole('button', { name: 'Lien' }));
    await user.click(screen.getByRole('button', { name: 'Négligence' }));
    expect(screen.getByRole('group', { name: /^Négligence — rôle de / }).getAttribute('aria-label')).not.toContain('Alice');
  });
});
