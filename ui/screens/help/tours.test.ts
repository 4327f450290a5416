import { describe, expect, it } from 'vitest';
import en from '../../i18n/en.json';
import fr from '../../i18n/fr.json';
import { GUIDE_SECTION_IDS } from './help-content.ts';
import { bubblePlacement, spotlightFrame, spotlightMoved } from './tour-placement.ts';
import { nextStepIndex, TOURS, tourScreen, tourStep } from './tours.ts';

/** Every step, as "section: key → target (type)", in guide order. */
const allSteps = () =>
  GUIDE_SECTION_IDS.flatMap((section) => TOURS[section].steps.map((_, index) => tourStep(section, index)!));

describe('the tours', () => {
  it('has one tour per guide section, in the guide’s order', () => {
    expect(Object.keys(TOURS)).toEqual([...GUIDE_SECTION_IDS]);
  });

  it('gives every step a text in both languages', () => {
    const missing = allSteps()
      .map((step) => step.textKey)
      .filter((key) => !(key in fr) || !(key in en));
    expect(missing).toEqual([]);
  });

  it.each([
    ['base.dossier', 'accueil', 'ouvrir accueil-nouveau-dossier action; remplir accueil-formulaire repere'],
    ['base.proches', 'dossier', 'choisir canevas-patient action; conjoint halo-conjoint action; nommer saisie-prenom repere'],
    ['base.fiche', 'dossier', 'choisir canevas-patient action; ouvrir halo-fiche action; lire fiche-membre repere'],
    ['base.liens', 'dossier', 'choisir canevas-patient action; ouvrir halo-lien action; qualite menu-lien repere'],
    ['base.rendre', 'dossier', 'menu menu-actions action; imprimer menu-imprimer action; feuille apercu-impression repere'],
    ['base.restaurer', 'accueil', 'bouton accueil-restaurer repere'],
    ['avance.anonymiser', 'dossier', 'menu menu-actions action; initiales menu-anonymat-initiales action; regarder canevas repere'],
    ['avance.evenements', 'dossier', 'choisir canevas-patient action; fiche halo-fiche action; chronologie fiche-chronologie repere'],
    ['avance.calques', 'dossier', 'ouvrir bouton-calques action; replier volet-calques repere'],
    ['avance.analyse', 'dossier', 'ouvrir bouton-analyse action; compter volet-analyse repere'],
    ['avance.clavier', 'dossier', 'choisir canevas-patient action; toucher canevas repere'],
    ['avance.proteger', 'accueil', 'reglages accueil-reglages action; verrouiller reglages-verrouillage repere'],
  ])('%s is played on %s: %s', (section, screen, steps) => {
    expect(tourScreen(section)).toBe(screen);
    const shown = TOURS[section].steps.map((_, index) => {
      const step = tourStep(section, index)!;
      return `${step.key} ${step.target} ${step.type}`;
    });
    expect(shown.join('; ')).toBe(steps);
  });
});

describe('tourStep and nextStepIndex', () => {
  it('numbers the steps from 1, marks the last, and keys the text by section and step', () => {
    expect(tourStep('base.fiche', 0)).toMatchObject({ position: 1, total: 3, derniere: false, textKey: 'visite.base.fiche.choisir', screen: 'dossier' });
    expect(tourStep('base.fiche', 2)).toMatchObject({ position: 3, total: 3, derniere: true, textKey: 'visite.base.fiche.lire', type: 'repere' });
    expect(tourStep('base.restaurer', 0)).toMatchObject({ position: 1, total: 1, derniere: true });
  });

  it.each([
    ['base.fiche', 3],
    ['base.fiche', -1],
    ['base.fiche', 0.5],
    ['base.fiche', Number.NaN],
    ['base.inconnue', 0],
    ['toString', 0],
    ['', 0],
  ])('has no step for %s at %s', (section, index) => {
    expect(tourStep(section, index)).toBeNull();
    expect(nextStepIndex(section, index)).toBeNull();
  });

  it('walks every tour from its first step to its end, one step at a time', () => {
    for (const section of GUIDE_SECTION_IDS) {
      const visited: number[] = [];
      for (let index: number | null = 0; index !== null; index = nextStepIndex(section, index)) visited.push(index);
      expect(visited, section).toEqual(TOURS[section].steps.map((_, i) => i));
    }
  });
});

