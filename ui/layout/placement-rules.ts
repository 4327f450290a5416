/**
 * Distances of the placement and the small facts every placement step reads: node kinds, pinned persons,
 * stored positions and the running x of each node.
 */
import { type LayoutNode, type NodeId, isPinned, isUnionNode } from './graph.ts';
import type { LayoutOrder, LayoutStructure } from './layout-order.ts';

/** y of a person = generation × row pitch; the index patient's row is y 0. */
export const ROW_PITCH = 230;
/** A union point's centre lies this far below its row's top when not raised. */
export const UNION_LEVEL = 46;
/** Union node box; its centre is half of it right of and below its position. */
export const UNION_SIZE = 24;
/** Person node box; its centre is half of it right of its position. */
export const PERSON_BOX = 60;
/** Least distance between neighbours when either is a union. */
export const UNION_SPACING = 60;
/** Least distance between two related persons. */
export const SIBLING_SPACING = 130;
/** Least distance between unrelated neighbours, whatever their types. */
export const STRANGER_SPACING = 240;
/** A union point rises this much per stagger level. */
export const STAGGER_STEP = 16;
/** Extra levels tried to separate union points standing at the same place. */
export const STAGGER_BUMPS = 8;
/** Free space kept on each side of a pinned person. */
export const PINNED_CLEARANCE = 20;
/** A pinned person acts on the rows whose y is within this distance of its own. */
export const PINNED_ROW_TOLERANCE = 60;
/** An only child is snapped under its parents when off by at most this. */
export const CHILD_SNAP = 24;

const HALF_UNION = UNION_SIZE / 2;
const HALF_PERSON = PERSON_BOX / 2;
/** A person stands centred under a filiation source s when its x is x(s) + this. */
export const CENTRING_OFFSET = HALF_UNION - HALF_PERSON;
/** A union stands centred on a partner when its x is x(partner) + this. */
export const UNION_ON_PARTNER = HALF_PERSON - HALF_UNION;

export function spacingBetween(aIsUnion: boolean, bIsUnion: boolean, related: boolean): number {
  const base = aIsUnion || bIsUnion ? UNION_SPACING : SIBLING_SPACING;
  return related ? base : Math.max(base, STRANGER_SPACING);
}

/** What stays the same for every candidate order of one layout run. */
export interface PlacementBasis {
  readonly nodeById: ReadonlyMap<NodeId, LayoutNode>;
  readonly unions: ReadonlySet<NodeId>;
  readonly pinned: ReadonlySet<NodeId>;
  /** Stored x of each pinned person. */
  readonly pinnedX: ReadonlyMap<NodeId, number>;
  readonly structure: LayoutStructure;
  readonly generations: ReadonlyMap<NodeId, number>;
  readonly patientId: NodeId | undefined;
}

const bases = new WeakMap<LayoutStructure, Map<ReadonlyMap<NodeId, LayoutNode>, PlacementBasis>>();

export function placementBasis(
  nodeById: ReadonlyMap<NodeId, LayoutNode>,
  patientId: NodeId | null | undefined,
  generations: ReadonlyMap<NodeId, number>,
  structure: LayoutStructure,
): PlacementBasis {
  let byNodes = bases.get(structure);
  if (!byNodes) bases.set(structure, (byNodes = new Map()));
  const known = byNodes.get(nodeById);
  if (known && known.generations === generations && known.patientId === (patientId ?? undefined)) return known;
  const unions = new Set<NodeId>();
  const pinned = new Set<NodeId>();
  const pinnedX = new Map<NodeId, number>();
  for (const node of nodeById.values()) {
    if (isUnionNode(node)) unions.add(node.id);
    else if (isPinned(node)) {
      pinned.add(node.id);
      pinnedX.set(node.id, node.position.x);
    }
  }
  const basis: PlacementBasis = {
    nodeById,
    unions,
    pinned,
    pinnedX,
    structure,
    generations,
    patientId: patientId ?? undefined,
  };
  byNodes.set(nodeById, basis);
  return basis;
}

/** The running state of one placement: the basis, the order being placed and the x computed so far. */
export class Placement {
  readonly x = new Map<NodeId, number>();

  constructor(
    readonly basis: PlacementBasis,
    readonly order: LayoutOrder,
  ) {}

  isUnion(id: NodeId): boolean {
    return this.basis.unions.has(id);
  }

  isPinned(id: NodeId): boolean {
    return this.basis.pinned.has(id);
  }

  generationOf(id: NodeId): number {
    return this.basis.generations.get(id) ?? 0;
  }

  storedX(id: NodeId): number {
    return this.basis.nodeById.get(id)?.position.x ?? 0;
  }

  /** A pinned person's stored x, otherwise the x computed so far. */
  effectiveX(id: NodeId): number | undefined {
    const stored = this.basis.pinnedX.get(id);
    return stored !== undefined ? stored : this.x.get(id);
  }

  sameFamily(a: NodeId, b: NodeId): boolean {
    const { rootOf, parentUnionOfPerson } = this.basis.structure;
    const ra = rootOf.get(a);
    if (ra !== undefined && ra === rootOf.get(b)) return true;
    const pa = parentUnionOfPerson.get(a);
    return pa !== undefined && pa === parentUnionOfPerson.get(b);
  }

  spacing(a: NodeId, b: NodeId, related = this.sameFamily(a, b)): number {
    return spacingBetween(this.isUnion(a), this.isUnion(b), related);
  }

  /** Generations in ascending order. */
  generations(): number[] {
    return [...this.order.keys()].sort((a, b) => a - b);
  }
}
