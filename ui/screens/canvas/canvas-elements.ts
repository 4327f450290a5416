// From the displayed document to the canvas library's nodes and links. The drawing of every link comes from
// `ui/render` (the same records the printed document draws); nothing here computes geometry.
//
// The converter remembers what it made: a node or link whose own records did not change is handed back as the very
// same object, so the canvas library and the memoised components leave it alone. Selecting a person, typing a name
// or dragging one symbol thus redraws that symbol and the lines that touch it, not the whole genogram.
import { Position, type NodeHandle } from '@xyflow/react';
import {
  LINK_LAYER_ORDER,
  buildDrawingIndex,
  coupleDates,
  drawLink,
  type DrawingIndex,
  type LinkDrawing,
  type LinkView,
  type NodeView,
} from '../../render/index.ts';
import type { DisplayedDocument, DisplayedHousehold, DisplayedLink, DisplayedNode, DisplayedPerson, DisplayedUnion } from '../workspace/contracts.ts';
import type { CanvasFlowNode, HouseholdFlowNode, PersonCardData, PersonFlowNode, RelationFlowEdge, UnionFlowNode } from './node-data.ts';
import { frameOutlinePath, frameTitleCorners } from '../../model/households.ts';

/** Union points and household frames outside the highlighted analysis category. */
export const DIMMED_NODE_STYLE = { opacity: 0.15, pointerEvents: 'none' } as const;

/** Sizes the canvas measured; nodes carry them so the library keeps its measurements when it adopts a new record. */
export type MeasuredSizes = ReadonlyMap<string, { readonly width: number; readonly height: number }>;

function sameMeasure(previous: { measured?: { width?: number; height?: number } } | undefined, size: { width: number; height: number } | undefined): boolean {
  return previous?.measured?.width === size?.width && previous?.measured?.height === size?.height;
}

/** What screen readers call each kind of element (the canvas library would say "node" and "edge"). */
export interface RoleNames {
  readonly person: string;
  readonly union: string;
  readonly household: string;
  readonly link: string;
}

const ENGLISH_ROLES: RoleNames = { person: 'person', union: 'union point', household: 'household', link: 'line' };

export interface FlowElements {
  readonly nodes: readonly CanvasFlowNode[];
  readonly edges: readonly RelationFlowEdge[];
}

type Size = { readonly width: number; readonly height: number };

/**
 * Where the canvas library may attach lines, given with the node rather than measured on screen: only what is in view
 * is drawn, and a line to a symbol out of view must still be drawn. Lines are drawn from the symbols' anchors
 * (ui/render), never from these points.
 */
const PERSON_POINTS: NodeHandle[] = [
  { id: null, type: 'source', position: Position.Bottom, x: 30, y: 60, width: 1, height: 1 },
  { id: null, type: 'target', position: Position.Top, x: 30, y: 0, width: 1, height: 1 },
];
const UNION_POINTS: NodeHandle[] = [
  { id: null, type: 'source', position: Position.Bottom, x: 12, y: 24, width: 1, height: 1 },
  { id: null, type: 'target', position: Position.Top, x: 12, y: 0, width: 1, height: 1 },
];
/** Size of a card before it is measured (the symbol and one line of name). */
const PERSON_NOMINAL = { width: 60, height: 78 } as const;
const UNION_NOMINAL = { width: 24, height: 24 } as const;

function knownSize(node: DisplayedNode): Size | undefined {
  const { width, height } = node;
  return typeof width === 'number' && typeof height === 'number' && width > 0 && height > 0 ? { width, height } : undefined;
}

function isPerson(node: DisplayedNode): node is DisplayedPerson {
  return node.type === 'genogram';
}

function isUnion(node: DisplayedNode): node is DisplayedUnion {
  return node.type === 'union';
}

function sameList<T>(a: readonly T[], b: readonly T[]): boolean {
  return a.length === b.length && a.every((value, i) => Object.is(value, b[i]));
}

// --- Persons -------------------------------------------------------------------------------------------------

function personData(person: DisplayedPerson, previous: PersonCardData | undefined): PersonCardData {
  const { display } = person;
  const metadata = person.data.metadata;
  const analyse =
    display.badges.length > 0 || display.dimmed ? { pastilles: display.badges, estompe: display.dimmed } : undefined;
  if (
    previous &&
    previous.metadata === metadata &&
    previous.evenements === display.eventsShown &&
    previous.editing === display.renaming &&
    (previous.analyse?.pastilles ?? null) === (analyse?.pastilles ?? null) &&
    (previous.analyse?.estompe ?? false) === (analyse?.estompe ?? false)
  ) {
    return previous;
  }
  return { metadata, evenements: display.eventsShown, editing: display.renaming, ...(analyse ? { analyse } : {}) };
}

