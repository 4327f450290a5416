// Whole-document operations: opening a stored document, taking in an imported one, and the structural edits that
// every caller applies the same way (builder results, removals with their cascade).
import { counterForImportedFile, counterForOpenedRecord } from './ids.ts';
import { normalizeLink, normalizeNode } from './normalize.ts';
import { pruneOrphanUnions } from './prune.ts';
import type { GenogramDocument, GenogramNode, IdCounter, LayoutOrderRecord, Link, LinkId, NodeId } from './types.ts';

/** A document as read from storage or a file: nothing about it is trusted yet. */
export interface StoredDocument {
  readonly nodes?: unknown;
  readonly edges?: unknown;
  readonly nextId?: unknown;
  readonly ordreDisposition?: unknown;
}

function isRecord(value: unknown): value is Readonly<Record<string, unknown>> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function arrayOfRecords<T>(value: unknown): T[] {
  return Array.isArray(value) ? (value.filter(isRecord) as T[]) : [];
}

function withOrder(document: Omit<GenogramDocument, 'ordreDisposition'>, order: unknown): GenogramDocument {
  return order === undefined ? document : { ...document, ordreDisposition: order as LayoutOrderRecord };
}

/** Opening a record: links and nodes normalised, orphan unions pruned, counter and layout order restored. */
export function openStoredDocument(stored: StoredDocument): GenogramDocument {
  const edges = arrayOfRecords<Link>(stored.edges).map(normalizeLink);
  const nodes = arrayOfRecords<GenogramNode>(stored.nodes).map(normalizeNode);
  const pruned = pruneOrphanUnions(nodes, edges);
  return withOrder(
    {
      nodes: pruned.nodes,
      edges: pruned.edges,
      nextId: counterForOpenedRecord(stored.nextId, pruned.nodes, pruned.edges),
    },
    stored.ordreDisposition,
  );
}

/** A dossier file replacing the open document: normalised the same way; pruning waits for the next opening. */
export function importedDocument(file: StoredDocument): GenogramDocument {
  const edges = arrayOfRecords<Link>(file.edges).map(normalizeLink);
  const nodes = arrayOfRecords<GenogramNode>(file.nodes).map(normalizeNode);
  return withOrder({ nodes, edges, nextId: counterForImportedFile(file.nextId, nodes, edges) }, file.ordreDisposition);
}

export interface BuilderChanges {
  readonly newNodes?: readonly GenogramNode[];
  readonly newEdges?: readonly Link[];
  readonly removedEdgeIds?: readonly LinkId[];
}

/**
 * Applies a builder result as one edit: removed links out, new nodes and links appended, the counter copied back,
 * orphan unions pruned. The same document comes back when the result changes nothing.
 */
export function applyBuilderResult(document: GenogramDocument, changes: BuilderChanges, counter: IdCounter): GenogramDocument {
  const removed = new Set(changes.removedEdgeIds ?? []);
  const newNodes = changes.newNodes ?? [];
  const newEdges = changes.newEdges ?? [];
  const keptEdges = removed.size > 0 ? document.edges.filter((l) => !removed.has(l.id)) : document.edges;
  if (newNodes.length === 0 && newEdges.length === 0 && keptEdges.length === document.edges.length && counter.value === document.nextId) {
    return document;
  }
  const nodes = newNodes.length > 0 ? [...document.nodes, ...newNodes] : document.nodes;
  const edges = newEdges.length > 0 ? [...keptEdges, ...newEdges] : keptEdges;
  const pruned = pruneOrphanUnions(nodes, edges);
  return { ...document, nodes: pruned.nodes, edges: pruned.edges, nextId: counter.value };
}

export interface RemovalResult {
  readonly document: GenogramDocument;
  /** Links removed because an orphaned union went with them. */
  readonly cascadeLinkIds: readonly LinkId[];
}

/** Removes persons (or unions) and every link that touches them, then the unions this orphans. */
export function removeNodes(document: GenogramDocument, ids: readonly NodeId[]): RemovalResult {
  const gone = new Set(ids);
  if (!document.nodes.some((n) => gone.has(n.id))) return { document, cascadeLinkIds: [] };
  const nodes = document.nodes.filter((n) => !gone.has(n.id));
  const edges = document.edges.filter((l) => !gone.has(l.source) && !gone.has(l.target));
  const pruned = pruneOrphanUnions(nodes, edges);
  return { document: { ...document, nodes: pruned.nodes, edges: pruned.edges }, cascadeLinkIds: pruned.removedLinkIds };
}

/** Removes links, then the unions this orphans. */
export function removeLinks(document: GenogramDocument, ids: readonly LinkId[]): RemovalResult {
  const gone = new Set(ids);
  if (!document.edges.some((l) => gone.has(l.id))) return { document, cascadeLinkIds: [] };
  const edges = document.edges.filter((l) => !gone.has(l.id));
  const pruned = pruneOrphanUnions(document.nodes, edges);
  return { document: { ...document, nodes: pruned.nodes, edges: pruned.edges }, cascadeLinkIds: pruned.removedLinkIds };
}
