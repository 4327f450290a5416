// Generation numbers of a document, relative to its index patient, as the builder reads them.
import { assignGenerations } from '../layout/generations.ts';
import { patientIdOf } from './document-queries.ts';
import type { GenerationMap, GenogramNode, Link, NodeId } from './types.ts';

export function generationsOf(nodes: readonly GenogramNode[], links: readonly Link[]): GenerationMap {
  return assignGenerations(nodes, links, patientIdOf(nodes));
}

/** A node the generation step did not reach counts as generation 0. */
export function generationOf(generations: GenerationMap, id: NodeId): number {
  return generations.get(id) ?? 0;
}
