// @vitest-environment happy-dom
import { act, fireEvent, screen, within } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { setLocale, translate } from '../../i18n/index.ts';
import { renderWithServices } from '../test-support/render.tsx';
import { Guide } from './Guide.tsx';
import { GUIDE_SECTION_IDS } from './help-content.ts';

afterEach(() => setLocale('fr'));

interface Options {
  onStartTour?: (section: string) => void;
  onOpenExample?: () => Promise<void>;
}

/** A "Guide" button and the guide it opens, closed by the guide itself. */
function Opener({ onStartTour = () => undefined, onOpenExample }: Options) {
  const [open, setOpen] = useState(false);
  return (
    <>
      <button type="button" onClick={() => setOpen(true)}>
        Ouvrir le guide
      </button>
      {open && <Guide onClose={() => setOpen(false)} onStartTour={onStartTour} onOpenExample={onOpenExample} />}
    </>
  );
}

async function openGuide(options: Options = {}) {
  const result = renderWithServices(<Opener {...options} />);
  const opener = screen.getByRole('button', { name: 'Ouvrir le guide' });
  await result.user.click(opener);
  return { ...result, opener };
}

const guide = () => screen.getByRole('dialog', { name: 'Guide d’utilisation' });
const inGuide = () => within(guide());
const toc = () => within(inGuide().getByRole('navigation', { name: 'Sommaire' }));
const sectionHeading = () => inGuide().getByRole('heading', { level: 3 }).textContent;
const position = () => guide().querySelector('[aria-live="polite"]')?.textContent;

const BASE_CARD = 'Fonctions de base — Créer un dossier, dessiner la famille, remplir les fiches, qualifier les liens, imprimer et sauvegarder.';
const ADVANCED_CARD =
  'Fonctions avancées — Anonymiser, dater les événements de vie, replier des branches, analyser le génogramme, travailler au clavier et protéger les données.';

