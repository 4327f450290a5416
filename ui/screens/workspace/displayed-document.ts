// What the canvas, the image and the print preview draw, derived from the working document. Nothing here is stored.
//
// The derivation runs in stages, each memoised on the inputs it reads, so a change touches only the stages that
// depend on it: selecting a person rebuilds the light per-node records and nothing else; typing a name re-runs the
// anonymisation and the descriptions but keeps the kinship marks (which read only the links and which nodes exist)
// and the drawing offsets (which read only positions and sizes).
//
// Order: anonymisation → household frames → settled couple fields → kinship marks → drawing offsets → accessible
// descriptions → analysis dimming → folded branches removed. Kinship and offsets are computed on the whole document,
// so folding a branch moves nothing that stays visible.
import {
  analysisBadges,
  anonymiseDocument,
  computeAnalysis,
  findLayers,
  flattenLayers,
  hiddenIds,
  type AnalysisBadge,
  type AnalysisResult,
  type AnonymisationMode,
  type Layer,
  decorateKinship,
  isAnonymising,
} from '../../analysis/index.ts';
import {
  applyCoupleFields,
  describeLink,
  describeLinkText,
  describePerson,
  describeUnion,
  householdFrames,
  isFocusableLink,
  isPartnerLink,
  linkRole,
  patientIdOf,
  type DisplayLink,
  type GenogramDocument,
  type GenogramNode,
  type HouseholdFrame,
  type Link,
  type LinkId,
  type NodeId,
  type PersonNode,
} from '../../model/index.ts';
import { currentLocale } from '../../i18n/index.ts';
import { linkDateLabel, withDerivedOffsets } from '../../render/index.ts';
import type {
  DisplayedDocument,
  DisplayedHousehold,
  DisplayedLink,
  DisplayedNode,
  DisplayedPerson,
  DisplayedUnion,
} from './contracts.ts';

/** The view state the derivation reads. */
export interface DisplayInputs {
  readonly document: GenogramDocument;
  readonly anonymisation: AnonymisationMode;
  readonly sizes: ReadonlyMap<NodeId, { readonly width: number; readonly height: number }>;
  readonly selectedPersonId: NodeId | null;
  readonly selectedLinkId: LinkId | null;
  readonly selectedHousehold: string | null;
  readonly renamingPersonId: NodeId | null;
  readonly eventsShown: boolean;
  readonly analysisOpen: boolean;
  readonly activeCategory: string | null;
  readonly folded: ReadonlySet<NodeId>;
}

/** Both forms: for the canvas, and for the image and print preview (no analysis badges or dimming), made when read. */
export interface DisplayPair {
  readonly displayed: DisplayedDocument;
  readonly printable: DisplayedDocument;
}

// A cache of one result per stage, compared by the identity of each input.
function memo<A extends readonly unknown[], R>(compute: (...args: A) => R): (...args: A) => R {
  let last: { args: A; result: R } | null = null;
  return (...args: A) => {
    if (last && last.args.length === args.length && last.args.every((value, i) => Object.is(value, args[i]))) {
      return last.result;
    }
    const result = compute(...args);
    last = { args, result };
    return result;
  };
}

// Whether two node lists agree on what a stage reads, node by node. An edit keeps the records it does not change,
// so most pairs are the very same object and the walk is a pass of reference comparisons.
function sameNodes(
  before: readonly GenogramNode[] | null,
  after: readonly GenogramNode[],
  reads: (a: GenogramNode, b: GenogramNode) => boolean,
): boolean {
  if (before === null) return false;
  if (before === after) return true;
  if (before.length !== after.length) return false;
  for (let i = 0; i < after.length; i++) {
    if (before[i] !== after[i] && !reads(before[i], after[i])) return false;
  }
  return true;
}

/**
 * The persons whose name differs between two node lists of the same nodes in the same order (an edit keeps the
 * records it does not change, so only changed records are compared); null when the lists hold other nodes.
 */
function renamedPersons(
  before: readonly GenogramNode[],
  after: readonly GenogramNode[],
  nameOf: (node: GenogramNode) => string,
): Set<NodeId> | null {
  if (before.length !== after.length) return null;
  const renamed = new Set<NodeId>();
  for (let i = 0; i < after.length; i++) {
    if (before[i] === after[i]) continue;
    if (before[i].id !== after[i].id) return null;
    if (nameOf(before[i]) !== nameOf(after[i])) renamed.add(after[i].id);
  }
  return renamed;
}

