// Small named genograms shared by the model, layout, render and analysis tests.
//
// Where a comment gives the order of entry, the ids are those the relationship builder hands out for it, so a
// test may build the same family through the builder and compare. Every document is deeply frozen: a test that
// mutates one fails where it does so. Nodes are unplaced (0, 0) unless the drawing says otherwise.
import { createFiliationLink, createPartnerLink, createPersonNode, createUnionNode, type PersonFields } from './factories.ts';
import { deepFreeze } from './freeze.ts';
import type {
  GenogramDocument,
  GenogramNode,
  Link,
  LinkData,
  LinkId,
  NodeId,
  PersonMetadata,
  PersonNode,
  Position,
  StructuralType,
  UnionSide,
} from './types.ts';
import { defaultLinkData } from './factories.ts';

function person(id: NodeId, fields: PersonFields, metadata: Partial<PersonMetadata> = {}, position?: Position): PersonNode {
  const node = createPersonNode(id, fields);
  return {
    ...node,
    ...(position ? { position } : {}),
    data: { metadata: { ...node.data.metadata, ...metadata } },
  };
}

function patient(fields: PersonFields, metadata: Partial<PersonMetadata> = {}): PersonNode {
  return person('patient', fields, { isPatient: true, ...metadata });
}

function partner(id: LinkId, personId: NodeId, unionId: NodeId, side: UnionSide): Link {
  return createPartnerLink(id, personId, unionId, side);
}

function child(id: LinkId, unionId: NodeId, childId: NodeId): Link {
  return createFiliationLink(id, unionId, 'union', childId);
}

/** A direct link between two persons, drawn between their `top` handles (twins) or side by side. */
function direct(id: LinkId, source: NodeId, target: NodeId, structuralType: StructuralType, data: Partial<LinkData> = {}): Link {
  const twin = structuralType === 'jumeaux' || structuralType === 'jumeaux-mono';
  return {
    id,
    source,
    target,
    sourceHandle: twin ? 'top' : 'right',
    targetHandle: twin ? 'top' : 'left',
    type: 'relation',
    data: { ...defaultLinkData(structuralType), ...data },
  };
}

function doc(nodes: GenogramNode[], edges: Link[], nextId: number): GenogramDocument {
  return deepFreeze({ nodes, edges, nextId });
}

/**
 * One index patient, nothing else (a new record).
 *
 *     Alice*
 */
export const singlePerson = doc([patient({ firstName: 'Alice', lastName: 'Martin', gender: 'femme', birthDate: '1980' })], [], 2);

/**
 * Parents and two children; entered as: father, mother, brother of the patient.
 *
 *     Jean ──(union-3)── Marie
 *                │
 *          ┌─────┴─────┐
 *        Alice*       Paul
 *
 * edge-4 Jean → union-3 (left), edge-5 union-3 → Alice, edge-7 Marie → union-3 (right), edge-9 union-3 → Paul.
 */
export const coupleWithChildren = doc(
  [
    patient({ firstName: 'Alice', lastName: 'Martin', gender: 'femme', birthDate: '1980' }),
    createUnionNode('union-3'),
    person('node-2', { firstName: 'Jean', lastName: 'Martin', gender: 'homme', birthDate: '1950' }),
    person('node-6', { firstName: 'Marie', lastName: 'Durand', gender: 'femme', birthDate: '1952' }),
    person('node-8', { firstName: 'Paul', lastName: 'Martin', gender: 'homme', birthDate: '1978' }),
  ],
  [
    partner('edge-4', 'node-2', 'union-3', 'union-left'),
    child('edge-5', 'union-3', 'patient'),
    partner('edge-7', 'node-6', 'union-3', 'union-right'),
    child('edge-9', 'union-3', 'node-8'),
  ],
  10,
);

/**
 * A father remarried: the patient and a half-brother by two unions. Entered as: father, mother, half-brother on
 * the father's side, then the half-brother's mother joined to the second union.
 *
 *     Anne ──(union-3)── Marc ──(union-9)── Claire
 *               │                  │
 *            Lucie*              Hugo
 *
 * Marc is the left partner of both unions; no sibling link joins Lucie and Hugo yet.
 */
export const remarriageWithHalfSiblings = doc(
  [
    patient({ firstName: 'Lucie', lastName: 'Bernard', gender: 'femme', birthDate: '1985' }),
    createUnionNode('union-3'),
    person('node-2', { firstName: 'Marc', lastName: 'Bernard', gender: 'homme', birthDate: '1955' }),
    person('node-6', { firstName: 'Anne', lastName: 'Roux', gender: 'femme', birthDate: '1957' }),
    createUnionNode('union-9'),
    person('node-8', { firstName: 'Hugo', lastName: 'Bernard', gender: 'homme', birthDate: '1992' }),
    person('node-12', { firstName: 'Claire', lastName: 'Petit', gender: 'femme', birthDate: '1960' }),
  ],
  [
    partner('edge-4', 'node-2', 'union-3', 'union-left'),
    child('edge-5', 'union-3', 'patient'),
    partner('edge-7', 'node-6', 'union-3', 'union-right'),
    partner('edge-10', 'node-2', 'union-9', 'union-left'),
    child('edge-11', 'union-9', 'node-8'),
    partner('edge-13', 'node-12', 'union-9', 'union-right'),
  ],
  14,
);

/**
 * Dizygotic twins: the patient and her twin sister, with their parents.
 *
 *     Jean ──(union-3)── Marie
 *                │
 *          ┌─────┴─────┐
 *         Léa* ══════ Zoé        (edge-10: jumeaux, top to top)
 */
