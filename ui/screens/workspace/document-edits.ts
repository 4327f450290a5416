// The field edits of the sheets and the halo as pure functions of the document. Each copies only the records it
// changes and gives the very same document back when nothing changes, so an edit that changes nothing records no
// save and the history can compare by reference.
import {
  isPartnerLink,
  isPersonNode,
  partnerTwinLink,
  type GenogramDocument,
  type GenogramNode,
  type Link,
  type LinkData,
  type LinkEvent,
  type LinkId,
  type NodeId,
  type PersonEvent,
  type PersonMetadata,
  type PersonNode,
} from '../../model/index.ts';
import type { IdentityMember, IdentityValues, LinkFieldValues, NodeMove, PersonFieldValues } from './contracts.ts';

/** Link fields written on the link only; every other field is a couple field, mirrored on the union's other partner link. */
const OWN_LINK_FIELDS: ReadonlySet<keyof LinkFieldValues> = new Set(['filiationKind', 'direction']);
const DATE_FIELDS: ReadonlySet<string> = new Set(['dateUnion', 'dateSeparation', 'dateDivorce', 'dateDebut', 'dateFin']);
const LINK_FIELDS: ReadonlySet<string> = new Set([
  'structuralType',
  'emotionalType',
  'consanguinity',
  'eventLabel',
  'clinicalNotes',
  'timeline',
  'filiationKind',
  'direction',
  ...DATE_FIELDS,
]);

function sameValue(a: unknown, b: unknown): boolean {
  if (Object.is(a, b)) return true;
  if (Array.isArray(a) && Array.isArray(b)) return a.length === b.length && a.every((value, i) => Object.is(value, b[i]));
  return false;
}

function mapPerson(
  document: GenogramDocument,
  personId: NodeId,
  change: (metadata: PersonMetadata) => PersonMetadata,
): GenogramDocument {
  const index = document.nodes.findIndex((node) => node.id === personId);
  const node = document.nodes[index];
  if (!isPersonNode(node)) return document;
  const metadata = change(node.data.metadata);
  if (metadata === node.data.metadata) return document;
  const nodes = document.nodes.slice();
  nodes[index] = { ...node, data: { ...node.data, metadata } } satisfies PersonNode;
  return { ...document, nodes };
}

export function setIdentityMember<K extends IdentityMember>(
  document: GenogramDocument,
  personId: NodeId,
  member: K,
  value: IdentityValues[K],
): GenogramDocument {
  return mapPerson(document, personId, (metadata) =>
    sameValue(metadata.identity[member], value) ? metadata : { ...metadata, identity: { ...metadata.identity, [member]: value } },
  );
}

export function setPersonField<K extends keyof PersonFieldValues>(
  document: GenogramDocument,
  personId: NodeId,
  field: K,
  value: PersonFieldValues[K],
): GenogramDocument {
  return mapPerson(document, personId, (metadata) => (sameValue(metadata[field], value) ? metadata : { ...metadata, [field]: value }));
}

/** Setting the flag clears it on every other person; clearing it touches this person only. */
export function setIndexPatient(document: GenogramDocument, personId: NodeId, isPatient: boolean): GenogramDocument {
  if (!isPersonNode(document.nodes.find((node) => node.id === personId))) return document;
  let changed = false;
  const nodes = document.nodes.map((node): GenogramNode => {
    if (!isPersonNode(node)) return node;
    const wanted = node.id === personId ? isPatient : isPatient ? false : node.data.metadata.isPatient;
    if (node.data.metadata.isPatient === wanted) return node;
    changed = true;
    return { ...node, data: { ...node.data, metadata: { ...node.data.metadata, isPatient: wanted } } };
  });
  return changed ? { ...document, nodes } : document;
}

export function appendPersonEvent(document: GenogramDocument, personId: NodeId, event: PersonEvent): GenogramDocument {
  return mapPerson(document, personId, (metadata) => ({ ...metadata, timeline: [...(metadata.timeline ?? []), event] }));
}

export function changePersonEvent<K extends keyof PersonEvent>(
  document: GenogramDocument,
  personId: NodeId,
  index: number,
  member: K,
  value: PersonEvent[K],
): GenogramDocument {
  return mapPerson(document, personId, (metadata) => {
    const timeline = metadata.timeline ?? [];
    const event = timeline[index];
    if (!event || event[member] === value) return metadata;
    const next = timeline.slice();
    next[index] = { ...event, [member]: value };
    return { ...metadata, timeline: next };
  });
}