/** Kinship and the foldable branches read which nodes exist and what they are. */
function sameKind(a: GenogramNode, b: GenogramNode): boolean {
  return a.id === b.id && a.type === b.type && (a.type !== 'genogram' || b.type !== 'genogram' || a.data.metadata.isPatient === b.data.metadata.isPatient);
}

/** The drawing offsets read positions and the symbol's outline (gender and life symbol set the anchors). */
function sameOutline(a: GenogramNode, b: GenogramNode): boolean {
  if (a.id !== b.id || a.type !== b.type || a.position.x !== b.position.x || a.position.y !== b.position.y) return false;
  if (a.type !== 'genogram' || b.type !== 'genogram') return true;
  const left = a.data.metadata.identity;
  const right = b.data.metadata.identity;
  return left.gender === right.gender && left.lifeSymbol === right.lifeSymbol;
}

function withSizes(nodes: readonly GenogramNode[], sizes: DisplayInputs['sizes']): readonly GenogramNode[] {
  if (sizes.size === 0) return nodes;
  return nodes.map((node) => {
    const size = sizes.get(node.id);
    return size && (node.width !== size.width || node.height !== size.height) ? { ...node, ...size } : node;
  });
}

interface DrawnLinks {
  /** Settled couple fields, kinship marks and offsets, on anonymised copies. */
  readonly links: readonly DisplayLink[];
  readonly descriptions: ReadonlyMap<LinkId, string>;
  readonly focusable: ReadonlySet<LinkId>;
}

interface AnalysisView {
  readonly result: AnalysisResult;
  readonly badges: ReadonlyMap<NodeId, readonly AnalysisBadge[]>;
}

const NO_BADGES: readonly never[] = Object.freeze([]);

/** The displayed objects of the last derivation, and the record each was made from. */
interface ObjectCache {
  persons: Map<NodeId, DisplayedPerson>;
  unions: Map<NodeId, DisplayedUnion>;
  links: Map<LinkId, DisplayedLink>;
  readonly bases: WeakMap<object, object>;
}

function newObjectCache(): ObjectCache {
  return { persons: new Map(), unions: new Map(), links: new Map(), bases: new WeakMap() };
}

function sameSize(node: { width?: number; height?: number }, size: { width: number; height: number } | undefined): boolean {
  return size ? node.width === size.width && node.height === size.height : true;
}

function sameFlat(a: object, b: object): boolean {
  const left = a as Record<string, unknown>;
  const right = b as Record<string, unknown>;
  for (const key of Object.keys(right)) if (!Object.is(left[key], right[key])) return false;
  return true;
}

/**
 * The object made last time from the same record, size and display when none of them changed, so the canvas draws
 * only what changed; otherwise a new one, remembered with the record it was made from.
 */
function reuse<T extends { readonly display: D; width?: number; height?: number }, D>(
  cache: ObjectCache,
  previous: T | undefined,
  base: object,
  size: { width: number; height: number } | undefined,
  display: D,
  sameDisplay: (a: D, b: D) => boolean,
  make: () => T,
): T {
  if (previous && cache.bases.get(previous) === base && sameSize(previous, size) && sameDisplay(previous.display, display)) return previous;
  const made = make();
  cache.bases.set(made, base);
  return made;
}

function samePersonDisplay(a: DisplayedPerson['display'], b: DisplayedPerson['display']): boolean {
  if (
    a.description !== b.description ||
    a.eventsShown !== b.eventsShown ||
    a.renaming !== b.renaming ||
    a.realFirstName !== b.realFirstName ||
    a.selected !== b.selected ||
    a.dimmed !== b.dimmed ||
    a.foldedCount !== b.foldedCount
  ) {
    return false;
  }
  if (a.badges === b.badges) return true;
  return a.badges.length === b.badges.length && a.badges.every((badge, i) => badge.couleur === b.badges[i].couleur && badge.libelle === b.badges[i].libelle);
}

