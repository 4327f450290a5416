/**
 * Layers: branches that hold to the genogram only through one person, so that the clinician can fold them away.
 *
 * The connectivity graph joins the two ends of a link only when one of them is a union node: partner links and
 * filiations hanging from a union hold a family together, while emotional bonds, sibling and twin links, and a
 * filiation drawn from a single person do not. The branch of a person P is what the patient reaches only through
 * P: the patient's component minus P minus what the patient still reaches once P is taken out. Branches nest when
 * one attach person lies inside a larger branch.
 */
import { translate } from '../i18n/index.ts';
import type { GenogramNode, Link, NodeId } from '../model/types.ts';

/** A branch must hold at least this many persons to be offered. */
export const tailleMin = 2;

export interface Layer {
  /** The attach person, who stays visible and carries the fold. */
  readonly attacheId: NodeId;
  readonly nom: string;
  /** Persons and union nodes of the branch, in node order, the attach person excluded. */
  readonly membres: readonly NodeId[];
  readonly nbPersonnes: number;
  readonly enfants: readonly Layer[];
}

type Adjacency = ReadonlyMap<NodeId, readonly NodeId[]>;

function connectivity(nodes: readonly GenogramNode[], links: readonly Link[]): Adjacency {
  const typeById = new Map<NodeId, string>();
  for (const node of nodes) if (!typeById.has(node.id)) typeById.set(node.id, node.type);
  const adjacency = new Map<NodeId, NodeId[]>();
  const join = (a: NodeId, b: NodeId) => {
    const list = adjacency.get(a);
    if (list) list.push(b);
    else adjacency.set(a, [b]);
  };
  for (const link of links) {
    const sourceType = typeById.get(link.source);
    const targetType = typeById.get(link.target);
    if (sourceType === undefined || targetType === undefined) continue;
    if (sourceType !== 'union' && targetType !== 'union') continue;
    join(link.source, link.target);
    join(link.target, link.source);
  }
  return adjacency;
}

function layerName(node: GenogramNode): string {
  if (node.type !== 'genogram') return translate('notation.sansNom');
  const { firstName, lastName } = node.data.metadata.identity;
  const text = [firstName, lastName].filter((part) => part !== '').join(' ');
  return text !== '' ? text : translate('notation.sansNom');
}

/**
 * Depth-first search from the patient over the connectivity graph, iteratively (a long chain of generations must not
 * exhaust the call stack). Gives each reached node its preorder number, the size of its subtree, its tree children
 * and its low point (the smallest preorder number reachable from its subtree through one non-tree edge).
 */
function depthFirst(start: NodeId, adjacency: Adjacency) {
  const order = new Map<NodeId, number>();
  const preorder: NodeId[] = [];
  const low: number[] = [];
  const size: number[] = [];
  const treeChildren: number[][] = [];
  const visit = (id: NodeId) => {
    const index = preorder.length;
    order.set(id, index);
    preorder.push(id);
    low.push(index);
    size.push(1);
    treeChildren.push([]);
    return index;
  };
  const stack: { index: number; next: number; neighbours: readonly NodeId[] }[] = [
    { index: visit(start), next: 0, neighbours: adjacency.get(start) ?? [] },
  ];
  while (stack.length > 0) {
    const frame = stack[stack.length - 1];
    if (frame.next < frame.neighbours.length) {
      const neighbour = frame.neighbours[frame.next];
      frame.next += 1;
      const seen = order.get(neighbour);
      if (seen === undefined) {
        const child = visit(neighbour);
        treeChildren[frame.index].push(child);
        stack.push({ index: child, next: 0, neighbours: adjacency.get(neighbour) ?? [] });
      } else {
        low[frame.index] = Math.min(low[frame.index], seen);
      }
      continue;
    }
    stack.pop();
    const parent = stack[stack.length - 1];
    if (parent) {
      low[parent.index] = Math.min(low[parent.index], low[frame.index]);
      size[parent.index] += size[frame.index];
    }
  }
  return { order, preorder, low, size, treeChildren };
}

interface Candidate {
  readonly attacheId: NodeId;
  readonly nom: string;
  readonly membres: readonly NodeId[];
  /** The branch as ranges of preorder numbers [start, end). */
  readonly ranges: readonly (readonly [number, number])[];
  readonly nbPersonnes: number;
  readonly children: Candidate[];
}

function byPersonsThenId(a: Layer, b: Layer): number {
  if (a.nbPersonnes !== b.nbPersonnes) return b.nbPersonnes - a.nbPersonnes;
  return a.attacheId < b.attacheId ? -1 : a.attacheId > b.attacheId ? 1 : 0;
}

