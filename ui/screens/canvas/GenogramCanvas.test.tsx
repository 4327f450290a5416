// @vitest-environment happy-dom
import { act, fireEvent, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { applyLayoutResult, layoutGenogram } from '../../layout/index.ts';
import { fixtures } from '../../model/fixtures.ts';
import { direct } from '../../model/test-helpers.ts';
import type { GenogramDocument, PersonNode } from '../../model/index.ts';
import { TOUR_TARGET_ABSENT_EVENT, type CanvasController, type WorkspaceView } from '../workspace/contracts.ts';
import { testWorkspace, type TestWorkspaceOptions } from '../workspace/test-workspace.ts';
import { GenogramCanvas } from './GenogramCanvas.tsx';
import { giveElementsASize } from './test-viewport.ts';


giveElementsASize();
/** Sizes as the canvas would have measured them (happy-dom measures nothing; unmeasured symbols stay hidden). */
function measuredSizes(document: GenogramDocument): Map<string, { width: number; height: number }> {
  return new Map(document.nodes.map((n) => [n.id, n.type === 'union' ? { width: 24, height: 24 } : { width: 60, height: 78 }]));
}

function mount(document: GenogramDocument, view: Partial<WorkspaceView> = {}, options: Omit<TestWorkspaceOptions, 'document' | 'view'> = {}) {
  const ws = testWorkspace({ document, view, sizes: measuredSizes(document), ...options });
  const user = userEvent.setup();
  const drawn = render(
    <div style={{ width: 900, height: 700 }}>
      <GenogramCanvas workspace={ws.api} />
    </div>,
  );
  return { ws, user, container: drawn.container };
}

/** Whether a node is drawn (only what is in view is). */
function drawn(container: HTMLElement, id: string): boolean {
  return [...container.querySelectorAll('.react-flow__node')].some((e) => e.getAttribute('data-id') === id);
}

/** The fixture laid out as the workspace would show it, one person then carried `by` canvas points away. */
function laidOutWithMoved(document: GenogramDocument, id: string, by: { x: number; y: number }): GenogramDocument {
  const placed = applyLayoutResult(document, layoutGenogram(document.nodes, document.edges, document.ordreDisposition));
  return {
    ...placed,
    nodes: placed.nodes.map((n) => (n.id === id ? { ...n, position: { x: n.position.x + by.x, y: n.position.y + by.y } } : n)),
  };
}

const nextFrames = (count = 2) =>
  act(async () => {
    for (let i = 0; i < count; i += 1) await new Promise((done) => requestAnimationFrame(() => done(undefined)));
  });

function card(container: HTMLElement, id: string): HTMLElement {
  const element = [...container.querySelectorAll<HTMLElement>('.react-flow__node')].find((e) => e.getAttribute('data-id') === id);
  if (!element) throw new Error(`no node ${id}`);
  return element;
}

function withIdentity(document: GenogramDocument, id: string, change: Partial<PersonNode['data']['metadata']['identity']>, meta: Partial<PersonNode['data']['metadata']> = {}): GenogramDocument {
  return {
    ...document,
    nodes: document.nodes.map((n) =>
      n.id === id && n.type === 'genogram'
        ? { ...n, data: { metadata: { ...n.data.metadata, ...meta, identity: { ...n.data.metadata.identity, ...change } } } }
        : n,
    ),
  };
}

/** A family drawn (the couple with children unless told) and the view fitted; `redraw` hands the canvas a changed
 * document or view. */
async function drawAndFit(options: TestWorkspaceOptions = {}) {
  const document = options.document ?? fixtures.coupleWithChildren;
  const ws = testWorkspace({ sizes: measuredSizes(document), ...options, document });
  const frame = (api: typeof ws.api) => (
    <div style={{ width: 900, height: 700 }}>
      <GenogramCanvas workspace={api} />
    </div>
  );
  const { container, rerender } = render(frame(ws.api));
  await nextFrames();
  return { container, redraw: (changes: Parameters<typeof ws.update>[0]) => rerender(frame(ws.update(changes))) };
}

describe('canvas clicks go to the workspace operations', () => {
  it('selects a person, its couple through the union point, and clears on the empty canvas', async () => {
    const { ws, container } = mount(fixtures.coupleWithChildren);
    fireEvent.click(card(container, 'node-8'));
    fireEvent.click(card(container, 'union-3'));
    fireEvent.click(container.querySelector('.react-flow__pane')!);
    expect(ws.callsOf('selectPerson')).toEqual([['node-8']]);
    expect(ws.callsOf('selectUnion')).toEqual([['union-3']]);
    expect(ws.callsOf('clearSelection')).toEqual([[]]);
  });

  it('opens the sheet on a double-click', async () => {
    const { ws, container } = mount(fixtures.coupleWithChildren);
    fireEvent.doubleClick(card(container, 'node-6'));
    expect(ws.callsOf('selectPerson')).toContainEqual(['node-6', { openSheet: true }]);
  });

  it('completes link mode on a click on a person instead of selecting it', async () => {
    const { ws, container } = mount(fixtures.coupleWithChildren, {
      selectedPersonId: 'patient',
      pendingLink: { kind: 'direct', value: 'proche', label: 'Proche' },
    });
    fireEvent.click(card(container, 'node-8'));
    expect(ws.callsOf('completeLinkMode')).toEqual([['node-8']]);
    expect(ws.callsOf('selectPerson')).toEqual([]);
    expect(container.querySelector('.dd-canvas--link-mode')).not.toBeNull();
  });

  it('selects a household by its stored label from the frame label, without clearing the selection', async () => {
    const document = withIdentity(fixtures.coupleWithChildren, 'patient', {}, { household: 'Foyer Martin' });
    const { ws, user } = mount(document, { anonymisation: 'codes' });
    const label = screen.getByRole('button', { name: /Gérer ce foyer/ });
    expect(label.textContent).not.toBe('Foyer Martin');
    await user.click(label);
    expect(ws.callsOf('selectHousehold')).toEqual([['Foyer Martin']]);
    expect(ws.callsOf('clearSelection')).toEqual([]);
  });
});

describe('a household frame that would hold someone else', () => {
  it('follows its members and leaves the brother out, with one title to reach', async () => {
    //   Jean ═ Marie      Marie and her daughter Alice live together; Paul, under his mother, does not: a box
    //   Alice  Paul       around Marie and Alice would hold him (pinned there, the layout cannot move him out)
    let document = laidOutWithMoved(fixtures.coupleWithChildren, 'node-2', { x: 0, y: 0 });
    for (const id of ['node-6', 'patient']) document = withIdentity(document, id, {}, { household: 'Chez Marie' });
    document = withIdentity(document, 'node-8', {}, { pinned: true });
    const { container, ws, user } = mount(document);
    const frame = container.querySelector<HTMLElement>('[data-foyer="Chez Marie"]')!;
    expect(frame.classList.contains('dd-household--outlined')).toBe(true);
    expect(frame.querySelector('svg path')?.getAttribute('d')).toMatch(/^M.*Z$/);
    const titles = screen.getAllByRole('button', { name: /Gérer ce foyer/ });
    expect(titles).toHaveLength(1);
    await user.click(titles[0]);
    expect(ws.callsOf('selectHousehold')).toEqual([['Chez Marie']]);
  });
});

describe('the name typed on a symbol', () => {
  const renaming = (extra: Partial<WorkspaceView> = {}) =>
    mount(fixtures.coupleWithChildren, { selectedPersonId: 'node-8', renamingPersonId: 'node-8', ...extra });

  it('opens focused and selected on the real first name, even when the drawing is anonymised', async () => {
    renaming({ anonymisation: 'codes' });
    const field = screen.getByRole('textbox', { name: 'Prénom de la personne' }) as HTMLInputElement;
    await act(() => new Promise((done) => requestAnimationFrame(() => done(undefined))));
    expect(field.value).toBe('Paul');
    expect(document.activeElement).toBe(field);
    expect(field.getAttribute('autocomplete')).toBe('off');
    expect(field.getAttribute('data-visite')).toBe('saisie-prenom');
    expect(field.placeholder).toBe('Prénom');
    expect(field.classList.contains('nodrag')).toBe(true);
  });

  it('commits with Enter, keeping the keys away from the window', async () => {
    const { ws, user } = renaming();
    const field = screen.getByRole('textbox', { name: 'Prénom de la personne' });
    let reachedWindow = 0;
    const listener = () => (reachedWindow += 1);
    window.addEventListener('keydown', listener);
    await user.clear(field);
    await user.type(field, ' Zoé {Enter}');
    window.removeEventListener('keydown', listener);
    expect(ws.callsOf('commitRename')).toEqual([[' Zoé ']]);
    expect(ws.callsOf('cancelRename')).toEqual([]);
    expect(reachedWindow).toBe(0);
    // The keyboard stays on the person's symbol, not on the page.
    expect(document.activeElement?.getAttribute('data-id')).toBe('node-8');
  });

  it('cancels with Escape', async () => {
    const { ws, user } = renaming();
    await user.type(screen.getByRole('textbox', { name: 'Prénom de la personne' }), 'xyz{Escape}');
    expect(ws.callsOf('cancelRename')).toEqual([[]]);
    expect(ws.callsOf('commitRename')).toEqual([]);
  });

  it('commits what was typed when the field is left', async () => {
    const { ws, user } = renaming();
    const field = screen.getByRole('textbox', { name: 'Prénom de la personne' });
    await user.type(field, 'e');
    fireEvent.blur(field);
    expect(ws.callsOf('commitRename')).toEqual([['Paule']]);
  });

  it('does not select or drag the person when the field is clicked', async () => {
    const { ws, user } = renaming();
    await user.click(screen.getByRole('textbox', { name: 'Prénom de la personne' }));
    expect(ws.callsOf('selectPerson')).toEqual([]);
    expect(ws.callsOf('dragStart')).toEqual([]);
  });
});

describe('what a person card shows', () => {
  it('marks the index patient for the tour, and carries the description as its accessible name', () => {
    const { container } = mount(fixtures.coupleWithChildren);
    const patient = card(container, 'patient');
    expect(patient.querySelector('[data-visite="canevas-patient"]')).not.toBeNull();
    expect(card(container, 'node-8').querySelector('[data-visite="canevas-patient"]')).toBeNull();
    expect(patient.getAttribute('aria-label')).toBe('Alice Martin, femme, née en 1980');
    expect(patient.getAttribute('aria-roledescription')).toBe('personne');
    expect(patient.tabIndex).toBe(0);
    expect(card(container, 'union-3').getAttribute('aria-label')).toBe('Point d’union du couple');
    expect(card(container, 'union-3').hasAttribute('tabindex')).toBe(false);
  });

  it('dims persons outside the highlighted analysis category, with their marker', () => {
    const document = withIdentity(fixtures.coupleWithChildren, 'node-2', { clinical: ['addiction'] });
    const ws = testWorkspace({ document, view: { analysisOpen: true } });
    const key = ws.api.displayed.analysis!.compteurs.find((c) => c.noeuds.includes('node-2'))!.cle;
    const view = ws.update({ view: { activeCategory: key } });
    const { container } = render(
      <div style={{ width: 900, height: 700 }}>
        <GenogramCanvas workspace={view} />
      </div>,
    );
    const dimmed = card(container, 'node-6').querySelector<HTMLElement>('.dd-person')!;
    expect(dimmed.getAttribute('data-estompe')).toBe('1');
    expect(dimmed.style.opacity).toBe('0.18');
    const kept = card(container, 'node-2').querySelector<HTMLElement>('.dd-person')!;
    expect(kept.hasAttribute('data-estompe')).toBe(false);
    expect(kept.querySelector('[role="img"][aria-label^="Analyse : "]')).not.toBeNull();
  });

  it('shows the padlock of a pinned person, the event letters, and "Sans nom" in italics', () => {
    let document = withIdentity(fixtures.pinnedPerson, 'node-2', { firstName: '', lastName: '' });
    document = withIdentity(document, 'patient', {}, { timeline: [{ type: 'sante', date: '1990', description: '' }, { type: 'sante', date: '', description: '' }] });
    const { container } = mount(document);
    expect(card(container, 'node-6').querySelector('.dd-person__padlock')).not.toBeNull();
    expect(card(container, 'patient').querySelector('.dd-person__padlock')).toBeNull();
    const badges = card(container, 'patient').querySelector('.dd-person__badges')!;
    expect(badges.getAttribute('aria-label')).toBe('Événements : Santé, hospitalisation (2) — 1990');
    expect(badges.textContent).toBe('S');
    const nameless = card(container, 'node-2').querySelector('.dd-person__name')!;
    expect(nameless.textContent).toBe('Sans nom');
    expect(nameless.classList.contains('dd-person__name--absent')).toBe(true);
  });

  it('hides the event letters when the workspace hides events', () => {
    const document = withIdentity(fixtures.singlePerson, 'patient', {}, { timeline: [{ type: 'deuil', date: '2001', description: '' }] });
    const { container } = mount(document, { eventsShown: false });
    expect(card(container, 'patient').querySelector('.dd-person__badges')).toBeNull();
  });

  it('sets a long first and last name on two lines', () => {
    const document = withIdentity(fixtures.singlePerson, 'patient', { firstName: 'Marie-Charlotte', lastName: 'de Montmorency' });
    const { container } = mount(document);
    const lines = [...card(container, 'patient').querySelectorAll('.dd-person__name-line')].map((l) => l.textContent);
    expect(lines).toEqual(['Marie-Charlotte', 'de Montmorency']);
  });
});

describe('the canvas itself', () => {
  it('hides the canvas library attribution and labels its zoom controls', () => {
    const { container } = mount(fixtures.coupleWithChildren);
    expect(container.querySelector('.react-flow__attribution')).toBeNull();
    expect(screen.getByRole('button', { name: 'Zoom avant' })).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Voir tout le schéma' })).toBeTruthy();
  });

  it('registers a controller that focuses a symbol by its id, whatever characters the id holds', () => {
    const odd = 'node-"]\\x';
    const document: GenogramDocument = {
      ...fixtures.singlePerson,
      nodes: [...fixtures.singlePerson.nodes, { ...(fixtures.singlePerson.nodes[0] as PersonNode), id: odd, data: { metadata: { ...(fixtures.singlePerson.nodes[0] as PersonNode).data.metadata, isPatient: false } } }],
    };
    let controller: CanvasController | null = null;
    const { container } = mount(document, {}, { ops: { registerCanvas: (c: CanvasController) => ((controller = c), () => undefined) } });
    expect(controller).not.toBeNull();
    act(() => controller!.focusNode(odd));
    expect(document && globalThis.document.activeElement).toBe(card(container, odd));
  });
});

describe('lines named by their kind', () => {
  const withLink = (data: Parameters<typeof direct>[3]): GenogramDocument => ({
    ...fixtures.coupleWithChildren,
    edges: [...fixtures.coupleWithChildren.edges, direct('edge-20', 'node-8', 'patient', { structuralType: 'normal', ...data })],
  });

  it('names a direct line by its quality, or its abuse kind and who acts on whom, and follows a change of kind', async () => {
    const { redraw } = await drawAndFit({ document: withLink({ emotionalType: 'conflictuelle' }) });
    expect(screen.getByRole('group', { name: 'Relation conflictuelle entre Paul Martin et Alice Martin' })).toBeTruthy();
    redraw({ document: withLink({ emotionalType: 'violence-physique', direction: 'bToA' }) });
    await nextFrames();
    expect(screen.getByRole('group', { name: 'Violence physique de Alice Martin envers Paul Martin' })).toBeTruthy();
    expect(screen.queryByRole('group', { name: /^Relation conflictuelle/ })).toBeNull();
  });
});

describe('the view follows a person it must show', () => {
  // The glide is skipped, as for a user who asks for reduced motion.
  const reduceMotion = () =>
    vi.spyOn(window, 'matchMedia').mockImplementation((query: string) => ({ matches: query.includes('reduce'), media: query }) as MediaQueryList);
  afterEach(() => vi.restoreAllMocks());

  /** The family drawn and the view fitted, the glide skipped. */
  function drawnAndFitted(view: Partial<WorkspaceView> = {}, options: Omit<TestWorkspaceOptions, 'view'> = {}) {
    reduceMotion();
    return drawAndFit({ view, ...options });
  }

  it.each([
    ['above three generations', { x: 0, y: -2400 }],
    ['beyond the right edge', { x: 3200, y: 0 }],
  ])('brings a person being named from %s into view, its name field focused', async (_where, by) => {
    const { container, redraw } = await drawnAndFitted();
    const moved = laidOutWithMoved(fixtures.coupleWithChildren, 'node-8', by);
    // Out of view and not being named: it stays where it is, undrawn.
    redraw({ document: moved });
    await nextFrames();
    expect(drawn(container, 'node-8')).toBe(false);
    redraw({ view: { selectedPersonId: 'node-8', renamingPersonId: 'node-8' } });
    await nextFrames(4);
    const field = screen.getByRole('textbox', { name: 'Prénom de la personne' });
    expect(card(container, 'node-8').contains(field)).toBe(true);
    expect(document.activeElement).toBe(field);
  });

  it('keeps following the person being named when the layout moves it', async () => {
    const { container, redraw } = await drawnAndFitted({ selectedPersonId: 'node-8', renamingPersonId: 'node-8' });
    expect(drawn(container, 'node-8')).toBe(true);
    redraw({ document: laidOutWithMoved(fixtures.coupleWithChildren, 'node-8', { x: -2800, y: 1600 }) });
    await nextFrames(4);
    expect(drawn(container, 'node-8')).toBe(true);
    expect(screen.getByRole('textbox', { name: 'Prénom de la personne' })).toBeTruthy();
    // Once the naming is over, a person moved away is left where it is: the view stays (the selected person is
    // still drawn, out of view, so that a focus on its symbol is not lost).
    const view = () => container.querySelector<HTMLElement>('.react-flow__viewport')!.style.transform;
    const before = view();
    redraw({ document: laidOutWithMoved(fixtures.coupleWithChildren, 'node-8', { x: 2800, y: -1600 }), view: { renamingPersonId: null } });
    await nextFrames(4);
    expect(view()).toBe(before);
    redraw({ view: { selectedPersonId: null } });
    expect(drawn(container, 'node-8')).toBe(false);
  });

  it('pans to a symbol drawn beyond the view before it takes the focus, the canvas frame never scrolled', async () => {
    let controller: CanvasController | null = null;
    const { container, redraw } = await drawnAndFitted({}, { ops: { registerCanvas: (c: CanvasController) => ((controller = c), () => undefined) } });
    const transform = () => container.querySelector<HTMLElement>('.react-flow__viewport')!.style.transform;
    const [tx, , zoom] = /translate\(([-\d.]+)px,\s*([-\d.]+)px\) scale\(([-\d.]+)\)/.exec(transform())!.slice(1).map(Number);
    // Paul moved 150 screen pixels past the right edge of the 1600-pixel pane: drawn (the drawn area reaches beyond
    // the view), but out of view.
    const placed = laidOutWithMoved(fixtures.coupleWithChildren, 'node-8', { x: 0, y: 0 });
    const paul = placed.nodes.find((n) => n.id === 'node-8')!;
    const by = { x: (1600 + 150 - tx) / zoom - paul.position.x, y: 0 };
    redraw({ document: laidOutWithMoved(fixtures.coupleWithChildren, 'node-8', by) });
    await nextFrames();
    expect(drawn(container, 'node-8')).toBe(true);
    const before = transform();
    act(() => controller!.focusNode('node-8'));
    await nextFrames();
    expect(document.activeElement).toBe(card(container, 'node-8'));
    expect(transform()).not.toBe(before);
    expect(container.querySelector('.react-flow')!.scrollLeft).toBe(0);
  });

  it('centres the patient when the guided tour looks for it outside the view, and only for the patient', async () => {
    const { container, redraw } = await drawnAndFitted();
    redraw({ document: laidOutWithMoved(fixtures.coupleWithChildren, 'patient', { x: 0, y: 3000 }) });
    await nextFrames();
    expect(drawn(container, 'patient')).toBe(false);
    const ask = (target: string) => act(() => void window.dispatchEvent(new CustomEvent(TOUR_TARGET_ABSENT_EVENT, { detail: { target } })));
    ask('halo');
    await nextFrames();
    expect(drawn(container, 'patient')).toBe(false);
    ask('canevas-patient');
    await nextFrames();
    expect(card(container, 'patient').querySelector('[data-visite="canevas-patient"]')).not.toBeNull();
  });
});
