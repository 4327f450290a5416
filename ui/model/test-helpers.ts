// Small record builders for the model's own tests.
import { createFiliationLink, createPartnerLink, createPersonNode, createUnionNode, defaultLinkData } from './factories.ts';
import type { GenogramDocument, GenogramNode, Link, LinkData, NodeId, PersonNode, UnionSide } from './types.ts';
import { deepFreeze } from './freeze.ts';

export const person = (id: NodeId, firstName = '', lastName = ''): PersonNode => createPersonNode(id, { firstName, lastName });
export const union = createUnionNode;
export const partner = (id: string, personId: NodeId, unionId: NodeId, side: UnionSide = 'union-left'): Link =>
  createPartnerLink(id, personId, unionId, side);
export const child = (id: string, source: NodeId, childId: NodeId, kind: 'union' | 'person' = 'union'): Link =>
  createFiliationLink(id, source, kind, childId);
export const direct = (id: string, source: NodeId, target: NodeId, data: Partial<LinkData> = {}): Link => ({
  id,
  source,
  target,
  sourceHandle: 'right',
  targetHandle: 'left',
  type: 'relation',
  data: { ...defaultLinkData('normal'), ...data },
});

export function frozenDoc(nodes: GenogramNode[], edges: Link[], nextId = 100): GenogramDocument {
  return deepFreeze({ nodes, edges, nextId });
}

export function placed<T extends GenogramNode>(node: T, x: number, y = 0): T {
  return { ...node, position: { x, y } };
}
