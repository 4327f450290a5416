import type { IdentityFields } from './patient-record.ts';

type Loose = Record<string, unknown>;

function isObject(value: unknown): value is Loose {
  return !!value && typeof value === 'object' && !Array.isArray(value);
}

/** The metadata of the node marked as the index patient, or nothing. */
function indexPatientMetadata(nodes: unknown): Loose | undefined {
  if (!Array.isArray(nodes)) return undefined;
  for (const node of nodes) {
    const metadata = isObject(node) && isObject(node.data) ? node.data.metadata : undefined;
    if (isObject(metadata) && metadata.isPatient === true) return metadata;
  }
  return undefined;
}

/** The identity of the index patient, each of the three fields falling back to the given one when missing. */
export function indexPatientIdentity(nodes: unknown, fallback: Partial<IdentityFields>): IdentityFields {
  const metadata = indexPatientMetadata(nodes);
  const identity = metadata && isObject(metadata.identity) ? metadata.identity : {};
  const pick = (field: keyof IdentityFields): string => {
    const own = identity[field];
    if (typeof own === 'string') return own;
    const given = fallback[field];
    return typeof given === 'string' ? given : '';
  };
  return { firstName: pick('firstName'), lastName: pick('lastName'), birthDate: pick('birthDate') };
}

/** New nodes where the index patient's identity takes the three given values, its other fields kept. */
export function withIndexPatientIdentity<T>(nodes: readonly T[], identity: IdentityFields): T[] {
  return nodes.map((node) => {
    if (!isObject(node) || !isObject(node.data) || !isObject(node.data.metadata)) return node;
    const metadata = node.data.metadata;
    if (metadata.isPatient !== true) return node;
    const previous = isObject(metadata.identity) ? metadata.identity : {};
    return { ...node, data: { ...node.data, metadata: { ...metadata, identity: { ...previous, ...identity } } } } as T;
  });
}