function personNode(person: DisplayedPerson, previous: PersonFlowNode | undefined, size: Size | undefined, roles: RoleNames): PersonFlowNode {
  const data = personData(person, previous?.data);
  const { display } = person;
  if (
    previous &&
    previous.data === data &&
    previous.position.x === person.position.x &&
    previous.position.y === person.position.y &&
    previous.selected === display.selected &&
    previous.ariaLabel === display.description &&
    sameMeasure(previous, size)
  ) {
    return previous;
  }
  return {
    ...(size ? { measured: size } : {}),
    id: person.id,
    type: 'genogram',
    handles: PERSON_POINTS,
    initialWidth: PERSON_NOMINAL.width,
    initialHeight: PERSON_NOMINAL.height,
    position: person.position,
    data,
    selected: display.selected,
    ariaLabel: display.description,
    draggable: true,
    selectable: true,
    connectable: false,
    deletable: false,
    focusable: true,
    className: 'dd-node-person',
    domAttributes: { 'aria-roledescription': roles.person },
  };
}

// --- Unions and households -----------------------------------------------------------------------------------

function unionNode(union: DisplayedUnion, previous: UnionFlowNode | undefined, size: Size | undefined, roles: RoleNames): UnionFlowNode {
  const dimmed = union.display.dimmed;
  if (
    previous &&
    previous.position.x === union.position.x &&
    previous.position.y === union.position.y &&
    (previous.data.estompe === true) === dimmed &&
    previous.ariaLabel === union.display.description &&
    sameMeasure(previous, size)
  ) {
    return previous;
  }
  return {
    ...(size ? { measured: size } : {}),
    id: union.id,
    type: 'union',
    handles: UNION_POINTS,
    initialWidth: UNION_NOMINAL.width,
    initialHeight: UNION_NOMINAL.height,
    position: union.position,
    data: dimmed ? { estompe: true } : {},
    ariaLabel: union.display.description,
    // Not focusable, so the canvas library gives it no role; a label needs one.
    ariaRole: 'img',
    draggable: true,
    selectable: true,
    connectable: false,
    deletable: false,
    focusable: false,
    className: 'dd-node-union',
    domAttributes: { 'aria-roledescription': roles.union },
    ...(dimmed ? { style: DIMMED_NODE_STYLE } : {}),
  };
}

function householdNode(
  frame: DisplayedHousehold,
  id: string,
  previous: HouseholdFlowNode | undefined,
  size: Size | undefined,
  roles: RoleNames,
): HouseholdFlowNode {
  const { display } = frame;
  const outline = frameOutlinePath(frame);
  if (
    previous &&
    previous.id === id &&
    previous.position.x === frame.position.x &&
    previous.position.y === frame.position.y &&
    previous.data.width === frame.width &&
    previous.data.height === frame.height &&
    previous.data.label === frame.data.label &&
    previous.data.storedLabel === display.realLabel &&
    previous.data.selected === display.selected &&
    previous.data.outline === (outline ?? undefined) &&
    (previous.style !== undefined) === display.dimmed &&
    sameMeasure(previous, size)
  ) {
    return previous;
  }
  return {
    ...(size ? { measured: size } : {}),
    id,
    type: 'household',
    position: frame.position,
    data: {
      label: frame.data.label,
      storedLabel: display.realLabel,
      width: frame.width,
      height: frame.height,
      selected: display.selected,
      ...(outline ? { outline, titles: frameTitleCorners(frame) } : {}),
    },
    width: frame.width,
    height: frame.height,
    draggable: false,
    selectable: false,
    connectable: false,
    deletable: false,
    focusable: false,
    zIndex: 0,
    className: 'dd-node-household',
    // A frame is drawing only; its label button is what the keyboard and screen readers meet.
    ariaRole: 'none',
    ...(display.dimmed ? { style: DIMMED_NODE_STYLE } : {}),
  };
}

// --- Links ---------------------------------------------------------------------------------------------------

/** What one link's drawing reads: its record and the nodes it draws from. Same inputs, same drawing. */
interface DrawingInputs {
  readonly data: unknown;
  readonly ends: string;
  readonly dimmed: boolean;
  readonly nodes: readonly unknown[];
}

function drawingInputs(link: DisplayedLink, index: DrawingIndex): DrawingInputs {
  const touched: unknown[] = [];
  const take = (id: string) => {
    const node = index.nodes.get(id);
    // Positions and the symbol's identity (gender, life symbol) are what a line reads of a node.
    touched.push(node?.position, (node?.data as { metadata?: unknown } | undefined)?.metadata);
  };
  take(link.source);
  take(link.target);
  // A couple's label and default mark read the other partner too.
  const partners = index.partners.get(link.target);
  if (partners) for (const other of partners.links) if (other !== link) take(other.source);
  // A couple's dates step aside from the symbols, texts and other couples' dates they would lie over: where they
  // stand is read too.
  const dates = partners ? coupleDates(link, index, 'canvas') : null;
  if (dates) touched.push(dates.at.x, dates.at.y);
  return {
    data: link.data,
    ends: `${link.source}\u0000${link.target}\u0000${link.sourceHandle}\u0000${link.targetHandle}`,
    dimmed: link.display.dimmed,
    nodes: touched,
  };
}

function sameInputs(a: DrawingInputs, b: DrawingInputs): boolean {
  return a.data === b.data && a.ends === b.ends && a.dimmed === b.dimmed && sameList(a.nodes, b.nodes);
}