export const twins = doc(
  [
    patient({ firstName: 'Léa', lastName: 'Moreau', gender: 'femme', birthDate: '2001-04-12' }),
    createUnionNode('union-3'),
    person('node-2', { firstName: 'Jean', lastName: 'Moreau', gender: 'homme', birthDate: '1970' }),
    person('node-6', { firstName: 'Marie', lastName: 'Moreau', gender: 'femme', birthDate: '1972' }),
    person('node-8', { firstName: 'Zoé', lastName: 'Moreau', gender: 'femme', birthDate: '2001-04-12' }),
  ],
  [
    partner('edge-4', 'node-2', 'union-3', 'union-left'),
    child('edge-5', 'union-3', 'patient'),
    partner('edge-7', 'node-6', 'union-3', 'union-right'),
    child('edge-9', 'union-3', 'node-8'),
    direct('edge-10', 'patient', 'node-8', 'jumeaux'),
  ],
  11,
);

/**
 * First cousins married (a consanguineous loop), the patient being their son.
 *
 *                     Louis ──(union-3)── Rose                      generation −3
 *                                │
 *                 ┌──────────────┴───────────────┐
 *     Pierre ──(union-7)── Sophie        Luc ──(union-11)── Nina    generation −2
 *                │                                 │
 *             Hélène ──────────(union-15)──────── Marc              generation −1
 *                                   │
 *                                 Tom*                              generation 0
 *
 * Sophie and Luc are siblings; Hélène and Marc are their children.
 */
export const cousinsMarried = doc(
  [
    patient({ firstName: 'Tom', lastName: 'Garnier', gender: 'homme', birthDate: '2010' }),
    person('node-2', { firstName: 'Louis', lastName: 'Garnier', gender: 'homme', birthDate: '1920' }),
    createUnionNode('union-3'),
    person('node-4', { firstName: 'Rose', lastName: 'Garnier', gender: 'femme', birthDate: '1922' }),
    person('node-6', { firstName: 'Sophie', lastName: 'Garnier', gender: 'femme', birthDate: '1948' }),
    createUnionNode('union-7'),
    person('node-8', { firstName: 'Pierre', lastName: 'Blanc', gender: 'homme', birthDate: '1946' }),
    person('node-10', { firstName: 'Luc', lastName: 'Garnier', gender: 'homme', birthDate: '1950' }),
    createUnionNode('union-11'),
    person('node-12', { firstName: 'Nina', lastName: 'Faure', gender: 'femme', birthDate: '1951' }),
    person('node-14', { firstName: 'Hélène', lastName: 'Blanc', gender: 'femme', birthDate: '1975' }),
    createUnionNode('union-15'),
    person('node-16', { firstName: 'Marc', lastName: 'Garnier', gender: 'homme', birthDate: '1974' }),
  ],
  [
    partner('edge-20', 'node-2', 'union-3', 'union-left'),
    partner('edge-21', 'node-4', 'union-3', 'union-right'),
    child('edge-22', 'union-3', 'node-6'),
    child('edge-23', 'union-3', 'node-10'),
    partner('edge-24', 'node-8', 'union-7', 'union-left'),
    partner('edge-25', 'node-6', 'union-7', 'union-right'),
    partner('edge-26', 'node-10', 'union-11', 'union-left'),
    partner('edge-27', 'node-12', 'union-11', 'union-right'),
    child('edge-28', 'union-7', 'node-14'),
    child('edge-29', 'union-11', 'node-16'),
    partner('edge-30', 'node-14', 'union-15', 'union-left'),
    partner('edge-31', 'node-16', 'union-15', 'union-right'),
    child('edge-32', 'union-15', 'patient'),
  ],
  33,
);

/**
 * A couple with the patient as only child; the mother is pinned where the user dragged her.
 *
 *     Jean ──(union-3)── Marie (pinned at x = 400, y = −230)
 *                │
 *             Alice*
 */
export const pinnedPerson = doc(
  [
    patient({ firstName: 'Alice', lastName: 'Martin', gender: 'femme', birthDate: '1980' }),
    createUnionNode('union-3'),
    person('node-2', { firstName: 'Jean', lastName: 'Martin', gender: 'homme', birthDate: '1950' }),
    person('node-6', { firstName: 'Marie', lastName: 'Durand', gender: 'femme', birthDate: '1952' }, { pinned: true }, { x: 400, y: -230 }),
  ],
  [
    partner('edge-4', 'node-2', 'union-3', 'union-left'),
    child('edge-5', 'union-3', 'patient'),
    partner('edge-7', 'node-6', 'union-3', 'union-right'),
  ],
  8,
);

/**
 * A child attached straight to a single parent (filiation from the parent's `bottom`), as older documents have.
 *
 *     Henri
 *       │
 *     Paul*
 */
export const singleParent = doc(
  [
    patient({ firstName: 'Paul', lastName: 'Leroy', gender: 'homme', birthDate: '1990' }),
    person('node-2', { firstName: 'Henri', lastName: 'Leroy', gender: 'homme', birthDate: '1960' }),
  ],
  [createFiliationLink('edge-3', 'node-2', 'person', 'patient')],
  4,
);

/** Every fixture by name, for tests that run over all of them. */
export const fixtures = {
  singlePerson,
  coupleWithChildren,
  remarriageWithHalfSiblings,
  twins,
  cousinsMarried,
  pinnedPerson,
  singleParent,
} as const satisfies Record<string, GenogramDocument>;

export type FixtureName = keyof typeof fixtures;
