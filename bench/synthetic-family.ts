/**
 * Seeded synthetic genograms for benchmarks: several generations around an index patient, remarriages with
 * half-siblings, cousin marriages, twins, a few pinned persons and emotional links. The same size and seed always
 * give the same document.
 */

export interface SyntheticNode {
  id: string;
  type: 'genogram' | 'union';
  position: { x: number; y: number };
  data: Record<string, unknown>;
  draggable?: true;
}

export interface SyntheticLink {
  id: string;
  source: string;
  target: string;
  sourceHandle: string;
  targetHandle: string;
  type: 'relation';
  data: Record<string, unknown>;
}

export interface SyntheticFamily {
  nodes: SyntheticNode[];
  edges: SyntheticLink[];
  nextId: number;
  ordreDisposition?: Record<string, string[]>;
}

/** Small fast seeded generator (mulberry32). */
export function seededRandom(seed: number): () => number {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const QUALITIES = ['proche', 'conflictuelle', 'distante', 'fusionnelle', 'rompue', 'violence-psychologique'];
const OLDEST = -3;
const YOUNGEST = 2;
/** A second union makes a remarriage; nobody gets more. */
const MAX_UNIONS = 2;
const MAX_SIBLINGS = 6;

interface PersonInfo {
  id: string;
  generation: number;
  gender: 'homme' | 'femme';
  born: number;
  parentUnion: string | null;
  unions: string[];
}

export function syntheticFamily(persons: number, seed = 1): SyntheticFamily {
  const random = seededRandom(seed * 7919 + persons);
  const pick = <T>(items: readonly T[]): T => items[Math.floor(random() * items.length)];
  const nodes: SyntheticNode[] = [];
  const edges: SyntheticLink[] = [];
  const people: PersonInfo[] = [];
  const byId = new Map<string, PersonInfo>();
  const childrenOf = new Map<string, string[]>();
  const partnersOf = new Map<string, string[]>();
  let next = 2;

  const addPerson = (generation: number, gender: 'homme' | 'femme', born: number, id = `node-${next++}`) => {
    nodes.push({
      id,
      type: 'genogram',
      position: { x: 0, y: 0 },
      data: {
        metadata: {
          identity: {
            firstName: `P${people.length}`,
            lastName: `F${generation}`,
            birthDate: String(born),
            deathDate: '',
            manualAge: '',
            gender,
            genderHistory: '',
            isDeceased: false,
            lifeSymbol: '',
            clinical: [],
          },
          isPatient: id === 'patient',
          pinned: false,
          household: '',
          clinicalNotes: '',
          timeline: [],
        },
      },
    });
    const info: PersonInfo = { id, generation, gender, born, parentUnion: null, unions: [] };
    people.push(info);
    byId.set(id, info);
    return info;
  };
  const link = (source: string, target: string, sourceHandle: string, targetHandle: string, data: Record<string, unknown>) => {
    edges.push({ id: `edge-${next++}`, source, target, sourceHandle, targetHandle, type: 'relation', data });
  };
  const addUnion = (left: PersonInfo, right: PersonInfo, year: number) => {
    const id = `union-${next++}`;
    nodes.push({ id, type: 'union', position: { x: 0, y: 0 }, data: {}, draggable: true });
    const data = { structuralType: random() < 0.15 ? 'divorce' : 'mariage', emotionalType: 'normale', dateUnion: String(year) };
    link(left.id, id, 'right', 'union-left', { ...data });
    link(right.id, id, 'left', 'union-right', { ...data });
    left.unions.push(id);
    right.unions.push(id);
    partnersOf.set(id, [left.id, right.id]);
    childrenOf.set(id, []);
    return id;
  };
  const addChild = (union: string, generation: number, born: number) => {
    const child = addPerson(generation, random() < 0.5 ? 'homme' : 'femme', born);
    link(union, child.id, 'union-children', 'top', { structuralType: 'filiation', emotionalType: 'normale' });
    child.parentUnion = union;
    childrenOf.get(union)!.push(child.id);
    return child;
  };
  const newPartnerFor = (p: PersonInfo) =>
    addPerson(p.generation, p.gender === 'homme' ? 'femme' : 'homme', p.born + Math.round(random() * 6 - 3));
  const coupleOf = (a: PersonInfo, b: PersonInfo, year: number) =>
    a.gender === 'homme' ? addUnion(a, b, year) : addUnion(b, a, year);

  const patient = addPerson(0, 'femme', 1985, 'patient');
  while (people.length < persons) {
    const p = pick(people);
    const roll = random();
    if (roll < 0.3 && p.parentUnion === null && p.generation > OLDEST) {
      const father = addPerson(p.generation - 1, 'homme', p.born - 28 - Math.floor(random() * 8));
      const mother = addPerson(p.generation - 1, 'femme', p.born - 26 - Math.floor(random() * 8));
      const union = addUnion(father, mother, p.born - 2);
      link(union, p.id, 'union-children', 'top', { structuralType: 'filiation', emotionalType: 'normale' });
      p.parentUnion = union;
      childrenOf.get(union)!.push(p.id);
    } else if (roll < 0.6 && p.generation < YOUNGEST && p.unions.length < MAX_UNIONS && (p.unions.length === 0 || random() < 0.3)) {
      // A partner and children; a second union makes half-siblings.
      const year = p.born + 22 + Math.floor(random() * 15);
      const union = coupleOf(p, newPartnerFor(p), year);
      const count = 1 + Math.floor(random() * 3);
      for (let k = 0; k < count; k++) addChild(union, p.generation + 1, year + 1 + 2 * k);
    } else if (roll < 0.85 && p.parentUnion !== null && childrenOf.get(p.parentUnion)!.length < MAX_SIBLINGS) {
      const born = p.born + Math.round(random() * 12 - 6);
      const sibling = addChild(p.parentUnion, p.generation, born);
      if (random() < 0.2) {
        // A sibling line, sometimes qualified, sometimes doubled by a plain emotional line.
        const quality = random() < 0.3 ? pick(QUALITIES) : 'normale';
        link(p.id, sibling.id, 'right', 'left', { structuralType: 'germain', emotionalType: quality });
        if (random() < 0.3) link(p.id, sibling.id, 'right', 'left', { structuralType: 'normal', emotionalType: 'proche' });
      }
      if (random() < 0.15) {
        const twin = addChild(p.parentUnion, p.generation, born);
        edges.push({
          id: `edge-${next++}`, source: sibling.id, target: twin.id, sourceHandle: 'top', targetHandle: 'top',
          type: 'relation', data: { structuralType: random() < 0.5 ? 'jumeaux' : 'jumeaux-mono', emotionalType: 'normale' },
        });
      }
    } else if (roll < 0.9) {
      // Cousins married: two grandchildren of one couple, by two of its children.
      const cousinA = p;
      const parentsUnion = cousinA.parentUnion;
      if (parentsUnion === null || cousinA.unions.length > 0) continue;
      const parentIds = partnersOf.get(parentsUnion) ?? [];
      const parent = byId.get(pick(parentIds));
      if (!parent || parent.parentUnion === null) continue;
      const uncles = childrenOf.get(parent.parentUnion)!.filter((id) => id !== parent.id);
      const cousins = uncles
        .flatMap((u) => byId.get(u)!.unions.flatMap((union) => childrenOf.get(union) ?? []))
        .map((id) => byId.get(id)!)
        .filter((c) => c.unions.length === 0 && c.gender !== cousinA.gender);
      if (cousins.length === 0) continue;
      const cousinB = pick(cousins);
      const year = Math.max(cousinA.born, cousinB.born) + 24;
      const union = coupleOf(cousinA, cousinB, year);
      if (cousinA.generation < YOUNGEST) addChild(union, cousinA.generation + 1, year + 2);
    } else {
      const other = pick(people);
      if (other.id === p.id) continue;
      const quality = pick(QUALITIES);
      link(p.id, other.id, 'right', 'left', {
        structuralType: 'normal',
        emotionalType: quality,
        direction: quality.startsWith('violence') ? 'aToB' : '',
      });
    }
  }

  // A few pinned persons, away from the patient, at a place of their own.
  const pinnedCount = Math.max(1, Math.round(people.length / 100));
  for (let k = 0; k < pinnedCount; k++) {
    const info = pick(people);
    if (info.id === patient.id) continue;
    const node = nodes.find((n) => n.id === info.id)!;
    const metadata = (node.data as { metadata: Record<string, unknown> }).metadata;
    metadata.pinned = true;
    node.position = { x: Math.round((random() - 0.5) * 4000), y: info.generation * 230 };
  }
  return { nodes, edges, nextId: next };
}

/**
 * The family with households as families live: about a third of the couples share a roof with some of their
 * children (a partner or a child sometimes living elsewhere). A person lives in one household at most, so a child
 * who has a household of their own is left out of the parents' one when theirs came first.
 */
export function withHouseholds(family: SyntheticFamily, seed = 1): SyntheticFamily {
  const random = seededRandom(seed * 31 + family.nodes.length);
  const meta = new Map(family.nodes.map((n) => [n.id, (n.data as { metadata?: Record<string, unknown> }).metadata]));
  let count = 0;
  for (const union of family.nodes) {
    if (union.type !== 'union' || random() > 0.35) continue;
    const label = `Foyer ${++count}`;
    const partners = family.edges.filter((e) => e.target === union.id && e.targetHandle.startsWith('union-')).map((e) => e.source);
    const children = family.edges.filter((e) => e.source === union.id).map((e) => e.target);
    const members = [...partners.filter(() => random() < 0.9), ...children.filter(() => random() < 0.7)];
    for (const id of members) {
      const m = meta.get(id);
      if (m && !m.household) m.household = label;
    }
  }
  return family;
}

/**
 * The family with `groups` separate families beside it, joined to it by no line (a family a clinician draws for
 * comparison, a foster family, a partner's relatives not yet linked), each of 1 to 40 persons.
 */
export function withSeparateGroups(family: SyntheticFamily, seed: number, groups: number): SyntheticFamily {
  const random = seededRandom(seed * 13 + groups);
  for (let g = 0; g < groups; g++) {
    const extra = syntheticFamily(1 + Math.floor(random() * 40), seed * 100 + g);
    const renamed = (id: string) => `g${g}-${id}`;
    for (const node of extra.nodes) {
      const copy = structuredClone(node);
      copy.id = renamed(node.id);
      const metadata = (copy.data as { metadata?: Record<string, unknown> }).metadata;
      if (metadata) {
        metadata.isPatient = false;
        metadata.pinned = false;
      }
      family.nodes.push(copy);
    }
    for (const edge of extra.edges) family.edges.push({ ...edge, id: renamed(edge.id), source: renamed(edge.source), target: renamed(edge.target) });
  }
  return family;
}
