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

function reachable(start: NodeId, adjacency: Adjacency, removed?: NodeId): Set<NodeId> {
  const seen = new Set<NodeId>([start]);
  const stack = [start];
  while (stack.length > 0) {
    const current = stack.pop() as NodeId;
    for (const next of adjacency.get(current) ?? []) {
      if (next === removed || seen.has(next)) continue;
      seen.add(next);
      stack.push(next);
    }
  }
  return seen;
}

function layerName(node: GenogramNode): string {
  if (node.type !== 'genogram') return translate('notation.sansNom');
  const { firstName, lastName } = node.data.metadata.identity;
  const text = [firstName, lastName].filter((part) => part !== '').join(' ');
  return text !== '' ? text : translate('notation.sansNom');
}

interface Candidate {
  readonly attacheId: NodeId;
  readonly nom: string;
  readonly membres: readonly NodeId[];
  readonly memberSet: ReadonlySet<NodeId>;
  readonly nbPersonnes: number;
  readonly children: Candidate[];
}

function byPersonsThenId(a: Layer, b: Layer): number {
  if (a.nbPersonnes !== b.nbPersonnes) return b.nbPersonnes - a.nbPersonnes;
  return a.attacheId < b.attacheId ? -1 : a.attacheId > b.attacheId ? 1 : 0;
}

function toLayer(candidate: Candidate): Layer {
  return {
    attacheId: candidate.attacheId,
    nom: candidate.nom,
    membres: candidate.membres,
    nbPersonnes: candidate.nbPersonnes,
    enfants: candidate.children.map(toLayer).sort(byPersonsThenId),
  };
}

export function findLayers(
  nodes: readonly GenogramNode[],
  links: readonly Link[],
  patientId: NodeId | null | undefined,
): Layer[] {
  if (!patientId || !nodes.some((node) => node.id === patientId)) return [];
  const adjacency = connectivity(nodes, links);
  const component = reachable(patientId, adjacency);

  const candidates: Candidate[] = [];
  for (const person of nodes) {
    if (person.type !== 'genogram' || person.id === patientId || !component.has(person.id)) continue;
    const stillReached = reachable(patientId, adjacency, person.id);
    const memberSet = new Set<NodeId>();
    let nbPersonnes = 0;
    for (const node of nodes) {
      if (node.id === person.id || !component.has(node.id) || stillReached.has(node.id)) continue;
      if (memberSet.has(node.id)) continue;
      memberSet.add(node.id);
      if (node.type === 'genogram') nbPersonnes += 1;
    }
    if (nbPersonnes < tailleMin) continue;
    candidates.push({
      attacheId: person.id,
      nom: layerName(person),
      membres: [...memberSet],
      memberSet,
      nbPersonnes,
      children: [],
    });
  }

  // Smallest branches first: a branch's parent is the first larger branch that contains its attach person.
  const bySize = [...candidates].sort((a, b) => a.membres.length - b.membres.length);
  const topLevel: Candidate[] = [];
  for (const candidate of bySize) {
    const parent = bySize.find(
      (other) =>
        other !== candidate &&
        other.membres.length > candidate.membres.length &&
        other.memberSet.has(candidate.attacheId),
    );
    if (parent) parent.children.push(candidate);
    else topLevel.push(candidate);
  }
  return topLevel.map(toLayer).sort(byPersonsThenId);
}

/** Every layer, depth first, parents before their nested layers. */
export function flattenLayers(layers: readonly Layer[]): Layer[] {
  const all: Layer[] = [];
  const visit = (layer: Layer) => {
    all.push(layer);
    layer.enfants.forEach(visit);
  };
  layers.forEach(visit);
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
export function withoutHidden<N extends { readonly id: NodeId }, L extends { readonly source: NodeId; readonly target: NodeId }>(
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