/** The drawing of a displayed link on the canvas; analysis dimming reaches the renderer through its own field. */
export function canvasLinkDrawing(link: DisplayedLink, index: DrawingIndex): LinkDrawing | null {
  const view: LinkView = link.display.dimmed ? { ...link, data: { ...link.data, analyseEstompe: true } } : link;
  return drawLink(view, index, 'canvas');
}

function relationEdge(link: DisplayedLink, drawing: LinkDrawing, previous: RelationFlowEdge | undefined, roles: RoleNames): RelationFlowEdge {
  const { display } = link;
  if (
    previous &&
    previous.data?.drawing === drawing &&
    previous.source === link.source &&
    previous.target === link.target &&
    previous.selected === display.selected &&
    previous.focusable === display.focusable &&
    previous.ariaLabel === display.description
  ) {
    return previous;
  }
  return {
    id: link.id,
    type: 'relation',
    source: link.source,
    target: link.target,
    // The line is drawn from the anchors of the symbols, not from the library's connection points; leaving the
    // points unnamed keeps a link whose stored handle names nothing on screen all the same.
    sourceHandle: null,
    targetHandle: null,
    data: { drawing },
    selected: display.selected,
    focusable: display.focusable,
    ariaLabel: display.description,
    selectable: true,
    deletable: false,
    reconnectable: false,
    interactionWidth: 0,
    domAttributes: { 'aria-roledescription': roles.link },
  };
}

// --- The converter -------------------------------------------------------------------------------------------

const NO_SIZES: MeasuredSizes = new Map();

export type FlowConverter = (displayed: DisplayedDocument, measured?: MeasuredSizes, roles?: RoleNames) => FlowElements;

export function createFlowConverter(): FlowConverter {
  let nodeCache = new Map<string, CanvasFlowNode>();
  let drawingCache = new Map<string, { inputs: DrawingInputs; drawing: LinkDrawing | null }>();
  let edgeCache = new Map<string, RelationFlowEdge>();
  let last: { displayed: DisplayedDocument; measured: MeasuredSizes; roles: RoleNames; result: FlowElements } | null = null;

  return (displayed, measured = NO_SIZES, roles = ENGLISH_ROLES) => {
    if (last && last.displayed === displayed && last.measured === measured && last.roles === roles) return last.result;
    if (last && last.roles !== roles) {
      // Another language: every element carries new role names, and lines new texts ("m", "d", "since"…).
      nodeCache = new Map();
      edgeCache = new Map();
      drawingCache = new Map();
    }
    const nodes: CanvasFlowNode[] = [];
    const nextNodes = new Map<string, CanvasFlowNode>();
    const takenIds = new Set<string>();
    for (const node of displayed.nodes) if (node.type !== 'household') takenIds.add(node.id);
    for (const node of displayed.nodes) {
      let made: CanvasFlowNode;
      // Sizes the workspace already knows keep a canvas drawn anew from hiding symbols until they are measured.
      const size = measured.get(node.id) ?? knownSize(node);
      if (isPerson(node)) made = personNode(node, nodeCache.get(node.id) as PersonFlowNode | undefined, size, roles);
      else if (isUnion(node)) made = unionNode(node, nodeCache.get(node.id) as UnionFlowNode | undefined, size, roles);
      else {
        // A file may hold a person whose id looks like a frame's ("foyer:…"); the canvas needs distinct ids.
        let id = node.id;
        while (takenIds.has(id)) id += '\u0000';
        takenIds.add(id);
        made = householdNode(node, id, nodeCache.get(id) as HouseholdFlowNode | undefined, measured.get(id), roles);
      }
      nextNodes.set(made.id, made);
      nodes.push(made);
    }

    const drawable = displayed.nodes.filter((n) => n.type !== 'household') as unknown as NodeView[];
    const index = buildDrawingIndex(drawable, displayed.edges as unknown as LinkView[]);
    const nextDrawings = new Map<string, { inputs: DrawingInputs; drawing: LinkDrawing | null }>();
    const nextEdges = new Map<string, RelationFlowEdge>();
    const byLayer = new Map<string, RelationFlowEdge[]>(LINK_LAYER_ORDER.map((layer) => [layer, []]));
    for (const link of displayed.edges) {
      const inputs = drawingInputs(link, index);
      const cached = drawingCache.get(link.id);
      const drawing = cached && sameInputs(cached.inputs, inputs) ? cached.drawing : canvasLinkDrawing(link, index);
      nextDrawings.set(link.id, { inputs, drawing });
      if (drawing === null) continue;
      const edge = relationEdge(link, drawing, edgeCache.get(link.id), roles);
      nextEdges.set(link.id, edge);
      byLayer.get(drawing.layer)!.push(edge);
    }
    nodeCache = nextNodes;
    drawingCache = nextDrawings;
    edgeCache = nextEdges;
    // Later layers lie above earlier ones, as in the printed document.
    const edges = LINK_LAYER_ORDER.flatMap((layer) => byLayer.get(layer)!);
    const result = { nodes, edges };
    last = { displayed, measured, roles, result };
    return result;
  };
}
