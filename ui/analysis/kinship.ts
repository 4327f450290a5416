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
import {
  consanguinityOf,
  emotionalTypeOf,
  isPartnerLink,
  structuralTypeOf,
} from '../model/document-queries.ts';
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

interface KinshipIndex {
  readonly parents: (personId: NodeId) => readonly NodeId[];
  /** Sources of the partner links into a union, in link order. */
  readonly partners: (unionId: NodeId) => readonly NodeId[];
  readonly isPerson: (id: NodeId) => boolean;
}

/**
 * The parents of every person, as `parentsOf` reads them (the first filiation link ending at the person; its source
 * union's partners in link order, or its source person; ids naming no person skipped), indexed in one pass over the
 * links. Asking `parentsOf` person by person rescans every link each time, which made the decoration of a large
 * genogram take seconds.
 */
function kinshipIndex(nodes: readonly GenogramNode[], links: readonly Link[]): KinshipIndex {
  const nodeType = new Map<NodeId, string>();
  for (const node of nodes) if (!nodeType.has(node.id)) nodeType.set(node.id, node.type);
  const partnersByUnion = new Map<NodeId, NodeId[]>();
  const parentage = new Map<NodeId, NodeId>();
  for (const link of links) {
    if (isPartnerLink(link)) {
      const list = partnersByUnion.get(link.target);
      if (list) list.push(link.source);
      else partnersByUnion.set(link.target, [link.source]);
    }
    if (structuralTypeOf(link.data) === 'filiation' && !parentage.has(link.target)) {
      parentage.set(link.target, link.source);
    }
  }
  const isPerson = (id: NodeId) => nodeType.get(id) === 'genogram';
  const partners = (unionId: NodeId): readonly NodeId[] => partnersByUnion.get(unionId) ?? [];
  const known = new Map<NodeId, readonly NodeId[]>();
  const parents = (personId: NodeId): readonly NodeId[] => {
    let found = known.get(personId);
    if (!found) {
      const source = parentage.get(personId);
      const sourceType = source === undefined ? undefined : nodeType.get(source);
      let ids: readonly NodeId[] = [];
      if (source !== undefined && sourceType !== undefined) ids = sourceType === 'union' ? partners(source) : [source];
      found = ids.filter(isPerson);
      known.set(personId, found);
    }
    return found;
  };
  return { parents, partners, isPerson };
}

