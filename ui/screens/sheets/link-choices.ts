// What the link sheet offers for one link, read from the document: the structural types that fit the link's role,
// the qualities, the directions, the heading line, and whether a quality would look like another on this line.
// Pure functions of the document; the sheet only draws their results.
import { translate } from '../../i18n/index.ts';
import {
  ABUSE_KINDS,
  RELATIONSHIP_QUALITIES,
  RUPTURE_KINDS,
  STRUCTURAL_TYPES,
  affectiveLinkEnds,
  describeLink,
  emotionalTypeLabelKey,
  emotionalTypeOf,
  findNode,
  isPersonNode,
  isUnionNode,
  linkGuard,
  linkRole,
  partnersOfUnion,
  personName,
  structuralTypeLabelKey,
  type EmotionalType,
  type GenogramNode,
  type Link,
  type LinkRole,
  type NodeId,
  type StructuralType,
} from '../../model/index.ts';
import { lookAlikeTypes } from '../../render/link-style.ts';

export interface StructuralChoice {
  /** The stored value, as stored (an out-of-role or unknown value keeps its own text). */
  readonly value: string;
  readonly label: string;
  readonly disabled: boolean;
  /** The stored value does not fit the link's role: shown, selected and marked, never changed silently. */
  readonly outOfRole: boolean;
}

export interface StructuralChoices {
  readonly role: LinkRole;
  /** The stored value (`normal` when missing). */
  readonly current: string;
  readonly options: readonly StructuralChoice[];
  /** A partner link whose union has fewer than two partners: ruptures cannot be drawn. */
  readonly ruptureNeedsTwo: boolean;
  /** Such a link already holds a rupture, which is not drawn. */
  readonly ruptureNotDrawn: boolean;
}

function isStructuralType(value: string): value is StructuralType {
  return (STRUCTURAL_TYPES as readonly string[]).includes(value);
}

function isRupture(value: string): boolean {
  return (RUPTURE_KINDS as readonly string[]).includes(value);
}

/**
 * The structural types that fit a link's role. A partner link stays a partner link whatever its type says, so it is
 * offered only the union kinds; a filiation from a union only `filiation`; a filiation that leaves a person directly
 * (a direct link turned into one) may go back to a plain direct link; a direct link keeps to the direct kinds, since
 * turning it into a filiation or a marriage would make the drawing and the analysis read it wrongly.
 */
export function typesForRole(link: Link, nodes: readonly GenogramNode[]): readonly StructuralType[] {
  switch (linkRole(link)) {
    case 'partner':
      return ['mariage', 'union-libre', 'fiancailles', 'separation', 'divorce'];
    case 'filiation':
      return isUnionNode(findNode(nodes, link.source)) ? ['filiation'] : ['filiation', 'normal'];
    default:
      return ['germain', 'jumeaux', 'jumeaux-mono', 'normal'];
  }
}

function storedStructuralType(link: Link): string {
  const stored = (link.data as { structuralType?: unknown }).structuralType;
  return typeof stored === 'string' && stored !== '' ? stored : 'normal';
}

export function structuralChoices(link: Link, nodes: readonly GenogramNode[], links: readonly Link[]): StructuralChoices {
  const role = linkRole(link);
  const current = storedStructuralType(link);
  const fitting = typesForRole(link, nodes);
  const ruptureNeedsTwo = role === 'partner' && partnersOfUnion(link.target, links).length < 2;
  const options: StructuralChoice[] = fitting.map((value) => ({
    value,
    label: translate(structuralTypeLabelKey(value)),
    // A rupture already stored stays selectable as itself, so the select never misreports it.
    disabled: ruptureNeedsTwo && isRupture(value) && value !== current,
    outOfRole: false,
  }));
  if (!(fitting as readonly string[]).includes(current)) {
    const label = isStructuralType(current) ? translate(structuralTypeLabelKey(current)) : current;
    options.push({ value: current, label: translate('fiche.lien.typeHorsRole', { type: label }), disabled: false, outOfRole: true });
  }
  return { role, current, options, ruptureNeedsTwo, ruptureNotDrawn: ruptureNeedsTwo && isRupture(current) };
}