describe('bubble placement', () => {
  const viewport = { width: 1280, height: 800 };

  it('goes 12 px below a target with room beneath, centred on it', () => {
    const target = { left: 600, top: 100, width: 80, height: 40 };
    expect(bubblePlacement(target, viewport)).toEqual({ width: 340, left: 470, top: 152, side: 'below' });
  });

  it.each([
    ['near the bottom', { left: 600, top: 700, width: 80, height: 40 }, 510],
    ['exactly 190 px from the bottom', { left: 600, top: 570, width: 80, height: 40 }, 380],
    ['with just room above', { left: 600, top: 202, width: 80, height: 560 }, 12],
  ])('goes above a target %s', (_name, target, top) => {
    expect(bubblePlacement(target, viewport)).toMatchObject({ side: 'above', top });
  });

  it.each([
    ['a side panel on the right: to its left', { left: 920, top: 52, width: 360, height: 808 }, { side: 'beside', left: 920 - 12 - 340, top: 52 }],
    ['a panel on the left: to its right', { left: 0, top: 52, width: 300, height: 808 }, { side: 'beside', left: 312, top: 52 }],
    ['the whole drawing: at the bottom of the window', { left: 0, top: 52, width: 1280, height: 808 }, { side: 'bottom', bottom: 24, left: 470 }],
  ])('never covers the top of a target too tall for the room above and below, %s', (_name, target, placement) => {
    expect(bubblePlacement(target, viewport, 170)).toEqual({ width: 340, ...placement });
  });

  it('keeps the whole bubble in the window when its target reaches past the bottom', () => {
    expect(bubblePlacement({ left: 900, top: 300, width: 300, height: 100 }, { width: 1280, height: 560 }, 200)).toMatchObject({
      side: 'above',
      top: 300 - 212,
    });
    expect(bubblePlacement({ left: 900, top: 10, width: 300, height: 30 }, { width: 1280, height: 260 }, 200)).toMatchObject({ top: 48 });
  });

  it('stays 12 px inside the window beside a target at an edge', () => {
    expect(bubblePlacement({ left: 0, top: 10, width: 20, height: 20 }, viewport).left).toBe(12);
    expect(bubblePlacement({ left: 1270, top: 10, width: 10, height: 20 }, viewport).left).toBe(1280 - 12 - 340);
  });

  it('narrows to the window less 24 px, and sits 24 px above the bottom, centred, without a target', () => {
    expect(bubblePlacement(null, { width: 300, height: 600 })).toEqual({ width: 276, left: 12, bottom: 24, side: 'bottom' });
    expect(bubblePlacement(null, viewport)).toEqual({ width: 340, left: 470, bottom: 24, side: 'bottom' });
  });

  it('keeps a bubble taller than the usual room from covering its target', () => {
    const target = { left: 600, top: 500, width: 80, height: 40 };
    expect(bubblePlacement(target, viewport, 150)).toMatchObject({ side: 'below', top: 552 });
    expect(bubblePlacement(target, viewport, 260)).toMatchObject({ side: 'above', top: 500 - 272 });
  });
});

describe('spotlight', () => {
  it('stands 6 px outside the target', () => {
    expect(spotlightFrame({ left: 10, top: 20, width: 30, height: 40 })).toEqual({ left: 4, top: 14, width: 42, height: 52 });
  });

  it.each([
    [{ left: 10.4, top: 20, width: 30, height: 40 }, false],
    [{ left: 10, top: 20.49, width: 30.3, height: 39.6 }, false],
    [{ left: 10.5, top: 20, width: 30, height: 40 }, true],
    [{ left: 10, top: 20, width: 30, height: 39.5 }, true],
    [null, true],
  ])('is replaced only by a move of half a pixel or more: %o → %s', (next, moved) => {
    expect(spotlightMoved({ left: 10, top: 20, width: 30, height: 40 }, next)).toBe(moved);
  });
});
