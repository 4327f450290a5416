/**
 * The first left-to-right order of each generation, and the family maps that placement and search read.
 *
 * A traversal starts at the index patient: a person is pushed into its row, then its unions (partners either side
 * of the union point), the union's children in birth order, and finally the climb to the person's own parents, whose
 * family is recorded as an ascent group rooted at the person. Children of a partner's other unions and the climbs
 * met on the way are queued, so the patient's nuclear family stays together before branches spread out. Persons
 * and unions the traversal did not reach start traversals of their own, in node order. Last, the families climbed
 * from neighbouring children are put in the same left-to-right order as those children.
 *
 * This folder is the order stage: the traversal (this file), the pieces it reads (birth-key.ts, the union years of
 * union-sort-year.ts, the patient's conjugal side in mirror-set.ts), the order remembered in the document
 * (stored-order.ts), and the one rule every order is normalised by before it is placed: twins side by side
 * (readable-order.ts).
 */
import { birthSortKey } from './birth-key.ts';
import { type LayoutLink, type LayoutNode, type NodeId, isFiliationLink, isPartnerLink, isUnionNode } from '../graph.ts';
import { mirrorSetOf } from './mirror-set.ts';
import { unionSortYear } from './union-sort-year.ts';

/** Generation → node ids, left to right. */
export type LayoutOrder = Map<number, NodeId[]>;

export interface LayoutStructure {
  readonly order: LayoutOrder;
  /** Union → sources of its partner links, in link order. */
  readonly parentsByUnion: ReadonlyMap<NodeId, readonly NodeId[]>;
  /** Filiation source (a union, or a single parent) → children, in link order. */
  readonly childrenByUnion: ReadonlyMap<NodeId, readonly NodeId[]>;
  /** Person → unions it is a partner of, earliest first. */
  readonly unionsByPerson: ReadonlyMap<NodeId, readonly NodeId[]>;
  /** Child → source of its filiation link (the last one when there are several). */
  readonly parentUnionOfPerson: ReadonlyMap<NodeId, NodeId>;
  /** Persons the traversal placed as a child of their parents. */
  readonly childOfUnion: ReadonlySet<NodeId>;
  /** Node → the traversal root that placed it. */
  readonly rootOf: ReadonlyMap<NodeId, NodeId>;
  /** The index patient's conjugal side, drawn mirrored. */
  readonly mirrorSet: ReadonlySet<NodeId>;
  /** Union → its partner links, in link order. */
  readonly partnerLinksByUnion: ReadonlyMap<NodeId, readonly LayoutLink[]>;
  readonly ascentGroups: readonly AscentGroup[];
}

/** The family placed by one climb from a person to that person's parents. */
export interface AscentGroup {
  readonly anchorPersonId: NodeId;
  readonly unionId: NodeId;
  /** Ids placed by the climb, in the order they were visited. */
  readonly memberIds: readonly NodeId[];
}

type Task = () => void;

function appendTo<K, V>(map: Map<K, V[]>, key: K, value: V): void {
  const list = map.get(key);
  if (list) list.push(value);
  else map.set(key, [value]);
}

/** Stable insertion sort: deterministic even for comparisons that are not a strict order. */
function insertionSort<T>(items: T[], compare: (a: T, b: T) => number): T[] {
  for (let i = 1; i < items.length; i++) {
    const item = items[i];
    let j = i - 1;
    while (j >= 0 && compare(items[j], item) > 0) {
      items[j + 1] = items[j];
      j--;
    }
    items[j + 1] = item;
  }
  return items;
}

