// Dictionary keys of the enumerations' labels, for menus, sheets and the legend.
import type {
  AbuseKind,
  ClinicalKey,
  ConsanguinityMode,
  EmotionalType,
  EventCategory,
  FiliationKind,
  Gender,
  GenderHistory,
  LifeSymbol,
  RelationshipQuality,
  RelativeKind,
  StructuralType,
} from './types.ts';
import { ABUSE_KINDS } from './types.ts';

export const GENDER_LABEL_KEYS: Readonly<Record<Gender, string>> = {
  homme: 'fiche.membre.genre.homme',
  femme: 'fiche.membre.genre.femme',
  'non-binaire': 'fiche.membre.genre.nonBinaire',
  '': 'fiche.membre.genre.inconnu',
};

export const GENDER_HISTORY_LABEL_KEYS: Readonly<Record<GenderHistory, string>> = {
  '': 'fiche.membre.genreHistorique.aucun',
  'assignee-femme': 'fiche.membre.genreHistorique.femme',
  'assigne-homme': 'fiche.membre.genreHistorique.homme',
};

export function lifeSymbolLabelKey(value: LifeSymbol): string {
  return `notation.symboleVie.${value === '' ? 'aucun' : value}`;
}

export function clinicalLabelKey(key: ClinicalKey): string {
  return `notation.clinique.${key}`;
}

export function eventCategoryLabelKey(category: EventCategory): string {
  return `notation.evt.${category}`;
}

export function structuralTypeLabelKey(type: StructuralType): string {
  return `lien.structurel.${type}`;
}

export function filiationKindLabelKey(kind: FiliationKind): string {
  return `lien.filiation.${kind}`;
}

export function isAbuseKind(type: string | undefined): type is AbuseKind {
  return (ABUSE_KINDS as readonly (string | undefined)[]).includes(type);
}

export function emotionalTypeLabelKey(type: EmotionalType): string {
  return isAbuseKind(type) ? `lien.maltraitance.${type}` : `lien.qualite.${type as RelationshipQuality}`;
}

export function consanguinityLabelKey(mode: ConsanguinityMode): string {
  return `lien.consanguinite.${mode}`;
}

export function relativeKindLabelKey(kind: RelativeKind): string {
  return `lien.type.${kind}`;
}
