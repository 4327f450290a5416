// What screen readers announce for persons, unions and links.
import { spokenDate } from '../core/fuzzy-date.ts';
import { translate } from '../i18n/index.ts';
import { isDeceased, isPartnerLink, type LinkDescription } from './document-queries.ts';
import { emotionalTypeLabelKey, isAbuseKind, structuralTypeLabelKey } from './enumeration-labels.ts';
import type { Link, NodeId, PersonNode } from './types.ts';

const GENDER_KEY: Readonly<Record<string, string>> = { homme: 'homme', femme: 'femme', 'non-binaire': 'nonBinaire' };

/** The description of a displayed person (anonymised when anonymisation is on). */
export function describePerson(person: PersonNode): string {
  const identity = person.data.metadata.identity;
  const name = `${identity.firstName ?? ''} ${identity.lastName ?? ''}`.trim();
  if (name === '') return translate('aria.personne.sansNom');
  const genderKey = GENDER_KEY[identity.gender];
  const parts = [name];
  if (genderKey) parts.push(translate(`aria.personne.genre.${genderKey}`));
  const born = spokenDate(identity.birthDate);
  if (born) parts.push(translate(`aria.personne.ne.${genderKey ?? 'inconnu'}`, { quand: born }));
  const died = isDeceased(identity) ? spokenDate(identity.deathDate) : null;
  if (died) parts.push(translate(`aria.personne.decede.${genderKey ?? 'inconnu'}`, { quand: died }));
  return parts.join(', ');
}

/** One name, or "a, b et c". */
export function spokenList(names: readonly string[]): string {
  if (names.length <= 1) return names[0] ?? '';
  return translate('aria.liste.enumeration', { debut: names.slice(0, -1).join(', '), dernier: names[names.length - 1] });
}

/** Sibling and twin lines are named by what they stand for; the others by their quality or abuse kind. */
const NAMED_BY_STRUCTURE: ReadonlySet<string> = new Set(['germain', 'jumeaux', 'jumeaux-mono']);

/**
 * A direct link named by its kind, with the names of the persons it joins: "Relation conflictuelle entre A et B",
 * "Violence physique de A envers B" (the direction the arrow shows), "Jumeaux / jumelles (monozygotes) : A et B".
 */
function directLinkPhrase(description: Extract<LinkDescription, { kind: 'direct' }>): string {
  const gens = spokenList(description.names);
  const nature = description.nature;
  if (!nature) return translate('aria.lien.autre', { gens });
  if (NAMED_BY_STRUCTURE.has(nature.structural)) {
    return translate('aria.lien.nature', { nature: translate(structuralTypeLabelKey(nature.structural)), gens });
  }
  const label = translate(emotionalTypeLabelKey(nature.emotional));
  if (isAbuseKind(nature.emotional)) {
    const [source, target] = description.names;
    const directed = description.names.length === 2 && (nature.direction === 'aToB' || nature.direction === 'bToA');
    if (!directed) return translate('aria.lien.maltraitance', { maltraitance: label, gens });
    const [auteur, victime] = nature.direction === 'aToB' ? [source, target] : [target, source];
    return translate('aria.lien.maltraitanceSens', { maltraitance: label, auteur, victime });
  }
  // The quality's label is a menu entry ("Conflictuelle"); inside the phrase it is written in lower case.
  return translate('aria.lien.qualite', { qualite: label.toLocaleLowerCase(), gens });
}

/** The description of a link from its description and the text written on its line. */
export function describeLinkText(description: LinkDescription, lineLabel?: string | null): string {
  let phrase: string;
  switch (description.kind) {
    case 'couple':
      phrase =
        description.names.length >= 2
          ? translate('aria.lien.couple', { gens: spokenList(description.names) })
          : translate('aria.lien.coupleSolo', { gens: description.names[0] ?? translate('aria.lien.personneInconnue') });
      break;
    case 'filiation': {
      const enfant = description.child ?? translate('aria.lien.enfantSansNom');
      phrase =
        description.parents.length > 0
          ? translate('aria.lien.filiation', { enfant, parents: spokenList(description.parents) })
          : translate('aria.lien.filiationVers', { enfant });
      break;
    }
    default:
      phrase = directLinkPhrase(description);
  }
  return lineLabel ? translate('aria.lien.avecLibelle', { phrase, libelle: lineLabel }) : phrase;
}

export function describeUnion(): string {
  return translate('aria.pointUnion');
}

/**
 * Whether a link takes the keyboard focus: of a couple with partner links on both sides only the one on
 * `union-right` does, so a couple is one stop.
 */
export function isFocusableLink(link: Link, links: readonly Link[]): boolean {
  if (!isPartnerLink(link) || link.targetHandle === 'union-right') return true;
  const unionId: NodeId = link.target;
  return !links.some((l) => l.target === unionId && l.targetHandle === 'union-right' && l.id !== link.id);
}
