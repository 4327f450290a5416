/**
 * Generation numbers of a document: one integer row per node, the index patient at 0, parents one less, children
 * one more. The model owns them (the relationship builder and the analysis read them); the layout draws its rows
 * from them.
 *
 * Levels first spread from the patient along filiation only (partners get none by being partners). Each union then
 * forms a cluster with its partners; when the partners' levels disagree, the union joins the youngest partner so
 * that a union between two generations belongs to the younger one. Clusters are finally numbered breadth-first along
 * the filiation constraints, starting from the patient's cluster and then from every cluster not yet reached, so
 * that every node of any document, even one with cycles or dangling links, gets a generation.
 */
import { patientIdOf } from './document-queries.ts';
import type { GenerationMap, GenogramNode, Link } from './types.ts';

type NodeId = string;

/** The little of a node the numbering reads: layout inputs and the document's own records both fit. */
export interface GenerationNode {
  readonly id: NodeId;
  readonly type: string;
}

export interface GenerationLink {
  readonly source: NodeId;
  readonly target: NodeId;
  readonly targetHandle?: string | null;
  readonly data?: { readonly structuralType?: unknown };
}

type LayoutNode = GenerationNode;
type LayoutLink = GenerationLink;

/** A partner link ends on one side of a union, whatever its structural type says. */
function isPartnerLink(link: GenerationLink): boolean {
  return link.targetHandle === 'union-left' || link.targetHandle === 'union-right';
}

function isUnionNode(node: GenerationNode | undefined): boolean {
  return node !== undefined && node.type === 'union';
}

function structuralTypeOf(link: GenerationLink): string {
  const type = link.data?.structuralType;
  return typeof type === 'string' && type !== '' ? type : 'normal';
}

export function generationsOf(nodes: readonly GenogramNode[], links: readonly Link[]): GenerationMap {
  return assignGenerations(nodes, links, patientIdOf(nodes));
}

/** A node the generation step did not reach counts as generation 0. */
export function generationOf(generations: GenerationMap, id: NodeId): number {
  return generations.get(id) ?? 0;
}

export type Generations = ReadonlyMap<NodeId, number>;

export function assignGenerations(
  nodes: readonly LayoutNode[],
  links: readonly LayoutLink[],
  patientId: NodeId | null | undefined,
): Map<NodeId, number> {
  const nodeById = new Map<NodeId, LayoutNode>();
  for (const node of nodes) if (!nodeById.has(node.id)) nodeById.set(node.id, node);

  const partnersByUnion = new Map<NodeId, NodeId[]>();
  for (const link of links) {
    if (!isPartnerLink(link)) continue;
    const list = partnersByUnion.get(link.target);
    if (list) list.push(link.source);
    else partnersByUnion.set(link.target, [link.source]);
  }

  // Every link typed `filiation` counts here, partner links included.
  const filiations = links.filter((link) => structuralTypeOf(link) === 'filiation');

  const parentsOfChild = new Map<NodeId, readonly NodeId[]>();
  for (const link of filiations) {
    const parents = isUnionNode(nodeById.get(link.source))
      ? (partnersByUnion.get(link.source) ?? [])
      : [link.source];
    parentsOfChild.set(link.target, parents);
  }

  const levels = new Map<NodeId, number>();
  if (patientId != null) spreadLevels(patientId, parentsOfChild, levels, nodes.length + 3);

  const clusters = new DisjointSets();
  for (const node of nodes) {
    if (!isUnionNode(node)) continue;
    const partners = partnersByUnion.get(node.id) ?? [];
    const distinct = new Set<number>();
    for (const p of partners) if (levels.has(p)) distinct.add(levels.get(p)!);
    if (distinct.size <= 1) {
      for (const p of partners) clusters.join(p, node.id);
      continue;
    }
    let youngest: NodeId | undefined;
    for (const p of partners) {
      const level = levels.get(p);
      if (level !== undefined && (youngest === undefined || level > levels.get(youngest)!)) youngest = p;
    }
    for (const p of partners) if (p === youngest || !levels.has(p)) clusters.join(p, node.id);
  }

  return numberClusters(nodes, filiations, clusters, patientId);
}

function spreadLevels(
  patientId: NodeId,
  parentsOfChild: ReadonlyMap<NodeId, readonly NodeId[]>,
  levels: Map<NodeId, number>,
  maxPasses: number,
): void {
  levels.set(patientId, 0);
  for (let pass = 0; pass < maxPasses; pass++) {
    let changed = false;
    for (const [child, parents] of parentsOfChild) {
      let highest: number | undefined;
      for (const p of parents) {
        const level = levels.get(p);
        if (level !== undefined && (highest === undefined || level > highest)) highest = level;
      }
      if (highest !== undefined) {
        const own = levels.get(child);
        if (own === undefined || own < highest + 1) {
          levels.set(child, highest + 1);
          changed = true;
        }
      }
      const own = levels.get(child);
      if (own === undefined) continue;
      for (const p of parents) {
        if (!levels.has(p)) {
          levels.set(p, own - 1);
          changed = true;
        }
      }
    }
    if (!changed) break;
  }
}

function numberClusters(
  nodes: readonly LayoutNode[],
  filiations: readonly LayoutLink[],
  clusters: DisjointSets,
  patientId: NodeId | null | undefined,
): Map<NodeId, number> {
  // Constraints touching each cluster, kept in link order.
  const constraints = filiations.map((link) => ({ from: clusters.find(link.source), to: clusters.find(link.target) }));
  const touching = new Map<NodeId, number[]>();
  const touch = (cluster: NodeId, index: number) => {
    const list = touching.get(cluster);
    if (list) list.push(index);
    else touching.set(cluster, [index]);
  };
  constraints.forEach((c, index) => {
    touch(c.from, index);
    if (c.to !== c.from) touch(c.to, index);
  });

  const numbers = new Map<NodeId, number>();
  const walkFrom = (start: NodeId) => {
    if (numbers.has(start)) return;
    numbers.set(start, 0);
    const queue: NodeId[] = [start];
    for (let head = 0; head < queue.length; head++) {
      const cluster = queue[head];
      const g = numbers.get(cluster)!;
      for (const index of touching.get(cluster) ?? []) {
        const { from, to } = constraints[index];
        if (from === cluster && !numbers.has(to)) {
          numbers.set(to, g + 1);
          queue.push(to);
        }
        if (to === cluster && !numbers.has(from)) {
          numbers.set(from, g - 1);
          queue.push(from);
        }
      }
    }
  };

  if (patientId != null) walkFrom(clusters.find(patientId));
  for (const node of nodes) walkFrom(clusters.find(node.id));

  const generations = new Map<NodeId, number>();
  for (const node of nodes) generations.set(node.id, numbers.get(clusters.find(node.id))!);
  return generations;
}

/** Union-find over ids, with path halving; a never-joined id is its own set. */
class DisjointSets {
  private readonly parent = new Map<NodeId, NodeId>();

  find(id: NodeId): NodeId {
    let current = id;
    for (;;) {
      const up = this.parent.get(current);
      if (up === undefined || up === current) return current;
      const grand = this.parent.get(up) ?? up;
      this.parent.set(current, grand);
      current = grand;
    }
  }

  join(a: NodeId, b: NodeId): void {
    const ra = this.find(a);
    const rb = this.find(b);
    if (ra !== rb) this.parent.set(rb, ra);
  }
}