function climb(personId: NodeId, parents: KinshipIndex['parents']): Map<NodeId, number> {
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
  return climb(personId, kinshipIndex(nodes, links).parents);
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

/** One computation over a document: its index, and each person's ancestors climbed at most once. */
class KinshipSearch {
  readonly index: KinshipIndex;
  private readonly ancestors = new Map<NodeId, Map<NodeId, number>>();
  private readonly nodeIds: ReadonlySet<NodeId>;

  constructor(nodes: readonly GenogramNode[], links: readonly Link[]) {
    this.index = kinshipIndex(nodes, links);
    this.nodeIds = new Set(nodes.map((node) => node.id));
  }

  has(id: NodeId | null | undefined): id is NodeId {
    return typeof id === 'string' && this.nodeIds.has(id);
  }

  ancestorsOf(id: NodeId): ReadonlyMap<NodeId, number> {
    let distances = this.ancestors.get(id);
    if (!distances) {
      distances = climb(id, this.index.parents);
      this.ancestors.set(id, distances);
    }
    return distances;
  }

  kinship(a: NodeId | null | undefined, b: NodeId | null | undefined): KinshipResult {
    if (!this.has(a) || !this.has(b) || a === b) return UNRELATED;
    const above = this.ancestorsOf(a);
    const fromA = above.get(b);
    if (fromA !== undefined) {
      return { related: true, kind: 'directe', degree: directLabel(fromA), commonAncestors: [b] };
    }
    const aboveB = this.ancestorsOf(b);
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

  unionKinship(unionId: NodeId): KinshipResult {
    const partners = this.index.partners(unionId);
    if (partners.length < 2) return UNRELATED;
    return this.kinship(partners[0], partners[1]);
  }

  incestMark(link: Link): IncestResult {
    if (emotionalTypeOf(link.data) !== 'violence-sexuelle') return NO_INCEST;
    if (!this.index.isPerson(link.source) || !this.index.isPerson(link.target)) return NO_INCEST;
    const k = this.kinship(link.source, link.target);
    return k.related ? { incest: true, degree: k.degree } : NO_INCEST;
  }
}

const NO_INCEST: IncestResult = Object.freeze({ incest: false, degree: null });

export function kinship(
  personA: NodeId | null | undefined,
  personB: NodeId | null | undefined,
  nodes: readonly GenogramNode[],
  links: readonly Link[],
): KinshipResult {
  return new KinshipSearch(nodes, links).kinship(personA, personB);
}

/** Kinship of the union's first two partners, in link order. */
export function unionKinship(unionId: NodeId, nodes: readonly GenogramNode[], links: readonly Link[]): KinshipResult {
  return new KinshipSearch(nodes, links).unionKinship(unionId);
}

export function resolveConsanguinity(
  mode: ConsanguinityMode | string | undefined,
  k: KinshipResult,
): ConsanguinityResolution {
  const normalised = consanguinityOf({ consanguinity: mode as ConsanguinityMode });
  if (normalised === 'force') return { marked: true, degree: k.related ? k.degree : null, source: 'manuelle' };
  if (normalised === 'off') return { marked: false, degree: null, source: 'masquee' };
  return { marked: k.related, degree: k.related ? k.degree : null, source: 'auto' };
}

export function incestMark(link: Link, nodes: readonly GenogramNode[], links: readonly Link[]): IncestResult {
  return new KinshipSearch(nodes, links).incestMark(link);
}

type DerivedData = LinkData & {
  consanguineous?: boolean;
  consanguinityDegree?: string | null;
  incest?: boolean;
  incestDegree?: string;
};

/** The link with a mark set (flag true and its degree) or removed (both fields absent); unchanged when already so. */
function withMark(
  link: Link,
  flag: 'consanguineous' | 'incest',
  degreeField: 'consanguinityDegree' | 'incestDegree',
  set: boolean,
  degree: string | null,
): DisplayLink {
  const data = link.data as DerivedData;
  if (set) {
    if (data[flag] === true && degreeField in data && data[degreeField] === degree) return link;
    return { ...link, data: { ...data, [flag]: true, [degreeField]: degree } };
  }
  if (!(flag in data) && !(degreeField in data)) return link;
  const rest: Record<string, unknown> = { ...data };
  delete rest[flag];
  delete rest[degreeField];
  return { ...link, data: rest as unknown as LinkData };
}

/**
 * Link copies for drawing: incest marks on links between persons, consanguinity marks on partner links. A link whose
 * marks do not change is passed on as the same object, and the same array comes back when none changes.
 */
export function decorateKinship(nodes: readonly GenogramNode[], links: readonly Link[]): readonly DisplayLink[] {
  const search = new KinshipSearch(nodes, links);
  const byUnion = new Map<NodeId, KinshipResult>();
  let changed = false;
  const decorated = links.map((link) => {
    let result: DisplayLink;
    if (isPartnerLink(link)) {
      let k = byUnion.get(link.target);
      if (!k) {
        k = search.unionKinship(link.target);
        byUnion.set(link.target, k);
      }
      const resolved = resolveConsanguinity(link.data.consanguinity, k);
      result = withMark(link, 'consanguineous', 'consanguinityDegree', resolved.marked, resolved.degree);
    } else {
      const mark = search.incestMark(link);
      result = withMark(link, 'incest', 'incestDegree', mark.incest, mark.degree);
    }
    if (result !== link) changed = true;
    return result;
  });
  return changed ? decorated : links;
}