/**
 * The branch of a person P is what the patient reaches only through P. In the depth-first tree from the patient,
 * that is exactly the subtrees of P's tree children whose low point does not climb above P (P is a cut vertex for
 * them), so every branch comes from one search instead of one search per person.
 */
export function findLayers(
  nodes: readonly GenogramNode[],
  links: readonly Link[],
  patientId: NodeId | null | undefined,
): Layer[] {
  if (!patientId || !nodes.some((node) => node.id === patientId)) return [];
  const { order, preorder, low, size, treeChildren } = depthFirst(patientId, connectivity(nodes, links));
  const nodeIndex = new Map<NodeId, number>();
  const isPerson = new Map<NodeId, boolean>();
  nodes.forEach((node, index) => {
    if (nodeIndex.has(node.id)) return;
    nodeIndex.set(node.id, index);
    isPerson.set(node.id, node.type === 'genogram');
  });

  const candidates: Candidate[] = [];
  nodes.forEach((person, position) => {
    const at = order.get(person.id);
    if (person.type !== 'genogram' || person.id === patientId || at === undefined) return;
    // A repeated id is one node: its first record stands for it.
    if (nodeIndex.get(person.id) !== position) return;
    const ranges = treeChildren[at]
      .filter((child) => low[child] >= at)
      .map((child) => [child, child + size[child]] as const);
    let nbPersonnes = 0;
    const membres: NodeId[] = [];
    for (const [from, to] of ranges) {
      for (let i = from; i < to; i += 1) {
        membres.push(preorder[i]);
        if (isPerson.get(preorder[i])) nbPersonnes += 1;
      }
    }
    if (nbPersonnes < tailleMin) return;
    membres.sort((a, b) => (nodeIndex.get(a) as number) - (nodeIndex.get(b) as number));
    candidates.push({ attacheId: person.id, nom: layerName(person), membres, ranges, nbPersonnes, children: [] });
  });

  // Smallest branches first: a branch's parent is the first larger branch that contains its attach person.
  const bySize = [...candidates].sort((a, b) => a.membres.length - b.membres.length);
  const contains = (candidate: Candidate, id: NodeId) => {
    const at = order.get(id) as number;
    return candidate.ranges.some(([from, to]) => at >= from && at < to);
  };
  const topLevel: Candidate[] = [];
  for (const candidate of bySize) {
    const parent = bySize.find(
      (other) =>
        other !== candidate &&
        other.membres.length > candidate.membres.length &&
        contains(other, candidate.attacheId),
    );
    if (parent) parent.children.push(candidate);
    else topLevel.push(candidate);
  }
  // Nested branches are strictly smaller than their parent: building in size order finds every child built already
  // (and needs no recursion, however deep the nesting).
  const built = new Map<Candidate, Layer>();
  for (const candidate of bySize) {
    built.set(candidate, {
      attacheId: candidate.attacheId,
      nom: candidate.nom,
      membres: candidate.membres,
      nbPersonnes: candidate.nbPersonnes,
      enfants: candidate.children.map((child) => built.get(child) as Layer).sort(byPersonsThenId),
    });
  }
  return topLevel.map((candidate) => built.get(candidate) as Layer).sort(byPersonsThenId);
}

/** Every layer, depth first, parents before their nested layers. */
export function flattenLayers(layers: readonly Layer[]): Layer[] {
  const all: Layer[] = [];
  const stack = [...layers].reverse();
  while (stack.length > 0) {
    const layer = stack.pop() as Layer;
    all.push(layer);
    for (let i = layer.enfants.length - 1; i >= 0; i -= 1) stack.push(layer.enfants[i]);
  }
  return all;
}

/** Members of every folded layer, nested ones included whether or not their parent is folded. */
export function hiddenIds(layers: readonly Layer[], folded: ReadonlySet<NodeId>): Set<NodeId> {
  const hidden = new Set<NodeId>();
  for (const layer of flattenLayers(layers)) {
    if (!folded.has(layer.attacheId)) continue;
    for (const id of layer.membres) hidden.add(id);
  }
  return hidden;
}

/** The document without the hidden nodes and the links that touch them; the same arrays when nothing is hidden. */
export function withoutHidden<
  N extends { readonly id: NodeId },
  L extends { readonly source: NodeId; readonly target: NodeId },
>(
  nodes: readonly N[],
  links: readonly L[],
  hidden: ReadonlySet<NodeId>,
): { readonly nodes: readonly N[]; readonly edges: readonly L[] } {
  if (hidden.size === 0) return { nodes, edges: links };
  return {
    nodes: nodes.filter((node) => !hidden.has(node.id)),
    edges: links.filter((link) => !hidden.has(link.source) && !hidden.has(link.target)),
  };
}
