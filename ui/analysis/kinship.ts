/**
 * Kinship between two persons of the genogram, and the two marks that follow from it: a union between relatives
 * (consanguinity) and sexual abuse between relatives (incest).
 *
 * Both persons' ancestors are found by a breadth-first climb along filiation (any kind: an adopted or fostered child
 * belongs to the family that raises them), bounded to `maxKinshipDepth` generations. One person found among the
 * other's ancestors is a direct line; otherwise the nearest common ancestors, by the smallest sum of the two
 * distances, name the collateral degree. Nothing is cached between calls: the marks always follow the structure.
 */
import { translate } from '../i18n/index.ts';
import { consanguinityOf, emotionalTypeOf, isPartnerLink, parentsOf, partnersOfUnion } from '../model/document-queries.ts';
import type { ConsanguinityMode, DisplayLink, GenogramNode, Link, LinkData, NodeId } from '../model/types.ts';

/** Generations climbed above each person at most. */
export const maxKinshipDepth = 12;

export interface KinshipResult {
  readonly related: boolean;
  readonly kind: 'directe' | 'collaterale' | null;
  /** The kinship label in the current language. */
  readonly degree: string | null;
  /** A direct line: the ancestor alone; a collateral line: every shared ancestor found, in the order found. */
  readonly commonAncestors: readonly NodeId[];
}

export interface ConsanguinityResolution {
  readonly marked: boolean;
  readonly degree: string | null;
  readonly source: 'auto' | 'manuelle' | 'masquee';
}

export interface IncestResult {
  readonly incest: boolean;
  readonly degree: string | null;
}

const UNRELATED: KinshipResult = Object.freeze({ related: false, kind: null, degree: null, commonAncestors: [] });

type ParentLookup = (personId: NodeId) => readonly NodeId[];

/** Parents of each person, asked once per person for the length of one computation. */
function parentLookup(nodes: readonly GenogramNode[], links: readonly Link[]): ParentLookup {
  const known = new Map<NodeId, readonly NodeId[]>();
  return (personId) => {
    let parents = known.get(personId);
    if (!parents) {
      parents = parentsOf(personId, nodes, links).map((parent) => parent.id);
      known.set(personId, parents);
    }
    return parents;
  };
}

function climb(personId: NodeId, parents: ParentLookup): Map<NodeId, number> {
  const distances = new Map<NodeId, number>();
  const visited = new Set<NodeId>([personId]);
  let frontier: NodeId[] = [personId];
  let distance = 0;
  while (frontier.length > 0 && distance < maxKinshipDepth) {
    distance += 1;
    const next: NodeId[] = [];
    for (const person of frontier) {
      for (const parent of parents(person)) {
        if (!distances.has(parent)) distances.set(parent, distance);
        if (!visited.has(parent)) {
          visited.add(parent);
          next.push(parent);
        }
      }
    }
    frontier = next;
  }
  return distances;
}

/** Ancestor id → generations up (1 for a parent), in the order the climb found them. */
export function ancestorDistances(
  personId: NodeId,
  nodes: readonly GenogramNode[],
  links: readonly Link[],
): Map<NodeId, number> {
  return climb(personId, parentLookup(nodes, links));
}

function directLabel(generations: number): string {
  if (generations === 1) return translate('lien.parente.parentEnfant');
  if (generations === 2) return translate('lien.parente.grandParent');
  return translate('lien.parente.ascendant');
}

function collateralLabel(nearer: number, farther: number, sharedAtNearest: number): string {
  if (nearer === 1 && farther === 1) {
    return translate(sharedAtNearest >= 2 ? 'lien.parente.fratrie' : 'lien.parente.demiFratrie');
  }
  if (nearer === 1 && farther === 2) return translate('lien.parente.oncleNiece');
  if (nearer === 1 && farther >= 3) return translate('lien.parente.grandOncle');
  if (nearer === 2 && farther === 2) return translate('lien.parente.cousins');
  if (nearer === 2 && farther === 3) return translate('lien.parente.cousinsEcart');
  if (nearer === 3 && farther === 3) return translate('lien.parente.cousinsIssus');
  return translate('lien.parente.eloignee');
}

function isNode(id: NodeId | null | undefined, nodes: readonly GenogramNode[]): id is NodeId {
  return typeof id === 'string' && nodes.some((node) => node.id === id);
}

function kinshipWith(a: NodeId, b: NodeId, ancestorsOf: (id: NodeId) => ReadonlyMap<NodeId, number>): KinshipResult {
  const above = ancestorsOf(a);
  const fromA = above.get(b);
  if (fromA !== undefined) {
    return { related: true, kind: 'directe', degree: directLabel(fromA), commonAncestors: [b] };
  }
  const aboveB = ancestorsOf(b);
  const fromB = aboveB.get(a);
  if (fromB !== undefined) {
    return { related: true, kind: 'directe', degree: directLabel(fromB), commonAncestors: [a] };
  }

  const common: NodeId[] = [];
  let nearest: readonly [number, number] | null = null;
  for (const [ancestor, distanceA] of above) {
    const distanceB = aboveB.get(ancestor);
    if (distanceB === undefined) continue;
    common.push(ancestor);
    // Strictly smaller: among equal sums the first found stays the nearest pair.
    if (nearest === null || distanceA + distanceB < nearest[0] + nearest[1]) nearest = [distanceA, distanceB];
  }
  if (nearest === null) return UNRELATED;

  const [nearA, nearB] = nearest;
  const sharedAtNearest = common.filter((id) => above.get(id) === nearA && aboveB.get(id) === nearB).length;
  const degree = collateralLabel(Math.min(nearA, nearB), Math.max(nearA, nearB), sharedAtNearest);
  return { related: true, kind: 'collaterale', degree, commonAncestors: common };
}