/** What the canvas's form reads: everything. */
const CANVAS_READS = [
  'document',
  'anonymisation',
  'sizes',
  'selectedPersonId',
  'selectedLinkId',
  'selectedHousehold',
  'renamingPersonId',
  'eventsShown',
  'analysisOpen',
  'activeCategory',
  'folded',
] as const satisfies readonly (keyof DisplayInputs)[];
/** The image and the print preview draw neither selection, renaming nor analysis. */
const DOCUMENT_READS = ['document', 'anonymisation', 'sizes', 'eventsShown', 'folded'] as const satisfies readonly (keyof DisplayInputs)[];
const DOCUMENT_VIEW: Omit<DisplayInputs, (typeof DOCUMENT_READS)[number]> = {
  selectedPersonId: null,
  selectedLinkId: null,
  selectedHousehold: null,
  renamingPersonId: null,
  analysisOpen: false,
  activeCategory: null,
};

/** The last result of `compute`, kept while none of the inputs named in `reads` changed. */
function stageReading<R>(reads: readonly (keyof DisplayInputs)[], compute: (inputs: DisplayInputs) => R): (inputs: DisplayInputs) => R {
  let last: { inputs: DisplayInputs; result: R } | null = null;
  return (inputs) => {
    if (last && reads.every((key) => Object.is(last!.inputs[key], inputs[key]))) return last.result;
    last = { inputs, result: compute(inputs) };
    return last.result;
  };
}

/** The ids an analysis key isolates: a counter's, a missing field's or an inconsistency's (patterns and bonds do not). */
export function isolatedIds(result: AnalysisResult, key: string | null): ReadonlySet<NodeId> | null {
  if (key === null) return null;
  const item =
    result.compteurs.find((c) => c.cle === key) ?? result.manques.find((m) => m.cle === key) ?? result.incoherences.find((i) => i.cle === key);
  return item ? new Set(item.noeuds) : null;
}

/**
 * A deriver keeps the memo of each stage between calls; one per open workspace. `derive` gives the same objects back
 * while nothing it reads has changed.
 */
export function createDisplayDeriver(): (inputs: DisplayInputs) => DisplayPair {
  // Descriptions and labels are texts of the current language: a change of language starts every stage afresh.
  let locale = currentLocale();
  let stages = createStages();
  return (inputs) => {
    if (currentLocale() !== locale) {
      locale = currentLocale();
      stages = createStages();
    }
    return stages(inputs);
  };
}