/** Both ends are persons. */
export function isPersonLink(link: Link, nodes: readonly GenogramNode[]): boolean {
  return isPersonNode(findNode(nodes, link.source)) && isPersonNode(findNode(nodes, link.target));
}

/** The qualities offered on this link: the ten relationship qualities, and the abuse kinds between two persons. */
export function qualityCandidates(link: Link, nodes: readonly GenogramNode[]): readonly EmotionalType[] {
  return isPersonLink(link, nodes) ? [...RELATIONSHIP_QUALITIES, ...ABUSE_KINDS] : [...RELATIONSHIP_QUALITIES];
}

export interface LookAlike {
  /** Label of the current quality. */
  readonly quality: string;
  /** Labels of the qualities drawn the same on this line, in menu order. */
  readonly others: readonly string[];
  /** The two persons who may receive a distinct affective link of this quality, when there are such. */
  readonly ends: { readonly aId: NodeId; readonly bId: NodeId } | null;
}

/** Labels joined as a sentence: "a, b et c". */
export function joinWithAnd(labels: readonly string[]): string {
  if (labels.length <= 1) return labels.join('');
  return `${labels.slice(0, -1).join(', ')}${translate('commun.et')}${labels[labels.length - 1]}`;
}

/**
 * The quality of this link cannot be told apart from others on the drawing: which ones, and the way out (a
 * separate affective link between the two persons) when the builder would accept it.
 */
export function lookAlike(link: Link, nodes: readonly GenogramNode[], links: readonly Link[]): LookAlike | null {
  const quality = emotionalTypeOf(link.data);
  const confused = lookAlikeTypes(link.data, qualityCandidates(link, nodes)) as EmotionalType[];
  if (confused.length === 0) return null;
  const pair = affectiveLinkEnds(link, nodes, links);
  const open = pair !== undefined && linkGuard(pair.aId, pair.bId, links, 'normal', quality) === undefined;
  return {
    quality: translate(emotionalTypeLabelKey(quality)),
    others: confused.map((value) => translate(emotionalTypeLabelKey(value))),
    ends: open ? pair : null,
  };
}

function nameOf(id: NodeId, nodes: readonly GenogramNode[]): string {
  const node = findNode(nodes, id);
  return isPersonNode(node) ? personName(node) : translate('notation.sansNom');
}

/** The heading line under the title: «A & B → C» for a filiation, «A — B» or a list for the others. */
export function linkHeading(link: Link, nodes: readonly GenogramNode[], links: readonly Link[]): string {
  const description = describeLink(link, nodes, links);
  if (description.kind === 'filiation') {
    if (description.child === undefined) return '';
    return description.parents.length > 0 ? `${description.parents.join(' & ')} → ${description.child}` : `→ ${description.child}`;
  }
  return description.names.length === 2 ? `${description.names[0]} — ${description.names[1]}` : description.names.join(', ');
}

/** The direction options: not given, source acts on target, the reverse, both ways. */
export function directionOptions(link: Link, nodes: readonly GenogramNode[]): { value: string; label: string }[] {
  const source = nameOf(link.source, nodes);
  const target = nameOf(link.target, nodes);
  return [
    { value: '', label: translate('fiche.lien.sensNonPrecise') },
    { value: 'aToB', label: `${source} → ${target}` },
    { value: 'bToA', label: `${target} → ${source}` },
    { value: 'mutuelle', label: translate('lien.sens.reciproque') },
  ];
}

/** The label of the union date field, after the union's kind. */
export function unionDateLabelKey(structuralType: string): string {
  if (structuralType === 'union-libre') return 'fiche.lien.debut';
  if (structuralType === 'fiancailles') return 'fiche.lien.dateFiancailles';
  return 'fiche.lien.dateMariage';
}

/** A person link that is neither a partner link nor a sibling or twin line carries a period. */
export function hasPeriod(link: Link, nodes: readonly GenogramNode[]): boolean {
  const type = storedStructuralType(link);
  return linkRole(link) !== 'partner' && isPersonLink(link, nodes) && !['germain', 'jumeaux', 'jumeaux-mono'].includes(type);
}