/** Ancestor maps computed at most once per person during one computation. */
function ancestorCache(nodes: readonly GenogramNode[], links: readonly Link[]) {
  const parents = parentLookup(nodes, links);
  const cache = new Map<NodeId, Map<NodeId, number>>();
  return (id: NodeId) => {
    let distances = cache.get(id);
    if (!distances) {
      distances = climb(id, parents);
      cache.set(id, distances);
    }
    return distances;
  };
}

export function kinship(
  personA: NodeId | null | undefined,
  personB: NodeId | null | undefined,
  nodes: readonly GenogramNode[],
  links: readonly Link[],
): KinshipResult {
  if (!isNode(personA, nodes) || !isNode(personB, nodes) || personA === personB) return UNRELATED;
  return kinshipWith(personA, personB, ancestorCache(nodes, links));
}

function unionKinshipWith(
  unionId: NodeId,
  nodes: readonly GenogramNode[],
  links: readonly Link[],
  ancestorsOf: (id: NodeId) => ReadonlyMap<NodeId, number>,
): KinshipResult {
  const [first, second] = partnersOfUnion(unionId, links);
  if (second === undefined) return UNRELATED;
  if (!isNode(first, nodes) || !isNode(second, nodes) || first === second) return UNRELATED;
  return kinshipWith(first, second, ancestorsOf);
}

/** Kinship of the union's first two partners, in link order. */
export function unionKinship(unionId: NodeId, nodes: readonly GenogramNode[], links: readonly Link[]): KinshipResult {
  return unionKinshipWith(unionId, nodes, links, ancestorCache(nodes, links));
}

export function resolveConsanguinity(mode: ConsanguinityMode | string | undefined, k: KinshipResult): ConsanguinityResolution {
  const normalised = consanguinityOf({ consanguinity: mode as ConsanguinityMode });
  if (normalised === 'force') return { marked: true, degree: k.related ? k.degree : null, source: 'manuelle' };
  if (normalised === 'off') return { marked: false, degree: null, source: 'masquee' };
  return { marked: k.related, degree: k.related ? k.degree : null, source: 'auto' };
}

const NO_INCEST: IncestResult = Object.freeze({ incest: false, degree: null });

function isPerson(id: NodeId, nodes: readonly GenogramNode[]): boolean {
  return nodes.some((node) => node.id === id && node.type === 'genogram');
}

function incestWith(
  link: Link,
  nodes: readonly GenogramNode[],
  ancestorsOf: (id: NodeId) => ReadonlyMap<NodeId, number>,
): IncestResult {
  if (emotionalTypeOf(link.data) !== 'violence-sexuelle') return NO_INCEST;
  if (!isPerson(link.source, nodes) || !isPerson(link.target, nodes) || link.source === link.target) return NO_INCEST;
  const k = kinshipWith(link.source, link.target, ancestorsOf);
  return k.related ? { incest: true, degree: k.degree } : NO_INCEST;
}

export function incestMark(link: Link, nodes: readonly GenogramNode[], links: readonly Link[]): IncestResult {
  return incestWith(link, nodes, ancestorCache(nodes, links));
}

type DerivedData = LinkData & {
  consanguineous?: boolean;
  consanguinityDegree?: string | null;
  incest?: boolean;
  incestDegree?: string;
};

function withMark<K extends keyof DerivedData>(
  link: Link,
  flag: K,
  degreeField: keyof DerivedData,
  set: boolean,
  degree: string | null,
): DisplayLink {
  const data = link.data as DerivedData;
  if (set) {
    if (data[flag] === true && degreeField in data && data[degreeField] === degree) return link;
    return { ...link, data: { ...data, [flag]: true, [degreeField]: degree } };
  }
  if (!(flag in data) && !(degreeField in data)) return link;
  const { [flag]: _flag, [degreeField]: _degree, ...rest } = data;
  return { ...link, data: rest as LinkData };
}

/**
 * Link copies for drawing: incest marks on links between persons, consanguinity marks on partner links. A link whose
 * marks do not change is passed on as the same object, and the same array comes back when none changes.
 */
export function decorateKinship(nodes: readonly GenogramNode[], links: readonly Link[]): readonly DisplayLink[] {
  const ancestorsOf = ancestorCache(nodes, links);
  const byUnion = new Map<NodeId, KinshipResult>();
  let changed = false;
  const decorated = links.map((link) => {
    let result: DisplayLink;
    if (isPartnerLink(link)) {
      let k = byUnion.get(link.target);
      if (!k) {
        k = unionKinshipWith(link.target, nodes, links, ancestorsOf);
        byUnion.set(link.target, k);
      }
      const resolved = resolveConsanguinity(link.data.consanguinity, k);
      result = withMark(link, 'consanguineous', 'consanguinityDegree', resolved.marked, resolved.degree);
    } else {
      const mark = incestWith(link, nodes, ancestorsOf);
      result = withMark(link, 'incest', 'incestDegree', mark.incest, mark.degree);
    }
    if (result !== link) changed = true;
    return result;
  });
  return changed ? decorated : links;
}