export function orderByGenerations(
  nodes: readonly LayoutNode[],
  links: readonly LayoutLink[],
  generations: ReadonlyMap<NodeId, number>,
  patientId: NodeId | null | undefined,
): LayoutStructure {
  const nodeById = new Map<NodeId, LayoutNode>();
  for (const node of nodes) if (!nodeById.has(node.id)) nodeById.set(node.id, node);
  // Links to missing nodes would put ids into the order that no node answers to.
  const usable = links.filter((l) => nodeById.has(l.source) && nodeById.has(l.target));

  const parentsByUnion = new Map<NodeId, NodeId[]>();
  const partnerLinksByUnion = new Map<NodeId, LayoutLink[]>();
  const unionsByPerson = new Map<NodeId, NodeId[]>();
  const childrenByUnion = new Map<NodeId, NodeId[]>();
  const parentUnionOfPerson = new Map<NodeId, NodeId>();
  for (const link of usable) {
    if (isPartnerLink(link)) {
      appendTo(parentsByUnion, link.target, link.source);
      appendTo(partnerLinksByUnion, link.target, link);
      appendTo(unionsByPerson, link.source, link.target);
    } else if (isFiliationLink(link)) {
      appendTo(childrenByUnion, link.source, link.target);
      parentUnionOfPerson.set(link.target, link.source);
    }
  }

  const birthKeys = new Map<NodeId, number | null>();
  for (const node of nodes) birthKeys.set(node.id, birthSortKey(node));

  const yearOfUnion = new Map<NodeId, number>();
  for (const [person, unions] of unionsByPerson) {
    for (const u of unions) {
      if (!yearOfUnion.has(u)) {
        const keys = (childrenByUnion.get(u) ?? []).map((c) => birthKeys.get(c) ?? null);
        yearOfUnion.set(u, unionSortYear(partnerLinksByUnion.get(u) ?? [], keys));
      }
    }
    const uniqueUnions = [...new Set(unions)];
    unionsByPerson.set(
      person,
      uniqueUnions.sort((a, b) => {
        const ya = yearOfUnion.get(a)!;
        const yb = yearOfUnion.get(b)!;
        return ya < yb ? -1 : ya > yb ? 1 : 0;
      }),
    );
  }

  const mirrorSet = mirrorSetOf(patientId, unionsByPerson, parentsByUnion, childrenByUnion, parentUnionOfPerson);

  const order: LayoutOrder = new Map();
  const visited = new Set<NodeId>();
  const visitLog: NodeId[] = [];
  const childOfUnion = new Set<NodeId>();
  const rootOf = new Map<NodeId, NodeId>();
  const ascentGroups: AscentGroup[] = [];

  const markVisited = (id: NodeId) => {
    if (visited.has(id)) return;
    visited.add(id);
    visitLog.push(id);
  };
  const push = (id: NodeId) => {
    appendTo(order, generations.get(id) ?? 0, id);
    markVisited(id);
  };

  const compareBirth = (descending: boolean) => (a: NodeId, b: NodeId) => {
    const ka = birthKeys.get(a);
    const kb = birthKeys.get(b);
    if (ka == null || kb == null) return 0;
    return descending ? kb - ka : ka - kb;
  };

  const placeUnion = (union: NodeId, root: NodeId, queue: Task[] | null, deferChildren: boolean): void => {
    if (visited.has(union)) return;
    markVisited(union);
    rootOf.set(union, root);
    const partners = [...new Set(parentsByUnion.get(union) ?? [])].filter((p) => !visited.has(p));
    if (partners.length < 2) {
      push(union);
      for (const p of partners) {
        push(p);
        rootOf.set(p, root);
      }
    } else {
      insertionSort(partners, (a, b) => (unionsByPerson.get(a)?.length ?? 0) - (unionsByPerson.get(b)?.length ?? 0));
      push(partners[0]);
      rootOf.set(partners[0], root);
      push(union);
      for (const p of partners.slice(1)) {
        push(p);
        rootOf.set(p, root);
      }
    }
    const tasks = queue ?? [];
    const childrenStep = () => {
      const children = insertionSort([...(childrenByUnion.get(union) ?? [])], compareBirth(mirrorSet.has(union)));
      for (const c of children) placePerson(c, true, root, tasks);
    };
    if (deferChildren) tasks.push(childrenStep);
    for (const p of partners) {
      for (const other of unionsByPerson.get(p) ?? []) placeUnion(other, root, tasks, true);
    }
    if (!deferChildren) childrenStep();
    if (queue === null) {
      // Only the tasks queued so far: what later tasks would place is reached by the main loop.
      const count = tasks.length;
      for (let i = 0; i < count; i++) tasks[i]();
    }
    const climbStep = () => {
      for (const p of partners) climb(p);
    };
    if (queue !== null) queue.push(climbStep);
    else climbStep();
  };

  const placePerson = (id: NodeId, asChild: boolean, root: NodeId, queue: Task[] | null): void => {
    if (visited.has(id)) return;
    push(id);
    if (asChild) childOfUnion.add(id);
    rootOf.set(id, root);
    for (const u of unionsByPerson.get(id) ?? []) placeUnion(u, root, queue, false);
    if (queue !== null) queue.push(() => climb(id));
    else climb(id);
  };

  const climb = (id: NodeId): void => {
    const source = parentUnionOfPerson.get(id);
    if (source === undefined || visited.has(source)) return;
    const start = visitLog.length;
    placeUnion(source, id, null, false);
    ascentGroups.push({ anchorPersonId: id, unionId: source, memberIds: visitLog.slice(start) });
  };

  if (patientId != null && nodeById.has(patientId)) placePerson(patientId, false, patientId, null);
  for (const node of nodes) {
    if (!isUnionNode(node) && !parentUnionOfPerson.has(node.id)) placePerson(node.id, false, node.id, null);
  }
  for (const node of nodes) {
    if (isUnionNode(node)) placeUnion(node.id, node.id, null, false);
    else placePerson(node.id, false, node.id, null);
  }
  alignAttachedGroups(order, ascentGroups);

  return {
    order,
    parentsByUnion,
    childrenByUnion,
    unionsByPerson,
    parentUnionOfPerson,
    childOfUnion,
    rootOf,
    mirrorSet,
    partnerLinksByUnion,
    ascentGroups,
  };
}

/**
 * Puts the families climbed from neighbouring persons in the same left-to-right order as those persons: in each row
 * holding members of two or more ascent groups, the groups' members are rewritten, in the order of their anchors,
 * into the places that group members held. Other ids keep their places.
 */
export function alignAttachedGroups(order: LayoutOrder, groups: readonly AscentGroup[]): void {
  const groupOf = new Map<NodeId, number>();
  groups.forEach((group, index) => {
    for (const id of group.memberIds) groupOf.set(id, index);
  });
  const indexInRow = new Map<NodeId, number>();
  for (const list of order.values()) list.forEach((id, i) => indexInRow.set(id, i));

  for (const list of order.values()) {
    const members = new Map<number, NodeId[]>();
    const slots: number[] = [];
    list.forEach((id, i) => {
      const g = groupOf.get(id);
      if (g === undefined) return;
      slots.push(i);
      appendTo(members, g, id);
    });
    if (members.size < 2) continue;
    const sorted = [...members.entries()]
      .map(([g, ids]) => ({ ids, anchor: indexInRow.get(groups[g].anchorPersonId) ?? 0 }))
      .sort((a, b) => a.anchor - b.anchor);
    const ids = sorted.flatMap((entry) => entry.ids);
    slots.forEach((slot, k) => {
      list[slot] = ids[k];
    });
  }
}