function createStages(): (inputs: DisplayInputs) => DisplayPair {
  const anonymise = memo((nodes: readonly GenogramNode[], edges: readonly Link[], mode: AnonymisationMode) =>
    anonymiseDocument(nodes, edges, mode),
  );
  // Everyone is handed over, members or not: a frame follows its members when a plain box would hold others.
  const frames = memo((nodes: readonly GenogramNode[], sizes: DisplayInputs['sizes']) => {
    if (!nodes.some((node) => node.type === 'genogram' && (node.data.metadata.household ?? '').trim() !== '')) return [];
    return householdFrames(withSizes(nodes.filter((node) => node.type === 'genogram'), sizes));
  });
  const coupleFields = memo((edges: readonly Link[]) => applyCoupleFields(edges));
  // Kinship reads the links and which nodes are persons or unions; names and positions do not matter.
  let kinshipFor: { nodes: readonly GenogramNode[]; links: readonly Link[]; result: readonly DisplayLink[] } | null = null;
  const kinship = (nodes: readonly GenogramNode[], links: readonly Link[]) => {
    if (kinshipFor && kinshipFor.links === links && sameNodes(kinshipFor.nodes, nodes, sameKind)) return kinshipFor.result;
    kinshipFor = { nodes, links, result: decorateKinship(nodes, links) };
    return kinshipFor.result;
  };
  // Offsets read positions, measured sizes and the symbols' outlines.
  let offsetsFor: {
    nodes: readonly GenogramNode[];
    sizes: DisplayInputs['sizes'];
    links: readonly DisplayLink[];
    result: readonly DisplayLink[];
  } | null = null;
  const sameSizes = (before: DisplayInputs['sizes'], after: DisplayInputs['sizes']) => {
    if (before === after) return true;
    if (before.size !== after.size) return false;
    for (const [id, size] of after) {
      const known = before.get(id);
      if (!known || known.width !== size.width || known.height !== size.height) return false;
    }
    return true;
  };
  const offsets = (nodes: readonly GenogramNode[], sizes: DisplayInputs['sizes'], links: readonly DisplayLink[]) => {
    if (offsetsFor && offsetsFor.links === links && sameSizes(offsetsFor.sizes, sizes) && sameNodes(offsetsFor.nodes, nodes, sameOutline)) {
      return offsetsFor.result;
    }
    offsetsFor = { nodes, sizes, links, result: withDerivedOffsets(withSizes(nodes, sizes), links) as readonly DisplayLink[] };
    return offsetsFor.result;
  };

  // Which links take the focus depends on the links alone.
  const focusableLinks = memo((links: readonly DisplayLink[]) => {
    const focusable = new Set<LinkId>();
    for (const link of links) if (isFocusableLink(link, links)) focusable.add(link.id);
    return focusable;
  });
  // A link's description reads its role, its line's text and the names of the persons it joins (a couple's
  // partners, a child and its parents, two persons). Who each link names is worked out once per set of links; a
  // change of names describes again only the links that name a renamed person, and a description is made again only
  // when what it reads changed (new drawing offsets leave every text as it was).
  const linkReadings = memo((links: readonly DisplayLink[]) => {
    const partners = new Map<NodeId, NodeId[]>();
    for (const link of links) {
      if (!isPartnerLink(link)) continue;
      const list = partners.get(link.target);
      if (list) list.push(link.source);
      else partners.set(link.target, [link.source]);
    }
    const readings = new Map<LinkId, { readonly head: string; readonly label: string; readonly people: readonly NodeId[] }>();
    const readers = new Map<NodeId, LinkId[]>();
    for (const link of links) {
      const role = linkRole(link);
      const people =
        role === 'partner'
          ? (partners.get(link.target) ?? [])
          : role === 'filiation'
            ? [link.target, ...(partners.get(link.source) ?? [link.source])]
            : [link.source, link.target];
      const label = linkDateLabel(link.data);
      // A direct link is named by its kind too (its structure, quality or abuse kind, and direction).
      const kind = role === 'direct' ? `\u0003${link.data.structuralType}\u0003${link.data.emotionalType ?? ''}\u0003${link.data.direction ?? ''}` : '';
      readings.set(link.id, { head: `${role}\u0003${label}${kind}`, label, people });
      for (const id of people) {
        const list = readers.get(id);
        if (list) list.push(link.id);
        else readers.set(id, [link.id]);
      }
    }
    return { readings, readers };
  });
  const nameOf = (node: GenogramNode | undefined) =>
    node?.type === 'genogram' ? `${node.data.metadata.identity.firstName ?? ''}\u0001${node.data.metadata.identity.lastName ?? ''}` : '';
  const described = new Map<LinkId, { readonly key: string; readonly text: string }>();
  let lastTexts: { links: readonly DisplayLink[]; nodes: readonly GenogramNode[]; names: Map<NodeId, string>; result: DrawnLinks } | null = null;
  const linkTexts = (links: readonly DisplayLink[], shownNodes: readonly GenogramNode[]): DrawnLinks => {
    const { readings, readers } = linkReadings(links);
    const describe = (link: DisplayLink, names: ReadonlyMap<NodeId, string>): string => {
      const reading = readings.get(link.id)!;
      const key = `${reading.head}\u0003${reading.people.map((id) => names.get(id) ?? '').join('\u0002')}`;
      const known = described.get(link.id);
      if (known && known.key === key) return known.text;
      const text = describeLinkText(describeLink(link, shownNodes, links), reading.label || null);
      described.set(link.id, { key, text });
      return text;
    };
    const renamed = lastTexts?.links === links ? renamedPersons(lastTexts.nodes, shownNodes, nameOf) : null;
    if (lastTexts && renamed) {
      if (renamed.size === 0) {
        lastTexts.nodes = shownNodes;
        return lastTexts.result;
      }
      for (const id of renamed) lastTexts.names.set(id, nameOf(shownNodes.find((node) => node.id === id)));
      const descriptions = new Map(lastTexts.result.descriptions);
      const byId = new Map(links.map((link) => [link.id, link] as const));
      for (const id of renamed) for (const linkId of readers.get(id) ?? []) descriptions.set(linkId, describe(byId.get(linkId)!, lastTexts.names));
      lastTexts = { links, nodes: shownNodes, names: lastTexts.names, result: { links, descriptions, focusable: focusableLinks(links) } };
      return lastTexts.result;
    }
    const names = new Map<NodeId, string>();
    for (const node of shownNodes) if (node.type === 'genogram') names.set(node.id, nameOf(node));
    const descriptions = new Map<LinkId, string>();
    for (const link of links) descriptions.set(link.id, describe(link, names));
    lastTexts = { links, nodes: shownNodes, names, result: { links, descriptions, focusable: focusableLinks(links) } };
    return lastTexts.result;
  };
  // A person's description reads only its own record: kept per record, so a keystroke describes one person again.
  const describedPersons = new WeakMap<GenogramNode, string>();
  const personDescriptions = memo((shownNodes: readonly GenogramNode[]) => {
    const descriptions = new Map<NodeId, string>();
    for (const node of shownNodes) {
      if (node.type !== 'genogram') continue;
      let text = describedPersons.get(node);
      if (text === undefined) {
        text = describePerson(node);
        describedPersons.set(node, text);
      }
      descriptions.set(node.id, text);
    }
    return descriptions;
  });

  // Branches read the structure, and the names of the persons who carry them.
  let layersFor: { nodes: readonly GenogramNode[]; edges: readonly Link[]; attach: Map<NodeId, GenogramNode>; result: readonly Layer[] } | null = null;
  const layersOf = (nodes: readonly GenogramNode[], edges: readonly Link[], byId: ReadonlyMap<NodeId, GenogramNode>): readonly Layer[] => {
    if (
      layersFor &&
      layersFor.edges === edges &&
      sameNodes(layersFor.nodes, nodes, sameKind) &&
      [...layersFor.attach].every(([id, node]) => byId.get(id) === node)
    ) {
      return layersFor.result;
    }
    const result = findLayers(nodes, edges, patientIdOf(nodes));
    const attach = new Map<NodeId, GenogramNode>();
    for (const layer of flattenLayers(result)) {
      const node = byId.get(layer.attacheId);
      if (node) attach.set(layer.attacheId, node);
    }
    layersFor = { nodes, edges, attach, result };
    return result;
  };
  const hiddenOf = memo((layers: readonly Layer[], folded: ReadonlySet<NodeId>) => hiddenIds(layers, folded));
  const foldedCounts = memo((layers: readonly Layer[], folded: ReadonlySet<NodeId>) => {
    const counts = new Map<NodeId, number>();
    const visit = (list: readonly Layer[]) => {
      for (const layer of list) {
        if (folded.has(layer.attacheId)) counts.set(layer.attacheId, (counts.get(layer.attacheId) ?? 0) + layer.nbPersonnes);
        visit(layer.enfants);
      }
    };
    visit(layers);
    return counts;
  });
  const analysisOf = memo((nodes: readonly GenogramNode[], edges: readonly Link[]): AnalysisView => {
    const result = computeAnalysis(nodes, edges);
    return { result, badges: analysisBadges(result.compteurs, nodes) };
  });

  const canvasCache = newObjectCache();
  const documentCache = newObjectCache();

  const realById = memo((nodes: readonly GenogramNode[]) => new Map(nodes.map((node) => [node.id, node] as const)));

  function build(inputs: DisplayInputs, withAnalysis: boolean): DisplayedDocument {
    const { document } = inputs;
    const shown = anonymise(document.nodes, document.edges, inputs.anonymisation);
    const real = realById(document.nodes);
    const drawn = linkTexts(
      offsets(document.nodes, inputs.sizes, kinship(document.nodes, coupleFields(shown.edges))),
      shown.nodes,
    );
    const descriptions = personDescriptions(shown.nodes);
    const layers = layersOf(document.nodes, document.edges, real);
    const hidden = hiddenOf(layers, inputs.folded);
    const counts = foldedCounts(layers, inputs.folded);
    const analysis = withAnalysis && inputs.analysisOpen ? analysisOf(document.nodes, document.edges) : null;
    const isolated = analysis ? isolatedIds(analysis.result, inputs.activeCategory) : null;
    const outside = (id: NodeId) => isolated !== null && !isolated.has(id);

    // The couple selected through its union point: the link the union's click selects.
    const selectedUnion = (() => {
      if (inputs.selectedLinkId === null) return null;
      const link = document.edges.find((l) => l.id === inputs.selectedLinkId);
      return link && isPartnerLink(link) ? link.target : null;
    })();

    const nodes: DisplayedNode[] = [];
    for (const frame of frames(shown.nodes, inputs.sizes)) {
      const realLabel = shown.foyers.get(frame.data.label) ?? frame.data.label;
      const members = shown.nodes.filter(
        (n) => n.type === 'genogram' && !hidden.has(n.id) && (n.data.metadata.household ?? '').trim() === frame.data.label,
      );
      if (members.length === 0) continue;
      // Folded members leave the frame: it is drawn again around those that stay.
      const visibleFrame: HouseholdFrame =
        members.length === shown.nodes.filter((n) => n.type === 'genogram' && (n.data.metadata.household ?? '').trim() === frame.data.label).length
          ? frame
          : householdFrames(
              withSizes(
                shown.nodes.filter((n) => n.type === 'genogram' && !hidden.has(n.id)),
                inputs.sizes,
              ),
            ).find((f) => f.data.label === frame.data.label)!;
      nodes.push({
        ...visibleFrame,
        display: {
          realLabel,
          selected: inputs.selectedHousehold !== null && inputs.selectedHousehold.trim() === realLabel,
          dimmed: isolated !== null && !members.some((m) => isolated.has(m.id)),
        },
      } satisfies DisplayedHousehold);
    }
    const persons: DisplayedPerson[] = [];
    const cache = withAnalysis ? canvasCache : documentCache;
    const nextPersons = new Map<NodeId, DisplayedPerson>();
    const nextUnions = new Map<NodeId, DisplayedUnion>();
    const nextLinks = new Map<LinkId, DisplayedLink>();
    for (const node of shown.nodes) {
      if (hidden.has(node.id)) continue;
      const size = inputs.sizes.get(node.id);
      if (node.type === 'genogram') {
        const renaming = inputs.renamingPersonId === node.id;
        const realNode = real.get(node.id) as PersonNode | undefined;
        const base = renaming && realNode ? realNode : node;
        const display = {
          description: descriptions.get(node.id) ?? '',
          eventsShown: inputs.eventsShown,
          renaming,
          realFirstName: realNode?.data.metadata.identity.firstName ?? '',
          selected: inputs.selectedPersonId === node.id,
          badges: analysis?.badges.get(node.id) ?? NO_BADGES,
          dimmed: outside(node.id),
          foldedCount: counts.get(node.id) ?? 0,
        };
        const person = reuse(cache, cache.persons.get(node.id), base, size, display, samePersonDisplay, () => ({ ...base, ...(size ?? {}), display }));
        nextPersons.set(node.id, person);
        persons.push(person);
        nodes.push(person);
      } else {
        const display = { description: describeUnion(), dimmed: outside(node.id), selected: selectedUnion === node.id };
        const union = reuse(cache, cache.unions.get(node.id), node, size, display, sameFlat, () => ({ ...node, ...(size ?? {}), display }));
        nextUnions.set(node.id, union);
        nodes.push(union);
      }
    }
    const edges: DisplayedLink[] = [];
    for (const link of drawn.links) {
      if (hidden.has(link.source) || hidden.has(link.target)) continue;
      const display = {
        description: drawn.descriptions.get(link.id) ?? '',
        focusable: drawn.focusable.has(link.id),
        selected: inputs.selectedLinkId === link.id,
        dimmed: isolated !== null && !(isolated.has(link.source) && isolated.has(link.target)),
      };
      const shownLink = reuse(cache, cache.links.get(link.id), link, undefined, display, sameFlat, () => ({ ...link, display }));
      nextLinks.set(link.id, shownLink);
      edges.push(shownLink);
    }
    cache.persons = nextPersons;
    cache.unions = nextUnions;
    cache.links = nextLinks;
    return {
      nodes,
      edges,
      persons,
      hiddenIds: hidden,
      layers,
      anonymised: isAnonymising(inputs.anonymisation),
      analysis: analysis?.result ?? null,
    };
  }

  // The outer stages: a new displayed document only when one of the inputs its form reads changed.
  const displayed = stageReading(CANVAS_READS, (inputs) => build(inputs, true));
  const printable = stageReading(DOCUMENT_READS, (inputs) => build({ ...inputs, ...DOCUMENT_VIEW }, false));
  // The documents' form is made when one is drawn (the image, the print preview), not on every change.
  return (inputs) => ({
    displayed: displayed(inputs),
    get printable() {
      return printable(inputs);
    },
  });
}
