// The rules every document built by the editing operations keeps; used by tests and development checks to say
// exactly which rule a document breaks.
import { reconcileCoupleFields } from './couple-fields.ts';
import {
  emotionalTypeOf,
  isFiliationLink,
  isPartnerLink,
  isPersonNode,
  isUnionNode,
  structuralTypeOf,
} from './document-queries.ts';
import { descendantsOf } from './descendants.ts';
import { SIBLING_KINDS, type GenogramDocument, type GenogramNode, type NodeId } from './types.ts';

/** Descriptions of the broken rules; empty for a sound document. */
export function invariantViolations(document: GenogramDocument): string[] {
  const problems: string[] = [];
  const nodeById = new Map<NodeId, GenogramNode>();
  const seen = new Set<string>();
  for (const record of [...document.nodes, ...document.edges]) {
    if (seen.has(record.id)) problems.push(`duplicate id ${record.id}`);
    seen.add(record.id);
  }
  for (const node of document.nodes) nodeById.set(node.id, node);

  const sides = new Map<NodeId, string[]>();
  const filiationSources = new Set<NodeId>();
  const parentages = new Map<NodeId, number>();
  const pairKinds = new Map<string, number>();
  for (const link of document.edges) {
    if (!nodeById.has(link.source) || !nodeById.has(link.target)) problems.push(`link ${link.id} has a missing end`);
    if (isPartnerLink(link)) {
      if (!isPersonNode(nodeById.get(link.source)) || !isUnionNode(nodeById.get(link.target))) {
        problems.push(`partner link ${link.id} does not go from a person to a union`);
      }
      sides.set(link.target, [...(sides.get(link.target) ?? []), String(link.targetHandle)]);
      continue;
    }
    if (isFiliationLink(link)) {
      filiationSources.add(link.source);
      parentages.set(link.target, (parentages.get(link.target) ?? 0) + 1);
      continue;
    }
    const type = structuralTypeOf(link.data);
    const pair = [link.source, link.target].sort().join('|');
    const kind = (SIBLING_KINDS as readonly string[]).includes(type)
      ? 'sibling'
      : type === 'normal'
        ? `normal:${emotionalTypeOf(link.data)}`
        : undefined;
    if (kind === undefined) continue;
    const key = `${pair}|${kind}`;
    pairKinds.set(key, (pairKinds.get(key) ?? 0) + 1);
    if (pairKinds.get(key) === 2) problems.push(`two ${kind} links between ${pair}`);
  }
  for (const [unionId, handles] of sides) {
    if (handles.length > 2) problems.push(`union ${unionId} has ${handles.length} partner links`);
    if (new Set(handles).size < handles.length) problems.push(`union ${unionId} has two partners on one side`);
  }
  for (const node of document.nodes) {
    if (isUnionNode(node) && !filiationSources.has(node.id) && (sides.get(node.id)?.length ?? 0) < 2) {
      problems.push(`union ${node.id} is orphaned`);
    }
  }
  for (const [child, count] of parentages) if (count > 1) problems.push(`${child} has ${count} filiation links`);
  const patients = document.nodes.filter((n) => isPersonNode(n) && n.data.metadata.isPatient);
  if (patients.length > 1) problems.push(`${patients.length} index patients`);
  for (const node of document.nodes) {
    if (isPersonNode(node) && descendantsOf(node.id, document.edges).has(node.id)) problems.push(`${node.id} descends from itself`);
  }
  for (const d of reconcileCoupleFields(document.edges).settled.keys()) problems.push(`couple fields of ${d} differ`);
  return problems;
}
