// Households: persons whose trimmed `household` labels are equal live under one roof. They are derived from the
// labels on every use; the frames drawn around them are never stored.
import { compareText } from '../i18n/index.ts';
import { isPersonNode } from './document-queries.ts';
import { historyKeys } from './history.ts';
import { areaOutlines, frameHolds, householdAreas, outlinePath } from './household-areas.ts';
import type { FrameArea, GenogramDocument, GenogramNode, HouseholdFrame, NodeId, PersonNode } from './types.ts';

/** Box of a person that was never measured. */
export const UNMEASURED_PERSON_SIZE = { width: 80, height: 95 } as const;
const FRAME_MARGIN = 30;
/**
 * The square of a person's symbol, at the top left of the person's box. A frame must not hold someone else's
 * symbol; the name under a neighbour's symbol may pass under the frame's edge, as the layout allows.
 */
const SYMBOL_SIZE = 60;

/** The household a person belongs to; the empty text for none. */
export function householdLabel(person: PersonNode): string {
  const label = person.data.metadata.household;
  return typeof label === 'string' ? label.trim() : '';
}

/** Distinct household labels, sorted for the locale (the suggestions of the person sheet). */
export function householdLabels(nodes: readonly GenogramNode[]): string[] {
  const labels = new Set<string>();
  for (const node of nodes) if (isPersonNode(node) && householdLabel(node)) labels.add(householdLabel(node));
  return [...labels].sort(compareText);
}

interface MeasuredNode {
  readonly width?: number;
  readonly height?: number;
  readonly measured?: { readonly width?: number; readonly height?: number };
}

function boxSize(node: PersonNode): { width: number; height: number } {
  const { width, height, measured } = node as PersonNode & MeasuredNode;
  return {
    width: width ?? measured?.width ?? UNMEASURED_PERSON_SIZE.width,
    height: height ?? measured?.height ?? UNMEASURED_PERSON_SIZE.height,
  };
}

/**
 * One frame per household around its members' boxes, in the order the labels first occur among the persons. The
 * other persons given are kept out: when the box around the members would hold one of them, the frame follows the
 * members only (`data.areas`).
 */
export function householdFrames(nodes: readonly GenogramNode[]): HouseholdFrame[] {
  const members = new Map<string, PersonNode[]>();
  const persons: PersonNode[] = [];
  for (const node of nodes) {
    if (!isPersonNode(node)) continue;
    persons.push(node);
    const label = householdLabel(node);
    if (!label) continue;
    const list = members.get(label);
    if (list) list.push(node);
    else members.set(label, [node]);
  }
  const boxes = new Map(persons.map((p) => [p, { x: p.position.x, y: p.position.y, ...boxSize(p) }]));
  return [...members].map(([label, list]) => {
    const inside = list.map((p) => boxes.get(p)!);
    const others = persons
      .filter((p) => householdLabel(p) !== label)
      .map((p) => ({ x: p.position.x, y: p.position.y, width: SYMBOL_SIZE, height: SYMBOL_SIZE }));
    const plain = grown(boundsOf(inside), FRAME_MARGIN);
    const areas = frameHolds(plain, others) ? householdAreas(inside, others, FRAME_MARGIN) : [plain];
    const { x, y, width, height } = boundsOf(areas);
    const data =
      areas.length === 1
        ? { label, width, height }
        : { label, width, height, areas: areas.map((a) => ({ ...a, x: a.x - x, y: a.y - y })) };
    return {
      id: `foyer:${label}`,
      type: 'household',
      position: { x, y },
      data,
      width,
      height,
      draggable: false,
      selectable: false,
      connectable: false,
      focusable: false,
      deletable: false,
      zIndex: 0,
    };
  });
}

/** The box around boxes. */
function boundsOf(boxes: readonly FrameArea[]): FrameArea {
  let left = Infinity;
  let top = Infinity;
  let right = -Infinity;
  let bottom = -Infinity;
  for (const b of boxes) {
    left = Math.min(left, b.x);
    top = Math.min(top, b.y);
    right = Math.max(right, b.x + b.width);
    bottom = Math.max(bottom, b.y + b.height);
  }
  return { x: left, y: top, width: right - left, height: bottom - top };
}

function grown(box: FrameArea, by: number): FrameArea {
  return { x: box.x - by, y: box.y - by, width: box.width + 2 * by, height: box.height + 2 * by };
}

/**
 * Where a frame's titles stand, relative to the frame: the top left corner of each separate piece of a frame that
 * follows its members (the first is the highest), the frame's own corner for a plain box.
 */
export function frameTitleCorners(frame: HouseholdFrame): { x: number; y: number }[] {
  const areas = frame.data.areas;
  if (!areas || areas.length === 0) return [{ x: 0, y: 0 }];
  const corners = areaOutlines(areas).map((loop) => loop.reduce((best, p) => (p.y < best.y || (p.y === best.y && p.x < best.x) ? p : best)));
  return corners.sort((a, b) => a.y - b.y || a.x - b.x).map((p) => ({ x: p.x, y: p.y }));
}

/** The outline of a frame that follows its members, as an SVG path relative to the frame; null for a plain box. */
export function frameOutlinePath(frame: HouseholdFrame, dx = 0, dy = 0): string | null {
  const areas = frame.data.areas;
  return areas && areas.length > 1 ? outlinePath(areaOutlines(areas), dx, dy) : null;
}

// The panel works on the household as it is framed: persons whose label differs only by surrounding spaces are
// listed, renamed and released with the others, so no one is left inside a frame the panel cannot manage.
function inHousehold(node: GenogramNode, label: string): node is PersonNode {
  return isPersonNode(node) && householdLabel(node) !== '' && householdLabel(node) === label.trim();
}

/** The persons of one household, in document order. */
export function householdMembers(nodes: readonly GenogramNode[], label: string): PersonNode[] {
  return nodes.filter((n): n is PersonNode => inHousehold(n, label));
}

/**
 * The coalescing key of a rename of this household: the household is known by its first member in document order,
 * which stays while its name is typed (the label changes at every keystroke), so typing a name is one step. A
 * label no one carries keeps the label's own key.
 */
export function householdRenameKey(nodes: readonly GenogramNode[], oldLabel: string): string {
  const first = nodes.find((n) => inHousehold(n, oldLabel));
  return first ? historyKeys.householdName(first.id) : historyKeys.householdRename(oldLabel);
}

function setHousehold(document: GenogramDocument, selects: (node: GenogramNode) => boolean, household: string): GenogramDocument {
  let changed = false;
  const nodes = document.nodes.map((node) => {
    if (!isPersonNode(node) || !selects(node) || node.data.metadata.household === household) return node;
    changed = true;
    return { ...node, data: { ...node.data, metadata: { ...node.data.metadata, household } } };
  });
  return changed ? { ...document, nodes } : document;
}

/** Gives every member the new label as typed; a label already in use merges the two households. */
export function renameHousehold(document: GenogramDocument, oldLabel: string, newText: string): GenogramDocument {
  return setHousehold(document, (n) => inHousehold(n, oldLabel), newText);
}

export function removeFromHousehold(document: GenogramDocument, personId: NodeId): GenogramDocument {
  return setHousehold(document, (n) => n.id === personId, '');
}

/** Releases every member; no person is deleted. */
export function dissolveHousehold(document: GenogramDocument, label: string): GenogramDocument {
  return setHousehold(document, (n) => inHousehold(n, label), '');
}

/** The household selected after a rename: the new text, or none when it is blank (the panel then closes). */
export function householdAfterRename(newText: string): string | undefined {
  return newText.trim() === '' ? undefined : newText;
}
