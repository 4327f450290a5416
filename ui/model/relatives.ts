// Adding a relative to a person from the relation menus: father, mother, (half-)siblings, partner, child.
import { translate } from '../i18n/index.ts';
import { createFiliationLink, createPartnerLink, createPersonNode, createUnionNode } from './factories.ts';
import {
  findNode,
  isPersonNode,
  isUnionNode,
  parentFiliationOf,
  partnersOfUnion,
  personName,
  unionsOfPerson,
} from './document-queries.ts';
import { takeId } from './ids.ts';
import { refuse } from './refusal.ts';
import {
  NEW_UNION,
  RELATIVE_KINDS,
  RELATIVE_KIND_GENDER,
  type GenogramNode,
  type IdCounter,
  type Link,
  type LinkId,
  type NodeCreatingResult,
  type NodeId,
  type RelativeGuardResult,
  type RelativeKind,
  type RelativeOptions,
} from './types.ts';

export function isRelativeKind(kind: string): kind is RelativeKind {
  return (RELATIVE_KINDS as readonly string[]).includes(kind);
}

interface Parentage {
  readonly link: Link;
  readonly source: GenogramNode | undefined;
  /** Partners of the source when it is a union; none when it is a person or missing. */
  readonly partners: readonly NodeId[];
}

function parentageOf(personId: NodeId, nodes: readonly GenogramNode[], links: readonly Link[]): Parentage | undefined {
  const link = parentFiliationOf(personId, links);
  if (!link) return undefined;
  const source = findNode(nodes, link.source);
  return { link, source, partners: isUnionNode(source) ? partnersOfUnion(source.id, links) : [] };
}

function nameOf(id: NodeId, nodes: readonly GenogramNode[]): string {
  const node = findNode(nodes, id);
  return isPersonNode(node) ? personName(node) : translate('notation.sansNom');
}

const ALLOWED: RelativeGuardResult = { blocked: false };
const blocked = (key: string): RelativeGuardResult => ({ blocked: true, reason: translate(key) });

/** Whether a menu may offer this relative kind for the person, why not, and which choice it must ask first. */
export function relativeGuard(
  kind: string,
  personId: NodeId,
  nodes: readonly GenogramNode[],
  links: readonly Link[],
): RelativeGuardResult {
  switch (kind) {
    case 'pere':
    case 'mere': {
      const parentage = parentageOf(personId, nodes, links);
      return isUnionNode(parentage?.source) && parentage.partners.length >= 2 ? blocked('lien.garde.deuxParents') : ALLOWED;
    }
    case 'demi-frere':
    case 'demi-soeur': {
      const parentage = parentageOf(personId, nodes, links);
      if (!parentage?.source) return blocked('lien.garde.parentDabord');
      if (isPersonNode(parentage.source)) return ALLOWED;
      if (parentage.partners.length === 0) return blocked('lien.garde.parentDabord');
      if (parentage.partners.length === 1) return ALLOWED;
      return {
        blocked: false,
        choices: {
          key: 'sharedParentId',
          prompt: translate('lien.choix.duCote'),
          options: parentage.partners.map((id) => ({ id, label: nameOf(id, nodes) })),
        },
      };
    }
    case 'enfant': {
      const unions = unionsOfPerson(personId, links);
      if (unions.length === 0) return ALLOWED;
      const options = unions.map((unionId) => {
        const other = partnersOfUnion(unionId, links).find((id) => id !== personId && findNode(nodes, id));
        return {
          id: unionId,
          label: other === undefined ? translate('lien.choix.union') : translate('lien.choix.avec', { nom: nameOf(other, nodes) }),
        };
      });
      options.push({ id: NEW_UNION, label: translate('lien.choix.autrePartenaire') });
      return { blocked: false, choices: { key: 'unionId', prompt: translate('lien.choix.avecQui'), options } };
    }
    case 'frere':
    case 'soeur':
    case 'conjoint':
      return ALLOWED;
    default:
      return { blocked: true, reason: translate('relation.err.typeInconnu', { type: kind }) };
  }
}

function givenUnionId(options: RelativeOptions): NodeId | undefined {
  return options.unionId === undefined || options.unionId === '' ? undefined : options.unionId;
}

/** Checks that a union chosen for a child exists and has the person as a partner. */
export function validateChosenUnion(personId: NodeId, unionId: NodeId | undefined, nodes: readonly GenogramNode[], links: readonly Link[]): void {
  if (unionId === undefined || unionId === NEW_UNION) return;
  if (!isUnionNode(findNode(nodes, unionId))) refuse('relation.err.unionIntrouvable');
  if (!partnersOfUnion(unionId, links).includes(personId)) refuse('relation.err.unionEtrangere');
}

