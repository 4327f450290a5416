// Texts drawn under a person symbol: the name, and the birth and death labels with the flag that stacks them.
import { translate } from '../i18n/index.ts';
import { formatDateLabel, isQualified } from './fuzzy-date.ts';

/** The identity fields these texts read; every field may be missing in records that were never normalised. */
export interface PersonTextFields {
  readonly firstName?: string;
  readonly lastName?: string;
  readonly birthDate?: string;
  readonly deathDate?: string;
  readonly isDeceased?: boolean;
  readonly lifeSymbol?: string;
}

/** Life symbols whose persons carry no name label and no age on the diagram. */
export const namelessLifeSymbols: ReadonlySet<string> = new Set(['fausse-couche', 'ivg', 'mort-ne']);

export function hasLifeSymbol(identity: Pick<PersonTextFields, 'lifeSymbol'>): boolean {
  return typeof identity.lifeSymbol === 'string' && identity.lifeSymbol !== '';
}

/** The deceased rule: the flag set and no life symbol. The flag alone never makes a person deceased. */
export function drawnDeceased(identity: Pick<PersonTextFields, 'isDeceased' | 'lifeSymbol'>): boolean {
  return identity.isDeceased === true && !hasLifeSymbol(identity);
}

export interface LifeSpanLabels {
  readonly naissance: string;
  readonly deces: string;
  /** Both labels present and at least one qualified: the longer labels are stacked instead of set side by side. */
  readonly empile: boolean;
}

export function lifeSpanLabels(identity: PersonTextFields): LifeSpanLabels {
  const naissance = formatDateLabel(identity.birthDate) ?? '';
  const deces = drawnDeceased(identity) ? (formatDateLabel(identity.deathDate) ?? '') : '';
  const empile =
    naissance !== '' && deces !== '' && (isQualified(identity.birthDate) || isQualified(identity.deathDate));
  return { naissance, deces, empile };
}

export interface DisplayName {
  readonly texte: string;
  /** True when the person has no name and "Sans nom" stands in; views show it lighter and in italics. */
  readonly absent: boolean;
  readonly prenom: string;
  readonly nom: string;
}

export function displayName(identity: PersonTextFields): DisplayName {
  const prenom = identity.firstName ?? '';
  const nom = identity.lastName ?? '';
  const texte = `${prenom} ${nom}`.trim();
  if (texte !== '') return { texte, absent: false, prenom, nom };
  if (typeof identity.lifeSymbol === 'string' && namelessLifeSymbols.has(identity.lifeSymbol)) {
    return { texte: '', absent: false, prenom: '', nom: '' };
  }
  return { texte: translate('notation.sansNom'), absent: true, prenom: '', nom: '' };
}
