// The guided tours: one per guide section, each played on one screen, each a short series of steps pointing at an
// element marked `data-visite`. An action step waits for the user to use the element it points at; a landmark
// step only shows something and waits for "Suivant".

/** Where a tour is played: the home screen or a patient workspace. */
export type TourScreen = 'accueil' | 'dossier';

/** `action`: advances when the target (or anything inside it) is used; `repere`: a landmark read, then "Suivant". */
export type TourStepType = 'action' | 'repere';

export interface TourStepDefinition {
  /** The step's text is `visite.<section id>.<key>`. */
  readonly key: string;
  /** The `data-visite` value of the element the step points at. */
  readonly target: string;
  readonly type: TourStepType;
}

export interface TourDefinition {
  readonly screen: TourScreen;
  readonly steps: readonly TourStepDefinition[];
}

const action = (key: string, target: string): TourStepDefinition => ({ key, target, type: 'action' });
const repere = (key: string, target: string): TourStepDefinition => ({ key, target, type: 'repere' });

/** The tours, keyed by guide section id, in the guide's order. */
export const TOURS: Readonly<Record<string, TourDefinition>> = {
  'base.dossier': { screen: 'accueil', steps: [action('ouvrir', 'accueil-nouveau-dossier'), repere('remplir', 'accueil-formulaire')] },
  'base.proches': {
    screen: 'dossier',
    steps: [action('choisir', 'canevas-patient'), action('conjoint', 'halo-conjoint'), repere('nommer', 'saisie-prenom')],
  },
  'base.fiche': {
    screen: 'dossier',
    steps: [action('choisir', 'canevas-patient'), action('ouvrir', 'halo-fiche'), repere('lire', 'fiche-membre')],
  },
  'base.liens': {
    screen: 'dossier',
    steps: [action('choisir', 'canevas-patient'), action('ouvrir', 'halo-lien'), repere('qualite', 'menu-lien')],
  },
  'base.rendre': {
    screen: 'dossier',
    steps: [action('menu', 'menu-actions'), action('imprimer', 'menu-imprimer'), repere('feuille', 'apercu-impression')],
  },
  'base.restaurer': { screen: 'accueil', steps: [repere('bouton', 'accueil-restaurer')] },
  'avance.anonymiser': {
    screen: 'dossier',
    steps: [action('menu', 'menu-actions'), action('initiales', 'menu-anonymat-initiales'), repere('regarder', 'canevas')],
  },
  'avance.evenements': {
    screen: 'dossier',
    steps: [action('choisir', 'canevas-patient'), action('fiche', 'halo-fiche'), repere('chronologie', 'fiche-chronologie')],
  },
  'avance.calques': { screen: 'dossier', steps: [action('ouvrir', 'bouton-calques'), repere('replier', 'volet-calques')] },
  'avance.analyse': { screen: 'dossier', steps: [action('ouvrir', 'bouton-analyse'), repere('compter', 'volet-analyse')] },
  'avance.clavier': { screen: 'dossier', steps: [action('choisir', 'canevas-patient'), repere('toucher', 'canevas')] },
  'avance.proteger': { screen: 'accueil', steps: [action('reglages', 'accueil-reglages'), repere('verrouiller', 'reglages-verrouillage')] },
};

/** The screen a tour is played on, or null for an unknown section. */
export function tourScreen(sectionId: string): TourScreen | null {
  return Object.hasOwn(TOURS, sectionId) ? TOURS[sectionId].screen : null;
}

export interface TourStep extends TourStepDefinition {
  readonly section: string;
  readonly screen: TourScreen;
  /** Dictionary key of the step's text. */
  readonly textKey: string;
  /** 1-based. */
  readonly position: number;
  readonly total: number;
  /** The last step of its tour. */
  readonly derniere: boolean;
}

/** The step at `index` (0-based) of the section's tour, or null when the section is unknown or the index out of range. */
export function tourStep(sectionId: string, index: number): TourStep | null {
  if (!Object.hasOwn(TOURS, sectionId)) return null;
  const tour = TOURS[sectionId];
  if (!Number.isInteger(index) || index < 0 || index >= tour.steps.length) return null;
  const step = tour.steps[index];
  return {
    ...step,
    section: sectionId,
    screen: tour.screen,
    textKey: `visite.${sectionId}.${step.key}`,
    position: index + 1,
    total: tour.steps.length,
    derniere: index === tour.steps.length - 1,
  };
}

/** The index after `index`, or null after the last step (and for anything that is not a step). */
export function nextStepIndex(sectionId: string, index: number): number | null {
  const step = tourStep(sectionId, index);
  return step === null || step.derniere ? null : index + 1;
}
