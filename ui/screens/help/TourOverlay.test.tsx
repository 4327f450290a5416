// @vitest-environment happy-dom
import { act, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useEffect, useState, type ReactNode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { TOUR_TARGET_EVENT } from '../sheets/Timeline.tsx';
import { TOUR_ACTIVATION_EVENT, TOUR_TARGET_ABSENT_EVENT } from '../workspace/contracts.ts';
import { TourOverlay, type TourPosition } from './TourOverlay.tsx';

// happy-dom lays nothing out: targets get their rectangle from `data-rect` ("left top width height").
beforeEach(() => {
  vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockImplementation(function (this: HTMLElement) {
    const [left, top, width, height] = (this.getAttribute('data-rect') ?? '0 0 0 0').split(' ').map(Number);
    return { left, top, width, height, x: left, y: top, right: left + width, bottom: top + height, toJSON: () => ({}) } as DOMRect;
  });
  window.innerWidth = 1280;
  window.innerHeight = 800;
});

afterEach(() => {
  vi.restoreAllMocks();
});

/** The root's part of the tour: the position, moved by the overlay's callbacks, shown for the test to read. */
function Stage({ section, index = 0, screen: shown = 'dossier', children }: { section: string; index?: number; screen?: string; children?: ReactNode }) {
  const [tour, setTour] = useState<TourPosition | null>({ section, index });
  return (
    <div data-ecran={shown}>
      {children}
      <p>{tour ? `visite ${tour.section} ${tour.index}` : 'visite finie'}</p>
      {tour && <TourOverlay section={tour.section} index={tour.index} onStep={setTour} onQuit={() => setTour(null)} />}
    </div>
  );
}

const bubble = () => screen.getByRole('dialog', { name: 'Un exemple, pas à pas' });

/** The one-step tour of the home screen's restore button, a landmark. */
function drawRestoreTour() {
  const user = userEvent.setup();
  render(
    <Stage section="base.restaurer" screen="accueil">
      <button type="button" data-visite="accueil-restaurer" data-rect="100 200 160 36">
        Restaurer
      </button>
    </Stage>,
  );
  return user;
}

describe('tour overlay', () => {
  it('advances an action step only on a click on its target or inside it, after the page has handled the click', async () => {
    const user = userEvent.setup();
    const seenByPage: string[] = [];
    const pageClick = () => seenByPage.push(bubble().querySelector('p')!.textContent!);
    render(
      <Stage section="base.fiche">
        <button type="button" onClick={pageClick}>
          Ailleurs
        </button>
        <div data-visite="canevas-patient" data-rect="500 300 60 60" onClick={pageClick}>
          <span>Camille</span>
        </div>
      </Stage>,
    );
    expect(bubble().textContent).toContain('Étape 1 sur 3');
    expect(bubble().textContent).toContain('Cliquez le symbole du patient pour le sélectionner.');
    expect(bubble().getAttribute('data-overlay')).not.toBeNull();

    await user.click(screen.getByRole('button', { name: 'Ailleurs' }));
    await act(() => new Promise((resolve) => setTimeout(resolve, 20)));
    expect(screen.getByText('visite base.fiche 0')).toBeTruthy();

    await user.click(screen.getByText('Camille'));
    await screen.findByText('visite base.fiche 1');
    expect(bubble().textContent).toContain('Étape 2 sur 3');
    expect(seenByPage).toEqual(['Étape 1 sur 3', 'Étape 1 sur 3']);
  });

  it('advances an action step on the keyboard activation reported by the element holding the target', async () => {
    render(
      <Stage section="avance.clavier">
        <div className="node" tabIndex={0}>
          <div data-visite="canevas-patient" data-rect="500 300 60 60">
            Camille
          </div>
        </div>
        <div className="other" tabIndex={0}>
          Jean
        </div>
      </Stage>,
    );
    const report = (selector: string) =>
      act(async () => {
        document.querySelector(selector)!.dispatchEvent(new CustomEvent(TOUR_ACTIVATION_EVENT, { bubbles: true }));
      });
    await report('.other');
    await act(() => new Promise((resolve) => setTimeout(resolve, 20)));
    expect(screen.getByText('visite avance.clavier 0')).toBeTruthy();
    await report('.node');
    await act(() => new Promise((resolve) => setTimeout(resolve, 20)));
    expect(screen.getByText('visite avance.clavier 1')).toBeTruthy();
  });

  it('counts a click and a keyboard report of the same use once', async () => {
    render(
      <Stage section="base.fiche">
        <div className="node" tabIndex={0}>
          <div data-visite="canevas-patient" data-rect="500 300 60 60">
            Camille
          </div>
        </div>
      </Stage>,
    );
    await act(async () => {
      const node = document.querySelector('.node')!;
      node.dispatchEvent(new CustomEvent(TOUR_ACTIVATION_EVENT, { bubbles: true }));
      screen.getByText('Camille').click();
      await new Promise((resolve) => setTimeout(resolve, 40));
    });
    expect(screen.getByText('visite base.fiche 1')).toBeTruthy();
  });

  it('ignores clicks on the target of a landmark step, which waits for "Suivant"', async () => {
    const user = drawRestoreTour();
    await user.click(screen.getByRole('button', { name: 'Restaurer' }));
    await act(() => new Promise((resolve) => setTimeout(resolve, 20)));
    expect(screen.getByText('visite base.restaurer 0')).toBeTruthy();
  });

  it('ends on "Commencer" at the last landmark step, and gives the focus back to the page', async () => {
    const user = drawRestoreTour();
    expect(bubble().textContent).toContain('Étape 1 sur 1');
    expect(screen.queryByRole('button', { name: 'Suivant' })).toBeNull();
    // Nothing held the focus: the landmark's button takes it, so the keyboard reaches it at once.
    const start = screen.getByRole('button', { name: 'Commencer' });
    await waitFor(() => expect(document.activeElement).toBe(start));
    await user.keyboard('{Enter}');
    expect(screen.getByText('visite finie')).toBeTruthy();
    expect(screen.queryByRole('dialog')).toBeNull();
    await waitFor(() => expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Restaurer' })));
  });

  it('leaves the focus in a field being typed into at a landmark step', async () => {
    render(
      <Stage section="base.proches" index={2}>
        <input aria-label="Prénom" data-visite="saisie-prenom" data-rect="500 380 80 24" autoFocus />
      </Stage>,
    );
    const field = screen.getByRole('textbox', { name: 'Prénom' });
    expect(screen.getByRole('button', { name: 'Commencer' })).toBeTruthy();
    await act(() => new Promise((resolve) => setTimeout(resolve, 20)));
    expect(document.activeElement).toBe(field);
  });

  it('takes the focus from a modal dialog that keeps Tab inside itself, and gives it back when the tour ends', async () => {
    const user = userEvent.setup();
    render(
      <Stage section="base.rendre" index={2}>
        <div role="dialog" aria-modal="true" aria-label="Aperçu avant impression">
          <button type="button" autoFocus>
            Imprimer
          </button>
          <div data-visite="apercu-impression" data-rect="80 16 1120 828" />
        </div>
      </Stage>,
    );
    const start = screen.getByRole('button', { name: 'Commencer' });
    await waitFor(() => expect(document.activeElement).toBe(start));
    await user.keyboard('{Enter}');
    expect(screen.getByText('visite finie')).toBeTruthy();
    await waitFor(() => expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Imprimer' })));
  });

  it.each([
    ['Escape', async (user: ReturnType<typeof userEvent.setup>) => user.keyboard('{Escape}')],
    ['"Quitter la visite"', async (user: ReturnType<typeof userEvent.setup>) => user.click(screen.getByRole('button', { name: 'Quitter la visite' }))],
  ])('ends at once on %s', async (_name, quit) => {
    const user = userEvent.setup();
    render(
      <Stage section="base.fiche">
        <div data-visite="canevas-patient" data-rect="500 300 60 60">
          Camille
        </div>
      </Stage>,
    );
    await quit(user);
    expect(screen.getByText('visite finie')).toBeTruthy();
  });

  it.each([
    ['a dossier step over the home screen', 'base.fiche', 'accueil', 'Cette étape se joue dans un dossier : ouvrez-en un pour continuer.'],
    ['a home step over a workspace', 'avance.proteger', 'dossier', 'Cette étape se joue sur l’accueil : revenez-y par « ← Dossiers ».'],
    ['a step whose target has not appeared yet', 'base.fiche', 'dossier', 'Cherchez le repère mis en évidence à l’écran…'],
  ])('without a spotlight, waits at the bottom with a line for %s', (_name, section, shown, line) => {
    render(<Stage section={section} screen={shown} />);
    expect(bubble().textContent).toContain(line);
    expect(bubble().className).toContain('tour-bubble--bottom');
    expect(bubble().style.bottom).toBe('24px');
    expect(document.querySelector('.tour-spotlight')).toBeNull();
  });

  it('spotlights the target 6 px wide of it, and puts the bubble above a target near the bottom', async () => {
    render(
      <Stage section="base.fiche">
        <div data-visite="canevas-patient" data-rect="600 700 60 60">
          Camille
        </div>
      </Stage>,
    );
    const ring = document.querySelector<HTMLElement>('.tour-spotlight')!;
    expect([ring.style.left, ring.style.top, ring.style.width, ring.style.height]).toEqual(['594px', '694px', '72px', '72px']);
    expect(ring.getAttribute('aria-hidden')).toBe('true');
    expect(bubble().className).toContain('tour-bubble--above');
    expect(bubble().style.top).toBe(`${700 - 190}px`);
    expect(bubble().textContent).not.toContain('Cherchez');
  });

  it('follows a target that appears and moves, and tells the target once that it is pointed at', async () => {
    const pointed = vi.fn();
    function Page() {
      const [shown, setShown] = useState(false);
      return (
        <>
          <button type="button" onClick={() => setShown(true)}>
            Montrer
          </button>
          {shown && (
            <section data-visite="fiche-membre" data-rect="900 80 300 500" ref={(element) => element?.addEventListener(TOUR_TARGET_EVENT, pointed)}>
              Fiche
            </section>
          )}
        </>
      );
    }
    const user = userEvent.setup();
    render(
      <Stage section="base.fiche" index={2}>
        <Page />
      </Stage>,
    );
    expect(document.querySelector('.tour-spotlight')).toBeNull();
    expect(bubble().textContent).toContain('Cherchez le repère');
    await user.click(screen.getByRole('button', { name: 'Montrer' }));
    const ring = () => document.querySelector<HTMLElement>('.tour-spotlight');
    await waitFor(() => expect(ring()?.style.left).toBe('894px'));
    expect(bubble().textContent).not.toContain('Cherchez le repère');
    expect(pointed).toHaveBeenCalledTimes(1);
    expect((pointed.mock.calls[0][0] as CustomEvent).detail).toEqual({ target: 'fiche-membre' });

    const section = screen.getByText('Fiche');
    section.setAttribute('data-rect', '900.3 80 300 500');
    await act(() => new Promise((resolve) => setTimeout(resolve, 60)));
    expect(ring()!.style.left).toBe('894px');
    section.setAttribute('data-rect', '700 80 300 500');
    await waitFor(() => expect(ring()!.style.left).toBe('694px'));
    expect(pointed).toHaveBeenCalledTimes(1);
  });

  it('brings a target lying outside the window into view once', async () => {
    const scroll = vi.fn();
    vi.spyOn(HTMLElement.prototype, 'scrollIntoView').mockImplementation(scroll);
    render(
      <Stage section="avance.evenements" index={2}>
        <section data-visite="fiche-chronologie" data-rect="920 830 340 200">
          Chronologie
        </section>
      </Stage>,
    );
    await waitFor(() => expect(scroll).toHaveBeenCalledTimes(1));
    expect(scroll.mock.contexts[0]).toBe(screen.getByText('Chronologie'));
    await act(() => new Promise((resolve) => setTimeout(resolve, 80)));
    expect(scroll).toHaveBeenCalledTimes(1);
  });

  it('scrolls a target into view up and down only, never shifting a box sideways', async () => {
    vi.spyOn(HTMLElement.prototype, 'scrollIntoView').mockImplementation(function (this: HTMLElement) {
      const box = this.closest('.ws-body') as HTMLElement;
      box.scrollTop = 120;
      box.scrollLeft = 16;
    });
    render(
      <Stage section="avance.evenements" index={2}>
        <div className="ws-body" style={{ overflow: 'hidden', width: '300px', height: '300px' }}>
          <div style={{ width: '600px', height: '1200px' }}>
            <section data-visite="fiche-chronologie" data-rect="920 830 340 200">
              Chronologie
            </section>
          </div>
        </div>
      </Stage>,
    );
    const box = document.querySelector('.ws-body') as HTMLElement;
    await waitFor(() => expect(box.scrollTop).toBe(120));
    expect(box.scrollLeft).toBe(0);
  });

  it('never scrolls the drawing to a symbol outside the window: the canvas moves its own view', async () => {
    const scroll = vi.fn();
    vi.spyOn(HTMLElement.prototype, 'scrollIntoView').mockImplementation(scroll);
    render(
      <Stage section="avance.evenements">
        <div className="react-flow">
          <div data-visite="canevas-patient" data-rect="500 1200 60 60" />
        </div>
      </Stage>,
    );
    await act(() => new Promise((resolve) => setTimeout(resolve, 80)));
    expect(document.querySelector('.tour-spotlight')).not.toBeNull();
    expect(scroll).not.toHaveBeenCalled();
  });

  it('tells the page that a target it cannot find is looked for, so that a drawing can bring it into view', async () => {
    const asked = vi.fn();
    window.addEventListener(TOUR_TARGET_ABSENT_EVENT, asked);
    function Drawing() {
      // A drawing that draws the patient only once it has been asked for it.
      const [inView, setInView] = useState(false);
      useEffect(() => {
        const bring = () => setInView(true);
        window.addEventListener(TOUR_TARGET_ABSENT_EVENT, bring);
        return () => window.removeEventListener(TOUR_TARGET_ABSENT_EVENT, bring);
      }, []);
      return <div className="react-flow">{inView && <div data-visite="canevas-patient" data-rect="500 300 60 60" />}</div>;
    }
    render(
      <Stage section="avance.clavier">
        <Drawing />
      </Stage>,
    );
    await waitFor(() => expect(document.querySelector('.tour-spotlight')).not.toBeNull());
    await act(() => new Promise((resolve) => setTimeout(resolve, 80)));
    window.removeEventListener(TOUR_TARGET_ABSENT_EVENT, asked);
    expect(asked).toHaveBeenCalledTimes(1);
    expect((asked.mock.calls[0][0] as CustomEvent).detail).toEqual({ target: 'canevas-patient' });
  });
});