/** Refuses a relative request that cannot be carried out, with the reason; does nothing otherwise. */
export function validateRelative(
  kind: string,
  personId: NodeId,
  options: RelativeOptions,
  nodes: readonly GenogramNode[],
  links: readonly Link[],
): asserts kind is RelativeKind {
  if (!isRelativeKind(kind)) refuse('relation.err.typeInconnu', { type: kind });
  if (!findNode(nodes, personId)) refuse('relation.err.personneIntrouvableId', { id: personId });
  const parentage = parentageOf(personId, nodes, links);
  switch (kind) {
    case 'pere':
    case 'mere':
      if (!parentage) return;
      if (!parentage.source) refuse('relation.err.sourceFiliation');
      if (isUnionNode(parentage.source) && parentage.partners.length >= 2) refuse('relation.err.dejaDeuxParents');
      return;
    case 'frere':
    case 'soeur':
      // A sibling shares the person's parentage; one whose source is gone cannot be shared, and building a second
      // parentage for the person would leave the broken one first in link order.
      if (parentage && !parentage.source) refuse('relation.err.sourceFiliation');
      return;
    case 'demi-frere':
    case 'demi-soeur':
      if (!parentage) refuse('relation.err.aucunParent');
      if (!parentage.source) refuse('relation.err.sourceFiliation');
      if (isUnionNode(parentage.source)) {
        if (parentage.partners.length === 0) refuse('relation.err.aucunParent');
        if (options.sharedParentId !== undefined && !parentage.partners.includes(options.sharedParentId)) {
          refuse('relation.err.parentPartage');
        }
      }
      return;
    case 'enfant':
      validateChosenUnion(personId, givenUnionId(options), nodes, links);
      return;
    default:
      return;
  }
}

/**
 * The union a child is attached under: a new one for `nouvelle-union`, the given union, or else the person's only
 * union; a person with none or several unions and no choice gets a new one.
 */
export function chooseUnionForChild(
  personId: NodeId,
  unionId: NodeId | undefined,
  links: readonly Link[],
): NodeId | undefined {
  if (unionId === NEW_UNION) return undefined;
  if (unionId !== undefined) return unionId;
  const unions = unionsOfPerson(personId, links);
  return unions.length === 1 ? unions[0] : undefined;
}

/** Builds the records of a new relative. Refusals are raised with their interface text. */
export function addRelative(
  kind: string,
  personId: NodeId,
  options: RelativeOptions,
  nodes: readonly GenogramNode[],
  links: readonly Link[],
  counter: IdCounter,
): NodeCreatingResult {
  validateRelative(kind, personId, options, nodes, links);
  const newPersonId = takeId(counter, 'node');
  const relative = createPersonNode(newPersonId, {
    firstName: options.firstName,
    lastName: options.lastName,
    gender: RELATIVE_KIND_GENDER[kind] ?? options.gender ?? '',
    birthDate: options.birthDate,
    lifeSymbol: options.lifeSymbol,
  });
  const parentage = parentageOf(personId, nodes, links);
  const otherNodes: GenogramNode[] = [];
  const newEdges: Link[] = [];
  const removedEdgeIds: LinkId[] = [];
  const newUnion = (): NodeId => {
    const id = takeId(counter, 'union');
    otherNodes.push(createUnionNode(id));
    return id;
  };
  const partnerLink = (person: NodeId, union: NodeId, side: 'union-left' | 'union-right') =>
    newEdges.push(createPartnerLink(takeId(counter, 'edge'), person, union, side));
  const filiation = (source: NodeId, sourceKind: 'union' | 'person', child: NodeId) =>
    newEdges.push(createFiliationLink(takeId(counter, 'edge'), source, sourceKind, child));

  switch (kind) {
    case 'pere':
    case 'mere': {
      const source = parentage?.source;
      if (parentage && isUnionNode(source)) {
        const leftTaken = links.some((l) => l.target === source.id && l.targetHandle === 'union-left');
        partnerLink(newPersonId, source.id, leftTaken ? 'union-right' : 'union-left');
      } else if (parentage && source) {
        const u = newUnion();
        partnerLink(source.id, u, 'union-left');
        partnerLink(newPersonId, u, 'union-right');
        filiation(u, 'union', personId);
        removedEdgeIds.push(parentage.link.id);
      } else {
        const u = newUnion();
        partnerLink(newPersonId, u, 'union-left');
        filiation(u, 'union', personId);
      }
      break;
    }
    case 'frere':
    case 'soeur': {
      const source = parentage?.source;
      if (source) {
        filiation(source.id, isUnionNode(source) ? 'union' : 'person', newPersonId);
      } else {
        const parentId = takeId(counter, 'node');
        const u = newUnion();
        otherNodes.push(createPersonNode(parentId, { lastName: options.lastName }));
        partnerLink(parentId, u, 'union-left');
        filiation(u, 'union', personId);
        filiation(u, 'union', newPersonId);
      }
      break;
    }
    case 'demi-frere':
    case 'demi-soeur': {
      const source = parentage!.source!;
      const shared = isUnionNode(source) ? (options.sharedParentId ?? parentage!.partners[0]) : source.id;
      const u = newUnion();
      partnerLink(shared, u, 'union-left');
      filiation(u, 'union', newPersonId);
      break;
    }
    case 'conjoint': {
      const u = newUnion();
      partnerLink(personId, u, 'union-left');
      partnerLink(newPersonId, u, 'union-right');
      break;
    }
    case 'enfant': {
      let u = chooseUnionForChild(personId, givenUnionId(options), links);
      if (u === undefined) {
        u = newUnion();
        partnerLink(personId, u, 'union-left');
      }
      filiation(u, 'union', newPersonId);
      break;
    }
  }
  return { newNodes: [...otherNodes, relative], newEdges, removedEdgeIds, newPersonId };
}
