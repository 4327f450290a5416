import type { NodeId } from '../graph.ts';

/**
 * The index patient's conjugal side: partners, children and everything reached through them, never the patient.
 * Placement draws it mirrored to the patient's left, so the patient's own parents and siblings can stand on the
 * right without crossing the conjugal family.
 *
 * The walk starts at the patient's unions. From a union (or a filiation source) it goes to the partners and the
 * children; from a person to that person's unions and parents' union.
 */
export function mirrorSetOf(
  patientId: NodeId | null | undefined,
  unionsByPerson: ReadonlyMap<NodeId, readonly NodeId[]>,
  parentsByUnion: ReadonlyMap<NodeId, readonly NodeId[]>,
  childrenByUnion: ReadonlyMap<NodeId, readonly NodeId[]>,
  parentUnionOfPerson: ReadonlyMap<NodeId, NodeId>,
): Set<NodeId> {
  const mirror = new Set<NodeId>();
  if (patientId == null) return mirror;
  const seenAsUnion = new Set<NodeId>();
  const seenAsPerson = new Set<NodeId>();
  const stack: [id: NodeId, asUnion: boolean][] = [];
  const visit = (id: NodeId, asUnion: boolean) => {
    if (id === patientId) return;
    const seen = asUnion ? seenAsUnion : seenAsPerson;
    if (seen.has(id)) return;
    seen.add(id);
    mirror.add(id);
    stack.push([id, asUnion]);
  };
  for (const u of unionsByPerson.get(patientId) ?? []) visit(u, true);
  while (stack.length > 0) {
    const [id, asUnion] = stack.pop()!;
    if (asUnion) {
      for (const p of parentsByUnion.get(id) ?? []) visit(p, false);
      for (const c of childrenByUnion.get(id) ?? []) visit(c, false);
    } else {
      for (const u of unionsByPerson.get(id) ?? []) visit(u, true);
      const source = parentUnionOfPerson.get(id);
      if (source !== undefined) visit(source, true);
    }
  }
  return mirror;
}