export function deletePersonEvent(document: GenogramDocument, personId: NodeId, index: number): GenogramDocument {
  return mapPerson(document, personId, (metadata) => {
    const timeline = metadata.timeline ?? [];
    if (index < 0 || index >= timeline.length) return metadata;
    return { ...metadata, timeline: timeline.filter((_, i) => i !== index) };
  });
}

function mapLinks(document: GenogramDocument, ids: ReadonlySet<LinkId>, change: (link: Link) => Link): GenogramDocument {
  let changed = false;
  const edges = document.edges.map((link) => {
    if (!ids.has(link.id)) return link;
    const next = change(link);
    if (next !== link) changed = true;
    return next;
  });
  return changed ? { ...document, edges } : document;
}

/** The link and, for a couple field of a partner link, the other partner link of the same union. */
function targetsOf(document: GenogramDocument, linkId: LinkId, mirrored: boolean): Set<LinkId> {
  const ids = new Set<LinkId>([linkId]);
  const link = document.edges.find((l) => l.id === linkId);
  if (mirrored && link && isPartnerLink(link)) {
    const twin = partnerTwinLink(link, document.edges);
    if (twin) ids.add(twin);
  }
  return ids;
}

/**
 * Writes a link field. `filiationKind` and `direction` stay on the link; the other fields of a partner link are
 * written on both partner links of its union. A field that is not a link field (a date under another name) is ignored.
 */
export function setLinkField<K extends keyof LinkFieldValues>(
  document: GenogramDocument,
  linkId: LinkId,
  field: K,
  value: LinkFieldValues[K],
): GenogramDocument {
  if (!LINK_FIELDS.has(field)) return document;
  return mapLinks(document, targetsOf(document, linkId, !OWN_LINK_FIELDS.has(field)), (link) =>
    sameValue((link.data as unknown as Record<string, unknown>)[field], value)
      ? link
      : { ...link, data: { ...link.data, [field]: value } as LinkData },
  );
}

function linkTimeline(document: GenogramDocument, linkId: LinkId): readonly LinkEvent[] | undefined {
  const link = document.edges.find((l) => l.id === linkId);
  return link ? (link.data.timeline ?? []) : undefined;
}

/** Link events live in the link's timeline, a couple field: both partner links of a union receive the new list. */
export function appendLinkEvent(document: GenogramDocument, linkId: LinkId, event: LinkEvent): GenogramDocument {
  const timeline = linkTimeline(document, linkId);
  return timeline ? setLinkField(document, linkId, 'timeline', [...timeline, event]) : document;
}

export function changeLinkEvent<K extends keyof LinkEvent>(
  document: GenogramDocument,
  linkId: LinkId,
  index: number,
  member: K,
  value: LinkEvent[K],
): GenogramDocument {
  const timeline = linkTimeline(document, linkId);
  const event = timeline?.[index];
  if (!timeline || !event || event[member] === value) return document;
  const next = timeline.slice();
  next[index] = { ...event, [member]: value };
  return setLinkField(document, linkId, 'timeline', next);
}

export function deleteLinkEvent(document: GenogramDocument, linkId: LinkId, index: number): GenogramDocument {
  const timeline = linkTimeline(document, linkId);
  if (!timeline || index < 0 || index >= timeline.length) return document;
  return setLinkField(
    document,
    linkId,
    'timeline',
    timeline.filter((_, i) => i !== index),
  );
}

/** Positions reported by the canvas; positions that are not finite numbers are ignored. */
export function moveNodes(document: GenogramDocument, moves: readonly NodeMove[]): GenogramDocument {
  const byId = new Map<NodeId, NodeMove['position']>();
  for (const move of moves) {
    if (Number.isFinite(move.position.x) && Number.isFinite(move.position.y)) byId.set(move.id, move.position);
  }
  if (byId.size === 0) return document;
  let changed = false;
  const nodes = document.nodes.map((node) => {
    const position = byId.get(node.id);
    if (!position || (position.x === node.position.x && position.y === node.position.y)) return node;
    changed = true;
    return { ...node, position: { x: position.x, y: position.y } };
  });
  return changed ? { ...document, nodes } : document;
}