describe('the guide', () => {
  it('opens on its start page: intro, choice line, a card per chapter, both chapters expanded', async () => {
    await openGuide();
    expect(inGuide().getByText(translate('guide.intro'))).toBeTruthy();
    expect(inGuide().getByText(translate('guide.choisir'))).toBeTruthy();
    expect(inGuide().getByRole('button', { name: BASE_CARD })).toBeTruthy();
    expect(inGuide().getByRole('button', { name: ADVANCED_CARD })).toBeTruthy();
    for (const chapter of ['Fonctions de base', 'Fonctions avancées']) {
      expect(toc().getByRole('button', { name: chapter }).getAttribute('aria-expanded')).toBe('true');
    }
    expect(toc().getAllByRole('button')).toHaveLength(2 + 12);
    expect(position()).toBe('');
    expect(inGuide().queryByRole('button', { name: 'Précédent' })).toBeNull();
    expect(inGuide().getByRole('button', { name: 'Commencer' })).toBeTruthy();
    expect(inGuide().queryByRole('button', { name: 'Voir un exemple' })).toBeNull();
  });

  it.each([
    [BASE_CARD, 'Créer un dossier', 'Section 1 sur 12'],
    [ADVANCED_CARD, 'Anonymiser', 'Section 7 sur 12'],
  ])('opens the first section of a chapter from its card (%#)', async (card, title, where) => {
    const { user, opener } = await openGuide();
    await user.click(inGuide().getByRole('button', { name: card }));
    expect(sectionHeading()).toBe(title);
    expect(position()).toBe(where);
    expect(toc().getByRole('button', { name: title }).getAttribute('aria-current')).toBe('true');
    // The card went away with the start page: the focus is on the section's heading, not on the page, and Tab
    // goes on from there: forward to the section's tour, backward to the end of the table of contents.
    expect(document.activeElement?.textContent).toBe(title);
    await user.tab();
    expect(document.activeElement).toBe(inGuide().getByRole('button', { name: 'Un exemple, pas à pas' }));
    await user.keyboard('{Escape}');
    await user.click(opener);
    await user.click(inGuide().getByRole('button', { name: card }));
    await user.tab({ shift: true });
    expect(document.activeElement).toBe(toc().getAllByRole('button').at(-1));
  });

  it('shows a section with its text, its tip and its tour, which starts for that section', async () => {
    const onStartTour = vi.fn();
    const { user } = await openGuide({ onStartTour });
    await user.click(toc().getByRole('button', { name: 'Remplir la fiche' }));
    expect(position()).toBe('Section 3 sur 12');
    expect(inGuide().getByText(translate('guide.base.fiche.texte'))).toBeTruthy();
    const tip = inGuide().getByRole('complementary', { name: 'À savoir' });
    expect(tip.textContent).toContain(translate('guide.base.fiche.astuce'));
    const tour = inGuide().getByRole('button', { name: 'Un exemple, pas à pas' });
    expect(tour.getAttribute('title')).toBe(translate('visite.bouton.aide'));
    await user.click(tour);
    expect(onStartTour).toHaveBeenCalledWith('base.fiche');
  });

  it('reads from the first section to the last with "Suivant", then "Commencer" closes it', async () => {
    const { user, opener } = await openGuide();
    await user.click(inGuide().getByRole('button', { name: BASE_CARD }));
    const seen = [sectionHeading()];
    for (let i = 1; i < GUIDE_SECTION_IDS.length; i++) {
      await user.click(inGuide().getByRole('button', { name: 'Suivant' }));
      seen.push(sectionHeading());
    }
    expect(seen).toEqual(GUIDE_SECTION_IDS.map((id) => translate(`guide.${id}.titre`)));
    expect(position()).toBe('Section 12 sur 12');
    expect(inGuide().queryByRole('button', { name: 'Suivant' })).toBeNull();
    const start = inGuide().getByRole('button', { name: 'Commencer' });
    // The same button changed its text, so the keyboard user keeps their place.
    expect(document.activeElement).toBe(start);
    await user.click(start);
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(document.activeElement).toBe(opener);
  });

  it('goes back with "Précédent", and from the first section to the start page', async () => {
    const { user } = await openGuide();
    await user.click(toc().getByRole('button', { name: 'Anonymiser' }));
    await user.click(inGuide().getByRole('button', { name: 'Précédent' }));
    expect(sectionHeading()).toBe('Restaurer une sauvegarde');
    await user.click(toc().getByRole('button', { name: 'Créer un dossier' }));
    await user.click(inGuide().getByRole('button', { name: 'Précédent' }));
    expect(inGuide().getByRole('button', { name: BASE_CARD })).toBeTruthy();
    expect(position()).toBe('');
    expect(guide().contains(document.activeElement)).toBe(true);
  });

  it('folds and unfolds a chapter, and unfolds the chapter of a section reached by reading on', async () => {
    const { user } = await openGuide();
    const advanced = toc().getByRole('button', { name: 'Fonctions avancées' });
    await user.click(advanced);
    expect(advanced.getAttribute('aria-expanded')).toBe('false');
    expect(toc().queryByRole('button', { name: 'Anonymiser' })).toBeNull();
    expect(toc().getByRole('button', { name: 'Créer un dossier' })).toBeTruthy();

    await user.click(toc().getByRole('button', { name: 'Restaurer une sauvegarde' }));
    await user.click(inGuide().getByRole('button', { name: 'Suivant' }));
    expect(sectionHeading()).toBe('Anonymiser');
    expect(advanced.getAttribute('aria-expanded')).toBe('true');
    expect(toc().getByRole('button', { name: 'Anonymiser' }).getAttribute('aria-current')).toBe('true');

    const base = toc().getByRole('button', { name: 'Fonctions de base' });
    await user.click(base);
    await user.click(base);
    expect(base.getAttribute('aria-expanded')).toBe('true');
  });

  it('starts afresh at every opening: start page, both chapters expanded', async () => {
    const { user, opener } = await openGuide();
    await user.click(toc().getByRole('button', { name: 'Calques' }));
    await user.click(toc().getByRole('button', { name: 'Fonctions de base' }));
    await user.keyboard('{Escape}');
    expect(screen.queryByRole('dialog')).toBeNull();
    await user.click(opener);
    expect(inGuide().getByRole('button', { name: BASE_CARD })).toBeTruthy();
    expect(toc().getByRole('button', { name: 'Fonctions de base' }).getAttribute('aria-expanded')).toBe('true');
    expect(toc().queryByRole('button', { current: true })).toBeNull();
  });

  it('closes on its "×" and on a click of the backdrop, and keeps Tab inside', async () => {
    const { user, opener } = await openGuide();
    for (let i = 0; i < 20; i++) {
      await user.tab();
      expect(guide().contains(document.activeElement)).toBe(true);
    }
    await user.click(inGuide().getByRole('button', { name: 'Fermer le guide' }));
    expect(screen.queryByRole('dialog')).toBeNull();
    await user.click(opener);
    fireEvent.mouseDown(guide().parentElement!);
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('offers "Voir un exemple" when given the way to open it, and ignores it while a request runs', async () => {
    let finish!: () => void;
    const onOpenExample = vi.fn(() => new Promise<void>((resolve) => (finish = resolve)));
    const { user } = await openGuide({ onOpenExample });
    const example = inGuide().getByRole('button', { name: 'Voir un exemple' });
    await user.click(example);
    await user.click(example);
    expect(onOpenExample).toHaveBeenCalledTimes(1);
    expect(example.getAttribute('aria-busy')).toBe('true');
    await act(async () => finish());
    expect(example.getAttribute('aria-busy')).toBe('false');
    await user.click(example);
    expect(onOpenExample).toHaveBeenCalledTimes(2);
  });

  it('shows no raw key in English', async () => {
    setLocale('en');
    const { user } = await openGuide();
    const dialog = screen.getByRole('dialog', { name: translate('guide.titre') });
    expect(dialog.textContent).not.toMatch(/guide\.|visite\./);
    await user.click(within(dialog).getAllByRole('button', { name: new RegExp(`^${translate('guide.base.titre')} — `) })[0]);
    expect(dialog.textContent).toContain(translate('guide.position', { n: 1, total: 12 }));
    expect(dialog.textContent).not.toMatch(/guide\.|visite\./);
  });
});
